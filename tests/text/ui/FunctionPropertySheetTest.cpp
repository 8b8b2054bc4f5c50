// The function property sheet: the function tree, the marks of the tabs,
// the pages' checks and the values read back on OK.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GuiInit.h"
#include "platform/ui/TabCtrl.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/WindowApi.h"
#include "resources/ids/FunctionPropertySheet.h"
#include "store/model/PageHost.h"
#include "platform/ui/CommonControls.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"
#include "tests/support/RunEvents.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/TempDir.h"
#include "text/FunctionAction.h"
#include "resources/ids/PageFunctBtnMCLink.h"
#include "text/ActionServices.h"
#include "text/PageFunctBtnFunction.h"
#include "text/PageFunctBtnMCLink.h"
#include "text/PageFunctBtnTest.h"
#include "text/PageFunctBtnTiming.h"
#include "text/PageFunctBtnToc.h"
#include "text/SheetFunctBtn.h"
#include "text/Ter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Page host that answers the mode question. It starts in author mode, because in reader mode
// EditProperties returns IDCANCEL without opening the sheet.
class ModeHost : public CPageHost {
public:
    BOOL IsReaderMode() const override { return readerMode; }
    BOOL readerMode = FALSE;
};

class FunctionSheetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::EnsureGuiApplication();
        TerStaticInit(nullptr, 0, 0);
    }
    // Through this pointer the action finds out whether its view is in reader mode.
    void SetUp() override { action.m_pView = &host; }

    // Opens the button's sheet (all pages) and runs body on it; the body's
    // answer ends the sheet. Message boxes are collected and answered OK.
    int Run(const std::function<int(CSheetFunctBtn&)>& body)
    {
        // body runs inside the hook, so message boxes that it causes come back into the same hook
        // while it is still running.
        testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
            if (step.kind == platform::ModalKind::MessageBox) {
                messages.push_back(step.text.GetString());
                return IDOK;
            }
            // The sheet is known by template id 0. sheetSeen lets one sheet through, so a test
            // that calls Run again must first set it back to false.
            if (step.kind == platform::ModalKind::Dialog && step.templateId == 0 && !sheetSeen) {
                sheetSeen = true;
                return body(*static_cast<CSheetFunctBtn*>(step.window));
            }
            return std::nullopt;
        });
        return action.EditProperties(FA_LIST_ALL, FALSE, 1, 1, 1, 1, 1, 1, 1, 1);
    }

    static CPageFunctBtnFunction& FunctionPage(CSheetFunctBtn& sheet)
    {
        // The cast relies on the Function page being first in the sheet.
        return *static_cast<CPageFunctBtnFunction*>(sheet.GetPage(0));
    }

    // The tree item that carries a function code.
    static HTREEITEM FindCode(CTreeCtrl& tree, int code)
    {
        // The tree has two levels: categories at the root and functions below them. The comparison
        // is made on the second level alone, so a category's own item data cannot be mistaken for
        // a function code. A null result means that the code is not offered.
        for (HTREEITEM cat = tree.GetRootItem(); cat; cat = tree.GetNextSiblingItem(cat))
            for (HTREEITEM item = tree.GetChildItem(cat); item; item = tree.GetNextSiblingItem(item))
                if (static_cast<int>(static_cast<LONG_PTR>(tree.GetItemData(item))) == code)
                    return item;
        return nullptr;
    }

    // Index of the page whose template is given.
    static int PageOf(CSheetFunctBtn& sheet, UINT templateId)
    {
        // Pages are found by template id, so these lookups do not depend on the page order; -1
        // means the sheet has no such page.
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            if (static_cast<CAppPropertyPage*>(sheet.GetPage(i))->GetTemplateId() == templateId)
                return i;
        return -1;
    }

    ModeHost host;
    CFunctionAction action;
    // Collects message box texts over the whole test; a test with several runs clears it to look
    // at one run alone.
    std::vector<std::string> messages;
    bool sheetSeen = false;
};

TEST_F(FunctionSheetTest, OpensWithTheActionsFunctionSelected)
{
    action.m_nFunction = FA_NEXT_PAGE;
    CString selected, parent;
    EXPECT_EQ(Run([&](CSheetFunctBtn& sheet) {
                  CAppTreeCtrl& tree = FunctionPage(sheet).GetTree();
                  HTREEITEM item = tree.GetSelectedItem();
                  if (item) {
                      // The texts are copied while the sheet is open, because the tree's items are
                      // gone once it closes.
                      selected = tree.GetItemText(item);
                      parent = tree.GetItemText(tree.GetParentItem(item));
                  }
                  return IDCANCEL;
              }),
              IDCANCEL);
    EXPECT_EQ(selected, "Go to next page.");
    EXPECT_EQ(parent, "Navigation");
    EXPECT_EQ(action.m_nFunction, FA_NEXT_PAGE);
}

TEST_F(FunctionSheetTest, UnofferedFunctionOpensWithoutSelection)
{
    action.m_nFunction = 514; // known to the executor, offered by no list
    int chosen = 0;
    Run([&](CSheetFunctBtn& sheet) {
        EXPECT_EQ(FunctionPage(sheet).GetTree().GetSelectedItem(), nullptr);
        // With nothing selected the sheet reports FA_DO_NOTHING instead of the 514 that the action
        // holds.
        chosen = sheet.GetFunctionCode();
        return IDCANCEL;
    });
    EXPECT_EQ(chosen, FA_DO_NOTHING);
}

TEST_F(FunctionSheetTest, ChoosingAVideoMarksItsTabsAndDisablesTheJumpPage)
{
    action.m_nFunction = FA_JUMP;
    std::vector<int> marks;
    BOOL jumpEnabled = TRUE;
    // -1 is neither of the two marks expected below, so a value that was never read fails the
    // checks.
    int face = -1, jump = -1, timing = -1, media = -1, text = -1, external = -1;
    Run([&](CSheetFunctBtn& sheet) {
        CPageFunctBtnFunction& page = FunctionPage(sheet);
        HTREEITEM video = FindCode(page.GetTree(), FA_VIDEO);
        EXPECT_NE(video, nullptr);
        page.GetTree().SelectItem(video);
        // Reads the tree's selection and passes the new function on to the sheet, so it has to
        // come after SelectItem and before the marks are read.
        page.TakeSelection();
        face = sheet.GetTabMark(PageOf(sheet, IDD_FUNCTBTN_SIZE));
        jump = sheet.GetTabMark(PageOf(sheet, IDD_FUNCTBTN_TOC));
        timing = sheet.GetTabMark(PageOf(sheet, IDD_FUNCTBTN_TIMING));
        media = sheet.GetTabMark(PageOf(sheet, IDD_FUNCTBTN_MEDIA));
        text = sheet.GetTabMark(PageOf(sheet, IDD_FUNCTBTN_TEXT));
        external = sheet.GetTabMark(PageOf(sheet, IDD_FUNCTBTN_EXE));
        // The page is made active before its control is looked up, because a property page may
        // have no window until it is first shown.
        sheet.SetActivePage(PageOf(sheet, IDD_FUNCTBTN_TOC));
        CWnd* pPageName = sheet.GetActivePage()->GetDlgItem(IDC_FUNCTBTN_PAGE_NAME);
        // A control that is not found counts as enabled, so the check below fails instead of
        // passing by accident.
        jumpEnabled = pPageName ? pPageName->IsWindowEnabled() : TRUE;
        return IDCANCEL;
    });
    EXPECT_EQ(face, 1);
    EXPECT_EQ(timing, 1);
    EXPECT_EQ(media, 1);
    EXPECT_EQ(jump, 0);
    EXPECT_EQ(text, 0);
    EXPECT_EQ(external, 0);
    EXPECT_FALSE(jumpEnabled);
    // Cancel changes nothing.
    EXPECT_EQ(action.m_nFunction, FA_JUMP);
}

// What each tab shows after "Play a Video" is chosen, read from the pixels
// the tab control draws for it: the tick of a page the function needs (the
// mark's green) or the dot of one it does not (the mark's grey).
TEST_F(FunctionSheetTest, AfterAVideoIsChosenTheTabsOfItsPagesShowTheirMarks)
{
    // Pixels are compared exactly, so blended edge pixels do not count; a mark needs at least one
    // pixel of its full colour.
    constexpr COLORREF kTick = RGB(0x20, 0xE0, 0x20);
    constexpr COLORREF kDot = RGB(0x90, 0x90, 0x90);
    action.m_nFunction = FA_JUMP;
    // Both lists are filled while the sheet is open and compared as a whole afterwards, so a
    // failure shows the tabs side by side.
    std::vector<std::string> shown;
    std::vector<std::string> expected;
    Run([&](CSheetFunctBtn& sheet) {
        CPageFunctBtnFunction& page = FunctionPage(sheet);
        HTREEITEM video = FindCode(page.GetTree(), FA_VIDEO);
        EXPECT_NE(video, nullptr);
        page.GetTree().SelectItem(video);
        page.TakeSelection();
        CTabCtrl* pTab = sheet.GetTabControl();
        if (!pTab)
            return IDCANCEL;
        for (int i = 0; i < pTab->GetItemCount(); ++i) {
            // The tab drawn as the control draws it on the screen, whether
            // the strip shows it now or not.
            CRect rc;
            pTab->GetItemRect(i, &rc);
            CDC dc;
            CBitmap picture;
            EXPECT_TRUE(dc.CreateCompatibleDC(nullptr) &&
                        picture.CreateBitmap(rc.Width(), rc.Height(), 1, 32, nullptr));
            CBitmap* pOld = dc.SelectObject(&picture);
            // White is neither of the two mark colours, so the background cannot count as a mark.
            dc.FillSolidRect(0, 0, rc.Width(), rc.Height(), RGB(255, 255, 255));
            DRAWITEMSTRUCT dis{};
            dis.CtlType = ODT_TAB;
            dis.CtlID = static_cast<UINT>(pTab->GetDlgCtrlID());
            dis.itemID = static_cast<UINT>(i);
            dis.itemAction = ODA_DRAWENTIRE;
            dis.hwndItem = pTab->GetSafeHwnd();
            dis.hDC = dc.GetSafeHdc();
            // The bitmap is as large as the tab alone, so the rectangle starts at (0, 0) and not
            // at the tab's place in the strip.
            dis.rcItem = RECT{0, 0, rc.Width(), rc.Height()};
            // Owner-drawn controls send WM_DRAWITEM to their parent, so the message goes to the
            // sheet, with the control id in wParam as Windows does it.
            sheet.SendMessage(WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
            bool tick = false, dot = false;
            for (int y = 0; y < rc.Height(); ++y)
                for (int x = 0; x < rc.Width(); ++x) {
                    const COLORREF c = dc.GetPixel(x, y);
                    tick = tick || c == kTick;
                    dot = dot || c == kDot;
                }
            dc.SelectObject(pOld);
            const UINT id = static_cast<CAppPropertyPage*>(sheet.GetPage(i))->GetTemplateId();
            // A tab showing both colours or neither is called unmarked and so matches neither
            // expected text.
            shown.push_back(std::to_string(id) + (tick && !dot ? " tick" : dot && !tick ? " dot" : " unmarked"));
            // The Function page's own tab is never marked as needed.
            const bool needed = id == IDD_FUNCTBTN_SIZE || id == IDD_FUNCTBTN_TIMING || id == IDD_FUNCTBTN_MEDIA;
            // FA_VIDEO needs the size, timing and media pages; the rest, including the jump page
            // that the action began with, must show the dot.
            expected.push_back(std::to_string(id) + (needed ? " tick" : " dot"));
        }
        return IDCANCEL;
    });
    EXPECT_EQ(shown, expected);
}

// The Timing page offers the times the chosen function keeps: every one for
// a popup text, a sound or a film, the start alone for a jump, a print or a
// run; with the start time fixed by the owner, the duration alone or none.
TEST_F(FunctionSheetTest, TimingPageOffersOnlyWhatTheFunctionKeeps)
{
    const struct {
        int function;
        BOOL startFixed;
        bool start, duration, reset;
    } cases[] = {
        {FA_POPUP_TEXT, FALSE, true, true, true},
        {FA_AUDIO, FALSE, true, true, true},
        {FA_VIDEO, FALSE, true, true, true},
        {FA_NEXT_PAGE, FALSE, true, false, false},
        {FA_JUMP, FALSE, true, false, false},
        {FA_RUN, FALSE, true, false, false},
        {FA_PRINT_PAGE, FALSE, true, false, false},
        {FA_EXTENDED_TEXT, FALSE, true, false, false},
        {FA_POPUP_TEXT, TRUE, false, true, false},
        {FA_VIDEO, TRUE, false, true, false},
        {FA_NEXT_PAGE, TRUE, false, false, false},
        // A function the page does not apply to offers nothing.
        {FA_TEST, FALSE, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "function " << c.function << (c.startFixed ? ", start fixed" : ""));
        sheetSeen = false;
        action.m_nFunction = c.function;
        bool start = false, duration = false, reset = false;
        Run([&](CSheetFunctBtn& sheet) {
            const int index = PageOf(sheet, IDD_FUNCTBTN_TIMING);
            // Set before the page becomes active, so that the flag is in place when the page
            // decides which fields to enable.
            static_cast<CPageFunctBtnTiming*>(sheet.GetPage(index))->m_bStartTimeFixed = c.startFixed;
            sheet.SetActivePage(index);
            auto enabled = [&](int nId) {
                CWnd* pEdit = sheet.GetActivePage()->GetDlgItem(nId);
                return pEdit && pEdit->IsWindowEnabled();
            };
            start = enabled(IDC_FUNCTBTN_START);
            duration = enabled(IDC_FUNCTBTN_DURATION);
            reset = enabled(IDC_FUNCTBTN_RESET);
            return IDCANCEL;
        });
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(duration, c.duration);
        EXPECT_EQ(reset, c.reset);
    }
}

TEST_F(FunctionSheetTest, PageChecksKeepTheSheetOpenWithTheirMessages)
{
    // The numbers lie just outside their ranges: 7201 is one above 7200, -2 one below -1, and 9
    // and 641 one beyond 10 and 640. "abc" is no number and gets its own message.
    struct Case {
        UINT page;
        int control;
        const char* value;
        const char* message;
    } cases[] = {
        {IDD_FUNCTBTN_TIMING, IDC_FUNCTBTN_START, "7201", "Please enter an integer between -1 and 7200."},
        {IDD_FUNCTBTN_TIMING, IDC_FUNCTBTN_DURATION, "-2", "Please enter an integer between -1 and 7200."},
        {IDD_FUNCTBTN_TIMING, IDC_FUNCTBTN_RESET, "abc", "Please enter an integer."},
        {IDD_FUNCTBTN_SIZE, IDC_FUNCTBTN_WIDTH, "9", "Please enter an integer between 10 and 640."},
        {IDD_FUNCTBTN_SIZE, IDC_FUNCTBTN_HEIGHT, "641", "Please enter an integer between 10 and 640."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        messages.clear();
        sheetSeen = false;
        // A popup text keeps a start, a duration and a reset time, so the three timing fields can
        // be filled in.
        action.m_nFunction = FA_POPUP_TEXT;
        // A valid size, so that the typed value is the one thing the pages can object to.
        action.m_nFaceWidth = 100;
        action.m_nFaceHeight = 40;
        bool stillOpen = false;
        Run([&](CSheetFunctBtn& sheet) {
            sheet.SetActivePage(PageOf(sheet, c.page));
            sheet.GetActivePage()->SetDlgItemText(c.control, c.value);
            // The failed check shows its message box during this call; the hook records and
            // answers it before PressButton returns.
            sheet.PressButton(PSBTN_OK);
            stillOpen = sheet.GetSafeHwnd() != nullptr && sheet.GetActivePage() != nullptr;
            return IDCANCEL;
        });
        ASSERT_FALSE(messages.empty());
        // rfind from position 0 matches only at the start, so the box may hold more text after the
        // expected sentence.
        EXPECT_EQ(messages[0].rfind(c.message, 0), 0u) << messages[0];
        EXPECT_TRUE(stillOpen);
    }
}

TEST_F(FunctionSheetTest, OkReadsThePagesBack)
{
    action.m_nFunction = FA_JUMP;
    action.m_nFaceWidth = 100;
    action.m_nFaceHeight = 40;
    action.m_strFaceText = "&Jump";
    EXPECT_EQ(Run([&](CSheetFunctBtn& sheet) {
                  CPageFunctBtnFunction& page = FunctionPage(sheet);
                  page.GetTree().SelectItem(FindCode(page.GetTree(), FA_RUN));
                  page.TakeSelection();
                  // What is typed on a page has to outlive the switch to the next one; OK then
                  // collects the values of the pages visited.
                  sheet.SetActivePage(PageOf(sheet, IDD_FUNCTBTN_TIMING));
                  sheet.GetActivePage()->SetDlgItemText(IDC_FUNCTBTN_START, "3");
                  sheet.SetActivePage(PageOf(sheet, IDD_FUNCTBTN_EXE));
                  sheet.GetActivePage()->SetDlgItemText(IDC_FUNCTBTN_COMMAND, "viewer --help");
                  sheet.SetActivePage(PageOf(sheet, IDD_FUNCTBTN_SIZE));
                  sheet.GetActivePage()->SetDlgItemText(IDC_FUNCTBTN_FACE_TEXT, "&Run");
                  sheet.GetActivePage()->SetDlgItemText(IDC_FUNCTBTN_WIDTH, "120");
                  sheet.PressButton(PSBTN_OK);
                  return IDOK;
              }),
              IDOK);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(action.m_nFunction, FA_RUN);
    EXPECT_EQ(action.m_nStartTime, 3);
    EXPECT_EQ(action.m_strCommand, "viewer --help");
    EXPECT_EQ(action.m_strFaceText, "&Run");
    EXPECT_EQ(action.m_nFaceWidth, 120);
    // The width went from 100 to 120 while the height stayed, and one changed side is enough to
    // set the flag.
    EXPECT_TRUE(action.m_bSizeChanged);
}

TEST_F(FunctionSheetTest, JumpPageWithoutViewSaysSo)
{
    // Built without an action and outside Run, so the page has no view.
    CPageFunctBtnToc page;
    CSheetFunctBtn sheet("Jump");
    sheet.AddFunctionPage(&page);
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind == platform::ModalKind::MessageBox) {
            messages.push_back(step.text.GetString());
            return IDOK;
        }
        // Sent as the Browse button would send it, with the id in the low word and BN_CLICKED in
        // the high word. The message box opens during this call and comes back to the first branch
        // of the hook.
        page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FUNCTBTN_BROWSE, BN_CLICKED), 0);
        return IDCANCEL;
    });
    sheet.DoModal();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "m_pMentoraView is NULL!\nImplementation of this feature is incomplete.");
}

// What the author points at is the tree: the page's other controls (the
// list that shares the tree's place and stays hidden, the hint) do not lie
// over it, so a click reaches the item under the pointer.
TEST_F(FunctionSheetTest, TheTreeIsWhatLiesUnderItsItems)
{
    action.m_nFunction = FA_NEXT_PAGE;
    std::vector<std::string> missed;
    Run([&](CSheetFunctBtn& sheet) {
        sheet.ShowWindow(SW_SHOW);
        // WindowFromPoint finds visible windows only, so the messages that bring the sheet up are
        // run first; the wait gives up at its limit.
        testsupport::RunUntil([&] { return sheet.IsWindowVisible() != FALSE; }, 2000);
        CAppTreeCtrl& tree = FunctionPage(sheet).GetTree();
        for (HTREEITEM cat = tree.GetRootItem(); cat; cat = tree.GetNextSiblingItem(cat)) {
            CRect r;
            // GetItemRect fails for a row that is not visible, and such a row has no point to
            // test. TRUE asks for the rectangle of the text alone.
            if (!tree.GetItemRect(cat, &r, TRUE))
                continue;
            CPoint centre = r.CenterPoint();
            tree.ClientToScreen(&centre);
            HWND under = ::WindowFromPoint(centre);
            // A child of the tree is accepted as well as the tree itself.
            if (under != tree.GetSafeHwnd() && !::IsChild(tree.GetSafeHwnd(), under))
                missed.push_back(tree.GetItemText(cat).GetString());
        }
        return IDCANCEL;
    });
    EXPECT_TRUE(missed.empty()) << missed.size() << " items lie under another window, the first: "
                                << (missed.empty() ? "" : missed[0]);
}

TEST_F(FunctionSheetTest, ReaderModeNeverShowsTheSheet)
{
    host.readerMode = TRUE;
    // body would answer IDOK, so the IDCANCEL comes from EditProperties itself, and no sheet
    // reached the hook.
    EXPECT_EQ(Run([](CSheetFunctBtn&) { return IDOK; }), IDCANCEL);
    EXPECT_FALSE(sheetSeen);
}

} // namespace

namespace {

TEST_F(FunctionSheetTest, TestPageListsTheCoursesTestsAndKeepsTheChoice)
{
    // Declared before store, so the folder outlives the open file in it.
    testsupport::TempDir dir;
    const std::string path = dir.file("tests.qxc");
    CPmtStore store;
    ASSERT_TRUE(store.CreateFile(path.c_str(), 512, 64, 64));
    ASSERT_TRUE(store.Open(path.c_str(), TRUE) && store.LoadTables());
    auto write = [&](const char* name, const std::string& text) {
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        // Inside the lambda a failed ASSERT leaves just the lambda; the failure is recorded and
        // the test goes on.
        ASSERT_TRUE(file.OpenFile(&store, name, CFile::modeCreate | CFile::modeWrite));
        file.Write(text.data(), static_cast<UINT>(text.size()));
        file.Close();
    };
    // The second line is the title shown in the list. The two test files end their lines
    // differently, with \r\n and \n, and the title must come out without a stray \r in both.
    write("FINAL.TST", "[TEST]\r\nFinal Exam\r\nmore\r\n");
    write("QUIZ.TST", "[TEST]\nQuick Quiz\n");
    // Has neither the [TEST] line nor the .TST ending, and must stay out of the list.
    write("NOTES.TXT", "not a test\nNope\n");
    action.m_pPageStore = &store;
    action.m_nFunction = FA_TEST;
    action.m_strJumpName = "QUIZ.TST";

    std::vector<std::string> rows;
    int selected = -1;
    EXPECT_EQ(Run([&](CSheetFunctBtn& sheet) {
                  sheet.SetActivePage(PageOf(sheet, IDD_FUNCTBTN_TEST));
                  auto* page = static_cast<CPageFunctBtnTest*>(sheet.GetActivePage());
                  CListCtrl& list = page->GetList();
                  for (int i = 0; i < list.GetItemCount(); ++i)
                      rows.push_back(std::string(list.GetItemText(i, 0).GetString()) + "|" +
                                     list.GetItemText(i, 1).GetString());
                  // Read before the test changes the selection: QUIZ.TST, the name in the action,
                  // is in row 1.
                  selected = list.GetNextItem(-1, LVNI_SELECTED);
                  // Choose the other test and confirm.
                  for (int i = 0; i < list.GetItemCount(); ++i)
                      list.SetItemState(i, i == 0 ? LVIS_SELECTED : 0, LVIS_SELECTED);
                  sheet.PressButton(PSBTN_OK);
                  return IDOK;
              }),
              IDOK);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "Final Exam|FINAL.TST");
    EXPECT_EQ(rows[1], "Quick Quiz|QUIZ.TST");
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(action.m_strJumpName, "FINAL.TST");
    store.Close();
}

// The Answer page lists the page's questions (those with an id) and their
// answers, selects the linked ones, and gives back the chosen id and value.
class AnswerPageTest : public FunctionSheetTest {
protected:
    void SetUp() override
    {
        // Sets the view pointer that the callback below compares with host.
        FunctionSheetTest::SetUp();
        ActionQuestion colours{"Q1", "Colours", "Multiple Choice", {{"Red", "a1"}, {"Blue", "a2"}}};
        // An empty id keeps the question out of the list, so Shapes is third in questions but has
        // index 1 in the list box.
        ActionQuestion unnamed{"", "Hidden", "Multiple Choice", {{"x", "x1"}}};
        ActionQuestion shapes{"Q2", "Shapes", "True / False", {{"Round", "b1"}, {"Square", "b2"}, {"Flat", "b3"}}};
        questions = {colours, unnamed, shapes};
        // Returns the member as it is at the time of the call, so a test can change questions and
        // open the sheet again.
        services.pageQuestions = [this](CPageHost* pView) {
            EXPECT_EQ(pView, &host);
            return questions;
        };
        installer = std::make_unique<ActionServicesInstaller>(services);
        action.m_nFunction = FA_ANSWER_LINK;
    }
    // Removed here, while the members that the callback reads still exist.
    void TearDown() override { installer.reset(); }

    struct Shown {
        std::vector<std::string> questions;
        std::vector<std::string> answers;
        // -1 is also what GetCurSel returns when nothing is selected.
        int question = -1;
        int answer = -1;
    };
    static Shown Read(CPageFunctBtnMCLink& page)
    {
        Shown shown;
        for (int i = 0; i < page.m_questionList.GetCount(); ++i) {
            CString text;
            page.m_questionList.GetText(i, text);
            shown.questions.emplace_back(text.GetString());
        }
        for (int i = 0; i < page.m_answerList.GetCount(); ++i) {
            CString text;
            page.m_answerList.GetText(i, text);
            shown.answers.emplace_back(text.GetString());
        }
        shown.question = page.m_questionList.GetCurSel();
        shown.answer = page.m_answerList.GetCurSel();
        return shown;
    }

    std::vector<ActionQuestion> questions;
    ActionServices services = GetActionServices();
    std::unique_ptr<ActionServicesInstaller> installer;
};

TEST_F(AnswerPageTest, SelectsTheLinkedAnswerAndReadsTheNewChoiceBack)
{
    action.m_strQuestion = "Q2";
    action.m_strAnswer = "b2";
    Shown before;
    Shown afterSwitch;
    EXPECT_EQ(Run([&](CSheetFunctBtn& sheet) {
                  sheet.SetActivePage(PageOf(sheet, IDD_FUNCTBTN_MCLINK));
                  auto* page = static_cast<CPageFunctBtnMCLink*>(sheet.GetActivePage());
                  before = Read(*page);
                  // Another question: its answers, the first one chosen.
                  page->m_questionList.SetCurSel(0);
                  // SetCurSel sends no LBN_SELCHANGE, so the notification that makes the page
                  // refill its answers is sent by hand.
                  page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FUNCTBTN_MCLINK_QUESTIONS, LBN_SELCHANGE),
                                    reinterpret_cast<LPARAM>(page->m_questionList.GetSafeHwnd()));
                  afterSwitch = Read(*page);
                  // Index 1 among the answers of Q1 is Blue, whose value a2 is read back below.
                  page->m_answerList.SetCurSel(1);
                  sheet.PressButton(PSBTN_OK);
                  return IDOK;
              }),
              IDOK);
    EXPECT_EQ(before.questions, (std::vector<std::string>{"Colours\tMultiple Choice", "Shapes\tTrue / False"}));
    EXPECT_EQ(before.question, 1);
    EXPECT_EQ(before.answers, (std::vector<std::string>{"Round", "Square", "Flat"}));
    EXPECT_EQ(before.answer, 1);
    EXPECT_EQ(afterSwitch.answers, (std::vector<std::string>{"Red", "Blue"}));
    EXPECT_EQ(afterSwitch.answer, 0);
    EXPECT_EQ(action.m_strQuestion, "Q1");
    EXPECT_EQ(action.m_strAnswer, "a2");
}

TEST_F(AnswerPageTest, UnknownLinkSelectsTheFirstQuestionAndNoQuestionsGiveEmptyLists)
{
    action.m_strQuestion = "gone";
    // b2 exists, but under Q2. With the question unknown the page falls back to Q1, and b2 is not
    // among its answers, so the first answer is selected.
    action.m_strAnswer = "b2";
    Shown unknown;
    Run([&](CSheetFunctBtn& sheet) {
        sheet.SetActivePage(PageOf(sheet, IDD_FUNCTBTN_MCLINK));
        unknown = Read(*static_cast<CPageFunctBtnMCLink*>(sheet.GetActivePage()));
        return IDCANCEL;
    });
    EXPECT_EQ(unknown.question, 0);
    EXPECT_EQ(unknown.answers, (std::vector<std::string>{"Red", "Blue"}));
    EXPECT_EQ(unknown.answer, 0);

    // The cancelled run left the action's link in place, so the empty strings at the end must come
    // from the second run's OK.
    questions.clear();
    sheetSeen = false;
    Shown none;
    EXPECT_EQ(Run([&](CSheetFunctBtn& sheet) {
                  sheet.SetActivePage(PageOf(sheet, IDD_FUNCTBTN_MCLINK));
                  none = Read(*static_cast<CPageFunctBtnMCLink*>(sheet.GetActivePage()));
                  sheet.PressButton(PSBTN_OK);
                  return IDOK;
              }),
              IDOK);
    EXPECT_TRUE(none.questions.empty());
    EXPECT_TRUE(none.answers.empty());
    // Nothing chosen: the link is emptied.
    EXPECT_TRUE(action.m_strQuestion.IsEmpty());
    EXPECT_TRUE(action.m_strAnswer.IsEmpty());
}

} // namespace
