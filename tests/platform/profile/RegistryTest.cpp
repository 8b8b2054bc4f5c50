/*
 * Tests the registry functions and the text file that stores their keys and values. The Registry
 * fixture opens one key below the current user's root in an isolated profile, and its tests
 * create, query, enumerate and delete below that key, checking return codes, sizes and the
 * case-blind matching of names. Where storage matters, they open a second store on the file or
 * look for the file itself. The RegistryFile tests need no profile: they give text straight to the
 * parser, or turn a tree into text and back.
 */
#include "platform/profile/Profile.h"
#include "platform/profile/Registry.h"
#include "platform/profile/RegistryStore.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetRegistryKey("Veldran");
        platform::SetProfileAppName("Brevalincoursia");
        // A fatal failure here makes the test body be skipped, so the tests can rely on key being
        // open.
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Veldran\\Test", 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
    }
    // Runs before the members are destroyed, so the key is closed while its profile folder still
    // exists.
    void TearDown() override { RegCloseKey(key); }

    // Stores the terminating zero as part of the data, so "abc" takes 4 bytes. The name may be
    // null, which means the key's default value.
    LONG SetString(HKEY k, const char* name, const char* text)
    {
        return RegSetValueEx(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                             static_cast<DWORD>(std::strlen(text) + 1));
    }

    testsupport::IsolatedProfile profile;
    HKEY key = nullptr;
};

TEST_F(Registry, CreateReportsWhetherTheKeyIsNew)
{
    HKEY k;
    DWORD disposition = 0;
    // Neither A nor B exists yet. One call creates the whole path, and the disposition speaks of
    // the last key in it.
    ASSERT_EQ(RegCreateKeyEx(key, "A\\B", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(k);
    ASSERT_EQ(RegCreateKeyEx(key, "a\\b", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(k);

    // A failed open also sets the handle to null, so k does not keep the value of the handle
    // closed above.
    EXPECT_EQ(RegOpenKeyEx(key, "A\\Missing", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(k, nullptr);
    // Opening the intermediate key a shows that it was created along with B, and that every part
    // of the path ignores case.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\veldran\\TEST\\a", 0, KEY_READ, &k), ERROR_SUCCESS);
    RegCloseKey(k);
}

TEST_F(Registry, TypedValuesAndTheSizeProtocol)
{
    ASSERT_EQ(SetString(key, "Text", "abc"), ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    // With no buffer the call only reports type and size: three letters and the zero make 4.
    ASSERT_EQ(RegQueryValueEx(key, "Text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 4u);

    // A buffer that is too small gets ERROR_MORE_DATA and the size needed, and its bytes stay as
    // they were, not partly filled.
    char small[2] = {'x', 'x'};
    size = sizeof small;
    EXPECT_EQ(RegQueryValueEx(key, "Text", nullptr, &type, reinterpret_cast<LPBYTE>(small), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(small[0], 'x');

    char text[16];
    // The size is both input and output, so it has to be set to the buffer's size again before
    // each call.
    size = sizeof text;
    ASSERT_EQ(RegQueryValueEx(key, "text", nullptr, &type, reinterpret_cast<LPBYTE>(text), &size), ERROR_SUCCESS);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(size, 4u);

    // The highest bit is set, so a number that went through a signed or shortened form on its way
    // would not come back equal.
    const DWORD number = 0xFEDCBA98;
    ASSERT_EQ(RegSetValueEx(key, "Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
    DWORD back = 0;
    size = 4;
    ASSERT_EQ(RegQueryValueEx(key, "NUMBER", nullptr, &type, reinterpret_cast<LPBYTE>(&back), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(back, number);

    // Zero, percent sign, space and line feed are bytes that a line-based text file with % escapes
    // cannot simply hold as they are, so the reread below tests the escaping too.
    const BYTE blob[] = {0, 1, 2, 0xFF, '%', ' ', '\n', 0};
    ASSERT_EQ(RegSetValueEx(key, "Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
    const BYTE multi[] = {'a', 0, 'b', 'c', 0, 0};
    ASSERT_EQ(RegSetValueEx(key, "Multi", 0, REG_MULTI_SZ, multi, sizeof multi), ERROR_SUCCESS);
    // The default value has the empty name.
    ASSERT_EQ(SetString(key, nullptr, "default"), ERROR_SUCCESS);

    // All of it survives a fresh read of the file.
    platform::RegistryStore fresh(platform::GetProfileFolder() + "/user.reg");
    fresh.Read([&](const platform::RegKey& root) -> LONG {
        const auto* k = platform::RegistryStore::Find(root, {"Software", "Veldran", "Test"});
        EXPECT_NE(k, nullptr);
        // ASSERT macros work only in functions returning void. This callback returns a LONG, so it
        // leaves by hand before k is used.
        if (!k)
            return 0;
        EXPECT_EQ(k->FindValue("blob")->data, std::string(reinterpret_cast<const char*>(blob), sizeof blob));
        // The explicit length is needed because a plain literal would end at its first zero byte,
        // leaving just "a".
        EXPECT_EQ(k->FindValue("Multi")->data, std::string("a\0bc\0\0", 6));
        EXPECT_EQ(k->FindValue("Multi")->type, REG_MULTI_SZ);
        EXPECT_EQ(k->FindValue("")->data, std::string("default\0", 8));
        return 0;
    });

    EXPECT_EQ(RegQueryValueEx(key, "Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // A buffer without a size is refused, since the call could not know how much fits.
    EXPECT_EQ(RegQueryValueEx(key, "Text", nullptr, &type, reinterpret_cast<LPBYTE>(text), nullptr),
              ERROR_INVALID_PARAMETER);
    // The blob has only 8 bytes, so the length must be refused before the data is read.
    EXPECT_EQ(RegSetValueEx(key, "Big", 0, REG_BINARY, blob, MAX_VALUE_DATA_LENGTH + 1), ERROR_INVALID_PARAMETER);
}

TEST_F(Registry, NamesIgnoreCaseAndKeepTheirFirstSpelling)
{
    ASSERT_EQ(SetString(key, "MixedCase", "1"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, "MIXEDCASE", "2"), ERROR_SUCCESS);
    // Windows-1252 letters fold too: "\xC4" is the capital of "\xE4".
    ASSERT_EQ(SetString(key, "\xC4rger", "3"), ERROR_SUCCESS);
    // This finds the value written just above, so the four writes leave two values, as the
    // enumeration below confirms.
    ASSERT_EQ(SetString(key, "\xE4RGER", "4"), ERROR_SUCCESS);

    char name[64];
    DWORD nameSize = sizeof name;
    char data[8];
    DWORD dataSize = sizeof data;
    ASSERT_EQ(RegEnumValue(key, 0, name, &nameSize, nullptr, nullptr, reinterpret_cast<LPBYTE>(data), &dataSize),
              ERROR_SUCCESS);
    EXPECT_STREQ(name, "MixedCase");
    // On the way in, nameSize is the buffer's size with room for the zero. On the way out, it is
    // the length without it, 9 for "MixedCase".
    EXPECT_EQ(nameSize, 9u);
    EXPECT_STREQ(data, "2");
    // The last call left 9 here, so the full size is restored before the next one.
    nameSize = sizeof name;
    ASSERT_EQ(RegEnumValue(key, 1, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, "\xC4rger");
    nameSize = sizeof name;
    EXPECT_EQ(RegEnumValue(key, 2, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    // Three bytes cannot hold nine letters and the zero.
    nameSize = 3;
    EXPECT_EQ(RegEnumValue(key, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
}

TEST_F(Registry, EnumeratingAndQueryingKeys)
{
    HKEY k;
    // The names are not in alphabetical order, so the enumeration below can tell creation order
    // from sorted order.
    for (const char* name : {"Zeta", "Alpha", "LongerName"}) {
        RegCreateKeyEx(key, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
        RegCloseKey(k);
    }
    SetString(key, "v", "12345");
    DWORD subkeys = 0, maxSub = 0, values = 0, maxName = 0, maxData = 0;
    FILETIME written{};
    ASSERT_EQ(RegQueryInfoKey(key, nullptr, nullptr, nullptr, &subkeys, &maxSub, nullptr, &values, &maxName, &maxData,
                              nullptr, &written),
              ERROR_SUCCESS);
    // Name lengths are counted without the zero, so "LongerName" gives 10 and "v" gives 1. Data is
    // counted in stored bytes, so "12345" gives 6.
    EXPECT_EQ(subkeys, 3u);
    EXPECT_EQ(maxSub, 10u);
    EXPECT_EQ(values, 1u);
    EXPECT_EQ(maxName, 1u);
    EXPECT_EQ(maxData, 6u);
    // A FILETIME counts 100-nanosecond steps from 1601, so for a present-day time the upper half
    // cannot be zero.
    EXPECT_NE(written.dwHighDateTime, 0u);

    char name[32];
    DWORD size = sizeof name;
    ASSERT_EQ(RegEnumKeyEx(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Zeta"); // creation order
    EXPECT_EQ(RegEnumKey(key, 2, name, sizeof name), ERROR_SUCCESS);
    EXPECT_STREQ(name, "LongerName");
    EXPECT_EQ(RegEnumKey(key, 3, name, sizeof name), ERROR_NO_MORE_ITEMS);
    // The name at index 2 has ten letters, too many for 5 bytes. The index is valid, so the answer
    // is ERROR_MORE_DATA and not the end of the list.
    EXPECT_EQ(RegEnumKey(key, 2, name, 5), ERROR_MORE_DATA);
}

TEST_F(Registry, DeletingValuesKeysAndTrees)
{
    HKEY child, grandchild;
    RegCreateKeyEx(key, "Child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr);
    RegCreateKeyEx(key, "Child\\Grand", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &grandchild, nullptr);
    SetString(child, "x", "1");

    // Deleting ignores case as well: "X" removes the value written as "x", so the second attempt
    // finds nothing.
    EXPECT_EQ(RegDeleteValue(child, "X"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(child, "x"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKey(key, "child"), ERROR_ACCESS_DENIED); // has a sub-key
    // The refused deletion left the tree whole, so the inner key is still there to be deleted on
    // its own.
    EXPECT_EQ(RegDeleteKey(key, "Child\\Grand"), ERROR_SUCCESS);
    // A handle to a deleted key reports it.
    EXPECT_EQ(SetString(grandchild, "y", "1"), ERROR_KEY_DELETED);
    EXPECT_EQ(RegQueryInfoKey(grandchild, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr),
              ERROR_KEY_DELETED);
    // A handle whose key has been deleted still has to be closed.
    RegCloseKey(grandchild);

    // Grows a new branch under Child, giving RegDeleteTree two levels to remove where RegDeleteKey
    // would refuse. The child handle stays open meanwhile.
    RegCreateKeyEx(key, "Child\\A\\B", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &grandchild, nullptr);
    RegCloseKey(grandchild);
    EXPECT_EQ(RegDeleteTree(key, "Child"), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyEx(key, "Child", 0, KEY_READ, &grandchild), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKey(key, "Child"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(child);
}

TEST_F(Registry, RootsAndHandles)
{
    HKEY k;
    // HKEY_USERS has no store here, so the root itself is refused, whatever the sub-key.
    EXPECT_EQ(RegOpenKeyEx(HKEY_USERS, "x", 0, KEY_READ, &k), ERROR_BADKEY);
    // The .invalid domain is reserved and never resolves, so the name cannot belong to a real
    // machine.
    EXPECT_EQ(RegConnectRegistry("\\\\no-such-machine.invalid", HKEY_LOCAL_MACHINE, &k), ERROR_BAD_NETPATH);
    // A null machine name means this computer, and the result is the predefined root itself, not a
    // new handle.
    ASSERT_EQ(RegConnectRegistry(nullptr, HKEY_CURRENT_USER, &k), ERROR_SUCCESS);
    EXPECT_EQ(k, HKEY_CURRENT_USER);
    // Closing a predefined root reports success, so callers may treat it like a handle they
    // opened.
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    // A value that was never handed out as a handle is recognised and refused.
    EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(0x1234)), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegSetValueEx(reinterpret_cast<HKEY>(0x1234), "x", 0, REG_SZ, nullptr, 0), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);

    // Machine and classes roots are stores of their own.
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Veldran\\Test", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                             nullptr),
              ERROR_SUCCESS);
    SetString(k, "where", "machine");
    RegCloseKey(k);
    DWORD size = 0;
    // The path is the same as the fixture's key, but the value was written under the machine root
    // and must not show up under the user's.
    EXPECT_EQ(RegQueryValueEx(key, "where", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    struct stat st;
    EXPECT_EQ(::stat((platform::GetProfileFolder() + "/machine.reg").c_str(), &st), 0);
    EXPECT_EQ(RegGetKeySecurity(key, 0, nullptr, &size), ERROR_CALL_NOT_IMPLEMENTED);
}

TEST(RegistryFile, DamagedLinesAreDroppedAndTheRestIsKept)
{
    // After the header line, K begins a key with its time and name, and V adds a value with type,
    // name and data to the key before it. The escape %00 stands for a zero byte, so ok holds four
    // bytes.
    const std::string good = "BREVALINCOURSIA-REGISTRY 1\nK 5 :A\nV 1 :ok =yes%00\n";
    const char* damage[] = {
        "V 1 :orphan =x\n",                       // (before any key is fine: belongs to A)
        "K x :B\n",                               // bad time
        "V 1 :bad =%4\n",                         // cut escape
        "V 1 :bad =%ZZ\n",                        // not hexadecimal
        "V 99999999999 :bad =x\n",                // type too large
        "V 1 bad =x\n",                           // name marker missing
        "V 1 :bad\n",                             // data missing
        "Q what\n",                               // unknown record
        "K 1 :has%5Cbackslash\n",                 // '\' inside a key name
    };
    // Each line is appended to the good text in turn and parsed into a new tree, so one kind of
    // damage cannot hide another.
    for (const char* line : damage) {
        platform::RegKey root;
        const bool clean = platform::RegistryStore::Parse(good + line, root);
        const auto* a = platform::RegistryStore::Find(root, {"a"});
        ASSERT_NE(a, nullptr) << line;
        ASSERT_NE(a->FindValue("OK"), nullptr) << line;
        EXPECT_EQ(a->FindValue("ok")->data, std::string("yes\0", 4));
        EXPECT_EQ(a->FindValue("bad"), nullptr) << line;
        // The orphan line is well formed and belongs to A, so it is left out of the check that the
        // parser reports damage.
        if (std::string(line).rfind("V 1 :orphan", 0) != 0) {
            EXPECT_FALSE(clean) << line;
        }
    }
    platform::RegKey root;
    // Without the right header nothing is taken over, not even the well-formed key line after it.
    EXPECT_FALSE(platform::RegistryStore::Parse("something else\nK 1 :A\n", root));
    EXPECT_TRUE(root.subkeys.empty());
    EXPECT_FALSE(platform::RegistryStore::Parse(good + "K 1 " + std::string(300, 'x') + "\n", root));
    // Over-long names are refused, not truncated.
    EXPECT_FALSE(platform::RegistryStore::Parse(good + "K 1 :" + std::string(300, 'n') + "\n", root));
    // Both parses above filled this same tree, yet it holds only A: the key with the 300-letter
    // name was not added, under any shortened name either.
    EXPECT_EQ(root.subkeys.size(), 1u);
}

TEST(RegistryFile, SerialisedTreesReadBackTheSame)
{
    platform::RegKey root;
    bool created;
    // The names contain a space, a percent sign, a control byte and 0xFF, which must not be
    // confused with the file's own separators and escapes.
    auto* k = root.MakeSub("Soft ware", created)->MakeSub("%odd\x01\xFFname", created);
    k->values.push_back({"", REG_SZ, std::string("x\0", 2)});
    k->values.push_back({"with space", REG_BINARY, std::string("\0\n\r %", 5)});
    // Empty data must come back as a value that exists with no bytes, not as a missing one.
    k->values.push_back({"empty", REG_BINARY, ""});
    const std::string text = platform::RegistryStore::Serialize(root);
    platform::RegKey back;
    ASSERT_TRUE(platform::RegistryStore::Parse(text, back));
    // Comparing the two texts covers everything Serialize writes, including the order of keys and
    // values.
    EXPECT_EQ(platform::RegistryStore::Serialize(back), text);
    const auto* k2 = platform::RegistryStore::Find(back, {"SOFT WARE", "%odd\x01\xFFNAME"});
    ASSERT_NE(k2, nullptr);
    EXPECT_EQ(k2->values.size(), 3u);
    EXPECT_EQ(k2->FindValue("EMPTY")->data, "");
}

} // namespace
