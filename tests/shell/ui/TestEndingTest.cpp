// The end of the sample's short test as a learner meets it: a mail server
// the learner does not give is reported once, on the score page the
// Bookmarks button opens the bookmarks, and File > Exit there ends the
// program; every other way off the score page ends the test as the page's
// own button does, and the page stays drawn behind the end's prompts.
#include "tests/shell/ui/SampleQuizRun.h"

#include "platform/profile/Profile.h"
#include "platform/ui/CommandIds.h"
#include "questions/FibQuestionPage.h"
#include "resources/ids/BookMarkDlg.h"
#include "resources/ids/MainFrame.h"
#include "resources/ids/ScoreDlg.h"
#include "resources/ids/SmallDialogs.h"
#include "resources/ids/TocDlg.h"
#include "resources/ids/ViewCommands.h"
#include "shell/TocDlg.h"
#include "tests/support/WindowPixels.h"

#include <algorithm>
#include <functional>

namespace {

using namespace shelltest;

class TestEnding : public SampleQuizRun {
protected:
    void Adjust(samplecourse::CourseSpec& spec) override
    {
        spec.tracking.track = true;
        spec.tracking.sendEmail = true;
        spec.tracking.emailRecipient = "teacher@localhost";
    }
    void Command(UINT nID)
    {
        running->frame()->SendMessage(WM_COMMAND, nID, 0);
        // What the command posted (a jump, a page) has been carried out.
        if (CMentoraView* view = running->view())
            EXPECT_TRUE(WaitForJump(view));
    }
    // Starts the test from its page, answers it (right, unless another
    // first answer is given) and leaves its last page: the test ends on
    // the score page.
    void FinishTheShortTest(const char* firstAnswer = "Pacific")
    {
        GoTo(3, 4);
        Choose(Question(0), "Start the short test");
        ASSERT_TRUE(PumpUntil([this] { return v->m_nTestLevel == 1 && v->IsPageShown(); }));
        Choose(Question(0), firstAnswer);
        Command(ID_NEXT_PAGE_CMD);
        ASSERT_NE(Question(0), nullptr);
        Choose(Question(0), "False");
        ASSERT_NE(Question(1), nullptr);
        Question(1)->GetFibPage()->GetDlgItem(827)->SetWindowText("au");
        Question(1)->GetFibPage()->CheckAnswer();
        Command(ID_NEXT_PAGE_CMD);
        ASSERT_EQ(Where(), std::make_pair(std::string("Practice Questions"), 5));
    }
    // Finishes the short test with no mail server set: the prompt for one
    // and the dialogs named (and any other) are cancelled, the Score dialog
    // is closed; what was shown meanwhile is forgotten.
    void FinishWithNoMailServer(std::vector<UINT> cancelled = {}, const char* firstAnswer = "Pacific")
    {
        platform::WriteProfileString("Scoring", "SMTPServer", "");
        cancelled.push_back(IDD_EDIT_TEXT);
        script.onDialog = [cancelled](platform::ModalStep& step) -> std::optional<int> {
            if (std::find(cancelled.begin(), cancelled.end(), step.templateId) != cancelled.end())
                return IDCANCEL;
            // The Score dialog is closed; a dialog no step expects is
            // cancelled at once rather than waited on.
            return step.templateId == IDD_SCORE ? IDOK : IDCANCEL;
        };
        FinishTheShortTest(firstAnswer);
        ASSERT_FALSE(HasFatalFailure());
        script.messages.clear();
        script.dialogs.clear();
    }
    // The books of the course that are no book of it (a test's).
    std::vector<std::string> TestBooks() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < v->GetCourse().GetSize(); ++i)
            if (CNavObjBase* book = v->GetCourse().GetAt(i); book && !book->IsListed())
                names.push_back(book->GetName().GetString());
        return names;
    }
    // The texts of the table of contents as the reader opens it.
    std::vector<std::string> ContentsTexts()
    {
        std::vector<std::string> lines;
        const auto before = script.onDialog;
        script.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
            if (step.templateId != IDD_TOC)
                return before ? before(step) : std::nullopt;
            auto& d = *static_cast<CTocDlg*>(step.window);
            std::function<void(HTREEITEM)> walk = [&](HTREEITEM h) {
                for (; h; h = d.m_tree.GetNextSiblingItem(h)) {
                    lines.push_back(d.m_tree.GetItemText(h).GetString());
                    walk(d.m_tree.GetChildItem(h));
                }
            };
            walk(d.m_tree.GetRootItem());
            return IDCANCEL;
        };
        Command(ID_EDIT_TOC);
        script.onDialog = before;
        return lines;
    }
    // Pixels of the view that are not its background: what the page draws.
    int DrawnPagePixels()
    {
        CRect rc;
        v->CWnd::GetClientRect(&rc);
        const testpixels::WindowPixels pixels = testpixels::DrawnPixels(*v, rc.Width(), rc.Height());
        if (pixels.Empty())
            return -1;
        const COLORREF back = v->GetCourseSettings().m_crBackground;
        return static_cast<int>(std::count_if(pixels.pixels.begin(), pixels.pixels.end(),
                                              [back](COLORREF c) { return c != back; }));
    }
    int Count(const std::string& text) const
    {
        return static_cast<int>(std::count(script.messages.begin(), script.messages.end(), text));
    }
};

TEST_F(TestEnding, ACancelledMailServerPromptIsReportedOnce)
{
    platform::WriteProfileString("Scoring", "SMTPServer", "");
    bool bAsked = false;
    script.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
        if (step.templateId == IDD_EDIT_TEXT) {
            bAsked = true;
            return IDCANCEL;
        }
        return step.templateId == IDD_SCORE ? std::optional<int>(IDOK) : std::nullopt;
    };
    FinishTheShortTest();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(bAsked);
    EXPECT_EQ(1, Count("Can't send email without an SMTP server."));
    EXPECT_EQ(0, Count("Score E-Mail SMTP Server is blank."));
    script.onDialog = nullptr;
}

TEST_F(TestEnding, BookmarksOnTheScorePageOpensTheBookmarks)
{
    FinishWithNoMailServer({IDD_BOOKMARK});
    ASSERT_FALSE(HasFatalFailure());

    Command(ID_BOOKMARKS);
    EXPECT_EQ(script.dialogs, std::vector<UINT>{IDD_BOOKMARK});
    EXPECT_TRUE(script.messages.empty()) << script.messages.front();
    // The score page stays; leaving it ends the test as before.
    EXPECT_EQ(Where(), std::make_pair(std::string("Practice Questions"), 5));
    EXPECT_EQ(v->m_nTestLevel, 1);
    Command(ID_NEXT_PAGE_CMD);
    EXPECT_EQ(v->m_nTestLevel, 0);
    EXPECT_NE(std::find(script.dialogs.begin(), script.dialogs.end(), IDD_SCORE), script.dialogs.end());
    script.onDialog = nullptr;
}

// The test has ended and its score shows: File > Exit ends the program
// and shows nothing of the test's end again (no "Test Complete", no page
// of the test, no Score dialog, no review question).
TEST_F(TestEnding, FileExitOnTheScorePageEndsTheProgram)
{
    FinishWithNoMailServer();
    ASSERT_FALSE(HasFatalFailure());

    Command(ID_APP_EXIT);
    for (const std::string& m : script.messages)
        ADD_FAILURE() << "message: " << m;
    EXPECT_TRUE(script.dialogs.empty()) << script.dialogs.front();
    EXPECT_EQ(running->app->m_pMainWnd, nullptr) << "the program's window stayed";
    script.onDialog = nullptr;
}

// The score page is left by another way than its own button: the test
// ends as that button ends it (the Score dialog, the review offered for the
// missed question), the reader is back on the page the test was started
// from, and no book of the test is left in the course or its contents.
// (The contents opened on the test book, and a page or a jump left the
// score page with the test never ended.)
TEST_F(TestEnding, EveryWayOffTheScorePageEndsTheTestAsItsOwnButtonDoes)
{
    struct Road {
        const char* name;
        std::function<void()> leave;
    };
    const Road roads[] = {
        {"the table of contents", [this] { Command(ID_EDIT_TOC); }},
        {"the first page", [this] { Command(ID_FIRST_PAGE); }},
        {"the word index", [this] { Command(ID_FIND_WORD); }},
        {"a jump",
         [this] {
             CNavObjBase* book = v->FindBookById(1);
             ASSERT_NE(book, nullptr);
             ASSERT_TRUE(v->RequestJump(JUMP_GO_TO_PAGE, book->GetPageGuid(0), book->GetName(), 1, 0));
             v->PostJumpCommand();
             EXPECT_TRUE(WaitForJump(v));
         }},
        {"the page's own button", [this] { Command(ID_NEXT_PAGE_CMD); }},
    };
    bool first = true;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        if (!first)
            Start(FALSE);
        first = false;
        FinishWithNoMailServer({}, "Atlantic");
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Where(), std::make_pair(std::string("Practice Questions"), 5));

        script.messageAnswers = {IDNO};
        road.leave();
        EXPECT_EQ(script.dialogs, std::vector<UINT>{IDD_SCORE});
        EXPECT_EQ(script.messages, std::vector<std::string>{"Do you want to do a review?"});
        EXPECT_EQ(v->m_nTestLevel, 0);
        EXPECT_EQ(Where(), std::make_pair(std::string("Practice Questions"), 4));
        EXPECT_TRUE(TestBooks().empty()) << TestBooks().front();
        const std::vector<std::string> contents = ContentsTexts();
        EXPECT_NE(std::find(contents.begin(), contents.end(), "Practice Questions"), contents.end());
        EXPECT_EQ(std::find(contents.begin(), contents.end(), "QUIZ.TST"), contents.end());
        script.messageAnswers.clear();
    }
    script.onDialog = nullptr;
}

// The Reader Mode button on the score page, to Writer mode and back: the
// test ends first as the page's own button ends it, then the mode changes;
// afterwards the course holds no book of the test, in either mode.
// (The test was dropped without its end, and its book stayed in the
// contents, to be opened and answered outside any test.)
TEST_F(TestEnding, TheModeSwitchOnTheScorePageEndsTheTestFirst)
{
    FinishWithNoMailServer({}, "Atlantic");
    ASSERT_FALSE(HasFatalFailure());

    script.messageAnswers = {IDNO};
    Command(ID_READER_MODE);
    EXPECT_EQ(script.dialogs, std::vector<UINT>{IDD_SCORE});
    EXPECT_EQ(script.messages, std::vector<std::string>{"Do you want to do a review?"});
    EXPECT_TRUE(IsWriterMode());
    EXPECT_EQ(v->m_nTestLevel, 0);
    EXPECT_TRUE(TestBooks().empty()) << TestBooks().front();
    script.messageAnswers.clear();

    Command(ID_READER_MODE);
    EXPECT_FALSE(IsWriterMode());
    EXPECT_TRUE(TestBooks().empty()) << TestBooks().front();
    const std::vector<std::string> contents = ContentsTexts();
    EXPECT_NE(std::find(contents.begin(), contents.end(), "Practice Questions"), contents.end());
    EXPECT_EQ(std::find(contents.begin(), contents.end(), "QUIZ.TST"), contents.end());
    script.onDialog = nullptr;
}

// A review taken at the end the mode switch runs keeps the reader in it:
// the mode stays until the review is left.
TEST_F(TestEnding, AReviewBegunByTheModeSwitchKeepsTheReader)
{
    FinishWithNoMailServer({}, "Atlantic");
    ASSERT_FALSE(HasFatalFailure());
    script.messageAnswers = {IDYES};
    Command(ID_READER_MODE);
    EXPECT_FALSE(IsWriterMode());
    EXPECT_EQ(v->m_nTestLevel, 1);
    EXPECT_EQ(Where().first, std::string("QUIZ.TST"));
    script.onDialog = nullptr;
}

// The page stays drawn behind the prompts of a test's end: the mail server
// asked for when the results are sent, and the Score dialog. (The page was
// taken down before them, and the prompts stood over an empty view.)
TEST_F(TestEnding, ThePageStaysDrawnBehindThePromptsOfTheEnd)
{
    platform::WriteProfileString("Scoring", "SMTPServer", "");
    std::vector<std::pair<UINT, int>> drawn;
    script.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
        if (step.templateId == IDD_EDIT_TEXT || step.templateId == IDD_SCORE)
            drawn.emplace_back(step.templateId, DrawnPagePixels());
        return step.templateId == IDD_SCORE ? IDOK : IDCANCEL;
    };
    GoTo(3, 4);
    Choose(Question(0), "Start the short test");
    ASSERT_TRUE(PumpUntil([this] { return v->m_nTestLevel == 1 && v->IsPageShown(); }));
    Choose(Question(0), "Pacific");
    Command(ID_NEXT_PAGE_CMD);
    ASSERT_NE(Question(1), nullptr);
    Choose(Question(0), "False");
    Question(1)->GetFibPage()->GetDlgItem(827)->SetWindowText("au");
    Question(1)->GetFibPage()->CheckAnswer();
    ASSERT_TRUE(PumpUntil([this] { return DrawnPagePixels() > 1000; })) << "the last page of the test draws nothing";
    const int before = DrawnPagePixels();

    Command(ID_NEXT_PAGE_CMD); // "Test Complete", the mail server, the score page
    ASSERT_EQ(Where(), std::make_pair(std::string("Practice Questions"), 5));
    Command(ID_NEXT_PAGE_CMD); // the Score dialog over the test's last page
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].first, static_cast<UINT>(IDD_EDIT_TEXT));
    EXPECT_EQ(drawn[1].first, static_cast<UINT>(IDD_SCORE));
    // The mail server is asked for over the test's last page; the Score
    // dialog comes over that page shown again, its answers as kept.
    EXPECT_GT(drawn[0].second, before * 9 / 10) << "behind the mail server's prompt";
    EXPECT_GT(drawn[1].second, before / 2) << "behind the Score dialog";
    script.onDialog = nullptr;
}

} // namespace
