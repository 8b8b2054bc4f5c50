/*
 * Feeds short course texts to the parser and compares the recorded events, error code and line
 * number with the expected ones. Read hands over a text whole, while ExpectSameAtEveryCut gives
 * the same text in pieces, so that whatever the parser carries from one block to the next is
 * tested too. The ErrorCases table serves both the error test and the splitting test. The limits
 * on lines, tokens and objects per page are tested by calling Feed directly, since there the
 * position in the block or the line reached matters.
 */
#include "exchange/TextCourseParser.h"
#include "tests/exchange/ExchangeTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using exchangetest::ReadInPieces;
using exchangetest::ReadResult;

namespace {

ReadResult Read(const std::string& text, BOOL noPages = FALSE)
{
    return ReadInPieces(text, {}, noPages);
}

// Looks for an exact event string anywhere in the list, so a test can check one value without
// fixing the events around it. Tests that care about order compare the whole list or its tail.
bool Has(const ReadResult& r, const std::string& event)
{
    for (const std::string& e : r.events)
        if (e == event)
            return true;
    return false;
}

// Every way of cutting the text in two gives what the whole text gives.
void ExpectSameAtEveryCut(const std::string& text, BOOL noPages = FALSE)
{
    // ReadResult is compared as a whole, so a difference in error or line fails as surely as one
    // in the events.
    ReadResult whole = Read(text, noPages);
    // Cuts at 0 and at text.size() are included, so an empty block before or after the text must
    // change nothing. The assertion leaves this function at the first bad cut, which keeps one
    // fault from being reported at every later cut.
    for (size_t cut = 0; cut <= text.size(); ++cut)
        ASSERT_EQ(whole, ReadInPieces(text, {cut}, noPages)) << "cut at " << cut << " of\n" << text;
    std::vector<size_t> ones;
    // Starts at 1 and stops before the size, giving n - 1 cuts for n characters. No word, escape
    // or comment mark then arrives in one block.
    for (size_t i = 1; i < text.size(); ++i)
        ones.push_back(i);
    EXPECT_EQ(whole, ReadInPieces(text, ones, noPages)) << "one character at a time";
}

struct ErrorCase {
    int code;
    // The line where the parser notices the error, counted from 1, which may be later than the
    // line of the cause.
    int line;
    std::string text;
    // Set only for the TPE_UNKNOWN row, whose text is well formed and needs this flag to fail.
    BOOL noPages = FALSE;
};

std::string Nested(int depth)
{
    std::string text = "OBJECT:BOOK{OBJECT:PAGE{OBJECT:IMAGE{\n";
    for (int i = 0; i < depth; ++i)
        text += "OBJECT:ACTFEED{\n";
    return text;
}

std::vector<ErrorCase> ErrorCases()
{
    return {
        {TPE_OK, 1, ""},
        {TPE_UNKNOWN, 2, "OBJECT:BOOK{OBJECT:PAGE{\nPAGE_NAME = \"x\";};};", TRUE},
        {TPE_OBJECT_EXPECTED, 2, "// a comment\nOBJET:BOOK{};"},
        {TPE_COLON_EXPECTED, 2, "OBJECT\nBOOK{};"},
        {TPE_EQUALS_EXPECTED, 3, "OBJECT:BOOK\n{\nNAME \"x\";};"},
        {TPE_SEMICOLON_EXPECTED, 2, "OBJECT:BOOK{NAME=\"x\"\n}"},
        {TPE_OPEN_BRACE_EXPECTED, 2, "OBJECT:BOOK\nNAME = 1;"},
        {TPE_COURSE_EXPECTED, 1, "OBJECT : PAGE { };"},
        {TPE_BOOK_EXPECTED, 2, "OBJECT:COURSE{\nOBJECT:PAGE{};};"},
        {TPE_PAGE_EXPECTED, 2, "OBJECT:BOOK{\nOBJECT:BOOK{};};"},
        {TPE_INTEGER_EXPECTED, 2, "OBJECT:BOOK{\nORG_BOOK_ID = 12x;};"},
        {TPE_BOOLEAN_EXPECTED, 2, "OBJECT:BOOK{\n?BOOL_5 = true;};"},
        {TPE_DOUBLE_EXPECTED, 2, "OBJECT:BOOK{\n?DOUBLE_5 = \"\";};"},
        {TPE_BYTEARRAY_EXPECTED, 3, "OBJECT:BOOK{OBJECT:PAGE{OBJECT:IMAGE{\n\n HOTSPOTS = \"0A 1B\";};};};"},
        {TPE_UNKNOWN_VARIABLE, 2, "OBJECT:BOOK{OBJECT:PAGE{OBJECT:MYTYPE{NULL = 3; ?PCH_25 = \"a\";\nXPOS = 1;};};};"},
        {TPE_UNKNOWN_VARIABLE_TYPE, 2, "OBJECT:BOOK{\n?SUBCHUNK_5 = 1;};"},
        {TPE_TOO_MANY_NESTED, CTextCourseParser::kMaxSubObjectDepth + 2, Nested(CTextCourseParser::kMaxSubObjectDepth + 1)},
        {TPE_CANT_OUTPUT, 1, ""}, // needs a real page builder: see the builder tests
        {TPE_UNEXPECTED_EOF, 4, "OBJECT:BOOK{\nOBJECT:PAGE{};};\nOBJECT:BOOK{}"},
    };
}

TEST(TextCourseParser, ErrorsWithTheirLinesAndTexts)
{
    for (const ErrorCase& c : ErrorCases()) {
        // This row has the same empty text as the TPE_OK row, so reading it could not give its
        // code.
        if (c.code == TPE_CANT_OUTPUT)
            continue;
        ReadResult r = Read(c.text, c.noPages);
        EXPECT_EQ(c.code, r.error) << c.text;
        EXPECT_EQ(c.line, r.line) << c.text;
    }
}

TEST(TextCourseParser, SplitAnywhereGivesTheSameResult)
{
    // Each cut reads the whole text again, so the work grows with the square of the length; texts
    // of 400 characters or more are left out.
    for (const ErrorCase& c : ErrorCases())
        if (c.text.size() < 400)
            ExpectSameAtEveryCut(c.text, c.noPages);
    // A text without errors that covers each level from course to sub-object, a negative integer,
    // a double and a byte array in two quoted pieces, so cuts fall inside all of them.
    ExpectSameAtEveryCut("OBJECT:COURSE{COURSENAME=\"C\";OBJECT:BOOK{NAME=\"b\";OBJECT:PAGE{PAGE_NAME=\"p\";"
                         "OBJECT:IMAGE{XPOS=-3;MEDIA=\"a.bmp\";DC_TRANSITION=0.5;HOTSPOTS=\"0A1b\"\n  \"FF\";"
                         "OBJECT:ACTJMP{SUBCHUNK_ID=12400;NAV_OBJECT=\"Next\";};};};};};\n");
}

TEST(TextCourseParser, ErrorTexts)
{
    // The index is the error code, so a new code in the middle must get its text at the same place
    // here, and the bounds 26 below must move with it.
    const char* texts[] = {"OK",
                           "Unknown error",
                           "Invalid data pointer",
                           "Very long word",
                           "'OBJECT' expected",
                           "':' expected",
                           "'=' expected",
                           "';' expected",
                           "'{' expected",
                           "'}' expected",
                           "'COURSE' expected",
                           "'BOOK' expected",
                           "'PAGE' expected",
                           "Object name expected",
                           "Integer constant expected",
                           "Boolean constant expected",
                           "Double constant expected",
                           "Byte array expected",
                           "String expected",
                           "Unknown variable",
                           "Unknown variable type",
                           "Unknown object",
                           "Too many nested objects",
                           "Can't output data",
                           "Can't read input file",
                           "Unexpected end of file"};
    for (int code = 0; code < 26; ++code) {
        CString text;
        CTextCourseParser::GetParseErrorText(code, text);
        EXPECT_STREQ(texts[code], text) << code;
    }
    CString text;
    CTextCourseParser::GetParseErrorText(26, text);
    EXPECT_STREQ("Unknown error number (26)", text);
    CTextCourseParser::GetParseErrorText(-1, text);
    EXPECT_STREQ("Unknown error number (-1)", text);
}

TEST(TextCourseParser, InvalidBlockAndLimits)
{
    CTextCourseParser parser;
    int position = -1;
    // A null pointer is refused only together with a length; null with length 0 is an empty block.
    // The calls share one parser, so the last one also shows that a refused block does not make
    // the following call fail.
    EXPECT_EQ(TPE_INVALID_POINTER, parser.Feed(nullptr, 4, &position));
    EXPECT_EQ(TPE_INVALID_POINTER, parser.Feed("abc", -1));
    EXPECT_EQ(TPE_OK, parser.Feed(nullptr, 0));

    // A line longer than the limit.
    std::string line(static_cast<size_t>(CTextCourseParser::kMaxLineLength) + 1, ' ');
    CTextCourseParser longLine;
    // The line holds only spaces, so the limit counts characters of the line and not of a word,
    // although the code is TPE_LONG_WORD.
    EXPECT_EQ(TPE_LONG_WORD, longLine.Feed(line.data(), static_cast<int>(line.size()), &position));
    // Positions count from 0, so this is the first character beyond the limit.
    EXPECT_EQ(CTextCourseParser::kMaxLineLength, position);
    EXPECT_EQ(1, longLine.GetLine());

    // A quoted value of many short lines that grows past the token limit.
    CTextCourseParser longToken;
    std::string head = "OBJECT:BOOK{\nNAME = \"";
    ASSERT_EQ(TPE_OK, longToken.Feed(head.data(), static_cast<int>(head.size())));
    // With its line break a piece is 1024 bytes, far too short to meet the line limit first, and
    // it holds no quote that would end the value.
    std::string piece(1023, 'a');
    piece += '\n';
    TextParseError error = TPE_OK;
    int lines = 0;
    // The bound of 20000 pieces, about 20 MB, ends the loop if the limit is never reported; the
    // check after it then fails.
    while (error == TPE_OK && lines < 20000) {
        error = longToken.Feed(piece.data(), static_cast<int>(piece.size()));
        ++lines;
    }
    EXPECT_EQ(TPE_LONG_WORD, error);
    EXPECT_EQ(2 + CTextCourseParser::kMaxTokenLength / 1024, longToken.GetLine());
}

TEST(TextCourseParser, ObjectsPerPageAreBounded)
{
    std::string text = "OBJECT:BOOK{OBJECT:PAGE{\n";
    for (int i = 0; i <= CTextCourseParser::kMaxObjectsPerPage; ++i)
        text += "OBJECT:X{};\n";
    exchangetest::NotingParser parser;
    int position = 0;
    EXPECT_EQ(TPE_CANT_OUTPUT, parser.Feed(text.data(), static_cast<int>(text.size()), &position));
    EXPECT_EQ(2 + CTextCourseParser::kMaxObjectsPerPage, parser.GetLine());
}

TEST(TextCourseParser, LexicalRules)
{
    // Keywords in any case; values as written; comments; joined strings; a
    // word split by a comment and a line break is one word.
    ReadResult r = Read("// head\nobject : book { name = \"A \\\"b\\\"\" \n \"c\" ; ORG_BOOK_ID = 1//x\n2 ; };");
    ASSERT_EQ(0, r.error);
    EXPECT_TRUE(Has(r, "book 50004 DC_NAV_NAME pch:A \\\"b\\\"c"));
    EXPECT_TRUE(Has(r, "book 50003 DC_NAV_ORG_BOOK_ID int:12"));

    // A value ending in a backslash does not close at the quote after it.
    r = Read("OBJECT:BOOK{NAME=\"C:\\DIR\\\";\";};");
    ASSERT_EQ(0, r.error);
    // The value runs on past the semicolon up to the next quote, and the backslashes stay in it as
    // written.
    EXPECT_TRUE(Has(r, "book 50004 DC_NAV_NAME pch:C:\\DIR\\\";"));
    // Two backslashes do not protect the quote.
    r = Read("OBJECT:BOOK{NAME=\"a\\\\\";};");
    ASSERT_EQ(0, r.error);
    EXPECT_TRUE(Has(r, "book 50004 DC_NAV_NAME pch:a\\\\"));

    // Typed names: INT takes TRUE, hexadecimal ids; FLOAT is no tag.
    r = Read("OBJECT:BOOK{?int_0x10 = 5; ?INT_5 = TRUE; ?INT_6 = -0x10; ?INT_7 = 4294967295; ?DOUBLE_8 = 1e3;};");
    ASSERT_EQ(0, r.error);
    // The id 0x10 arrives as 16. An id without a table name leaves the name empty, hence the two
    // spaces before the type.
    EXPECT_TRUE(Has(r, "book 16  int:5"));
    EXPECT_TRUE(Has(r, "book 5  int:1"));
    EXPECT_TRUE(Has(r, "book 6  int:-16"));
    // 4294967295 is 0xFFFFFFFF, which fills 32 bits and reads as -1 when signed. 99999999999 below
    // does not fit into 32 bits and is an error.
    EXPECT_TRUE(Has(r, "book 7  int:-1"));
    EXPECT_TRUE(Has(r, "book 8  double:1000.000000"));
    EXPECT_EQ(TPE_UNKNOWN_VARIABLE, Read("OBJECT:BOOK{?FLOAT_5 = 1;};").error);
    EXPECT_EQ(TPE_INTEGER_EXPECTED, Read("OBJECT:BOOK{?INT_5 = 99999999999;};").error);
    // As in C, a leading zero means octal, where 8 is no digit.
    EXPECT_EQ(TPE_INTEGER_EXPECTED, Read("OBJECT:BOOK{?INT_5 = 08;};").error);

    // Top-level book closes book and course at its brace; two objects in a
    // file are read one after the other; an empty or comment-only file is fine.
    r = Read("OBJECT:BOOK{};OBJECT:COURSE{OBJECT:BOOK{};};");
    ASSERT_EQ(0, r.error);
    // Both halves of the text give the same six events, although only the second names its course.
    std::vector<std::string> expected = {"open course", "open book",   "store book", "close book",
                                         "store course", "close course", "open course", "open book",
                                         "store book",  "close book",  "store course", "close course"};
    EXPECT_EQ(expected, r.events);
    EXPECT_EQ(0, Read("// only a comment").error);
}

TEST(TextCourseParser, SubObjectsAndDroppedLevels)
{
    ReadResult r = Read("OBJECT:BOOK{OBJECT:PAGE{OBJECT:MC{OBJECT:ACTJMP{SUBCHUNK_ID=12400;};"
                        "OBJECT:MARKER{SUBCHUNK_ID=19200;OBJECT:ACTION{?INT_1=2;};};};};};");
    ASSERT_EQ(0, r.error);
    EXPECT_TRUE(Has(r, "sub ACTJMP 50 DC_SUBCHUNK_ID int:12400"));
    EXPECT_TRUE(Has(r, "sub MARKER 50 DC_SUBCHUNK_ID int:19200"));
    EXPECT_TRUE(Has(r, "sub ACTION 1  int:2"));

    // An error inside a sub-object drops every open level, innermost first.
    r = Read("OBJECT:BOOK{OBJECT:PAGE{OBJECT:MC{OBJECT:ACTJMP{XPOS=1;};};};};");
    EXPECT_EQ(TPE_UNKNOWN_VARIABLE, r.error);
    // Five levels are open when XPOS is refused: course, book, page, object and sub-object. Each
    // gives a drop and a close, which makes ten events, with no store among them.
    std::vector<std::string> tail(r.events.end() - 10, r.events.end());
    std::vector<std::string> expected = {"drop sub ACTJMP", "close sub ACTJMP", "drop object MC", "close object MC",
                                         "drop page",       "close page",       "drop book",      "close book",
                                         "drop course",     "close course"};
    EXPECT_EQ(expected, tail);
}

TEST(TextCourseParser, DecodeByteArray)
{
    // Plain digits go in pairs and a lone last digit makes its own byte, so ABC gives AB and 0C.
    // Octal \101 is 65, or 0x41; \777 is 511, of which the low eight bits, 0xFF, remain.
    struct Case {
        const char* text;
        bool valid;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"0a1B", true, {0x0A, 0x1B}},  {"ABC", true, {0xAB, 0x0C}},  {"\\101", true, {0x41}},
        {"\\x4", true, {0x04}},        {"\\x41G", false, {}},        {"0A 1B", false, {}},
        {"\\q", false, {}},            {"", true, {}},               {"\\", false, {}},
        {"\\x", false, {}},            {"\\n\\\\\\\"", true, {10, '\\', '"'}}, {"\\777", true, {0xFF}},
    };
    for (const Case& c : cases) {
        // Starts with values the decoder must replace, so that the checks for null and 0 after a
        // failure prove it wrote both outputs.
        BYTE* pBytes = reinterpret_cast<BYTE*>(1);
        int count = -1;
        EXPECT_EQ(c.valid, CTextCourseParser::DecodeByteArray(CString(c.text), &pBytes, &count) != FALSE) << c.text;
        if (c.valid) {
            // Holds for the empty text too: success with no bytes still gives a pointer, which
            // tells it apart from failure.
            ASSERT_NE(nullptr, pBytes);
            EXPECT_EQ(c.bytes, std::vector<BYTE>(pBytes, pBytes + count)) << c.text;
        } else {
            EXPECT_EQ(nullptr, pBytes);
            EXPECT_EQ(0, count);
        }
        // The caller owns the array; after a failure the pointer is null and the delete does
        // nothing.
        delete[] pBytes;
    }
}

} // namespace
