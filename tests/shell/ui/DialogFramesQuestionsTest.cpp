// The windows of the questions, opened as the program opens them, each with
// its own class: the Writer's question editors (every tab), the test
// configuration dialogs, the settings of the web browser, streaming clip and
// score display, and what a learner meets in a test (Login, Questions Left,
// Score). Every shown control stands inside the frame the skin paints round
// the window, and every text shows whole. The question windows on a page are
// checked in place, as they show.
#include "tests/shell/ui/DialogFrameCheck.h"
#include "tests/shell/ui/SampleQuizRun.h"

#include "platform/ui/ListCtrl.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/TabCtrl.h"
#include "questions/BlinkIndicator.h"
#include "questions/DBScoreDisplay.h"
#include "questions/FibQuestionPage.h"
#include "questions/ListQuestionPage.h"
#include "questions/LoginRecordFile.h"
#include "questions/MatchQuestionPage.h"
#include "questions/McQuestionPage.h"
#include "questions/QuestionElement.h"
#include "resources/ids/FibOptionsDlg.h"
#include "resources/ids/ListQuestion.h"
#include "resources/ids/LoginDlg.h"
#include "resources/ids/MatchQuestionDlg.h"
#include "resources/ids/McQuestionDlg.h"
#include "resources/ids/PairEditDlg.h"
#include "resources/ids/ExplorerConfigDlg.h"
#include "resources/ids/StreamingMediaDlg.h"
#include "resources/ids/ScoreDisplay.h"
#include "resources/ids/ScoreDlg.h"
#include "resources/ids/TestConfigDlg.h"
#include "resources/ids/ViewCommands.h"
#include "store/model/NavObjBase.h"
#include "store/model/Page.h"
#include "store/PmtStore.h"
#include "tools/samplecourse/SampleQuestions.h"

#include <map>

namespace {

using namespace dialogframes;
using shelltest::PumpUntil;
using shelltest::ShowAndSettle;
using shelltest::WaitForJump;
using shelltest::WaitForPageOf;

// The sample course with its questions, its short test and the other
// elements a question holder carries.
bool MakeQuestionCourse(const std::string& path)
{
    samplecourse::CourseSpec spec = samplecourse::SampleSpec();
    // The page that carries the web browser and the streaming clip.
    spec.books[1].pages.push_back(samplecourse::PageSpec{"Web and Streaming"});
    samplecourse::AddSampleHolderElements(spec);
    samplecourse::AddSampleQuiz(spec);
    return samplecourse::MakeCourse(path, spec);
}

// The login configuration an author gave the course: the fields' names,
// which are shown, the last one masked.
void ConfigureLogin(const std::string& path, const char* show)
{
    CPmtStore store;
    ASSERT_TRUE(store.Open(path.c_str(), TRUE));
    ASSERT_TRUE(store.LoadTables());
    CLoginRecordFile config;
    config.Add("\"First Name\", \"Last Name\", \"Department\", \"ID Number\", \"Street and House Number\", "
               "\"Town\", \"Telephone\", \"Password\"");
    config.Add("\"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\"");
    config.Add(show);
    config.Add("\"0\", \"0\", \"0\", \"0\", \"0\", \"0\", \"0\", \"1\"");
    ASSERT_TRUE(config.SaveToStore(&store, LOGIN_CONFIG_FILE));
    ASSERT_TRUE(store.Close());
}

// The cases of the Login that the course configures, and the fields they show.
const char* const kAllEightLogin = "Login with all eight fields";
const char* const kLastFieldLogin = "Login with the last field only";
const std::map<std::string, const char*> kLoginOfCase = {
    {kAllEightLogin, "\"1\", \"1\", \"1\", \"1\", \"1\", \"1\", \"1\", \"1\""},
    {kLastFieldLogin, "\"\", \"\", \"\", \"\", \"\", \"\", \"\", \"1\""},
};

class QuestionDialogFrames : public DialogFrameRun {
protected:
    void SetUp() override
    {
        path = user.file("Sample.QXC");
        ASSERT_TRUE(MakeQuestionCourse(path));
        const auto login = kLoginOfCase.find(GetParam().what);
        if (login != kLoginOfCase.end())
            ASSERT_NO_FATAL_FAILURE(ConfigureLogin(path, login->second));
        kinds = CQuestionElement::RegisterKinds();
    }
    std::vector<std::unique_ptr<CElementKindRegistration>> kinds;
};

TEST_P(QuestionDialogFrames, ControlsStandInsideTheSkinsFrameWithTheirTextsWhole)
{
    CheckEveryWindowTheCaseOpens();
}

// ---- on the running program ----

// Goes to a page of a book as a jump does.
void GoTo(CMentoraView& view, int bookId, int index)
{
    CNavObjBase* book = view.FindBookById(bookId);
    ASSERT_NE(book, nullptr);
    ASSERT_TRUE(view.RequestJump(JUMP_GO_TO_PAGE, book->GetPageGuid(index), book->GetName(), bookId, 0));
    view.PostJumpCommand();
    ASSERT_TRUE(WaitForJump(&view));
    ASSERT_TRUE(WaitForPageOf(&view, book, index));
}

// Goes to the page of a book with this name.
void GoTo(CMentoraView& view, int bookId, const char* pageName)
{
    CNavObjBase* book = view.FindBookById(bookId);
    ASSERT_NE(book, nullptr);
    for (int i = 0; i < book->GetPageCount(); ++i)
        if (book->GetPageName(i) == pageName) {
            GoTo(view, bookId, i);
            return;
        }
    FAIL() << "no page " << pageName;
}

// The holders of the current page's questions.
std::vector<CQuestionHolder*> Holders(CMentoraView& view)
{
    std::vector<CQuestionHolder*> out;
    CPage* page = view.GetCurrentPage();
    for (int n = 0; page != nullptr && n < page->GetCount(PageSlotTable::Questions); ++n)
        if (auto* element = dynamic_cast<CQuestionElement*>(page->GetSlot(PageSlotTable::Questions, n)))
            out.push_back(&element->GetHolder());
    return out;
}

CQuestionHolder* Holder(CMentoraView& view, int n)
{
    std::vector<CQuestionHolder*> all = Holders(view);
    return n < static_cast<int>(all.size()) ? all[static_cast<size_t>(n)] : nullptr;
}

void Click(CWnd& wnd, int nId)
{
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), 0);
}

// A left click in the middle of a rectangle of a window, as the mouse gives it.
void ClickAt(CWnd& wnd, const CRect& rc, UINT down = WM_LBUTTONDOWN)
{
    const POINT at{rc.CenterPoint().x, rc.CenterPoint().y};
    platform::SimulateMouseButton(wnd.GetSafeHwnd(), down, at);
    platform::SimulateMouseButton(wnd.GetSafeHwnd(), down == WM_LBUTTONDOWN ? WM_LBUTTONUP : WM_RBUTTONUP, at);
    AfxPumpPendingMessages(); // what the click posted has run
}

// While the open call runs, the dialogs named here are not checked: when
// one shows, its step runs in it (a button pressed) and it closes. The
// windows that step opens go on to the check.
void Through(const std::map<UINT, std::function<void(CWnd&)>>& steps, const std::function<void()>& open)
{
    platform::ModalHook previous;
    previous = platform::SetModalHook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind == platform::ModalKind::Dialog && step.window != nullptr) {
            auto it = steps.find(step.templateId);
            if (it != steps.end()) {
                it->second(*static_cast<CWnd*>(step.window));
                return IDCANCEL;
            }
        }
        return previous ? previous(step) : std::nullopt;
    });
    open();
    platform::SetModalHook(previous);
}

// The tab controls of a window that hold pages of their own.
void TabsOf(CWnd& parent, std::vector<CTabCtrl*>& tabs)
{
    for (CWnd* p = parent.GetWindow(GW_CHILD); p; p = p->GetWindow(GW_HWNDNEXT)) {
        if (auto* tab = dynamic_cast<CTabCtrl*>(p); tab != nullptr && tab->GetWindow(GW_CHILD) != nullptr)
            tabs.push_back(tab);
        TabsOf(*p, tabs);
    }
}

// Opens a tabbed editor and checks it on every one of its tabs, each
// chosen by a click on the tab; the editor goes on to the check at its
// first tab.
void EveryTab(UINT nTemplate, const std::function<void()>& open)
{
    std::vector<std::string> faults;
    int tabsSeen = 0;
    platform::ModalHook previous;
    previous = platform::SetModalHook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind == platform::ModalKind::Dialog && step.templateId == nTemplate && step.window != nullptr) {
            auto* wnd = static_cast<CWnd*>(step.window);
            EXPECT_TRUE(ShowAndSettle(*wnd));
            CString caption;
            wnd->GetWindowText(caption);
            std::vector<CTabCtrl*> tabs;
            TabsOf(*wnd, tabs);
            EXPECT_FALSE(tabs.empty()) << caption.GetString();
            for (CTabCtrl* tab : tabs) {
                for (int i = tab->GetItemCount() - 1; i >= 0; --i) {
                    CRect rcItem;
                    tab->GetItemRect(i, &rcItem);
                    const POINT at{rcItem.CenterPoint().x, rcItem.CenterPoint().y};
                    platform::SimulateMouseButtonAt(tab->GetSafeHwnd(), WM_LBUTTONDOWN, at);
                    platform::SimulateMouseButtonAt(tab->GetSafeHwnd(), WM_LBUTTONUP, at);
                    EXPECT_TRUE(PumpUntil([&] { return tab->GetCurSel() == i; })) << caption.GetString();
                    AfxPumpPendingMessages();
                    ++tabsSeen;
                    for (const std::string& f : Faults(*wnd))
                        faults.push_back(std::string(caption.GetString()) + ", tab " + std::to_string(i) + ": " + f);
                }
            }
        }
        return previous ? previous(step) : std::nullopt;
    });
    open();
    platform::SetModalHook(previous);
    EXPECT_GT(tabsSeen, 1);
    std::string all;
    for (const std::string& f : faults)
        all += f + "\n";
    EXPECT_EQ(all, "");
}

// The Writer edits a question as the program does when it is placed.
void EditQuestion(CMentoraView& view, int bookId, int page, int n, UINT nTemplate)
{
    GoTo(view, bookId, page);
    CQuestionHolder* holder = Holder(view, n);
    ASSERT_NE(holder, nullptr);
    EveryTab(nTemplate, [&] { holder->Edit(); });
}

// The right click of a Writer on the web browser or the streaming clip.
void RightClickHolder(CMentoraView& view, bool bBrowser)
{
    GoTo(view, 2, "Web and Streaming");
    for (CQuestionHolder* holder : Holders(view))
        if ((bBrowser && holder->GetBrowser() != nullptr) || (!bBrowser && holder->GetStreamingMedia() != nullptr)) {
            CRect rc;
            holder->GetClientRect(&rc);
            ClickAt(*holder, CRect(rc.left + 2, rc.top + 2, rc.left + 8, rc.top + 8), WM_RBUTTONDOWN);
            return;
        }
    FAIL() << "no holder";
}

// The learner starts the sample's short test from its page.
void StartTheShortTest(CMentoraView& view)
{
    GoTo(view, 3, 4);
    ASSERT_NO_FATAL_FAILURE(shelltest::ChooseAnswer(Holder(view, 0), "Start the short test"));
    ASSERT_TRUE(shelltest::PumpUntil([&] { return view.m_nTestLevel == 1 && Holder(view, 0) != nullptr; }));
}

// In Test Selection: the first test chosen in the list, then Edit.
const std::function<void(CWnd&)> kSelectFirstRow = shelltest::EditTheFirstTest;


INSTANTIATE_TEST_SUITE_P(
    QuestionWindows, QuestionDialogFrames,
    ::testing::Values(
        // ---- the Writer ----
        FrameCase{"Test Selection",
                  Shows(IDD_TEST_SELECTION,
                        [](CMentoraView&, CWnd& frame) { frame.SendMessage(WM_COMMAND, ID_CONFIGURE_TESTS, 0); })},
        FrameCase{"Test Configuration of a new test",
                  Shows(IDD_TEST_CONFIG, [](CMentoraView&, CWnd& frame) {
                      Through({{IDD_TEST_SELECTION, [](CWnd& dlg) { Click(dlg, IDC_TESTSEL_NEW); }}},
                              [&] { frame.SendMessage(WM_COMMAND, ID_CONFIGURE_TESTS, 0); });
                  })},
        FrameCase{"Test Configuration of the sample's short test",
                  Shows(IDD_TEST_CONFIG, [](CMentoraView&, CWnd& frame) {
                      Through({{IDD_TEST_SELECTION, kSelectFirstRow}},
                              [&] { frame.SendMessage(WM_COMMAND, ID_CONFIGURE_TESTS, 0); });
                  })},
        FrameCase{"Edit TstCfg Data, from a new test's Add",
                  Shows(IDD_TEST_ENTRY, [](CMentoraView&, CWnd& frame) {
                      Through({{IDD_TEST_SELECTION, [](CWnd& dlg) { Click(dlg, IDC_TESTSEL_NEW); }},
                               {IDD_TEST_CONFIG, [](CWnd& dlg) { Click(dlg, IDC_TESTCFG_ADD); }}},
                              [&] { frame.SendMessage(WM_COMMAND, ID_CONFIGURE_TESTS, 0); });
                  })},
        FrameCase{"Multiple choice editor, every tab",
                  Shows(IDD_MC_QUESTION_DLG,
                        [](CMentoraView& view, CWnd&) { EditQuestion(view, 3, 0, 0, IDD_MC_QUESTION_DLG); })},
        FrameCase{"True / false editor, every tab",
                  Shows(IDD_MC_QUESTION_DLG,
                        [](CMentoraView& view, CWnd&) { EditQuestion(view, 3, 0, 1, IDD_MC_QUESTION_DLG); })},
        FrameCase{"Several answers editor, every tab",
                  Shows(IDD_MC_QUESTION_DLG,
                        [](CMentoraView& view, CWnd&) { EditQuestion(view, 3, 3, 0, IDD_MC_QUESTION_DLG); })},
        FrameCase{"Ordered answers editor, every tab",
                  Shows(IDD_MC_QUESTION_DLG,
                        [](CMentoraView& view, CWnd&) { EditQuestion(view, 3, 3, 1, IDD_MC_QUESTION_DLG); })},
        FrameCase{"Fill-in-the-blank editor, every tab",
                  Shows(IDD_FIB_OPTIONS,
                        [](CMentoraView& view, CWnd&) { EditQuestion(view, 3, 1, 0, IDD_FIB_OPTIONS); })},
        FrameCase{"Matching editor, every tab",
                  Shows(IDD_MATCH_QUESTION_DLG,
                        [](CMentoraView& view, CWnd&) { EditQuestion(view, 3, 2, 0, IDD_MATCH_QUESTION_DLG); })},
        FrameCase{"Pair of the matching editor, from its Add",
                  Shows(IDD_PAIR_EDIT, [](CMentoraView& view, CWnd&) {
                      GoTo(view, 3, 2);
                      CQuestionHolder* holder = Holder(view, 0);
                      ASSERT_NE(holder, nullptr);
                      Through({{IDD_MATCH_QUESTION_DLG, [](CWnd& dlg) { Click(dlg, IDC_MATCHDLG_ADD); }}},
                              [&] { holder->Edit(); });
                  })},
        FrameCase{"List Question editor, every tab",
                  Shows(IDD_LIST_QUESTION, [](CMentoraView& view, CWnd&) {
                      GoTo(view, 1, "Author's Notes");
                      CQuestionHolder* holder = Holder(view, 0);
                      ASSERT_NE(holder, nullptr);
                      ASSERT_NE(holder->GetListPage(), nullptr);
                      EveryTab(IDD_LIST_QUESTION, [&] { Click(*holder->GetListPage(), IDC_LISTQ_PAGE_OK); });
                  })},
        FrameCase{"Configure Web Browser Window",
                  Shows(IDD_EXPLORER_CONFIG,
                        [](CMentoraView& view, CWnd&) { RightClickHolder(view, true); })},
        FrameCase{"Streaming Media Properties",
                  Shows(IDD_STREAMING_MEDIA,
                        [](CMentoraView& view, CWnd&) { RightClickHolder(view, false); })},
        FrameCase{"Score Display Window Configuration",
                  Shows(IDD_SCORE_DISPLAY_CONFIG, [](CMentoraView& view, CWnd&) {
                      GoTo(view, 3, 5);
                      CQuestionHolder* holder = Holder(view, 0);
                      ASSERT_NE(holder, nullptr);
                      ASSERT_NE(holder->GetScoreDisplay(), nullptr);
                      Click(*holder->GetScoreDisplay(), IDC_SCORE_BUTTON);
                  })},
        // ---- the learner ----
        FrameCase{"Login of a test that checks its users, the default fields",
                  Shows(IDD_LOGIN, [](CMentoraView& view, CWnd&) {
                      CStringArray fields;
                      view.BeginTest("The Short Test", fields, TRUE);
                  }),
                  FALSE},
        FrameCase{kAllEightLogin,
                  Shows(IDD_LOGIN, [](CMentoraView& view, CWnd&) {
                      CStringArray fields;
                      view.BeginTest("The Short Test", fields, FALSE);
                  }),
                  FALSE},
        FrameCase{kLastFieldLogin,
                  Shows(IDD_LOGIN, [](CMentoraView& view, CWnd&) {
                      CStringArray fields;
                      view.BeginTest("The Short Test", fields, FALSE);
                  }),
                  FALSE},
        FrameCase{"Questions Left, leaving the test at once",
                  Shows(IDD_QUESTIONS_LEFT, [](CMentoraView& view, CWnd&) {
                      StartTheShortTest(view);
                      view.ConfirmLeaveTest();
                  }),
                  FALSE},
        FrameCase{"Score at the end of the test",
                  Shows(IDD_SCORE, [](CMentoraView& view, CWnd&) {
                      StartTheShortTest(view);
                      shelltest::AnswerTheShortTest(view);
                  }),
                  FALSE}),
    CaseName);

// ---- the question windows on their pages ----

class QuestionWindowFrames : public shelltest::SampleCourseRun, public ::testing::WithParamInterface<BOOL> {
protected:
    void SetUp() override
    {
        path = user.file("Sample.QXC");
        ASSERT_TRUE(MakeQuestionCourse(path));
        kinds = CQuestionElement::RegisterKinds();
    }
    std::vector<std::unique_ptr<CElementKindRegistration>> kinds;
};

// The dialog window a holder shows its question in, none for the browser
// and the streaming clip.
CWnd* QuestionWindow(CQuestionHolder& holder)
{
    if (holder.GetMcPage())
        return holder.GetMcPage();
    if (holder.GetFibPage())
        return holder.GetFibPage();
    if (holder.GetMatchPage())
        return holder.GetMatchPage();
    if (holder.GetListPage())
        return holder.GetListPage();
    if (holder.GetScoreDisplay())
        return holder.GetScoreDisplay();
    return nullptr;
}

// What is wrong with a question window as it shows on its page: controls
// partly over each other, texts cut. These windows paint no skin: the
// holder's frame stands round them, and their controls fill them by design.
// A matching question's indicators paint their pictures; the text they
// carry is the name of the picture, never shown.
std::vector<std::string> InPlaceFaults(CWnd& wnd)
{
    std::vector<std::string> faults;
    OverlapsOf(wnd, faults);
    std::vector<std::string> pictures;
    for (CWnd* p = wnd.GetWindow(GW_CHILD); p; p = p->GetWindow(GW_HWNDNEXT))
        if (dynamic_cast<CBlinkIndicator*>(p) != nullptr)
            pictures.push_back("control " + std::to_string(p->GetDlgCtrlID()) + " \"");
    for (const CString& cut : platform::CutTexts(wnd.GetSafeHwnd())) {
        const std::string line = cut.GetString();
        bool bPicture = false;
        for (const std::string& prefix : pictures)
            bPicture = bPicture || line.rfind(prefix, 0) == 0;
        if (!bPicture)
            faults.push_back(line);
    }
    return faults;
}

TEST_P(QuestionWindowFrames, EachQuestionWindowOnItsPageShowsItsTextsWholeWithNoControlPartlyOverAnother)
{
    const BOOL bWriter = GetParam();
    Start(bWriter);
    struct Place {
        int bookId;
        const char* page;
    };
    const Place places[] = {{3, "Choose an Answer"}, {3, "Type an Answer"},  {3, "Match the Pairs"},
                            {3, "Several Answers and an Order"},     {3, "Take the Test"},
                            {3, "Your Score"},       {1, "Author's Notes"}};
    std::string all;
    int windows = 0;
    for (const Place& place : places) {
        GoTo(*v, place.bookId, place.page);
        for (CQuestionHolder* holder : Holders(*v)) {
            CWnd* wnd = QuestionWindow(*holder);
            if (wnd == nullptr || !wnd->IsWindowVisible())
                continue;
            ++windows;
            for (const std::string& f : InPlaceFaults(*wnd))
                all += std::string(place.page) + ", " + holder->GetElementTypeName().GetString() + ": " + f + "\n";
        }
    }
    EXPECT_GE(windows, 8);
    EXPECT_EQ(all, "");
}

INSTANTIATE_TEST_SUITE_P(ReaderAndWriter, QuestionWindowFrames, ::testing::Values(FALSE, TRUE),
                         [](const ::testing::TestParamInfo<BOOL>& info) {
                             return std::string(info.param ? "Writer" : "Reader");
                         });

} // namespace
