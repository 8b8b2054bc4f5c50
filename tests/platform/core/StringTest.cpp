#include "platform/core/Codepage.h"
#include "platform/core/Path.h"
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
    // Not in the code page: held as an escape, and given back exactly.
    EXPECT_STREQ(platform::FromUtf8("\xE4\xB8\xAD!"), "\x81" "4E2D!");
    EXPECT_EQ(platform::ToUtf8("\x81" "4E2D!"), "\xE4\xB8\xAD!");
    // A truncated sequence: the byte itself, escaped.
    EXPECT_STREQ(platform::FromUtf8("\xC3"), "\x81" "DCC3");
    EXPECT_EQ(platform::ToUtf8("\x81" "DCC3"), "\xC3");
    // Document text whose positions count characters keeps one byte each.
    EXPECT_STREQ(platform::FromUtf8Replacing("\xE4\xB8\xAD!\xC3"), "?!?");
    EXPECT_STREQ(platform::FromUtf8Replacing("\xC3\xA9t\xC3\xA9"), "\xE9t\xE9");
}

// A plain-text file is read as UTF-8 when all of it is UTF-8 (its byte-order
// mark dropped), else byte for byte in the code page, whatever the bytes.
TEST(CodepageTest, TextFilesAreReadAsUtf8OrInTheCodePage)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string program;
    };
    const Case cases[] = {
        {"UTF-8", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x80\xA6 \xD0\x9A", "Gr\xFC\xDF" "e \x85 \x81" "041A"},
        {"UTF-8 with its mark", "\xEF\xBB\xBFK\xC3\xB6ln", "K\xF6ln"},
        {"ASCII", "Plain text\r\n", "Plain text\r\n"},
        {"Windows-1252", "Gr\xFC\xDF" "e \x85", "Gr\xFC\xDF" "e \x85"},
        {"Windows-1252 after a mark", "\xEF\xBB\xBFK\xF6ln", "\xEF\xBB\xBFK\xF6ln"},
        {"Windows-1252 that ends in a lead byte", "K\xC3", "K\xC3"},
        // An unassigned byte before hex digits would read as an escape.
        {"Windows-1252 with 0x81", "\xE9\x81" "0414", "\xE9\x81" "0081" "0414"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CString program = platform::FromTextFileBytes(c.bytes);
        EXPECT_EQ(program.str(), c.program);
    }
    EXPECT_EQ(platform::ToUtf8(platform::FromTextFileBytes("\xE9\x81" "0414").str()), "\xC3\xA9\xC2\x81" "0414");
}

// Names from the system, whatever their characters, come back byte for byte;
// names the code page can hold keep their plain Windows-1252 form.
TEST(CodepageTest, SystemNamesRoundTripExactly)
{
    struct Case {
        const char* utf8;
        const char* program; // nullptr: only the round trip is checked
    };
    const Case cases[] = {
        {"Plain.QXC", "Plain.QXC"},
        {"\xC3\x9C" "bung \xC3\xA4", "\xDC" "bung \xE4"},                      // Übung ä
        {"T\xC3\xA9l\xC3\xA9" "chargements", "T\xE9l\xE9" "chargements"},      // Téléchargements
        {"\xD0\x94\xD0\xBE\xD0\xBA", "\x81" "0414" "\x81" "043E" "\x81" "043A"}, // Док
        {"\xE3\x83\x89\xE3\x82\xAD\xE3\x83\xA5\xE3\x83\xA1\xE3\x83\xB3\xE3\x83\x88", nullptr}, // ドキュメント
        {"Bob's notes", "Bob's notes"},
        {"\xF0\x9F\x98\x80.txt", "\x81" "D83D" "\x81" "DE00.txt"},              // beyond the BMP
        {"caf\xE9", "caf\x81" "DCE9"},                                           // Latin-1 bytes, not UTF-8
        {"\xC2\x81" "ABCD", "\x81" "0081ABCD"},                                  // U+0081 before hex digits
        {"\xC2\x81z", "\x81z"},                                                  // U+0081 elsewhere
        {"\xE2\x82\xAC 5", "\x80 5"},                                            // euro sign
        {"\xED\xA0\x80", nullptr},                                               // an encoded surrogate
        {"\xC0\xAF", nullptr},                                                    // an overlong slash
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        const CString program = platform::FromUtf8(c.utf8);
        if (c.program) {
            EXPECT_EQ(program.str(), c.program);
        }
        EXPECT_EQ(platform::ToUtf8(program.str()), c.utf8);
        EXPECT_EQ(platform::ProgramPath(c.utf8).str(), program.str());
        EXPECT_EQ(platform::NativePathNoMatch((CString("/x/") + program).str()), std::string("/x/") + c.utf8);
    }
    // An overlong slash never becomes a separator.
    EXPECT_EQ(platform::FromUtf8("\xC0\xAF").Find('/'), -1);
    // Upper or lower case, an escape means the same character.
    EXPECT_EQ(platform::ToUtf8("\x81" "043a"), "\xD0\xBA");
    EXPECT_TRUE(platform::HasEscapes("a\x81" "0414"));
    EXPECT_FALSE(platform::HasEscapes("\xDC" "bung \x81 z"));
}
