/*
 * Tests the profile calls, which keep integers, strings and bytes by section and entry, and the
 * registry file user.reg that holds them. The fixture gives each test a folder of its own and sets
 * the two names from which the file's path and its registry path are built. The tests then write
 * through the profile calls and read back the same way, through the registry functions, or through
 * a store opened on the file itself. Forked children and paired threads write to the same file, to
 * show that changes are noticed across processes and that simultaneous writers keep each other's
 * entries.
 */
#include "platform/core/Threads.h"
#include "platform/profile/Profile.h"
#include "platform/profile/Registry.h"
#include "platform/profile/RegistryStore.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace platform;

// The child leaves by _exit, so it neither runs the exit handlers inherited from the test program
// nor goes on with the remaining tests.
int InChild(const std::function<int()>& fn)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(fn());
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code, so it is reported as 100, which a caller
    // expecting 0 sees as a failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

bool FileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

class Profile : public ::testing::Test {
protected:
    // The names are set again before each test because they outlive the fixture, and one test
    // changes them.
    void SetUp() override
    {
        SetRegistryKey("Veldran");
        SetProfileAppName("Brevalincoursia");
    }
    std::string UserFile() const { return GetProfileFolder() + "/user.reg"; }

    // As a member it is constructed before SetUp runs and destroyed after the test body, so the
    // calls in between work in its folder.
    testsupport::IsolatedProfile profile;
};

TEST_F(Profile, LivesUnderTheMakerAndApplicationKeys)
{
    EXPECT_EQ(GetProfileFolder(), profile.path() + "/Veldran/Brevalincoursia");
    EXPECT_EQ(GetAppRegistryPath(), "Software\\Veldran\\Brevalincoursia");
    ASSERT_TRUE(WriteProfileInt("Settings", "GridSize", 8));
    EXPECT_TRUE(FileExists(UserFile()));

    // The entry is also an ordinary registry value: the section is a key below the application's
    // path, and the integer is stored as a REG_DWORD.
    HKEY k;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Veldran\\Brevalincoursia\\Settings", 0, KEY_READ, &k),
              ERROR_SUCCESS);
    DWORD value = 0, size = sizeof value, type = 0;
    EXPECT_EQ(RegQueryValueEx(k, "GridSize", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(value, 8u);
    RegCloseKey(k);

    // New names take effect at once and lead to another folder. The slash becomes an underscore,
    // so "App/Name" stays one folder name instead of two levels.
    SetRegistryKey("Other Maker");
    SetProfileAppName("App/Name");
    EXPECT_EQ(GetProfileFolder(), profile.path() + "/Other Maker/App_Name");
    // The 8 written under the former names is out of reach here, so the default comes back, as an
    // unsigned value.
    EXPECT_EQ(GetProfileInt("Settings", "GridSize", -1), static_cast<UINT>(-1));
}

TEST_F(Profile, RoundTripsOfEveryType)
{
    EXPECT_EQ(GetProfileInt("Editor", "DefaultFontSize", 12), 12u);
    EXPECT_EQ(GetProfileString("Editor", "DefaultFont", "Arial"), "Arial");
    EXPECT_EQ(GetProfileString("Editor", "DefaultFont"), "");

    ASSERT_TRUE(WriteProfileInt("Editor", "DefaultFontSize", -3));
    ASSERT_TRUE(WriteProfileString("Editor", "DefaultFont", "Times New Roman \xE9"));
    // The zero in the middle shows that binary data is kept by its length, not up to a terminator.
    const BYTE blob[] = {1, 0, 2, 0xFF};
    ASSERT_TRUE(WriteProfileBinary("FRAME", "Placement", blob, sizeof blob));

    // Section and entry names are found whatever their case. The result is unsigned, so the cast
    // is needed to get -3 back.
    EXPECT_EQ(static_cast<int>(GetProfileInt("editor", "defaultfontsize", 12)), -3);
    EXPECT_EQ(GetProfileString("EDITOR", "DEFAULTFONT", "Arial"), "Times New Roman \xE9");
    BYTE* data = nullptr;
    UINT bytes = 0;
    ASSERT_TRUE(GetProfileBinary("frame", "placement", &data, &bytes));
    ASSERT_EQ(bytes, sizeof blob);
    EXPECT_EQ(std::memcmp(data, blob, bytes), 0);
    // The buffer was allocated for the caller, who must release it with delete[].
    delete[] data;

    // Another type under the same name reads as missing.
    EXPECT_EQ(GetProfileInt("Editor", "DefaultFont", 5), 5u);
    EXPECT_EQ(GetProfileString("Editor", "DefaultFontSize", "d"), "d");
    // A failed read resets both outputs. Here data still held the pointer released above, so
    // without the reset a caller could delete it twice.
    EXPECT_FALSE(GetProfileBinary("Editor", "DefaultFont", &data, &bytes));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(bytes, 0u);

    // Bad arguments fail without touching anything.
    EXPECT_FALSE(WriteProfileInt(nullptr, "x", 1));
    EXPECT_FALSE(WriteProfileInt("", "x", 1));
    EXPECT_EQ(GetProfileInt(nullptr, "x", 4), 4u);
}

TEST_F(Profile, DeletingEntriesAndSections)
{
    WriteProfileInt("Confirmations", "AskOne", 1);
    WriteProfileInt("Confirmations", "AskTwo", 1);
    // A null text deletes the one entry, and AskTwo stays at 1. A null entry name, further down,
    // deletes the whole section.
    WriteProfileString("Confirmations", "AskOne", nullptr);
    EXPECT_EQ(GetProfileInt("Confirmations", "AskOne", 0), 0u);
    EXPECT_EQ(GetProfileInt("Confirmations", "AskTwo", 0), 1u);
    EXPECT_TRUE(WriteProfileString("confirmations", nullptr, nullptr));
    EXPECT_EQ(GetProfileInt("Confirmations", "AskTwo", 0), 0u);
    HKEY k;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Veldran\\Brevalincoursia\\Confirmations", 0, KEY_READ, &k),
              ERROR_FILE_NOT_FOUND);
    // The section is already gone, and deleting a missing one returns false.
    EXPECT_FALSE(DeleteProfileSection("Confirmations"));
}

TEST_F(Profile, SurvivesARestart)
{
    // Another process writes; this one, which had read the file before,
    // sees the change, and so does a store opened afresh.
    EXPECT_EQ(GetProfileInt("Settings", "Counter", 0), 0u);
    // The child's exit code carries the result: 0 only if both writes succeeded.
    ASSERT_EQ(InChild([] { return WriteProfileInt("Settings", "Counter", 41) && WriteProfileString("Settings", "Name", "n") ? 0 : 1; }),
              0);
    EXPECT_EQ(GetProfileInt("Settings", "Counter", 0), 41u);

    RegistryStore fresh(UserFile());
    // Read hands the tree to the callback and returns the callback's code, so the lookup's outcome
    // arrives in rc.
    const LONG rc = fresh.Read([](const RegKey& root) -> LONG {
        const RegKey* k = RegistryStore::Find(root, {"software", "veldran", "brevalincoursia", "settings"});
        return k && k->FindValue("name") ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
    EXPECT_EQ(rc, ERROR_SUCCESS);
}

TEST_F(Profile, ADamagedFileGivesDefaultsAndIsKeptAside)
{
    ASSERT_TRUE(WriteProfileInt("Settings", "Kept", 1));
    {
        std::ofstream out(UserFile(), std::ios::trunc);
        // This overwrites the file that held Kept, so the next read must give its default 7, not
        // the stored 1.
        out << "\x01\x02 this is not a profile\n" << std::string(5000, '%') << "\n";
    }
    EXPECT_EQ(GetProfileInt("Settings", "Kept", 7), 7u);
    // Writing over a damaged file still succeeds, and the unreadable content remains beside it as
    // user.reg.damaged.
    ASSERT_TRUE(WriteProfileInt("Settings", "New", 2));
    EXPECT_EQ(GetProfileInt("Settings", "New", 0), 2u);
    EXPECT_TRUE(FileExists(UserFile() + ".damaged"));

    // An empty file and a missing one are simply empty profiles.
    std::ofstream(UserFile(), std::ios::trunc).close();
    EXPECT_EQ(GetProfileInt("Settings", "New", 9), 9u);
    ::unlink(UserFile().c_str());
    EXPECT_EQ(GetProfileInt("Settings", "New", 9), 9u);
}

// Passed to a thread by address, so it must live until that thread has ended.
struct WriterArgs {
    const char* prefix;
    int count;
};

// Has the signature AfxBeginThread needs, and is called directly by the forked children. Entry i
// gets the value i, so prefix "a" and count 40 give a0 = 0 to a39 = 39.
UINT WriteMany(LPVOID p)
{
    auto* args = static_cast<WriterArgs*>(p);
    for (int i = 0; i < args->count; ++i)
        WriteProfileInt("Shared", (std::string(args->prefix) + std::to_string(i)).c_str(), i);
    return 0;
}

// Counts an entry only if it holds its own index. A missing one reads as the default -1, which
// matches no index, so lost and mixed-up writes both lower the count.
int CountShared(const char* prefix, int count)
{
    int found = 0;
    for (int i = 0; i < count; ++i)
        if (GetProfileInt("Shared", (std::string(prefix) + std::to_string(i)).c_str(), -1) == static_cast<UINT>(i))
            ++found;
    return found;
}

TEST_F(Profile, ConcurrentThreadsLoseNothing)
{
    WriterArgs a{"a", 40}, b{"b", 40};
    // The threads start suspended so that m_bAutoDelete can be cleared before they run. Otherwise
    // a thread that finished early would delete its own object, and the handle and the delete
    // below would use freed memory.
    CWinThread* ta = AfxBeginThread(WriteMany, &a, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    CWinThread* tb = AfxBeginThread(WriteMany, &b, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ta->m_bAutoDelete = tb->m_bAutoDelete = FALSE;
    ta->ResumeThread();
    tb->ResumeThread();
    HANDLE both[2] = {ta->m_hThread, tb->m_hThread};
    // Waits for both threads, which also keeps a and b on this stack alive for as long as they are
    // used.
    WaitForMultipleObjects(2, both, TRUE, INFINITE);
    delete ta;
    delete tb;
    EXPECT_EQ(CountShared("a", 40), 40);
    EXPECT_EQ(CountShared("b", 40), 40);
}

TEST_F(Profile, ConcurrentProcessesLoseNothing)
{
    // Both children start from the same (empty) view of the file.
    WriteProfileInt("Shared", "start", 1);
    const pid_t first = ::fork();
    if (first == 0) {
        WriterArgs args{"p", 40};
        WriteMany(&args);
        ::_exit(0);
    }
    const pid_t second = ::fork();
    if (second == 0) {
        // The prefix differs from the first child's, so the 80 entries are distinct and a write
        // that overwrote the other's file content would show in the counts.
        WriterArgs args{"q", 40};
        WriteMany(&args);
        ::_exit(0);
    }
    int status;
    ::waitpid(first, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::waitpid(second, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(CountShared("p", 40), 40);
    EXPECT_EQ(CountShared("q", 40), 40);
    // The entry written before the forks must survive both children's writes.
    EXPECT_EQ(GetProfileInt("Shared", "start", 0), 1u);
}

} // namespace
