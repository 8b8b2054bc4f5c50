#include "platform/core/Codepage.h"
#include "platform/core/String.h"

#include <gtest/gtest.h>

TEST(CStringTest, ExtractionClampsLikeTheFramework)
{
    const CString s("Hello, World");
    struct Case {
        CString got;
        const char* want;
    } cases[] = {
        {s.Mid(7), "World"},      {s.Mid(7, 3), "Wor"},    {s.Mid(-3, 2), "He"},
        {s.Mid(20), ""},          {s.Mid(5, 100), ", World"}, {s.Left(5), "Hello"},
        {s.Left(-1), ""},         {s.Left(99), "Hello, World"}, {s.Right(5), "World"},
        {s.Right(0), ""},         {s.SpanIncluding("leHo"), "Hello"},
        {s.SpanExcluding(",!"), "Hello"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.got, c.want);
}

TEST(CStringTest, SearchingReturnsByteOffsets)
{
    const CString s("a.b.c\xE9.d");
    EXPECT_EQ(s.Find('.'), 1);
    EXPECT_EQ(s.Find('.', 2), 3);
    EXPECT_EQ(s.Find('.', 100), -1);
    EXPECT_EQ(s.Find("c\xE9"), 4);
    EXPECT_EQ(s.Find("zz"), -1);
    EXPECT_EQ(s.ReverseFind('.'), 6);
    EXPECT_EQ(s.FindOneOf("dc"), 4);
    EXPECT_EQ(s.FindOneOf(""), -1);
}

TEST(CStringTest, EditingOperations)
{
    CString s("  x-y-z  ");
    s.TrimLeft();
    s.TrimRight();
    EXPECT_STREQ(s, "x-y-z");
    EXPECT_EQ(s.Replace("-", "--"), 2);
    EXPECT_STREQ(s, "x--y--z");
    EXPECT_EQ(s.Remove('-'), 4);
    EXPECT_STREQ(s, "xyz");
    s.Insert(1, "AB");
    s.Insert(100, '!');
    EXPECT_STREQ(s, "xAByz!");
    s.Delete(1, 2);
    EXPECT_STREQ(s, "xyz!");
    s.TrimRight('!');
    s.TrimLeft("xy");
    EXPECT_STREQ(s, "z");
}

TEST(CStringTest, CaseFoldingCoversWindows1252Letters)
{
    CString s("abc\xE9\xFF\x9A\xDF");
    s.MakeUpper();
    EXPECT_STREQ(s, "ABC\xC9\x9F\x8A\xDF");
    s.MakeLower();
    EXPECT_STREQ(s, "abc\xE9\xFF\x9A\xDF");
    EXPECT_EQ(CString("R\xE9sum\xE9").CompareNoCase("R\xC9SUM\xC9"), 0);
    EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
    EXPECT_GT(CString("abcd").Compare("abc"), 0);
}

TEST(CStringTest, FormatHandlesLongOutputAndBuffers)
{
    CString s;
    s.Format("%08X%08X%08X.PG", 1u, 0xABCDEFu, 0xFFFFFFFFu);
    EXPECT_STREQ(s, "0000000100ABCDEFFFFFFFFF.PG");
    const std::string big(1000, 'q');
    s.Format("<%s>", big.c_str());
    EXPECT_EQ(s.GetLength(), 1002);
    char* p = s.GetBuffer(10);
    p[0] = 'x';
    p[1] = '\0';
    s.ReleaseBuffer();
    EXPECT_STREQ(s, "x");
}

TEST(CodepageTest, EveryByteSurvivesARoundTrip)
{
    std::string all;
    for (int i = 1; i < 256; ++i)
        all += static_cast<char>(i);
    const std::string utf8 = platform::ToUtf8(all);
    EXPECT_EQ(platform::FromUtf8(utf8).str(), all);
    EXPECT_EQ(platform::ToUtf8("\x80"), "\xE2\x82\xAC"); // euro sign
    EXPECT_STREQ(platform::FromUtf8("\xE4\xB8\xAD!"), "?!"); // not in the code page
    EXPECT_STREQ(platform::FromUtf8("\xC3"), "?");           // truncated sequence
}
