// The kit window's calls: addressing, field record, links, protection,
// bookmarks, commands, files.
#include "TerTestSupport.h"

#include "platform/core/Codepage.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/WindowCapture.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using tertest::TerFixture;

// The tests drive the kit's window through h(), by direct calls, by WM_COMMAND or by simulated
// mouse and keys, and check the outcome through the query calls. Places come in two forms, line
// and column, both from 0, or a single running position; TerLineColToPos and TerPosToLineCol lead
// from one to the other. Spell hook and global options are not tied to a window, so the tests that
// set them also put them back.
class TerKit : public TerFixture {};

const char kTable[] =
    "{\\rtf1 first\\par second line\\par"
    "\\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell\\pard\\intbl bb\\cell\\row"
    "\\pard after\\par}";

TEST_F(TerKit, LinesAndColumnsAcrossParagraphsAndTables)
{
    ASSERT_TRUE(SetRtf(kTable));
    EXPECT_EQ(Line(0), "first");
    EXPECT_EQ(Line(1), "second line");
    int a = FindLine("a"), bb = FindLine("bb"), after = FindLine("after");
    ASSERT_GT(a, 1);
    EXPECT_EQ(bb, a + 1);
    EXPECT_GT(after, bb);
    // Lines count from 0, so LineCount() itself is the first number past the end.
    EXPECT_EQ(Line(LineCount()), "<none>");
    EXPECT_LT(GetTerLine(h(), -1, nullptr, 0), 0);

    for (int line : {0, 1, a, bb, after}) {
        // The bound is inclusive: the place after the last character is one where the caret can
        // stand, and it must convert back to this line, not to the start of the next.
        for (int col = 0; col <= static_cast<int>(Line(line).size()); ++col) {
            long pos = TerLineColToPos(h(), line, col);
            int l = -1, c = -1;
            ASSERT_TRUE(TerPosToLineCol(h(), pos, &l, &c));
            EXPECT_EQ(l, line);
            EXPECT_EQ(c, col);
        }
    }
    EXPECT_EQ(TerLineColToPos(h(), 1, 0), TerLineColToPos(h(), 0, 0) + 6);
    EXPECT_EQ(TerLineColToPos(h(), 99, 0), -1);
}

TEST_F(TerKit, LineTextIsCutToTheBuffer)
{
    std::string longLine(2000, 'x');
    SetRtf("{\\rtf1 " + longLine + "}");
    char buf[512];
    // The result is the number of characters copied: a buffer of 512 holds 511 and the closing
    // zero.
    EXPECT_EQ(GetTerLine(h(), 0, buf, sizeof buf), 511);
    EXPECT_EQ(std::string(buf), std::string(511, 'x'));
}

TEST_F(TerKit, FieldRecordGivesAndTakesSelectionColoursAndLinkLook)
{
    SetRtf(kTable);
    // The selection runs over a paragraph end, so that beginning and end differ in row as well as
    // in column.
    ASSERT_TRUE(SelectTerRange(h(), 0, 1, 1, 3, FALSE));
    TERFIELD f{};
    f.size = sizeof f;
    ASSERT_TRUE(GetTerField(h(), &f));
    // Pins the layout of the record: a member added or widened in TERFIELD shows up here.
    EXPECT_EQ(f.size, 924);
    EXPECT_EQ(f.hilightType, 1);
    EXPECT_EQ(f.hilightBegRow, 0);
    EXPECT_EQ(f.hilightBegCol, 1);
    EXPECT_EQ(f.hilightEndRow, 1);
    EXPECT_EQ(f.hilightEndCol, 3);
    // The caret stands at the end of the selection, so the current line is 1, not 0.
    EXPECT_EQ(f.curLine, 1);
    EXPECT_EQ(f.linkColor, 0x0000FFu);

    f.bkColor = 0xC0C0C0;
    f.linkStyle = 0x4203;
    f.linkColor = 0x00FF00;
    f.member680 = f.member684 = f.member912 = 0;
    // Handing the record back with type 0 takes the selection away, which the second reading
    // confirms.
    f.hilightType = 0;
    ASSERT_TRUE(SetTerField(h(), &f));
    // A fresh record, so that the values compared come from the kit and are not left over from f.
    TERFIELD g{};
    g.size = sizeof g;
    ASSERT_TRUE(GetTerField(h(), &g));
    EXPECT_EQ(g.bkColor, 0xC0C0C0u);
    EXPECT_EQ(g.linkStyle, 0x4203u);
    EXPECT_EQ(g.linkColor, 0x00FF00u);
    EXPECT_EQ(g.hilightType, 0);

    TERFIELD wrong{};
    // Any size but the structure's own is refused; 100 stands for a caller built against another
    // layout.
    wrong.size = 100;
    EXPECT_FALSE(GetTerField(h(), &wrong));
}

const char kLink[] =
    "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs40 {\\brvlink\\protect\\b\\ul Link}"
    "{\\v\\protect  \\{11111111-2222-3333-4444-555555555555\\} } and more text}";

// Holds what the callback saw. The texts are copied into strings, so the test can read them after
// the callback has returned, however long the kit keeps its own.
struct Click {
    int count = 0;
    std::string hidden, visible;
    void* user = nullptr;
};
// Global because the callback is a plain function with no place for test state; the click test
// resets it before it uses the mouse.
Click g_click;

int OnNotify(HWND hWnd, UINT message, WPARAM, void* data)
{
    if (message != TER_LINK_CLICKED)
        return 0;
    // The cast must stay behind the check of the message, as only TER_LINK_CLICKED is known here
    // to bring a TERLINKCLICK.
    auto* d = static_cast<TERLINKCLICK*>(data);
    ++g_click.count;
    g_click.hidden = d->hidden;
    g_click.visible = d->visible;
    // Fetched through the window handle, which shows that a callback can find its owner from hWnd
    // alone.
    g_click.user = GetTerUserData(hWnd);
    return 1;
}

// The window's background colour fills the area the text leaves, and the
// scroll bar a long text brings keeps the common look.
TEST_F(TerKit, BackgroundColourFillsTheWindowBesideTheText)
{
    std::string rtf = "{\\rtf1 ";
    // 60 lines pass the picture's 400 rows as soon as a line is 7 pixels high (420), which brings
    // up the scroll bar.
    for (int i = 0; i < 60; ++i)
        rtf += "line\\par ";
    rtf += "}";
    ASSERT_TRUE(SetRtf(h(), rtf));
    TERFIELD f{};
    f.size = sizeof f;
    ASSERT_TRUE(GetTerField(h(), &f));
    f.bkColor = 0x3060C0;
    ASSERT_TRUE(SetTerField(h(), &f));
    // Lets the messages already waiting run first, so the picture shows the window in its settled
    // state.
    AfxPumpPendingMessages();
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CBitmap picture;
    picture.CreateBitmap(600, 400, 1, 32, nullptr);
    // A new memory DC starts with a bitmap of one pixel, so the picture must be selected before
    // anything is drawn.
    CBitmap* pOld = memory.SelectObject(&picture);
    ASSERT_TRUE(RenderWindowInto(&ter, &memory, 0, 0));
    // Both points lie well to the right of the short word "line", where only the background can
    // show.
    EXPECT_EQ(memory.GetPixel(300, 200), 0x3060C0u);
    EXPECT_EQ(memory.GetPixel(500, 30), 0x3060C0u);
    // The scroll bar at the right edge is drawn in the style's colours.
    EXPECT_NE(memory.GetPixel(595, 200), 0x3060C0u);
    // The old bitmap goes back because picture is destroyed before memory, and a bitmap still
    // selected into a DC cannot be deleted.
    memory.SelectObject(pOld);
}

TEST_F(TerKit, ClickOnLinkReportsHiddenAndVisibleText)
{
    SetRtf(kLink);
    // Links must report clicks in a read-only window too.
    SetTerReadOnly(h(), TRUE);
    int owner = 0;
    // The address of a local serves as a value that nothing else can have; the callback must hand
    // back exactly this pointer.
    SetTerUserData(h(), &owner);
    SetTerNotify(h(), OnNotify);
    g_click = Click();
    AfxPumpPendingMessages();
    platform::SimulateMouseButton(h(), WM_LBUTTONDOWN, POINT{12, 14});
    platform::SimulateMouseButton(h(), WM_LBUTTONUP, POINT{12, 14});
    // Press and release together make one report, not two.
    ASSERT_EQ(g_click.count, 1);
    EXPECT_EQ(g_click.visible, "Link");
    EXPECT_EQ(g_click.hidden, " {11111111-2222-3333-4444-555555555555} ");
    // The first of the two spaces after \protect ends the control word. What is left is a space,
    // the 36 characters of the id in two braces, and a space: 1 + 38 + 1 = 40.
    EXPECT_EQ(g_click.hidden.size(), 40u);
    EXPECT_EQ(g_click.user, &owner);

    // A click on plain text reports nothing.
    platform::SimulateMouseButton(h(), WM_LBUTTONDOWN, POINT{400, 14});
    platform::SimulateMouseButton(h(), WM_LBUTTONUP, POINT{400, 14});
    EXPECT_EQ(g_click.count, 1);
}

TEST_F(TerKit, LinkDeletionTakesItsCodeAndHonoursProtection)
{
    SetRtf(kLink);
    EXPECT_FALSE(DeleteTerLink(h(), 0, 2, FALSE)) << "protected without the option";
    EXPECT_EQ(Line(0).rfind("Link", 0), 0u);
    // Columns count hidden text too: "Link" takes 4 and its code 40, so column 48 is already in "
    // and more text".
    EXPECT_FALSE(DeleteTerLink(h(), 0, 48, FALSE)) << "no link there";
    SetTerOptions(h(), TRUE, TEROPT_DELETE_PROTECTED);
    // Column 2 is inside the visible word, yet the hidden code goes with it: the line that remains
    // starts with the space after the link.
    EXPECT_TRUE(DeleteTerLink(h(), 0, 2, FALSE));
    SetTerOptions(h(), FALSE, TEROPT_DELETE_PROTECTED);
    EXPECT_EQ(Line(0), " and more text");
    EXPECT_FALSE(DeleteTerLink(h(), 99, 0, FALSE));
}

TEST_F(TerKit, ProtectedTextRefusesTypingAndDeletion)
{
    SetRtf("{\\rtf1 open {\\protect locked} open}");
    // "open " fills positions 0 to 4, so 7 has protected letters on both sides: typing and
    // backspace must both be refused.
    SetTerCaret(h(), 7, -1, FALSE); // inside "locked"
    ter.SetFocus();
    platform::SimulateKey(h(), 'X', true, "x");
    platform::SimulateKey(h(), 'X', false);
    platform::SimulateKey(h(), VK_BACK, true);
    platform::SimulateKey(h(), VK_BACK, false);
    EXPECT_EQ(Line(0), "open locked open");
    // Position 2 lies in unprotected text between "op" and "en", where the same key gives "opxen".
    // This shows that the refusal above came from the protection and not from keys that never
    // arrived.
    SetTerCaret(h(), 2, -1, FALSE);
    platform::SimulateKey(h(), 'X', true, "x");
    platform::SimulateKey(h(), 'X', false);
    EXPECT_EQ(Line(0), "opxen locked open");
    // The delete command is not offered over protected text.
    SelectTerRange(h(), 0, 3, 0, 9, FALSE);
    // After the typed x the range from 3 to 9 is "en loc". Part of it is unprotected, but the
    // three protected letters are enough to disable the command.
    EXPECT_EQ(GetTerCommandEnable(h(), 606), TERCMD_DISABLED);
    SetTerOptions(h(), TRUE, TEROPT_DELETE_PROTECTED);
    EXPECT_EQ(GetTerCommandEnable(h(), 606), TERCMD_ENABLED);
}

TEST_F(TerKit, BookmarksInsertReplaceAndGoTo)
{
    SetRtf("{\\rtf1 one\\par two\\par three}");
    // With index -1 and no name the call only counts.
    EXPECT_EQ(GetTerBookmark(h(), -1, nullptr), 0);
    ASSERT_TRUE(InsertTerBookmark(h(), 1, 2, "B"));
    ASSERT_TRUE(InsertTerBookmark(h(), 2, 0, "C"));
    ASSERT_TRUE(InsertTerBookmark(h(), 0, 1, "B")); // replaces the first "B"
    CString name;
    // The list was B, C; setting "B" again removes the old entry and adds the new one at the end,
    // so "C" is now index 0 and "B" index 1, and the count stays 2.
    EXPECT_EQ(GetTerBookmark(h(), 0, &name), 2);
    EXPECT_EQ(name, "C");
    EXPECT_EQ(GetTerBookmark(h(), 1, &name), 2);
    EXPECT_EQ(name, "B");
    TERFIELD f{};
    f.size = sizeof f;
    ASSERT_TRUE(GoTerBookmark(h(), "B", FALSE));
    GetTerField(h(), &f);
    EXPECT_EQ(f.curLine, 0);
    ASSERT_TRUE(GoTerBookmark(h(), "C", FALSE));
    GetTerField(h(), &f);
    EXPECT_EQ(f.curLine, 2);
    EXPECT_FALSE(GoTerBookmark(h(), "missing", FALSE));
    // Bookmarks follow the text.
    InsertTerText(h(), "new\r\n", 0, 0, FALSE);
    ASSERT_TRUE(GoTerBookmark(h(), "C", FALSE));
    GetTerField(h(), &f);
    EXPECT_EQ(f.curLine, 3);
}

// Text is found as the document holds it, whatever script and letter case:
// the text asked for may carry characters outside the code page in their
// escape form.
TEST_F(TerKit, TextIsFoundInAnyScriptAndLetterCase)
{
    // "Kurs\par Der КУРС, курс"
    SetRtf("{\\rtf1 Kurs\\par Der \\u1050?\\u1059?\\u1056?\\u1057?, \\u1082?\\u1091?\\u1088?\\u1089?}");
    struct Case {
        const char* utf8;
        int fromLine, fromColumn;
        int line, column, length; // -1: not found
    } cases[] = {
        {"курс", 0, 0, 1, 4, 4}, {"курс", 1, 5, 1, 10, 4}, {"курс", 1, 11, -1, -1, -1},
        {"KURS", 0, 0, 0, 0, 4}, {"kurs", 0, 1, -1, -1, -1}, {"", 0, 0, -1, -1, -1},
    };
    for (const Case& c : cases) {
        // Line and column work both ways: they bring in where to start and take out where the
        // match begins.
        int line = c.fromLine, column = c.fromColumn, length = -1;
        const BOOL found = FindTerText(h(), platform::FromUtf8(c.utf8), &line, &column, &length);
        // Compared with FALSE because found is a BOOL, an int, and must become a bool to match the
        // other side.
        EXPECT_EQ(found != FALSE, c.line >= 0) << c.utf8 << " from " << c.fromLine << "," << c.fromColumn;
        if (found) {
            EXPECT_EQ(std::vector<int>({line, column, length}), std::vector<int>({c.line, c.column, c.length}))
                << c.utf8;
        }
    }
}

// Marks and window bookmarks show and go to a place without changing the
// document: what is saved stays as it was.
TEST_F(TerKit, MarksAndWindowBookmarksLeaveTheDocumentAsItWas)
{
    SetRtf("{\\rtf1 one\\par two\\par three}");
    // Taken before the mark and the bookmark are set, as the block is compared with it afterwards.
    const std::string before = GetRtf();
    ASSERT_TRUE(MarkTerRange(h(), 1, 0, 1, 3, RGB(255, 255, 255), RGB(128, 0, 0), TRUE));
    ASSERT_TRUE(InsertTerWindowBookmark(h(), 2, 0, "W"));
    int line1 = -1, col1 = -1, line2 = -1, col2 = -1;
    COLORREF text = 0, back = 0;
    ASSERT_EQ(GetTerMark(h(), 0, &line1, &col1, &line2, &col2, &text, &back), 1);
    // Putting the four numbers into vectors compares them in one step and prints them all when
    // they differ.
    EXPECT_EQ(std::vector<int>({line1, col1, line2, col2}), std::vector<int>({1, 0, 1, 3}));
    EXPECT_EQ(text, RGB(255, 255, 255));
    EXPECT_EQ(back, RGB(128, 0, 0));
    // The mark is drawn over the text, whose own colours stay.
    SelectTerRange(h(), 1, 0, 1, 1, FALSE);
    GetTerFontColors(h(), GetTerCurFont(h()), &text, &back);
    EXPECT_NE(back, RGB(128, 0, 0));
    SelectTerRange(h(), 0, 0, 0, 0, FALSE);
    // A window bookmark is counted and can be gone to like any other; it differs only in not being
    // written.
    EXPECT_EQ(GetTerBookmark(h(), -1, nullptr), 1);
    ASSERT_TRUE(GoTerBookmark(h(), "W", FALSE));
    TERFIELD f{};
    f.size = sizeof f;
    GetTerField(h(), &f);
    EXPECT_EQ(f.curLine, 2);
    EXPECT_EQ(GetRtf(), before);
    // A saved bookmark is still written.
    ASSERT_TRUE(InsertTerBookmark(h(), 0, 0, "S"));
    EXPECT_NE(GetRtf().find("bkmkstart S"), std::string::npos);
    // "W" still exists beside "S" here, so its absence comes from the writer leaving it out.
    EXPECT_EQ(GetRtf().find("bkmkstart W"), std::string::npos);
    ASSERT_TRUE(ClearTerMarks(h(), TRUE));
    EXPECT_EQ(GetTerMark(h(), -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(TerKit, CommandStatesFollowSelectionFormatAndMode)
{
    SetRtf("{\\rtf1 {\\b bold} plain\\par}");
    SelectTerRange(h(), 0, 0, 0, 2, FALSE);
    // 629 needs a selection: it is enabled here and disabled further down, once the selection is
    // empty.
    EXPECT_EQ(GetTerCommandEnable(h(), 629), TERCMD_ENABLED);
    EXPECT_EQ(GetTerCommandEnable(h(), 628), TERCMD_ENABLED);
    EXPECT_EQ(GetTerCommandCheck(h(), 648), TERCMD_CHECKED);
    // Loading a document is not itself a step that can be undone.
    EXPECT_EQ(GetTerCommandEnable(h(), 638), TERCMD_DISABLED) << "nothing to undo";
    // In "bold plain" columns 6 and 7 are inside "plain", so the check mark of 648, bold, must be
    // off.
    SelectTerRange(h(), 0, 6, 0, 8, FALSE);
    EXPECT_EQ(GetTerCommandCheck(h(), 648), 0);
    ter.SendMessage(WM_COMMAND, 648); // the kit's window procedure runs it
    EXPECT_EQ(GetTerCommandCheck(h(), 648), TERCMD_CHECKED);
    EXPECT_EQ(GetTerCommandEnable(h(), 638), TERCMD_ENABLED);
    // 638 is undo. It takes back the bold just set, which the check mark of 648 then shows.
    ter.SendMessage(WM_COMMAND, 638);
    EXPECT_EQ(GetTerCommandCheck(h(), 648), 0);

    SelectTerRange(h(), 0, 0, 0, 0, FALSE);
    EXPECT_EQ(GetTerCommandEnable(h(), 629), TERCMD_DISABLED);
    // Toggles of the view.
    for (UINT id : {680u, 681u, 682u, 686u, 692u}) {
        EXPECT_EQ(GetTerCommandCheck(h(), id), 0) << id;
        ter.SendMessage(WM_COMMAND, id);
        EXPECT_EQ(GetTerCommandCheck(h(), id), TERCMD_CHECKED) << id;
    }
    // Paragraph commands.
    ter.SendMessage(WM_COMMAND, 657);
    EXPECT_EQ(GetTerCommandCheck(h(), 657), TERCMD_CHECKED);
    ter.SendMessage(WM_COMMAND, 729);
    EXPECT_EQ(GetTerCommandCheck(h(), 729), TERCMD_CHECKED);
    // The same command sent twice takes the bullets off again.
    ter.SendMessage(WM_COMMAND, 729);
    EXPECT_EQ(GetTerCommandCheck(h(), 729), 0);
    // Table commands only in a table; dialogs of the kit are not offered.
    EXPECT_EQ(GetTerCommandEnable(h(), 695), TERCMD_DISABLED);
    EXPECT_EQ(GetTerCommandEnable(h(), 633), TERCMD_DISABLED);
    // Read-only: no editing.
    EXPECT_FALSE(SetTerReadOnly(h(), TRUE));
    // SetTerReadOnly returns the state from before the call: FALSE the first time, TRUE now.
    EXPECT_TRUE(SetTerReadOnly(h(), TRUE));
    EXPECT_EQ(GetTerCommandEnable(h(), 648), TERCMD_DISABLED);
    EXPECT_EQ(GetTerCommandEnable(h(), 630), TERCMD_DISABLED);
    // Read-only does not disable everything: 625 stays on offer.
    EXPECT_EQ(GetTerCommandEnable(h(), 625), TERCMD_ENABLED);
}

TEST_F(TerKit, TableCommands)
{
    SetRtf(kTable);
    int a = FindLine("a");
    // The caret must be in a cell, as 695 is disabled outside a table.
    SetTerCaret(h(), TerLineColToPos(h(), a, 0), -1, FALSE);
    EXPECT_EQ(GetTerCommandEnable(h(), 695), TERCMD_ENABLED);
    int before = LineCount();
    ter.SendMessage(WM_COMMAND, 695);
    // The table has two cells to a row and each cell is a line, so one more row makes two more
    // lines.
    EXPECT_EQ(LineCount(), before + 2);
}

TEST_F(TerKit, OptionWordsSetAndClearBits)
{
    // The result is the whole option word after the change: 0x10000 | 0x8000 = 0x18000, and
    // clearing 0x8000 leaves 0x10000.
    EXPECT_EQ(SetTerOptions(h(), TRUE, 0x10000 | 0x8000), 0x18000u);
    EXPECT_EQ(SetTerOptions(h(), FALSE, 0x8000), 0x10000u);
    // Without a window the call works on options shared by all windows. Only the one bit is looked
    // at, as others may be set, and it is cleared again so that later tests do not inherit it.
    DWORD global = SetTerOptions2(nullptr, TRUE, TEROPT2_TRANSPARENT);
    EXPECT_TRUE(global & TEROPT2_TRANSPARENT);
    EXPECT_FALSE(SetTerOptions2(nullptr, FALSE, TEROPT2_TRANSPARENT) & TEROPT2_TRANSPARENT);
    EXPECT_EQ(SetTerViewMode(h(), 3), 0);
    EXPECT_TRUE(SetTerBorderStyle(h(), 0));
    EXPECT_TRUE(SetTerBorderStyle(h(), 2));
    EXPECT_FALSE(SetTerBorderStyle(h(), 5));
}

TEST_F(TerKit, FilesSaveReadAndInsert)
{
    testsupport::TempDir dir;
    std::string path = dir.file("doc.ter");
    SetRtf("{\\rtf1 saved {\\b text}\\par}");
    ASSERT_TRUE(SaveTerFile(h(), path.c_str()));
    // Puts another text in the window, so that the reading below cannot pass on what was already
    // there.
    SetRtf("{\\rtf1 other}");
    ASSERT_TRUE(ReadTerFile(h(), path.c_str()));
    EXPECT_EQ(Line(0), "saved text");
    EXPECT_FALSE(ReadTerFile(h(), dir.file("missing.rtf").c_str()));
    // A failed read leaves the document as it was.
    EXPECT_EQ(Line(0), "saved text");

    SetTerCaret(h(), 6, -1, FALSE);
    ASSERT_TRUE(InsertTerRtfFile(h(), path.c_str(), -1, -1, TRUE));
    // Position 6 is just after "saved ", so the file's text lands between "saved " and "text". The
    // \par at the end of the file does not break the line.
    EXPECT_EQ(Line(0), "saved saved texttext");
    EXPECT_TRUE(FontAt(0, Find(0, "text")).style & TERSTYLE_BOLD);
    EXPECT_FALSE(FontAt(0, Find(0, "saved")).style & TERSTYLE_BOLD);
    EXPECT_FALSE(InsertTerRtfFile(h(), dir.file("missing.rtf").c_str(), -1, -1, TRUE));
}

TEST_F(TerKit, SpellHookDecidesWords)
{
    // With no hook set, any word passes.
    EXPECT_TRUE(TerCheckWord(h(), "anything"));
    // A lambda without captures turns into the plain function pointer the kit takes. It accepts
    // words under five characters: "word" has 4 and passes, "longer" has 6 and does not.
    SetTerSpellHook([](HWND, LPCSTR, int length, void*) { return length < 5 ? 1 : 0; });
    EXPECT_TRUE(TerCheckWord(h(), "word"));
    EXPECT_FALSE(TerCheckWord(h(), "longer"));
    // The hook belongs to no window, so it would outlive this test's window and judge the words of
    // later tests.
    SetTerSpellHook(nullptr);
}

TEST_F(TerKit, WithoutAWindowEveryCallDoesNothing)
{
    HWND none = nullptr;
    // Starts at 7 so that the 0 expected below proves the call wrote it.
    DWORD size = 7;
    EXPECT_EQ(GetTerBuffer(none, &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(InsertTerText(none, "x", -1, -1, FALSE));
    EXPECT_EQ(GetTerLine(none, 0, nullptr, 0), -1);
    EXPECT_EQ(GetTerCommandEnable(none, 629), TERCMD_DISABLED);
    EXPECT_EQ(GetTerBookmark(none, 0, nullptr), 0);
    EXPECT_EQ(GetTerUserData(none), nullptr);
}

} // namespace

namespace {

int g_nModified = 0;

int CountModified(HWND, UINT message, WPARAM, void*)
{
    if (message == TER_MODIFIED)
        ++g_nModified;
    return 1;
}

// The view toggles show the kit's bars round the text: the tool bar and the
// ruler above it, the status ribbon below; the text moves down to make room,
// and a click on the tool bar's Bold button makes the selection bold.
TEST_F(TerKit, ViewTogglesShowTheBarsAndTheToolbarWorks)
{
    ASSERT_TRUE(SetRtf(h(), "{\\rtf1 Hello world\\par second\\par}"));
    AfxPumpPendingMessages();
    // Dark pixels per row at the text's left, where the first line starts.
    const auto inkRows = [&] {
        std::vector<int> rows(400, 0);
        CDC memory;
        memory.CreateCompatibleDC(nullptr);
        CBitmap picture;
        picture.CreateBitmap(600, 400, 1, 32, nullptr);
        CBitmap* pOld = memory.SelectObject(&picture);
        if (RenderWindowInto(&ter, &memory, 0, 0))
            for (int y = 0; y < 400; ++y)
                for (int x = 0; x < 40; ++x) {
                    const COLORREF c = memory.GetPixel(x, y);
                    // A pixel counts as dark when its three parts add up to less than 200 of the
                    // possible 765: black gives 0 and counts, white does not.
                    rows[static_cast<size_t>(y)] += GetRValue(c) + GetGValue(c) + GetBValue(c) < 200 ? 1 : 0;
                }
        memory.SelectObject(pOld);
        return rows;
    };
    // How far down the first line's ink stands now, against where it stood.
    const std::vector<int> plain = inkRows();
    int top = 0;
    // Looks for the first row with ink. The bound keeps an empty picture from running past the
    // end, and the ASSERT then stops the test.
    while (top < 200 && plain[static_cast<size_t>(top)] == 0)
        ++top;
    ASSERT_LT(top, 200);
    // Tries each offset from 0 to 149 and returns the first at which the 12 rows from top match
    // the plain picture, or -1 if none does. The highest row read is 199 + 11 + 149 = 359, within
    // the 400 of the picture.
    const auto shift = [&](const std::vector<int>& now) {
        for (int d = 0; d < 150; ++d) {
            bool same = true;
            for (int y = top; y < top + 12 && same; ++y)
                // One pixel a row apart: the caret may blink.
                same = std::abs(now[static_cast<size_t>(y + d)] - plain[static_cast<size_t>(y)]) <= 1;
            if (same)
                return d;
        }
        return -1;
    };
    for (UINT id : {681u, 680u, 682u})
        ter.SendMessage(WM_COMMAND, id);
    AfxPumpPendingMessages();
    // Only the two bars above the text move it, by 42 rows in all; the status ribbon lies below
    // and adds nothing.
    EXPECT_EQ(shift(inkRows()), 24 + 18) << "the text is below the tool bar and the ruler";

    SelectTerRange(h(), 0, 0, 0, 5, TRUE);
    // Must be off before the click, or the check mark afterwards would prove nothing.
    EXPECT_EQ(GetTerCommandCheck(h(), 648), 0);
    // The first button of the tool bar is Bold.
    platform::SimulateMouseButtonAt(h(), WM_LBUTTONDOWN, POINT{12, 12});
    platform::SimulateMouseButtonAt(h(), WM_LBUTTONUP, POINT{12, 12});
    AfxPumpPendingMessages();
    EXPECT_EQ(GetTerCommandCheck(h(), 648), TERCMD_CHECKED);
    platform::SimulateMouseButtonAt(h(), WM_LBUTTONDOWN, POINT{12, 12});
    platform::SimulateMouseButtonAt(h(), WM_LBUTTONUP, POINT{12, 12});
    AfxPumpPendingMessages();
    EXPECT_EQ(GetTerCommandCheck(h(), 648), 0) << "a second click takes bold off";

    // Off again: the text has the whole window back.
    SelectTerRange(h(), 0, 0, 0, 0, TRUE);
    for (UINT id : {681u, 680u, 682u})
        ter.SendMessage(WM_COMMAND, id);
    AfxPumpPendingMessages();
    // The ink can match the first picture only because bold was taken off and the selection
    // emptied before: either would change the dark pixels.
    EXPECT_EQ(shift(inkRows()), 0);
}

} // namespace
