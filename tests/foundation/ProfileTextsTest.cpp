/*
 * Checks the texts for tool tips, buttons and labels that are kept in profile sections under
 * numbered entries. The number becomes part of the entry name, the section decides which kind of
 * text it is, and a missing entry reads as an empty text. Reading, display and copying each have
 * their own length limits or none.
 */
#include "foundation/ProfileTexts.h"

#include "platform/profile/Profile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ProfileTexts, EntryNamesAndNumbers)
{
    EXPECT_STREQ(GetProfileTextEntryName(0).GetString(), "English-0");
    EXPECT_STREQ(GetProfileTextEntryName(1760895).GetString(), "English-1760895");
    // The largest 32-bit number has to be formatted as unsigned; as a signed one it would read -1.
    EXPECT_STREQ(GetProfileTextEntryName(4294967295u).GetString(), "English-4294967295");
    // The first number is multiplied by 10000 before the second is added: 176 * 10000 + 895.
    EXPECT_EQ(MakeToolTipNumber(176, 895), 1760895u);
}

TEST(ProfileTexts, LookupsByNumberInEachSection)
{
    testsupport::IsolatedProfile profile;
    platform::WriteProfileString("ToolTips", "English-1760895", "Type the text");
    platform::WriteProfileString("ButtonText", "English-1001", "Go");
    platform::WriteProfileString("StaticText", "English-1001", "Label");

    const struct {
        CString (*get)(UINT);
        UINT number;
        const char* text;
    } cases[] = {
        {GetToolTipText, 1760895, "Type the text"},
        {GetToolTipText, 1760896, ""},
        {GetButtonText, 1001, "Go"},
        {GetStaticText, 1001, "Label"},
        {GetStaticText, 1002, ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.get(c.number).GetString(), c.text) << c.number;

    EXPECT_TRUE(HasProfileText("ToolTips", 1760895));
    EXPECT_FALSE(HasProfileText("ToolTips", 1760896));
}

TEST(ProfileTexts, WritesAreCutAndEmptyTextsStored)
{
    testsupport::IsolatedProfile profile;
    EXPECT_TRUE(WriteProfileText("ButtonText", 7, CString('a', 200)));
    // Writing cuts the text to 79 characters, whereas reading has no such limit, as the 5000
    // characters below show.
    EXPECT_EQ(GetButtonText(7).GetLength(), 79);
    EXPECT_TRUE(WriteProfileText("ButtonText", 7, ""));
    // An empty text still counts as present, which the text alone cannot tell from a missing
    // entry.
    EXPECT_TRUE(HasProfileText("ButtonText", 7));
    EXPECT_TRUE(GetButtonText(7).IsEmpty());
    EXPECT_FALSE(WriteProfileText("", 7, "x"));
}

TEST(ProfileTexts, LongStoredTextsStaySafe)
{
    testsupport::IsolatedProfile profile;
    // Written by someone else, longer than any buffer of ours.
    platform::WriteProfileString("ToolTips", "English-5", CString('z', 5000));
    const CString text = GetToolTipText(5);
    EXPECT_EQ(text.GetLength(), 5000);
    // The display form is 75 characters long in all, 3 for the number's prefix and 72 of the text.
    EXPECT_STREQ(FormatToolTipDisplay(5, text).GetString(), (CString("5: ") + CString('z', 72)).GetString());

    char buffer[81];
    std::memset(buffer, 'x', sizeof buffer);
    CopyProfileText(text, buffer, sizeof buffer);
    // One of the 81 bytes is needed for the closing null.
    EXPECT_EQ(std::strlen(buffer), 80u);
}

} // namespace
