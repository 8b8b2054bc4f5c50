/*
 * Drives CRegistry through connecting, key creation, typed values, enumeration and deletion under
 * HKEY_CURRENT_USER. A test connects first, then creates or opens a key, which becomes the current
 * key that the value calls work on. Failing calls return FALSE and leave their reason in
 * GetErrorCode, so the code is read straight after the failing call.
 */
#include "foundation/Registry.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class RegistryTest : public ::testing::Test {
protected:
    // Built anew for each test. The expectations of a newly created key and of zero subkeys depend
    // on starting without earlier entries.
    testsupport::IsolatedProfile m_profile;
    const char* kBase = "Software\\Veldran\\Brevalincoursia\\RegistryTest";
};

TEST_F(RegistryTest, ConnectRules)
{
    CRegistry reg;
    // A computer name is refused, and the object stays unconnected, which is why the Open below
    // fails as well.
    EXPECT_FALSE(reg.Connect(HKEY_CURRENT_USER, "otherhost"));
    EXPECT_EQ(reg.GetErrorCode(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(reg.Open(kBase)); // not connected
    CRegistry never;
    EXPECT_TRUE(never.Close());

    ASSERT_TRUE(reg.Connect(HKEY_CURRENT_USER, nullptr));
    EXPECT_STREQ(reg.GetRegistryName().GetString(), "HKEY_CURRENT_USER");
    EXPECT_FALSE(reg.GetComputerName().IsEmpty());
    EXPECT_TRUE(reg.Close());
}

TEST_F(RegistryTest, OpenMissingKeyKeepsCode)
{
    CRegistry reg;
    ASSERT_TRUE(reg.Connect(HKEY_CURRENT_USER));
    EXPECT_FALSE(reg.Open("Software\\Nobody\\Here"));
    EXPECT_EQ(reg.GetErrorCode(), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(reg.GetKeyName().IsEmpty());
}

TEST_F(RegistryTest, TypedValuesRoundTrip)
{
    CRegistry reg;
    ASSERT_TRUE(reg.Connect(HKEY_CURRENT_USER));
    DWORD disposition = 0;
    ASSERT_TRUE(reg.Create(kBase, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &disposition));
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);

    EXPECT_TRUE(reg.SetValue("text", CString("abc")));
    DWORD type = 0;
    BYTE raw[16] = {};
    DWORD size = sizeof raw;
    ASSERT_TRUE(reg.QueryValue("text", &type, raw, &size));
    EXPECT_EQ(type, REG_SZ);
    // Three characters and the closing NUL: the stored size counts the terminator.
    EXPECT_EQ(size, 4u);
    CString text;
    EXPECT_TRUE(reg.GetStringValue("text", text));
    EXPECT_STREQ(text.GetString(), "abc");

    CStringArray list;
    list.Add("a");
    list.Add("bc");
    EXPECT_TRUE(reg.SetStringArrayValue("multi", list));
    // The size goes in as the buffer's capacity and comes out as the bytes used. It still holds 4
    // from the text value, so it must be set back to 16.
    size = sizeof raw;
    ASSERT_TRUE(reg.QueryValue("multi", &type, raw, &size));
    EXPECT_EQ(type, REG_MULTI_SZ);
    ASSERT_EQ(size, 6u);
    // Each text ends in a NUL and one more NUL ends the list: 2 + 3 + 1 = 6 bytes.
    const BYTE expected[] = {'a', 0, 'b', 'c', 0, 0};
    EXPECT_EQ(std::memcmp(raw, expected, 6), 0);
    CStringArray back;
    EXPECT_TRUE(reg.GetStringArrayValue("multi", back));
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_STREQ(back[1].GetString(), "bc");

    // A multi-string without its closing empty text is cut at its size.
    const BYTE open[] = {'x', 'y', 0, 'z', 'z'};
    EXPECT_TRUE(reg.SetValue("open", REG_MULTI_SZ, open, sizeof open));
    // The array still holds "a" and "bc" from the read above. A count of 2 afterwards shows that
    // reading replaces the contents and does not append.
    EXPECT_TRUE(reg.GetStringArrayValue("open", back));
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_STREQ(back[1].GetString(), "zz");

    EXPECT_TRUE(reg.SetValue("number", static_cast<DWORD>(0xCAFE)));
    DWORD number = 0;
    EXPECT_TRUE(reg.GetDoubleWordValue("number", number));
    EXPECT_EQ(number, 0xCAFEu);

    CByteArray bytes;
    bytes.Add(1);
    // A zero in the middle shows that binary data keeps its length from the size and does not end
    // at a NUL.
    bytes.Add(0);
    bytes.Add(255);
    EXPECT_TRUE(reg.SetBinaryValue("bin", bytes));
    CByteArray bytesBack;
    EXPECT_TRUE(reg.GetBinaryValue("bin", bytesBack));
    ASSERT_EQ(bytesBack.GetSize(), 3);
    EXPECT_EQ(bytesBack[2], 255);

    EXPECT_FALSE(reg.SetValue(nullptr, CString("x")));
    EXPECT_EQ(reg.GetErrorCode(), ERROR_INVALID_PARAMETER);
    // The variable still holds "abc", so the empty text below proves that a failed read clears it.
    EXPECT_FALSE(reg.GetStringValue("missing", text));
    EXPECT_TRUE(text.IsEmpty());
}

TEST_F(RegistryTest, EnumerationEndsWithNoMoreItems)
{
    CRegistry reg;
    ASSERT_TRUE(reg.Connect(HKEY_CURRENT_USER));
    ASSERT_TRUE(reg.Create(kBase));
    reg.SetValue("one", CString("1"));
    reg.SetValue("two", CString("2"));
    CString name;
    DWORD type = 0;
    BYTE data[64];
    DWORD size = sizeof data;
    EXPECT_TRUE(reg.EnumerateValues(0, name, &type, data, &size));
    EXPECT_STREQ(name.GetString(), "one");
    size = sizeof data;
    EXPECT_TRUE(reg.EnumerateValues(1, name, &type, data, &size));
    size = sizeof data;
    // Indexes start at 0, so with two values index 2 is the first one past the end.
    EXPECT_FALSE(reg.EnumerateValues(2, name, &type, data, &size));
    EXPECT_EQ(reg.GetErrorCode(), ERROR_NO_MORE_ITEMS);
}

TEST_F(RegistryTest, DeleteKeyRemovesTheBranchAndTerminates)
{
    CRegistry reg;
    ASSERT_TRUE(reg.Connect(HKEY_CURRENT_USER));
    const CString base(kBase);
    // Create also makes the missing levels in between, here Tree and A.
    ASSERT_TRUE(reg.Create(base + "\\Tree\\A\\A1"));
    ASSERT_TRUE(reg.Create(base + "\\Tree\\A\\A2"));
    ASSERT_TRUE(reg.Create(base + "\\Tree\\B"));
    // Lands in Tree\B, the key created last, so the branch to be deleted holds a value as well as
    // subkeys.
    reg.SetValue("v", CString("x"));

    ASSERT_TRUE(reg.DeleteKey(base + "\\Tree"));
    EXPECT_EQ(reg.GetKeyName(), base); // stays on the parent
    EXPECT_FALSE(reg.Open(base + "\\Tree"));

    ASSERT_TRUE(reg.Create(base + "\\Flat\\Child"));
    ASSERT_TRUE(reg.Open(base));
    // With the base key open, a bare name is enough to reach the child.
    EXPECT_TRUE(reg.DeleteKey("Flat"));
    ASSERT_TRUE(reg.QueryInfo());
    // Zero subkeys means that Tree and Flat are both gone.
    EXPECT_EQ(reg.GetNumberOfSubkeys(), 0u);
    EXPECT_FALSE(reg.DeleteKey("Flat"));
    EXPECT_FALSE(reg.DeleteKey(nullptr));
    EXPECT_EQ(reg.GetErrorCode(), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, HiveAndSecurityCallsAreRefused)
{
    CRegistry reg;
    ASSERT_TRUE(reg.Connect(HKEY_CURRENT_USER));
    ASSERT_TRUE(reg.Create(kBase));
    EXPECT_FALSE(reg.Save("/tmp/x"));
    EXPECT_EQ(reg.GetErrorCode(), ERROR_CALL_NOT_IMPLEMENTED);
    // The name is checked before the refusal, so a null name gives the parameter error and not
    // ERROR_CALL_NOT_IMPLEMENTED.
    EXPECT_FALSE(reg.Save(nullptr));
    EXPECT_EQ(reg.GetErrorCode(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(reg.NotifyChange(nullptr, 0, FALSE, FALSE));
    EXPECT_EQ(reg.GetErrorCode(), ERROR_CALL_NOT_IMPLEMENTED);
    EXPECT_TRUE(reg.Flush());
}

} // namespace
