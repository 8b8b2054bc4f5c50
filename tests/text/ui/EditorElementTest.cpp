// The rich-text element on a page: made through the element factory, shown
// in Reader and Writer mode, its record kept in step with the window, and
// the text commands the view relays to it.
#include "platform/core/Codepage.h"
#include "platform/core/GlobalMemory.h"
#include "platform/profile/Profile.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/FontDialog.h"
#include "store/model/ElementFactory.h"
#include "store/model/PageHost.h"
#include "tests/support/ModalScript.h"
#include "text/Editor.h"
#include "text/EditorElement.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

class TestHost : public CPageHost {
public:
    TestHost() { window.CreateEx(0, nullptr, "view", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr); }
    BOOL HasWindow() const override { return TRUE; }
    // The method is const but has to hand out a window that callers may change, hence the cast.
    CWnd* GetViewWindow() const override { return const_cast<CWnd*>(&window); }
    BOOL IsReaderMode() const override { return bReader; }
    CWnd window;
    BOOL bReader = FALSE;
};

// Records what a command handler sets. Both values start at -1, which neither an enable nor a
// check of 0 or 1 produces, so a setter that was never called stays visible.
class RecordingCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override { enabled = bOn; }
    void SetCheck(int n) override { check = n; }
    BOOL enabled = -1;
    int check = -1;
};

// Builds the record of a text element: fields 0 to 3 are left, top, width and height, and 1401
// holds the text block. The block is stored with its length, so it may contain arbitrary bytes.
CDataChunk TextRecord(const std::string& block)
{
    CDataChunk record;
    record.SetName("TERTEXT");
    record.SetTypeId(1400);
    record.SetInt(0, 40);
    record.SetInt(1, 50);
    record.SetInt(2, 300);
    record.SetInt(3, 120);
    for (int id = 15001; id <= 15003; ++id)
        record.SetInt(id, 0);
    record.SetInt(15004, 0xFFFFFF);
    record.SetInt(15005, 0);
    record.SetCharArray(1401, static_cast<int>(block.size()), block.data());
    // Cleared last, because a later IsModified has to tell of changes made by the element and not
    // of the setters above.
    record.SetModified(FALSE);
    return record;
}

std::string StoredText(CDataChunk record)
{
    int length = 0;
    const void* bytes = nullptr;
    if (!record.GetCharArray(1401, &length, &bytes) || !bytes)
        return "<none>";
    return std::string(static_cast<const char*>(bytes), static_cast<size_t>(length));
}

class EditorElementTest : public ::testing::Test {
protected:
    // Makes an element the way a page does. Without a host argument the fixture's own is used;
    // without a record the text starts empty. The record is named in the context for creation and
    // then handed over with TakeRecord.
    std::unique_ptr<CPageElement> Make(const CDataChunk* pRecord = nullptr, CPageHost* pHost = nullptr)
    {
        PageElementContext context;
        context.pHost = pHost ? pHost : &host;
        // Counts up from 100, so two elements made in one test get different child ids.
        context.nChildId = ++id;
        context.rcCreate = CRect(10, 10, 330, 250);
        context.pRecord = pRecord;
        auto element = CElementFactory::Create("TERTEXT", context);
        if (element && pRecord)
            element->TakeRecord(*pRecord);
        return element;
    }
    static std::string Line(CPageElement& e, int line)
    {
        char buf[512];
        int n = GetTerLine(CEditorElement::EditorOf(&e)->GetSafeHwnd(), line, buf, sizeof buf);
        return n < 0 ? "<none>" : std::string(buf, static_cast<size_t>(n));
    }
    TestHost host;
    // Holds the registration of the element kind for the length of a test; the factory is asked
    // for "TERTEXT" while it is alive.
    CElementKindRegistration kind{CEditorElement::MakeKind()};
    int id = 100;
};

TEST_F(EditorElementTest, ReaderModeShowsTheRecordsTextReadOnlyWithoutBorder)
{
    host.bReader = TRUE;
    CDataChunk record = TextRecord("{\\rtf1 Hello {\\b reader}\\par second}");
    auto element = Make(&record);
    ASSERT_TRUE(element);
    ASSERT_TRUE(element->HasWindow());
    CEditor* editor = CEditorElement::EditorOf(element.get());
    EXPECT_EQ(Line(*element, 0), "Hello reader");
    EXPECT_EQ(Line(*element, 1), "second");
    // Taken from the record, not from the creation rectangle: 40 + 300 = 340 and 50 + 120 = 170.
    EXPECT_EQ(element->GetRect(), CRect(40, 50, 340, 170));
    // SetReadOnly returns the earlier state, so TRUE here means the editor was read-only before
    // the call. The Writer mode test reads the state the same way.
    EXPECT_TRUE(editor->SetReadOnly(TRUE)) << "Reader mode is read-only";
    EXPECT_FALSE(editor->IsTextCommandEnabled(9)) << "no bold on read-only text";
    // Paragraphs are joined by a carriage return and line feed, with none after the last.
    EXPECT_EQ(std::string(element->GetText().GetString()), "Hello reader\r\nsecond");
}

TEST_F(EditorElementTest, WriterModeEditsAndTheEditReachesTheRecord)
{
    CDataChunk record = TextRecord("{\\rtf1 first}");
    auto element = Make(&record);
    ASSERT_TRUE(element);
    CEditor* editor = CEditorElement::EditorOf(element.get());
    EXPECT_FALSE(editor->SetReadOnly(FALSE)) << "Writer mode edits";
    EXPECT_TRUE(editor->IsTextCommandEnabled(9));
    InsertTerText(editor->GetSafeHwnd(), "changed ", 0, 0, FALSE);
    // Moves to left 5 and right 205, so the record should later hold 5 in field 0 and the width
    // 200 in field 2.
    element->Move(CRect(5, 6, 205, 106), TRUE);
    element->UpdateDataChunk(1, 0);
    CDataChunk saved = element->GetRecord();
    EXPECT_TRUE(saved.IsModified());
    EXPECT_NE(StoredText(saved).find("changed first"), std::string::npos);
    int x = 0, cx = 0;
    saved.GetInt(0, x);
    saved.GetInt(2, cx);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(cx, 200);
}

TEST_F(EditorElementTest, AnUntouchedTextKeepsTheBytesItWasReadWith)
{
    // A block from another producer, and one this reader cannot make sense
    // of: neither is rewritten while nobody changed it.
    for (std::string block : {std::string("{\\rtf1\\ansi {\\fonttbl{\\f0 Times;}}\\f0\\fs24 Plain words.\\par}"),
                              std::string("\x01\x02TER native bytes \xff\xfe", 21)}) {
        CDataChunk record = TextRecord(block);
        auto element = Make(&record);
        ASSERT_TRUE(element);
        // Runs the same update as a save. With no edit made, neither the block nor the modified
        // flag may change, even for bytes that are not RTF.
        element->UpdateDataChunk(1, 0);
        EXPECT_EQ(StoredText(element->GetRecord()), block);
        EXPECT_FALSE(element->GetRecord().IsModified());
    }
}

TEST_F(EditorElementTest, APageWithoutAViewKeepsTheRecordAndReadsItsText)
{
    // The plain base host offers no view, so the element is created without a window and has only
    // its record to work from.
    CPageHost windowless;
    CDataChunk record = TextRecord("{\\rtf1 stored {\\v hidden}text}");
    auto element = Make(&record, &windowless);
    ASSERT_TRUE(element);
    EXPECT_FALSE(element->HasWindow());
    element->UpdateDataChunk(1, 0);
    EXPECT_EQ(StoredText(element->GetRecord()), "{\\rtf1 stored {\\v hidden}text}");
    // The text comes from the stored block here, and the hidden run is left out: "stored " and
    // "text" remain, although the record still holds all of it.
    EXPECT_EQ(std::string(element->GetText().GetString()), "stored text");
}

TEST_F(EditorElementTest, CommandStatesFollowTheTable)
{
    auto element = Make();
    ASSERT_TRUE(element);
    CEditor* e = CEditorElement::EditorOf(element.get());
    // The table is for an empty text in Writer mode with nothing selected. Codes 9, 63, 69 and 70
    // report a check state, here 0; the other codes listed leave it unset.
    struct Case {
        int code;
        BOOL enabled;
        int check; // -1: no check state given
    } cases[] = {
        {0, TRUE, -1},  {1, FALSE, -1}, {5, FALSE, -1}, {7, TRUE, -1},  {23, FALSE, -1}, {33, FALSE, -1},
        {43, FALSE, -1}, {49, FALSE, -1}, {66, FALSE, -1}, {68, TRUE, -1}, {69, TRUE, 0},   {70, TRUE, 0},
        {63, TRUE, 0},  {9, TRUE, 0},   {-1, FALSE, -1}, {71, FALSE, -1},
    };
    for (const Case& c : cases) {
        // A fresh recorder for each code, so that a value left by the previous one cannot hide a
        // missing call.
        RecordingCmdUI ui;
        e->UpdateCommandUI(c.code, &ui);
        EXPECT_EQ(ui.enabled, c.enabled) << c.code;
        EXPECT_EQ(ui.check, c.check) << c.code;
    }
    // Code 69 reported 0 in the table, so a 1 after running it shows the switch.
    e->ExecuteCommand(69);
    RecordingCmdUI ui;
    e->UpdateCommandUI(69, &ui);
    EXPECT_EQ(ui.check, 1) << "transparent toggled";
    e->ExecuteCommand(63);
    EXPECT_TRUE(e->m_bRuler) << "the ruler flag follows the kit";
    // A code with no command behind it returns 0.
    EXPECT_EQ(e->ExecuteCommand(500), 0);
}

TEST_F(EditorElementTest, BoldAppliesToTheSelection)
{
    CDataChunk record = TextRecord("{\\rtf1 make bold}");
    auto element = Make(&record);
    CEditor* e = CEditorElement::EditorOf(element.get());
    // Columns 5 to 9 are "bold" in "make bold"; the end column is exclusive.
    SelectTerRange(e->GetSafeHwnd(), 0, 5, 0, 9, FALSE);
    e->ExecuteCommand(9);
    EXPECT_TRUE(e->IsTextCommandChecked(9));
    UINT style = 0;
    CString face;
    int size = 0;
    // The command's check state alone would not prove the formatting, so the style bits of the
    // current font are read as well.
    GetTerFontParams(e->GetSafeHwnd(), GetTerCurFont(e->GetSafeHwnd()), face, &size, &style);
    EXPECT_TRUE(style & TERSTYLE_BOLD);
}

TEST_F(EditorElementTest, NextBookmarkCyclesThroughTheBookmarks)
{
    CDataChunk record = TextRecord("{\\rtf1 aaa\\par bbb\\par ccc}");
    auto element = Make(&record);
    CEditor* e = CEditorElement::EditorOf(element.get());
    HWND h = e->GetSafeHwnd();
    for (int line = 0; line < 3; ++line)
        InsertTerBookmark(h, line, 1, CString("m") + static_cast<char>('0' + line));
    EXPECT_TRUE(e->IsTextCommandEnabled(66));
    std::string visited;
    // Four steps over three bookmarks: the fourth has to wrap round to m0.
    for (int i = 0; i < 4; ++i) {
        e->ExecuteCommand(66);
        visited += e->m_szBookmarkName;
        visited += ' ';
    }
    EXPECT_EQ(visited, "m0 m1 m2 m0 ");
}

TEST_F(EditorElementTest, IndexWordsAreMarkedWithNumberedBookmarks)
{
    CDataChunk record = TextRecord("{\\rtf1 Word and word\\par no match\\par a WORD}");
    auto element = Make(&record);
    element->MarkIndexBookmarks("word", 0xFFFFFF, 0x000080);
    CEditor* e = CEditorElement::EditorOf(element.get());
    HWND h = e->GetSafeHwnd();
    ASSERT_EQ(GetTerBookmark(h, -1, nullptr), 3);
    for (int i = 0; i < 3; ++i) {
        CString name;
        GetTerBookmark(h, i, &name);
        EXPECT_EQ(name, CString("IndexBookMark:") + static_cast<char>('0' + i));
    }
    ASSERT_EQ(GetTerMark(h, -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 3);
    int line1 = -1, col1 = -1, line2 = -1, col2 = -1;
    COLORREF text = 0, back = 0;
    GetTerMark(h, 1, &line1, &col1, &line2, &col2, &text, &back);
    // Mark 1 is the second hit: "Word and " is nine characters long, so "word" runs from column 9
    // up to, but not including, 13.
    EXPECT_EQ(std::vector<int>({line1, col1, line2, col2}), std::vector<int>({0, 9, 0, 13}));
    EXPECT_EQ(text, 0xFFFFFFu);
    EXPECT_EQ(back, 0x000080u);
}

// Where a text shows the index's marks (white on dark red): runs of line,
// first column and length.
struct MarkedRun {
    int line, column, length;
    // Lets the test compare whole vectors of runs with EXPECT_EQ.
    bool operator==(const MarkedRun&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MarkedRun; a failed comparison then prints readable runs.
void PrintTo(const MarkedRun& r, std::ostream* out)
{
    *out << "{" << r.line << ", " << r.column << ", " << r.length << "}";
}

// The marks a text shows in the index's colours.
std::vector<MarkedRun> MarkedRuns(HWND h)
{
    // A mark in other colours, or one that spans lines, is skipped. The length is the end column
    // less the start, as in 13 - 9 = 4.
    std::vector<MarkedRun> runs;
    for (int i = 0, n = GetTerMark(h, -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); i < n; ++i) {
        int line1 = -1, col1 = -1, line2 = -1, col2 = -1;
        COLORREF text = 0, back = 0;
        GetTerMark(h, i, &line1, &col1, &line2, &col2, &text, &back);
        if (text == 0xFFFFFFu && back == 0x000080u && line1 == line2)
            runs.push_back(MarkedRun{line1, col1, col2 - col1});
    }
    return runs;
}

// The characters whose own colours are the index's marking colours.
int ColouredCharacters(HWND h)
{
    // Selects one character at a time, because the kit gives the colours of the current font,
    // which follows the selection. Passing no buffer to GetTerLine yields just the length, and a
    // negative length ends the walk. The comparison adds 1 or 0.
    int count = 0;
    for (int line = 0, n = 0; (n = GetTerLine(h, line, nullptr, 0)) >= 0; ++line) {
        for (int col = 0; col < n; ++col) {
            SelectTerRange(h, line, col, line, col + 1, FALSE);
            COLORREF text = 0, back = 0;
            GetTerFontColors(h, GetTerCurFont(h), &text, &back);
            count += text == 0xFFFFFFu && back == 0x000080u;
        }
    }
    // The walk replaces whatever selection the caller had; what remains is an empty one at the
    // start of the text.
    SelectTerRange(h, 0, 0, 0, 0, FALSE);
    return count;
}

// The word comes as the index keeps it: small letters, a character outside
// the code page in its escape form. Each place it stands in the text, in
// any letter case and script, is marked, and only there.
TEST_F(EditorElementTest, IndexWordsOfAnyScriptAreMarkedInEitherCase)
{
    // A null rtf stands for the long text built in the loop, and the runs are listed in the order
    // the marks are returned.
    struct Case {
        const char* rtf;
        const char* wordUtf8;
        std::vector<MarkedRun> marked;
    } cases[] = {
        // "Der Kurs: Курс и курс" / "КУРС"
        {"{\\rtf1 Der Kurs: \\u1050?\\u1091?\\u1088?\\u1089? \\u1080? \\u1082?\\u1091?\\u1088?\\u1089?\\par "
         "\\u1050?\\u1059?\\u1056?\\u1057?}",
         "курс",
         {{0, 10, 4}, {0, 17, 4}, {1, 0, 4}}},
        // "Курс" from a course written in the Cyrillic code page (bytes
        // of Windows-1251).
        {"{\\rtf1\\ansi\\ansicpg1251 \\'ca\\'f3\\'f0\\'f1}", "курс", {{0, 0, 4}}},
        // "Die Größe, GRÖSSE und größe"
        {"{\\rtf1 Die Gr\\'f6\\'dfe, GR\\'d6SSE und gr\\'f6\\'dfe}", "größe", {{0, 4, 5}, {0, 22, 5}}},
        // A word past the first 512 characters of a long paragraph.
        {nullptr, "übung", {{0, 600, 5}}},
    };
    // In the first case "Der Kurs: " fills columns 0 to 9, so the Cyrillic word starts at 10 and,
    // seven characters on, at 17; the Latin "Kurs" is no match. In the third, "GRÖSSE" at column
    // 11 is passed over, since ß is not matched with SS, and the next hit is at 22.
    for (const Case& c : cases) {
        // 600 letters put the capital Ü, written as the escape dc, at column 600; the word is
        // searched for with a small ü.
        const std::string rtf = c.rtf ? c.rtf : "{\\rtf1 " + std::string(600, 'x') + "\\'dcbung}";
        CDataChunk record = TextRecord(rtf);
        auto element = Make(&record);
        HWND h = CEditorElement::EditorOf(element.get())->GetSafeHwnd();
        element->MarkIndexBookmarks(platform::FromUtf8(c.wordUtf8), 0xFFFFFF, 0x000080);
        EXPECT_EQ(MarkedRuns(h), c.marked) << c.wordUtf8;
        // One bookmark belongs to each marked place.
        EXPECT_EQ(GetTerBookmark(h, -1, nullptr), static_cast<int>(c.marked.size())) << c.wordUtf8;
        // The marks are the window's: the text keeps its own colours, the
        // record stays as it was read, and what a save writes shows no mark
        // when read again.
        EXPECT_EQ(ColouredCharacters(h), 0) << c.wordUtf8;
        // Marking must not count as an edit, so this update has to leave the record's bytes and
        // flag as they were.
        element->UpdateDataChunk(1, 0);
        EXPECT_FALSE(element->GetRecord().IsModified()) << c.wordUtf8;
        EXPECT_EQ(StoredText(element->GetRecord()), rtf) << c.wordUtf8;
        // A second element made from the saved record shows whether any mark travelled with it;
        // its first line has to match as well.
        auto again = Make(&element->GetRecord());
        HWND hAgain = CEditorElement::EditorOf(again.get())->GetSafeHwnd();
        EXPECT_EQ(Line(*again, 0), Line(*element, 0)) << c.wordUtf8;
        EXPECT_EQ(ColouredCharacters(hAgain), 0) << c.wordUtf8;
        EXPECT_TRUE(MarkedRuns(hAgain).empty()) << c.wordUtf8;
        // Finding again marks the new word alone.
        element->MarkIndexBookmarks("zz", 0xFFFFFF, 0x000080);
        // "zz" stands in none of the texts, so an empty list means the earlier marks were taken
        // away.
        EXPECT_TRUE(MarkedRuns(h).empty()) << c.wordUtf8;
    }
}

TEST_F(EditorElementTest, AnInvalidBorderSettingIsReportedOnceAndReset)
{
    // The setting is written before the element is made, because the check happens during
    // creation.
    platform::WriteProfileInt("TechSupport", "WriterEditorBorder", 7);
    {
        testsupport::ModalScript script;
        script.ExpectMessageBox("INVALID BORDER VALUE", IDOK);
        auto element = Make();
        ASSERT_TRUE(element);
    }
    // The fallback is 0, so reading 2 proves that the valid value was written back and not just
    // used.
    EXPECT_EQ(platform::GetProfileInt("TechSupport", "WriterEditorBorder", 0), 2u);
    // Leaves a valid border setting behind, as the profile is not part of the fixture and later
    // tests may read it.
    platform::WriteProfileInt("TechSupport", "WriterEditorBorder", 2);
}

TEST_F(EditorElementTest, TheFontDialogMapsSizesAndStyles)
{
    // RTF gives font sizes in half points, so fs24 is 12 points.
    CDataChunk record = TextRecord("{\\rtf1 {\\fs24 twelve}}");
    auto element = Make(&record);
    CEditor* e = CEditorElement::EditorOf(element.get());
    HWND h = e->GetSafeHwnd();
    SelectTerRange(h, 0, 0, 0, 6, FALSE);
    // Filled in by the dialog step; it stays 0 if the dialog never opens.
    LONG heightSeen = 0;
    testsupport::ModalScript script;
    // Runs in place of the dialog: it notes the height offered, then writes the user's choice into
    // the same LOGFONT before answering OK.
    script.Expect(platform::ModalKind::Dialog, [&](platform::ModalStep& step) -> std::optional<int> {
        auto* dlg = static_cast<CFontDialog*>(step.window);
        heightSeen = dlg->m_lf.lfHeight;
        dlg->m_lf.lfHeight = -24; // 18 points
        dlg->m_lf.lfWeight = 700;
        dlg->m_lf.lfItalic = 1;
        return IDOK;
    });
    e->ExecuteCommand(12);
    EXPECT_EQ(heightSeen, 16) << "12 points as 4/3 pixels";
    CString face;
    int size = 0;
    UINT style = 0;
    GetTerFontParams(h, GetTerCurFont(h), face, &size, &style);
    // The way back uses the inverse ratio and ignores the sign: 24 pixels times 3/4 is 18 points.
    EXPECT_EQ(size, 18);
    EXPECT_TRUE(style & TERSTYLE_BOLD);
    EXPECT_TRUE(style & TERSTYLE_ITALIC);
}

TEST_F(EditorElementTest, ImportsRtfAndTextFilesAtTheCaret)
{
    auto element = Make();
    char rtfPath[] = "/tmp/editor_import_XXXXXX.rtf";
    // The 4 is the length of ".rtf", which mkstemps keeps while it replaces the six X's; the path
    // therefore has to be a writable array.
    int fd = mkstemps(rtfPath, 4);
    ASSERT_GE(fd, 0);
    std::string rtf = "{\\rtf1 imported {\\i rich}}";
    ASSERT_EQ(write(fd, rtf.data(), rtf.size()), static_cast<ssize_t>(rtf.size()));
    // Closed before the import opens the same path.
    close(fd);
    EXPECT_TRUE(element->ImportFile(rtfPath, TRUE));
    EXPECT_NE(std::string(element->GetText().GetString()).find("imported rich"), std::string::npos);
    unlink(rtfPath);
    testsupport::ModalScript script;
    // For a file that cannot be opened, the import reports the path in a message box and returns
    // FALSE.
    script.ExpectMessageBox("Error: Can't import /nonexistent/x.rtf", IDOK);
    EXPECT_FALSE(element->ImportFile("/nonexistent/x.rtf", TRUE));
}

} // namespace

namespace {

TEST_F(EditorElementTest, ASelectionBecomesALinkFollowedByItsHiddenCode)
{
    CDataChunk record = TextRecord("{\\rtf1 see the page now}");
    auto element = Make(&record);
    CEditor* e = CEditorElement::EditorOf(element.get());
    HWND h = e->GetSafeHwnd();
    const CString code = " {0F8FAD5B-D9CB-469F-A165-70867728950E} ";
    // 38 characters from brace to brace and a space on either side make 40.
    ASSERT_EQ(code.GetLength(), 40);
    // Columns 4 to 12 cover "the page".
    SelectTerRange(h, 0, 4, 0, 12, FALSE);
    ASSERT_TRUE(e->MakeLink(code));
    // The kit's line includes hidden text, so the code shows up right after the linked words; the
    // element's GetText leaves it out.
    EXPECT_EQ(Line(*element, 0), std::string("see the page") + code.GetString() + " now");
    EXPECT_EQ(std::string(element->GetText().GetString()), "see the page now") << "the code is hidden";

    // The visible text carries the link style, the code is hidden and protected.
    CString face;
    int size = 0;
    UINT style = 0;
    // Column 5 lies inside the linked words. Comparing the masked value with the mask itself
    // requires all of its bits, where a plain truth test would accept one.
    SelectTerRange(h, 0, 5, 0, 6, FALSE);
    GetTerFontParams(h, GetTerCurFont(h), face, &size, &style);
    EXPECT_EQ(style & 0x4203u, 0x4203u);
    // The code occupies columns 12 to 51, so column 14 falls inside it.
    SelectTerRange(h, 0, 14, 0, 15, FALSE);
    GetTerFontParams(h, GetTerCurFont(h), face, &size, &style);
    EXPECT_EQ(style & 0x240u, 0x240u);
    EXPECT_FALSE(style & TERSTYLE_LINK);

    // Deleting the link takes its code along, only with protection lifted.
    EXPECT_FALSE(DeleteTerLink(h, 0, 6, TRUE));
    SetTerOptions(h, TRUE, TEROPT_DELETE_PROTECTED);
    EXPECT_TRUE(DeleteTerLink(h, 0, 6, TRUE));
    SetTerOptions(h, FALSE, TEROPT_DELETE_PROTECTED);
    EXPECT_EQ(Line(*element, 0), "see  now");
}

TEST_F(EditorElementTest, InsertHypertextWithoutASelectionSaysWhatToDo)
{
    auto element = Make();
    testsupport::ModalScript script;
    script.ExpectMessageBox("You must first select some text to convert to a hyperlink", IDOK);
    // With nothing selected the command shows the message and returns 0 without asking for a link.
    EXPECT_EQ(CEditorElement::EditorOf(element.get())->InsertHypertext(), 0);
}

} // namespace

namespace {

TEST_F(EditorElementTest, TheViewReachesTheCommandsThroughTheTextTarget)
{
    CDataChunk record = TextRecord("{\\rtf1 make bold}");
    auto element = Make(&record);
    // The factory returns a general page element; the cast shows that it also offers the text
    // command interface, which is what the calls below go through.
    auto* target = dynamic_cast<CTextCommandTarget*>(element.get());
    ASSERT_TRUE(target);
    CEditor* e = CEditorElement::EditorOf(element.get());
    SelectTerRange(e->GetSafeHwnd(), 0, 0, 0, 4, FALSE);
    target->ExecuteCommand(9);
    // A fresh state for each query. Bold is enabled and checked after the command above, copy is
    // enabled but has no check state, and code 90 comes back disabled.
    TextCommandState bold, copy, outside;
    target->UpdateCommandState(9, bold);
    target->UpdateCommandState(2, copy);
    target->UpdateCommandState(90, outside);
    EXPECT_TRUE(bold.bEnabled);
    EXPECT_EQ(bold.nCheck, 1);
    EXPECT_TRUE(copy.bEnabled);
    EXPECT_EQ(copy.nCheck, -1) << "copy has no check mark";
    EXPECT_FALSE(outside.bEnabled);
    // The focus goes to the editor's window, and the element has to report it as its own.
    e->SetFocus();
    EXPECT_TRUE(target->HasTextFocus());
}

} // namespace
