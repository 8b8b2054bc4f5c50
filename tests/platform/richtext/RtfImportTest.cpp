// Reading RTF written by outside producers, and damaged RTF.
#include "TerTestSupport.h"

#include <string>
#include <vector>

namespace {

using tertest::TerFixture;

// The path is put together from the RICHTEXT_TEST_DATA macro and name, so the tests do not depend
// on the directory they are started in as long as that macro holds a full path.
std::string Data(const char* name)
{
    return tertest::ReadFile(std::string(RICHTEXT_TEST_DATA) + "/" + name);
}

// Apart from the plain text test, which converts the bytes with TerBufferToText, the tests load
// RTF into the fixture's window with SetRtf and read it back by line, font and command state.
// FindLine gives a line and Find a column in it, so most expectations hang on words, not on fixed
// places.
class RtfImport : public TerFixture {};

TEST_F(RtfImport, PandocDocumentShowsTextFormatsListsAndTable)
{
    std::string rtf = Data("pandoc-sample.rtf");
    // Stops here, as an empty sample would otherwise fail below as a string of missing words.
    ASSERT_FALSE(rtf.empty());
    EXPECT_TRUE(SetRtf(rtf)) << GetTerReadProblems(h()).GetString();
    EXPECT_EQ(Line(0), "Safety rules");
    EXPECT_EQ(FontAt(0, 0).size, 18);
    EXPECT_TRUE(FontAt(0, 0).style & TERSTYLE_BOLD);

    int rule = FindLine("The first rule is simple");
    ASSERT_GE(rule, 0);
    EXPECT_TRUE(FontAt(rule, Find(rule, "first")).style & TERSTYLE_BOLD);
    EXPECT_FALSE(FontAt(rule, Find(rule, "The")).style & TERSTYLE_BOLD);
    EXPECT_TRUE(FontAt(rule, Find(rule, "simple")).style & TERSTYLE_ITALIC);
    EXPECT_TRUE(FontAt(rule, Find(rule, "struck")).style & TERSTYLE_STRIKE);
    EXPECT_EQ(FontAt(rule, 0).face, "Helvetica");

    EXPECT_GE(FindLine("Wear gloves"), 0);
    EXPECT_GE(FindLine("Unplug"), 0);
    // Every table cell is a line of its own.
    for (const char* cell : {"Tool", "Use", "Saw", "Cut", "Drill", "Bore"}) {
        int line = FindLine(cell);
        ASSERT_GE(line, 0) << cell;
        // FindLine also accepts a line that merely contains the text, so the whole line is
        // compared to show that the cell stands alone.
        EXPECT_EQ(Line(line), cell);
    }
    // \u with a fallback character: the euro sign, the pound sign, e acute.
    EXPECT_EQ(Line(FindLine("Prices")), "Prices: 5 \x80 or \xA3" "4 \x97 caf\xE9.");
}

TEST_F(RtfImport, LibreOfficeDocumentShowsColoursAlignmentAndCharacters)
{
    std::string rtf = Data("libreoffice-sample.rtf");
    ASSERT_FALSE(rtf.empty());
    // The result is left unchecked: this test asks what is shown, not whether the reader had
    // something to report.
    SetRtf(rtf);
    int red = FindLine("Red centred line");
    ASSERT_GE(red, 0);
    // Colours are COLORREF values with red in the lowest byte, so 0x0000FF is pure red.
    EXPECT_EQ(FontAt(red, 0).text, 0x0000FFu);
    // Alignment is read from the check marks of the paragraph commands: 657 for centred, 658 for
    // right aligned.
    EXPECT_EQ(CheckAt(red, 657), TERCMD_CHECKED);
    int right = FindLine("Right aligned");
    ASSERT_GE(right, 0);
    EXPECT_EQ(CheckAt(right, 658), TERCMD_CHECKED);
    int rule = FindLine("first rule");
    ASSERT_GE(rule, 0);
    EXPECT_TRUE(FontAt(rule, Find(rule, "first")).style & TERSTYLE_BOLD);
    EXPECT_TRUE(FontAt(rule, Find(rule, "manual")).style & TERSTYLE_ULINE);
    EXPECT_TRUE(FontAt(rule, Find(rule, "struck")).style & TERSTYLE_STRIKE);
    for (const char* cell : {"Tool", "Use", "Saw", "Cut", "Drill", "Bore"})
        EXPECT_GE(FindLine(cell), 0) << cell;
    // The bytes are Windows-1252. The literal is split after \xA3 because a hex escape swallows
    // each hex digit that follows: "\xA34" would be one escape, too large for a char.
    EXPECT_GE(FindLine("Prices: 5 \x80 or \xA3" "4 \x97 caf\xE9."), 0);
    // The style sheet's named styles come with the document.
    EXPECT_GT(GetTerDocStyles(h(), nullptr, TERSTYLE_MAX), 0);
}

TEST_F(RtfImport, PlainTextOfOutsideDocument)
{
    std::string rtf = Data("pandoc-sample.rtf");
    CString text = TerBufferToText(rtf.data(), static_cast<DWORD>(rtf.size()));
    // rfind with start 0 can match only at the very beginning, which makes it a test for a prefix.
    EXPECT_EQ(std::string(text.GetString()).rfind("Safety rules\r\n", 0), 0u);
    EXPECT_NE(std::string(text.GetString()).find("Wear gloves"), std::string::npos);
}

// Damaged input: the reader reports it, shows what it can and stays within
// its bounds.
struct Damaged {
    const char* name;
    std::string rtf;
    std::string shown; // text expected somewhere in the document
};

// A case belongs here only if the reader both reports a problem and still shows the text in the
// third member; the test below demands the two together.
std::vector<Damaged> DamagedCases()
{
    std::vector<Damaged> cases;
    cases.push_back({"unclosed group", "{\\rtf1 {\\b bold text", "bold text"});
    cases.push_back({"not rtf", "plain words\r\nsecond line", "plain words"});
    // 100000 open groups would exhaust the stack of a reader that calls itself for each one. Only
    // "before" is expected, so the text inside and after the nesting may be lost.
    cases.push_back({"deep nesting", "{\\rtf1 before " + std::string(100000, '{') + "deep" + std::string(100000, '}') + " after}", "before"});
    cases.push_back({"long control word", "{\\rtf1 " + std::string("\\") + std::string(5000, 'a') + " survived}", "survived"});
    // 5000 digits overflow any integer type, so the number cannot simply be accumulated.
    cases.push_back({"long number", "{\\rtf1 \\fs" + std::string(5000, '9') + " big}", "big"});
    // The length is beyond 32 bits (4294967295 at most) and far beyond the bytes left, so only the
    // text ahead of \bin can be asked for.
    cases.push_back({"huge binary length", "{\\rtf1 shown\\bin99999999999 }", "shown"});
    // The z characters are not hex digits. "pichere" must come out joined, which shows that no
    // picture data leaks into the text.
    cases.push_back({"bad picture", "{\\rtf1 pic{\\pict\\pngblip 89504e47zzzz}here}", "pichere"});
    // The table ends at index 1, the empty entry 0 being the default colour, so 999 points past
    // it.
    cases.push_back({"colour index out of range", "{\\rtf1{\\colortbl;\\red1\\green2\\blue3;}\\cf999 col}", "col"});
    cases.push_back({"ends in a hex escape", "{\\rtf1 end\\'", "end"});
    cases.push_back({"ends in a backslash", "{\\rtf1 end\\", "end"});
    std::string fonts = "{\\rtf1{\\fonttbl";
    // Adds entries such as "{\f0 F0;}" up to f4999. The syntax is sound; the sheer number is the
    // damage.
    for (int i = 0; i < 5000; ++i)
        fonts += "{\\f" + std::to_string(i) + " F" + std::to_string(i) + ";}";
    cases.push_back({"too many fonts", fonts + "}\\f4999 fonts}", "fonts"});
    return cases;
}

TEST_F(RtfImport, DamagedInputIsShownAsFarAsItGoesAndReported)
{
    for (const Damaged& c : DamagedCases()) {
        SCOPED_TRACE(c.name);
        // A false result does not mean an empty document: the checks below need the text that was
        // loaded all the same.
        EXPECT_FALSE(SetRtf(c.rtf));
        EXPECT_FALSE(GetTerReadProblems(h()).IsEmpty());
        // The lines are joined so that a case need not say on which line its text ends up.
        std::string all;
        for (int i = 0, n = LineCount(); i < n; ++i)
            all += Line(i);
        EXPECT_NE(all.find(c.shown), std::string::npos) << all;
        // What was shown is written out as a sound document again.
        std::string again = GetRtf();
        EXPECT_EQ(again.rfind("{\\rtf1", 0), 0u);
        EXPECT_TRUE(SetRtf(again)) << GetTerReadProblems(h()).GetString();
    }
}

// A list table opened again inside a list level: its list has no level
// when the group closes, and the level's numbering after it goes nowhere.
TEST_F(RtfImport, AListTableInsideAListLevelIsReadPast)
{
    SetRtf("{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc23{\\*\\listtable{\\list}}\\levelnfc0}}}"
           "shown\\par}");
    EXPECT_EQ(Line(0), "shown");
}

TEST_F(RtfImport, TrailingZeroOfOlderBlocksIsAccepted)
{
    // The zero is appended as a char, since a string built from a literal would stop in front of
    // it.
    std::string rtf = std::string("{\\rtf1 text\\par}") + '\0';
    EXPECT_TRUE(SetRtf(rtf));
    EXPECT_EQ(Line(0), "text");
    // One line only: the closing \par opens no empty line after it, and the zero adds no text.
    EXPECT_EQ(LineCount(), 1);
}

} // namespace
