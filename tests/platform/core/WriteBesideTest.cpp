// Writes beside a file: what a killed write left is removed, and only that;
// a write under way in another run is left alone; the new file can take the
// old one's permissions; the trash keeps the old content under the file's
// own path while the file stays.
#include "platform/core/FileSystem.h"
#include "platform/core/Trash.h"
#include "platform/core/WriteBeside.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

void WriteAll(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// "Übung" and "Курс" as the system names them.
const std::string kCourse = "\xC3\x9C"
                            "bung \xD0\x9A\xD1\x83\xD1\x80\xD1\x81.QXC";
const std::string kTemp = "\xC3\x9C"
                          "bung \xD0\x9A\xD1\x83\xD1\x80\xD1\x81.TMP";

enum class Kind { File, Folder, Link, HoldWithCourse, HoldWithOther };

struct Entry {
    std::string name;
    Kind kind;
    bool removed;
};

class Leftovers : public ::testing::Test {
protected:
    void Make(const Entry& e)
    {
        const std::string at = dir.file(e.name);
        switch (e.kind) {
        case Kind::File: WriteAll(at, "x"); break;
        case Kind::Folder: ASSERT_EQ(::mkdir(at.c_str(), 0700), 0); break;
        case Kind::Link: ASSERT_EQ(::symlink(dir.file("target").c_str(), at.c_str()), 0); break;
        case Kind::HoldWithCourse:
            ASSERT_EQ(::mkdir(at.c_str(), 0700), 0);
            WriteAll(at + "/" + kCourse, "old course");
            WriteAll(at + "/" + kCourse + ".q1W2e3", "half a copy");
            break;
        case Kind::HoldWithOther:
            ASSERT_EQ(::mkdir(at.c_str(), 0700), 0);
            WriteAll(at + "/" + kCourse, "old course");
            WriteAll(at + "/notes.txt", "the user's");
            break;
        }
    }
    int Clean()
    {
        return platform::RemoveLeftoversBeside(dir.path(), {kTemp, kCourse}, {{"." + kCourse + ".backup-", kCourse}});
    }

    TempDir dir;
};

const Entry kEntries[] = {
    {kCourse, Kind::File, false},
    {kTemp + ".aB3dE9", Kind::File, true},                   // the temporary file
    {kTemp + ".aB3dE9.Zz09yY", Kind::File, true},            // the copy being written into it
    {kCourse + ".Qw12Er", Kind::File, true},                 // a copy over the course
    {"." + kCourse + ".backup-Ab12Cd", Kind::HoldWithCourse, true}, // an older version's backup folder
    {"." + kCourse + ".backup-Ef34Gh", Kind::HoldWithOther, false},
    {kTemp + ".aB3d", Kind::File, false},                    // not the unique ending
    {kTemp + ".aB3dE9x", Kind::File, false},
    {kTemp + ".aB-dE9", Kind::File, false},
    {kTemp + ".aB3dE9.Zz09", Kind::File, false},
    {kTemp + ".Link00", Kind::Link, false},                  // links stay, and what they name
    {kTemp + ".Fold00", Kind::Folder, false},
    {"Other.TMP.aB3dE9", Kind::File, false},                 // another course's
    {"target", Kind::File, false},
};

TEST_F(Leftovers, OnlyWhatAKilledWriteOfTheFileLeftIsRemoved)
{
    int expected = 0;
    for (const Entry& e : kEntries) {
        Make(e);
        expected += e.removed;
    }
    EXPECT_EQ(Clean(), expected);
    std::vector<std::string> kept;
    for (const Entry& e : kEntries)
        if (!e.removed)
            kept.push_back(e.name);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(Entries(dir.path()), kept);
    EXPECT_EQ(ReadAll(dir.file("target")), "x");
    EXPECT_EQ(Entries(dir.file("." + kCourse + ".backup-Ef34Gh")), (std::vector<std::string>{"notes.txt", kCourse}));
}

TEST_F(Leftovers, AnotherUsersFilesStay)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can give a file away";
    const std::string foreign = dir.file(kTemp + ".aB3dE9");
    WriteAll(foreign, "x");
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    EXPECT_EQ(Clean(), 0);
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{kTemp + ".aB3dE9"});
}

TEST_F(Leftovers, AWriteUnderWayInTheFolderIsLeftAlone)
{
    WriteAll(dir.file(kTemp + ".aB3dE9"), "being written");
    {
        const platform::CFolderWriteLock writing(dir.path());
        EXPECT_EQ(Clean(), 0);
        EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{kTemp + ".aB3dE9"});
    }
    // Once the write is over (or its run was killed) it goes.
    EXPECT_EQ(Clean(), 1);
    EXPECT_TRUE(Entries(dir.path()).empty());
}

TEST(TakeModeOf, TheNewFileTakesTheOldOnesPermissions)
{
    TempDir dir;
    const std::string old = dir.file("old"), made = dir.file("new");
    WriteAll(old, "old");
    WriteAll(made, "new");
    for (mode_t mode : {0600, 0640, 0444, 0755}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(old.c_str(), mode), 0);
        ASSERT_EQ(::chmod(made.c_str(), 0644 ^ 0200), 0);
        EXPECT_EQ(platform::TakeModeOf(old, made), 0);
        struct stat st{};
        ASSERT_EQ(::stat(made.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(platform::PermissionsOf(made), static_cast<int>(mode));
    }
    // A link is neither a model nor a file to change.
    ASSERT_EQ(::symlink(old.c_str(), dir.file("link").c_str()), 0);
    EXPECT_NE(platform::TakeModeOf(dir.file("link"), made), 0);
    EXPECT_NE(platform::TakeModeOf(old, dir.file("link")), 0);
    EXPECT_EQ(platform::PermissionsOf(dir.file("link")), -1);

    // A copy made with a mode given has it.
    EXPECT_EQ(platform::CopyFileWithMode(old, dir.file("copy"), false, 0600), 0);
    EXPECT_EQ(platform::PermissionsOf(dir.file("copy")), 0600);
    EXPECT_EQ(ReadAll(dir.file("copy")), "old");
}

TEST(KeepInTrash, TheOldContentIsTrashedUnderTheFilesOwnPathWhileTheFileStays)
{
    TempDir dir;
    ScopedEnv data("XDG_DATA_HOME", dir.file("data"));
    ASSERT_EQ(::mkdir(dir.file("Kurse").c_str(), 0700), 0);
    const std::string course = dir.file("Kurse/" + kCourse);
    WriteAll(course, "old course");
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        platform::TrashEntry entry;
        ASSERT_EQ(platform::KeepInTrash(course, &entry), 0u);
        // The course is where it was; the trash has its content.
        EXPECT_EQ(ReadAll(course), "old course");
        EXPECT_EQ(ReadAll(entry.file), "old course");
        const std::string name = round == 1 ? kCourse : kCourse + ".2";
        EXPECT_EQ(entry.file, dir.file("data/Trash/files/" + name));
        EXPECT_EQ(entry.info, dir.file("data/Trash/info/" + name + ".trashinfo"));
        // The description names the course's own path, escaped.
        const std::string info = ReadAll(entry.info);
        EXPECT_EQ(info.rfind("[Trash Info]\nPath=", 0), 0u) << info;
        EXPECT_NE(info.find("/Kurse/%C3%9Cbung%20%D0%9A%D1%83%D1%80%D1%81.QXC\n"), std::string::npos) << info;
        EXPECT_EQ(info.find(".backup-"), std::string::npos) << info;
        // Nothing is made beside the course.
        EXPECT_EQ(Entries(dir.file("Kurse")), std::vector<std::string>{kCourse});
    }
    // An entry taken back is gone from the trash; the course stays.
    platform::TrashEntry entry;
    ASSERT_EQ(platform::KeepInTrash(course, &entry), 0u);
    platform::RemoveTrashEntry(entry);
    EXPECT_EQ(Entries(dir.file("data/Trash/files")), (std::vector<std::string>{kCourse, kCourse + ".2"}));
    EXPECT_EQ(ReadAll(course), "old course");
    // A replacement renamed over the course leaves the trashed content as
    // it was.
    ASSERT_EQ(platform::KeepInTrash(course, &entry), 0u);
    WriteAll(dir.file("Kurse/new"), "new course");
    ASSERT_EQ(platform::RenamePath(dir.file("Kurse/new"), course), 0);
    EXPECT_EQ(ReadAll(entry.file), "old course");
    EXPECT_EQ(ReadAll(course), "new course");
    // Only files are kept this way.
    EXPECT_NE(platform::KeepInTrash(dir.file("Kurse"), nullptr), 0u);
    EXPECT_NE(platform::KeepInTrash(dir.file("Kurse/missing.QXC"), nullptr), 0u);
}

} // namespace
