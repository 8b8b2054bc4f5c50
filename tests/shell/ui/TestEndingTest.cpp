// The end of the sample's short test as a learner meets it: a mail server
// the learner does not give is reported once, on the score page the
// Bookmarks button opens the bookmarks, and File > Exit there ends the
// program.
#include "tests/shell/ui/SampleQuizRun.h"

#include "platform/profile/Profile.h"
#include "platform/ui/CommandIds.h"
#include "questions/FibQuestionPage.h"
#include "resources/ids/BookMarkDlg.h"
#include "resources/ids/ScoreDlg.h"
#include "resources/ids/SmallDialogs.h"
#include "resources/ids/ViewCommands.h"

#include <algorithm>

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
    std::pair<std::string, int> Where() const
    {
        CNavObjBase* book = v->GetCurrentBook();
        return {book ? book->GetName().GetString() : "", v->GetShownPageIndex()};
    }
    void Command(UINT nID)
    {
        running->frame()->SendMessage(WM_COMMAND, nID, 0);
        PumpFor(20);
    }
    // Starts the test from its page, answers it right and leaves its last
    // page: the test ends on the score page.
    void FinishTheShortTest()
    {
        GoTo(3, 4);
        Choose(Question(0), "Start the short test");
        PumpFor(1500);
        ASSERT_EQ(v->m_nTestLevel, 1);
        Choose(Question(0), "Pacific");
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
    // and the dialogs named are cancelled, the Score dialog is closed; what
    // was shown meanwhile is forgotten.
    void FinishWithNoMailServer(std::vector<UINT> cancelled = {})
    {
        platform::WriteProfileString("Scoring", "SMTPServer", "");
        cancelled.push_back(IDD_EDIT_TEXT);
        script.onDialog = [cancelled](platform::ModalStep& step) -> std::optional<int> {
            if (std::find(cancelled.begin(), cancelled.end(), step.templateId) != cancelled.end())
                return IDCANCEL;
            return step.templateId == IDD_SCORE ? std::optional<int>(IDOK) : std::nullopt;
        };
        FinishTheShortTest();
        ASSERT_FALSE(HasFatalFailure());
        script.messages.clear();
        script.dialogs.clear();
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

} // namespace
