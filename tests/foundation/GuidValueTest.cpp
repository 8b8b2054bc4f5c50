/*
 * Checks a 128-bit GUID value in its null state, its split into four 32-bit words and its text
 * forms. Known() builds the fixed value that the layout and text tests share, so both expect the
 * same digits, while the round trip test brings its own words.
 */
#include "foundation/GuidValue.h"

#include <gtest/gtest.h>

namespace {

CGuidValue Known()
{
    CGuidValue g;
    // The second word holds Data3 in its high half and Data2 in its low half. The last two fill
    // Data4 from their low byte upwards, so 0x44332211 becomes 11 22 33 44.
    g.SetDWords(0x12345678u, 0xDEF09ABCu, 0x44332211u, 0x88776655u);
    return g;
}

TEST(GuidValue, ZeroValuesAreEqualAndGiveZeroWords)
{
    // An argument of 7 gives the null value just as 0 does, whereas 1 creates a new value.
    CGuidValue a, b(0), c(7);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == c);
    DWORD d[4] = {1, 1, 1, 1};
    c.GetDWords(d[0], d[1], d[2], d[3]);
    EXPECT_EQ(0u, d[0] | d[1] | d[2] | d[3]);
    EXPECT_TRUE(a.IsNull());
}

TEST(GuidValue, CreatedValuesDiffer)
{
    CGuidValue a(1), b(1);
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a.IsNull());
}

TEST(GuidValue, FourWordFormMatchesLayout)
{
    CGuidValue g = Known();
    EXPECT_EQ(0x12345678u, g.Data1);
    EXPECT_EQ(0x9ABC, g.Data2);
    EXPECT_EQ(0xDEF0, g.Data3);
    EXPECT_EQ(0x11, g.Data4[0]);
    EXPECT_EQ(0x88, g.Data4[7]);
    EXPECT_STREQ("12345678-9abc-def0-1122-334455667788", g.GetText());
}

TEST(GuidValue, TextForms)
{
    struct Case {
        int braces, blanks, underscores;
        const char* text;
    } cases[] = {
        {0, 0, 0, "12345678-9abc-def0-1122-334455667788"},
        {0, 0, 1, "12345678_9abc_def0_1122_334455667788"},
        {1, 1, 0, " {12345678-9abc-def0-1122-334455667788} "},
        {1, 0, 1, "{12345678_9abc_def0_1122_334455667788}"},
        {2, 2, 2, "12345678-9abc-def0-1122-334455667788"}, // only 1 counts
    };
    CGuidValue g = Known();
    for (const Case& c : cases)
        EXPECT_STREQ(c.text, g.GetText(c.braces, c.blanks, c.underscores)) << c.text;
}

TEST(GuidValue, WordsRoundTrip)
{
    const DWORD samples[][4] = {{0, 0, 0, 0}, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
                                {1, 2, 3, 4}, {0x80000000u, 0x7FFFFFFFu, 0xDEADBEEFu, 10}};
    for (const auto& s : samples) {
        CGuidValue g;
        g.SetDWords(s[0], s[1], s[2], s[3]);
        DWORD d[4];
        g.GetDWords(d[0], d[1], d[2], d[3]);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(s[i], d[i]);
    }
}

} // namespace
