// The document block goes window -> block -> window -> block unchanged,
// with every attribute the kit keeps.
#include "TerTestSupport.h"

#include <string>

namespace {

using tertest::TerFixture;

// Every attribute the block carries, as another producer might write it.
const char kEverything[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0"
    "{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}{\\f2\\fmodern Courier New;}}"
    "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;\\red255\\green255\\blue0;}"
    "{\\stylesheet{\\s1\\qc\\b\\fs32 Heading;}{\\*\\cs2\\additive\\i Emphasis;}}"
    "{\\*\\listtable{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}}\\listid7}"
    "{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}\\listid8}}"
    "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}{\\listoverride\\listid8\\ls2}}"
    "\\pard\\s1\\qc\\f0\\fs32\\b Title\\par"
    "\\pard\\qj\\li720\\ri360\\fi-360\\sb120\\sa240\\sl360\\slmult1\\plain\\f1\\fs24 "
    "Plain {\\b bold} {\\i italic} {\\ul under} {\\uldb double} {\\strike struck} "
    "{\\cf1 red} {\\chcbpat3 marked} {\\super up} {\\sub down} {\\f2\\fs20 mono} {\\cs2\\i styled}\\par"
    "\\pard\\qr\\tx1440\\tqr\\tx4320\\tqc\\tx5760 right\\tab tabs\\par"
    "\\pard Click {\\brvlink\\protect\\b\\ul here}{\\v\\protect  \\{00000000-0000-0000-0000-000000000001\\} }"
    " to go on.{\\*\\bkmkstart Mark1}{\\*\\bkmkend Mark1}\\par"
    "\\pard\\ls1\\ilvl0 first bullet\\par\\pard\\ls1\\ilvl0 second bullet\\par"
    "\\pard\\ls2\\ilvl0 step one\\par\\pard\\ls2\\ilvl1 sub step\\par"
    "\\pard\\keep\\keepn kept \\u1046? and \\'e9\\par"
    "\\trowd\\cellx2000\\cellx5000"
    "\\pard\\intbl A1\\cell\\pard\\intbl B1\\cell\\row"
    "\\trowd\\cellx2000\\cellx5000"
    "\\pard\\intbl A2\\par second\\cell\\pard\\intbl {\\b B2}\\cell\\row"
    "\\pard{\\*\\bkmkstart End}{\\*\\bkmkend End}after table\\par}";

// Three of the tests carry a document from the fixture's window into a second one through GetRtf
// and SetRtf; the last looks at the form of the block alone. Where blocks are compared, it is the
// first writing against the second, not the source against its writing, so the writer is free to
// order and spell things its own way but must read its own output without loss.
class RtfRoundTrip : public TerFixture {};

TEST_F(RtfRoundTrip, BlockReadAndWrittenAgainIsUnchanged)
{
    ASSERT_TRUE(SetRtf(kEverything)) << GetTerReadProblems(h()).GetString();
    std::string first = GetRtf();
    ASSERT_EQ(first.rfind("{\\rtf1", 0), 0u);
    // The ASSERT above must come first: back() on an empty string is undefined, and that check has
    // already ruled an empty block out.
    ASSERT_EQ(first.back(), '}');
    // Needed besides the comparison below: an attribute dropped at the first reading would be
    // absent from both writings, and they would still be equal.
    for (const char* word : {"\\b", "\\i", "\\ul", "\\uldb", "\\strike", "\\v", "\\protect", "\\brvlink", "\\super",
                             "\\sub", "\\cf", "\\chcbpat", "\\qc", "\\qr", "\\qj", "\\li720", "\\ri360", "\\fi-360",
                             "\\sb120", "\\sa240", "\\slmult1", "\\tqr", "\\tqc", "\\tx1440", "\\keep", "\\keepn",
                             "\\ls1", "\\ls2", "\\ilvl1", "\\trowd", "\\cellx", "\\intbl", "\\cell", "\\row",
                             "{\\*\\bkmkstart Mark1}", "{\\*\\bkmkstart End}", "\\stylesheet", "\\cs2", "\\s1",
                             "\\u1046?", "\\'e9"})
        EXPECT_NE(first.find(word), std::string::npos) << word;

    CWnd second;
    ASSERT_TRUE(MakeWindow(second, 101));
    ASSERT_TRUE(SetRtf(second.GetSafeHwnd(), first)) << GetTerReadProblems(second.GetSafeHwnd()).GetString();
    EXPECT_EQ(GetRtf(second.GetSafeHwnd()), first);
}

TEST_F(RtfRoundTrip, AttributesSurviveTheBlock)
{
    SetRtf(kEverything);
    CWnd second;
    ASSERT_TRUE(MakeWindow(second, 101));
    SetRtf(second.GetSafeHwnd(), GetRtf());
    // The second window takes the place of the fixture's, so that h(), Line and FontAt read the
    // copy from here on. The old window goes first because Attach needs an object without a
    // handle, and Detach keeps the destructor of second from destroying the window now held by
    // ter.
    ter.DestroyWindow();
    ter.Attach(second.Detach());

    EXPECT_EQ(Line(0), "Title");
    // \fs counts half points: \fs32 in the source is 16 points here, and \fs24 and \fs20 below
    // give 12 and 10.
    EXPECT_EQ(FontAt(0, 0).size, 16);
    EXPECT_EQ(CheckAt(0, 657), TERCMD_CHECKED);
    const int plain = 1;
    struct Case {
        const char* word;
        UINT style;
    } cases[] = {{"Plain", 0}, {"bold", TERSTYLE_BOLD}, {"italic", TERSTYLE_ITALIC}, {"under", TERSTYLE_ULINE},
                 {"double", TERSTYLE_ULINE}, {"struck", TERSTYLE_STRIKE}};
    for (const Case& c : cases) {
        Font f = FontAt(plain, Find(plain, c.word));
        EXPECT_EQ(f.style, c.style) << c.word;
        EXPECT_EQ(f.face, "Times New Roman") << c.word;
        EXPECT_EQ(f.size, 12) << c.word;
    }
    EXPECT_EQ(FontAt(plain, Find(plain, "red")).text, 0x0000FFu);
    // Entry 3 of the colour table is red 255, green 255, blue 0, which as a COLORREF is 0x00FFFF.
    EXPECT_EQ(FontAt(plain, Find(plain, "marked")).background, 0x00FFFFu);
    EXPECT_EQ(FontAt(plain, Find(plain, "mono")).face, "Courier New");
    EXPECT_EQ(FontAt(plain, Find(plain, "mono")).size, 10);
    EXPECT_EQ(CheckAt(plain, 663), TERCMD_CHECKED);
    EXPECT_EQ(CheckAt(plain, 662), TERCMD_CHECKED);
    EXPECT_EQ(CheckAt(2, 658), TERCMD_CHECKED);

    int link = FindLine("Click");
    ASSERT_GE(link, 0);
    // Of the two spaces after \protect the first only ends the control word, so one stands before
    // the brace. The two after it are the last of the hidden group and the first of " to go on.".
    // Line includes hidden text.
    EXPECT_EQ(Line(link), "Click here {00000000-0000-0000-0000-000000000001}  to go on.");
    EXPECT_EQ(FontAt(link, Find(link, "here")).style,
              TERSTYLE_LINK | TERSTYLE_PROTECT | TERSTYLE_BOLD | TERSTYLE_ULINE);
    EXPECT_EQ(FontAt(link, Find(link, "{0000")).style, TERSTYLE_HIDDEN | TERSTYLE_PROTECT);
    EXPECT_EQ(FontAt(link, Find(link, "to go")).style, 0u);

    // \ls1 leads to the list with \levelnfc23, a bullet, and \ls2 to the one with \levelnfc0,
    // plain numbers; 729 and 748 are the commands that show the two.
    EXPECT_EQ(CheckAt(FindLine("first bullet"), 729), TERCMD_CHECKED);
    EXPECT_EQ(CheckAt(FindLine("step one"), 748), TERCMD_CHECKED);
    EXPECT_EQ(Line(FindLine("kept")), "kept \x3F and \xE9");

    // Bookmarks: where they were.
    ASSERT_EQ(GetTerBookmark(h(), -1, nullptr), 2);
    ASSERT_TRUE(GoTerBookmark(h(), "Mark1", FALSE));
    TERFIELD f{};
    // The size must be set before the call, as a record with another size is refused.
    f.size = sizeof f;
    ASSERT_TRUE(GetTerField(h(), &f));
    // GoTerBookmark moves the caret, so the line the bookmark stands on is read from curLine.
    EXPECT_EQ(f.curLine, link);
    ASSERT_TRUE(GoTerBookmark(h(), "End", FALSE));
    ASSERT_TRUE(GetTerField(h(), &f));
    EXPECT_EQ(Line(f.curLine), "after table");
}

TEST_F(RtfRoundTrip, DocumentMadeThroughTheKitComesBackUnchanged)
{
    SetTerDefaultFont(h(), "Arial", 12, 0, 0, 0);
    ASSERT_TRUE(InsertTerText(h(), "Hello bold world\r\nSecond line here", -1, -1, FALSE));
    // The end column is not part of the range: 6 to 10 covers "bold", whose letters stand in
    // columns 6 to 9.
    ASSERT_TRUE(SelectTerRange(h(), 0, 6, 0, 10, FALSE));
    SetTerCharStyle(h(), TERSTYLE_BOLD, TRUE, FALSE);
    ASSERT_TRUE(SelectTerRange(h(), 1, 0, 1, 6, FALSE));
    // Both bits are set in one call on "Second", columns 0 to 5, and must come back together at
    // the end.
    SetTerCharStyle(h(), TERSTYLE_HIDDEN | TERSTYLE_PROTECT, TRUE, FALSE);
    SetTerTextColor(h(), 0x00FF00, FALSE);
    ASSERT_TRUE(SelectTerRange(h(), 1, 7, 1, 11, FALSE));
    SetTerCharStyle(h(), 0x4203, TRUE, FALSE);
    SetTerTypeface(h(), "Courier New", FALSE);
    SetTerPointSize(h(), 20, FALSE);
    SetTerTextBkColor(h(), 0x0000FF, FALSE);
    // Column 3 lies in the middle of "Second", so the bookmark falls inside a run of hidden,
    // protected text and must not disturb its format.
    InsertTerBookmark(h(), 1, 3, "Inside");
    std::string first = GetRtf();

    CWnd second;
    ASSERT_TRUE(MakeWindow(second, 101));
    ASSERT_TRUE(SetRtf(second.GetSafeHwnd(), first));
    EXPECT_EQ(GetRtf(second.GetSafeHwnd()), first);
    ter.DestroyWindow();
    ter.Attach(second.Detach());
    EXPECT_EQ(FontAt(0, 6).style, TERSTYLE_BOLD);
    EXPECT_EQ(FontAt(1, 0).style, TERSTYLE_HIDDEN | TERSTYLE_PROTECT);
    EXPECT_EQ(FontAt(1, 0).text, 0x00FF00u);
    Font link = FontAt(1, 7);
    EXPECT_EQ(link.style, 0x4203u);
    EXPECT_EQ(link.face, "Courier New");
    EXPECT_EQ(link.size, 20);
    EXPECT_EQ(link.background, 0x0000FFu);
    CString name;
    // The return value is the number of bookmarks, while index 0 picks the one whose name is
    // filled in.
    ASSERT_EQ(GetTerBookmark(h(), 0, &name), 1);
    EXPECT_EQ(name, "Inside");
}

TEST_F(RtfRoundTrip, BlockIsPlainRtfWithNothingAround)
{
    InsertTerText(h(), "x", -1, -1, FALSE);
    std::string rtf = GetRtf();
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    EXPECT_EQ(rtf.back(), '}');
    // A trailing zero is accepted on reading, but the kit's own block must hold none.
    EXPECT_EQ(rtf.find('\0'), std::string::npos);
    int depth = 0;
    for (size_t i = 0; i < rtf.size(); ++i) {
        // The character after a backslash is skipped, so the escaped braces \{ and \} do not count
        // as groups.
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        depth += rtf[i] == '{' ? 1 : rtf[i] == '}' ? -1 : 0;
        // Before the last character the depth must stay above 0. For "{a}" it runs 1, 1, 0, and
        // the 0 falls on the last character, where it is allowed; "{a}b" would fail at its brace.
        if (i + 1 < rtf.size())
            ASSERT_GT(depth, 0) << "the outer group closes early at " << i;
    }
    EXPECT_EQ(depth, 0);
}

} // namespace
