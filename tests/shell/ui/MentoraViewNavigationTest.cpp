// Moving through a course: the first page after the start-up timer, every
// navigation scope, the book crossing rules of both modes, the queued jump
// carried out after the click, and the page history with its return.
#include "tests/shell/ui/ShellTestSupport.h"

#include "platform/ui/CmdUI.h"

namespace {

using namespace shelltest;

// Sample: book 1 "Introduction": 0 Welcome (chapter), 1 How to Move Around,
// 2 Author's Notes (hidden), 3 The Two Modes (chapter), 4 Reader Mode;
// book 2 "Lessons": 0 First Lesson (chapter), 1 Practice, 2 Second Lesson
// (chapter), 3 Summary.
class Navigation : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = user.file("Sample.QXC");
        ASSERT_TRUE(samplecourse::MakeCourse(path, samplecourse::SampleSpec()));
    }
    void Start(BOOL bWriter)
    {
        mode = std::make_unique<ScopedMode>(bWriter);
        running = std::make_unique<RunningApp>(std::vector<std::string>{path});
        ASSERT_TRUE(running->started);
        ASSERT_TRUE(running->WaitForFirstPage());
        v = running->view();
        script.messages.clear(); // the display checks of the opening
    }
    void TearDown() override
    {
        running.reset();
        mode.reset();
    }
    // (book name, page index) shown now.
    std::pair<std::string, int> Where() const { return shelltest::Where(v); }
    CNavObjBase* Book(int id) const { return v->FindBookById(id); }
    void Jump(int kind, int bookId, int index, int scope)
    {
        CNavObjBase* book = Book(bookId);
        ASSERT_NE(book, nullptr);
        ASSERT_TRUE(v->RequestJump(kind, book->GetPageGuid(index), book->GetName(), bookId, scope));
        v->PostJumpCommand();
        EXPECT_TRUE(WaitForJump(v));
    }
    bool Enabled(UINT id)
    {
        struct Probe : CCmdUI {
            BOOL enabled = TRUE;
            void Enable(BOOL bOn) override { enabled = bOn; }
        } ui;
        ui.m_nID = id;
        v->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui.enabled;
    }

    IsolatedUser user;
    ModalScript script;
    std::string path;
    std::unique_ptr<ScopedMode> mode;
    std::unique_ptr<RunningApp> running;
    CMentoraView* v = nullptr;
};

TEST_F(Navigation, FirstPageIsShownByTheStartTimerWithItsNameInTheTitle)
{
    Start(FALSE);
    EXPECT_EQ(Where(), std::make_pair(std::string("Introduction"), 0));
    EXPECT_EQ(running->doc()->GetTitle(), "Sample - Welcome");
    CString caption;
    running->frame()->GetWindowText(caption);
    EXPECT_EQ(caption, "Sample - Welcome - Brevalincoursia Sample Course");
}

TEST_F(Navigation, ReaderModeWalksTheCourseSkippingHiddenPagesAndCrossingBooksSilently)
{
    Start(FALSE);
    std::vector<std::pair<std::string, int>> seen{Where()};
    for (int i = 0; i < 8; ++i) {
        v->OnNextPage();
        seen.push_back(Where());
    }
    const std::vector<std::pair<std::string, int>> expected{
        {"Introduction", 0}, {"Introduction", 1}, {"Introduction", 3}, {"Introduction", 4}, {"Lessons", 0},
        {"Lessons", 1},      {"Lessons", 2},      {"Lessons", 3},      {"Lessons", 3}};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(script.messages.empty());
    // At the very end Next does nothing and is disabled.
    EXPECT_FALSE(Enabled(ID_NEXT_PAGE_CMD));
    EXPECT_TRUE(Enabled(ID_PREV_PAGE_CMD));

    v->OnPrevPage();
    EXPECT_EQ(Where(), std::make_pair(std::string("Lessons"), 2));
    v->SetCurrentBook(Book(2));
    v->GoToPage(0);
    v->OnPrevPage(); // back into the last visible page of the book before
    EXPECT_EQ(Where(), std::make_pair(std::string("Introduction"), 4));
    v->OnFirstPage();
    EXPECT_FALSE(Enabled(ID_PREV_PAGE_CMD));
    v->OnLastPage();
    EXPECT_EQ(Where(), std::make_pair(std::string("Introduction"), 4));
}

TEST_F(Navigation, WriterModeAsksBeforeCrossingIntoAnotherBook)
{
    Start(TRUE);
    v->GoToPage(4);
    // Next from the toolbar (ask 0, crossing allowed) crosses without asking.
    v->OnNextPage();
    EXPECT_EQ(Where(), std::make_pair(std::string("Lessons"), 0));
    EXPECT_TRUE(script.messages.empty());

    // Previous asks; Cancel stays.
    script.messageAnswers = {IDCANCEL};
    v->OnPrevPage();
    EXPECT_EQ(script.messages, std::vector<std::string>{"Advance To Previous Book?"});
    EXPECT_EQ(Where(), std::make_pair(std::string("Lessons"), 0));
    // OK goes to the last page of the previous book; Writer mode counts the
    // hidden page too when enabling, but moves over visible pages.
    script.messageAnswers = {IDOK};
    v->OnPrevPage();
    EXPECT_EQ(Where(), std::make_pair(std::string("Introduction"), 4));

    // Next with ask 1 asks; Cancel stays; ask 0 without crossing stops.
    script.messages.clear();
    script.messageAnswers = {IDCANCEL};
    EXPECT_EQ(v->NextPage(1, 1), 0);
    EXPECT_EQ(script.messages, std::vector<std::string>{"Advance To Next Book?"});
    EXPECT_EQ(Where(), std::make_pair(std::string("Introduction"), 4));
    EXPECT_EQ(v->NextPage(0, 0), 0);
    EXPECT_EQ(Where(), std::make_pair(std::string("Introduction"), 4));
}

TEST_F(Navigation, WriterModeIgnoresTheScopeOfTheHistory)
{
    Start(TRUE);
    Jump(JUMP_GO_AND_PUSH, 2, 0, SCOPE_PAGE);
    EXPECT_EQ(Where(), std::make_pair(std::string("Lessons"), 0));
    v->OnNextPage();
    EXPECT_EQ(Where(), std::make_pair(std::string("Lessons"), 1));
    EXPECT_FALSE(v->GetPageStack().IsEmpty());
}

// Where Next and Previous lead in each scope, starting from a jump of kind 1
// into the given page.
struct ScopeCase {
    int scope;
    int startBook, startIndex;
    bool next;
    std::string book;
    int index;
    bool historyLeft; // the jump's history entry is still there afterwards
};

TEST_F(Navigation, EachScopeMovesWithinItsStretchAndReturnsAtItsEnd)
{
    Start(FALSE);
    const ScopeCase cases[] = {
        // Book scope: inside the book it moves; at its end it returns.
        {SCOPE_BOOK, 2, 2, true, "Lessons", 3, true},
        {SCOPE_BOOK, 2, 3, true, "Introduction", 0, false},
        {SCOPE_BOOK, 2, 0, false, "Introduction", 0, false},
        // Chapter scope: the next chapter's start returns, so does Previous
        // onto the chapter's first page.
        {SCOPE_CHAPTER, 2, 0, true, "Lessons", 1, true},
        {SCOPE_CHAPTER, 2, 1, true, "Introduction", 0, false},
        {SCOPE_CHAPTER, 2, 1, false, "Introduction", 0, false},
        {SCOPE_CHAPTER, 2, 3, true, "Introduction", 0, false},
        // Page scope returns at once either way.
        {SCOPE_PAGE, 2, 1, true, "Introduction", 0, false},
        {SCOPE_PAGE, 2, 1, false, "Introduction", 0, false},
        // Course scope runs on, the history stays.
        {SCOPE_COURSE, 2, 3, true, "Lessons", 3, true},
        {SCOPE_COURSE, 2, 0, false, "Introduction", 4, true},
    };
    for (const ScopeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "scope " << c.scope << " from " << c.startIndex << (c.next ? " next" : " prev"));
        v->GetPageStack().Clear();
        v->SetCurrentBook(Book(1));
        v->GoToPage(0);
        Jump(JUMP_GO_AND_PUSH, c.startBook, c.startIndex, c.scope);
        ASSERT_EQ(Where(), std::make_pair(std::string("Lessons"), c.startIndex));
        if (c.next)
            v->OnNextPage();
        else
            v->OnPrevPage();
        // A return is queued and carried out by the posted command.
        EXPECT_TRUE(WaitForJump(v));
        EXPECT_TRUE(ShowsPage(v, c.book, c.index));
        EXPECT_EQ(!v->GetPageStack().IsEmpty(), c.historyLeft);
    }
}

TEST_F(Navigation, TestScopesEndTheTestAtTheirEnd)
{
    Start(FALSE);
    Jump(JUMP_GO_AND_PUSH, 2, 2, SCOPE_TEST);
    v->m_nTestLevel = 1;
    v->OnNextPage();
    EXPECT_EQ(Where(), std::make_pair(std::string("Lessons"), 3));
    EXPECT_EQ(v->m_nTestLevel, 1);
    EXPECT_EQ(v->NextPage(0, 1), 0);
    EXPECT_EQ(v->m_nTestLevel, 0);
    // The end of a test goes back to the page it was started from.
    EXPECT_EQ(Where(), std::make_pair(std::string("Introduction"), 0));

    v->GetPageStack().Clear();
    Jump(JUMP_GO_AND_PUSH, 2, 1, SCOPE_END_OF_TEST);
    v->m_nTestLevel = 1;
    v->OnNextPage();
    EXPECT_EQ(v->m_nTestLevel, 0);
    EXPECT_EQ(Where(), std::make_pair(std::string("Introduction"), 0));
}

TEST_F(Navigation, AJumpWaitsForTheClickToEndAndOnlyTheFirstOfTwoIsCarriedOut)
{
    Start(FALSE);
    CNavObjBase* lessons = Book(2);
    // Inside one "click": two requests, the command posted twice.
    EXPECT_TRUE(v->RequestJump(JUMP_GO_TO_PAGE, lessons->GetPageGuid(2), "", 2, 0));
    EXPECT_FALSE(v->RequestJump(JUMP_GO_TO_PAGE, lessons->GetPageGuid(3), "", 2, 0));
    v->PostJumpCommand();
    v->PostJumpCommand();
    EXPECT_EQ(Where(), std::make_pair(std::string("Introduction"), 0)); // nothing yet
    EXPECT_TRUE(WaitForJump(v));
    EXPECT_TRUE(ShowsPage(v, "Lessons", 2));
    EXPECT_FALSE(v->GetPendingJump().bPending);
    EXPECT_TRUE(v->GetPageStack().IsEmpty()); // kind 0 pushes nothing

    // A page that no longer exists: dropped, nothing changes.
    CGuidValue gone(1);
    EXPECT_TRUE(v->RequestJump(JUMP_GO_TO_PAGE, gone, "", 2, 0));
    EXPECT_EQ(v->ExecutePendingJump(), 0);
    EXPECT_EQ(Where(), std::make_pair(std::string("Lessons"), 2));
    EXPECT_EQ(v->ExecutePendingJump(), 1); // nothing pending
}

TEST_F(Navigation, HistoryRemembersThePageLeftAndReturnGoesBack)
{
    Start(FALSE);
    v->OnNextPage(); // Introduction 1
    Jump(JUMP_GO_AND_PUSH, 2, 2, SCOPE_COURSE);
    EXPECT_EQ(Where(), std::make_pair(std::string("Lessons"), 2));
    ASSERT_FALSE(v->GetPageStack().IsEmpty());
    const PageStackEntry top = v->GetPageStack().GetTail();
    EXPECT_EQ(top.strBookName, "Introduction");
    EXPECT_EQ(top.nBookId, 1);
    EXPECT_TRUE(top.PageGuid == Book(1)->GetPageGuid(1));

    ASSERT_TRUE(v->RequestJump(JUMP_RETURN, CGuidValue(), "", 0, 0));
    v->PostJumpCommand();
    EXPECT_TRUE(WaitForJump(v));
    EXPECT_TRUE(ShowsPage(v, "Introduction", 1));
    EXPECT_TRUE(v->GetPageStack().IsEmpty());

    // A return with an empty history says so and stays.
    ASSERT_TRUE(v->RequestJump(JUMP_RETURN, CGuidValue(), "", 0, 0));
    v->PostJumpCommand();
    EXPECT_TRUE(PumpUntil([&] { return script.Saw("DoReturn: Page Stack is Empty."); }));
    EXPECT_TRUE(WaitForJump(v));
    EXPECT_EQ(Where(), std::make_pair(std::string("Introduction"), 1));
}

TEST_F(Navigation, FirstWithoutABookRemovesThePage)
{
    Start(FALSE);
    v->SetCurrentBook(nullptr);
    v->OnFirstPage();
    EXPECT_FALSE(v->IsPageShown());
    EXPECT_FALSE(Enabled(ID_NEXT_PAGE_CMD));
}

} // namespace

namespace {

// The reader pages through the course with the main bar's page buttons.
TEST_F(Navigation, TheMainBarCarriesThePageButtonsThatMoveTheReader)
{
    Start(FALSE);
    CToolBar& bar = running->frame()->m_wndToolBar;
    ASSERT_TRUE(bar.m_hWnd != nullptr);
    ASSERT_GE(bar.CommandToIndex(ID_NEXT_PAGE_CMD), 0);
    ASSERT_GE(bar.CommandToIndex(ID_PREV_PAGE_CMD), 0);
    running->frame()->SendMessage(WM_COMMAND, ID_NEXT_PAGE_CMD, 0);
    EXPECT_TRUE(ShowsPage(v, "Introduction", 1));
    running->frame()->SendMessage(WM_COMMAND, ID_PREV_PAGE_CMD, 0);
    EXPECT_TRUE(ShowsPage(v, "Introduction", 0));
}

} // namespace
