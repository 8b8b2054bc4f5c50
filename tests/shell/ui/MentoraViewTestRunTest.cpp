// Running a test in the view: the login at the start, the questions left
// when the reader leaves, and the end: results saved once, the Score
// dialog, the review question and the way back to the start page.
#include "tests/shell/ui/ShellTestSupport.h"

#include "questions/ResultsFile.h"
#include "resources/ids/LoginDlg.h"
#include "resources/ids/ScoreDlg.h"

#include <dirent.h>

namespace {

using namespace shelltest;

// Drives a test in reader mode from login to finish, with scripted answers standing in for the
// user at each dialog. A test begins with BeginTest, which raises m_nTestLevel to 1.
// StartTestOnLessons then fills the score list of book 2 and jumps there with a history entry.
// ConfirmLeaveTest and FinishTest work on that state, and the cases check the level, the dialogs,
// the page shown and the result files on disk.
class TestRun : public SampleCourseRun {
protected:
    void SetUp() override
    {
        SampleCourseRun::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check
        // Start would run on a half-built fixture.
        if (!HasFatalFailure())
            Start(FALSE);
    }
    // Starts a "test" on book 2 from the first page: logged in, the pages
    // of the test scope, two question records in its score list.
    void StartTestOnLessons(int nAnswered)
    {
        CStringArray fields;
        ASSERT_EQ(v->BeginTest("Final", fields, FALSE), IDOK);
        CNavObjBase* book = v->FindBookById(2);
        ASSERT_NE(book, nullptr);
        CScoreList& list = book->GetScoreList();
        list.RemoveAll();
        for (int i = 0; i < 2; ++i) {
            CQuestionScore record;
            record.m_strReportName.Format("Q%d", i + 1);
            // The first nAnswered records count as answered and earn 1 point: with 1, Q1 is
            // answered and Q2 is left open; with 2, the score is full.
            record.m_bAnswered = i < nAnswered;
            record.m_nEarned = i < nAnswered ? 1 : 0;
            record.m_bSeen = 1;
            record.m_nEdition = 1;
            list.Add(record);
        }
        list.StartTest();
        // The push keeps Introduction page 0 in the history, which is where the end of the test
        // returns to.
        ASSERT_TRUE(v->RequestJump(JUMP_GO_AND_PUSH, book->GetPageGuid(1), book->GetName(), 2, SCOPE_TEST));
        v->PostJumpCommand();
        ASSERT_TRUE(ShowsPage(v, "Lessons", 1));
    }
    static int CountFiles(const std::string& dir)
    {
        int n = 0;
        // A folder that can't be opened counts as 0 files, so a results root that was never
        // created passes as empty.
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d))
                n += e->d_name[0] != '.';
            closedir(d);
        }
        return n;
    }
};

TEST_F(TestRun, ACourseWithoutLoginStartsAndASecondStartIsRefused)
{
    CStringArray fields;
    EXPECT_EQ(v->BeginTest("Final", fields, FALSE), IDOK);
    EXPECT_EQ(fields.GetSize(), 0);
    EXPECT_EQ(v->m_nTestLevel, 1);
    // The refusal returns 2, distinct from IDOK and IDCANCEL, and leaves the level at 1.
    EXPECT_EQ(v->BeginTest("Again", fields, FALSE), 2);
    EXPECT_TRUE(script.Saw("Can't start a test from within a test."));
    EXPECT_EQ(v->m_nTestLevel, 1);
}

TEST_F(TestRun, ATestThatChecksUsersAsksAndCancelStartsNothing)
{
    script.onDialog = [](platform::ModalStep& step) -> std::optional<int> {
        return step.templateId == IDD_LOGIN ? std::optional<int>(IDCANCEL) : std::nullopt;
    };
    CStringArray fields;
    EXPECT_EQ(v->BeginTest("Final", fields, TRUE), IDCANCEL);
    EXPECT_EQ(script.dialogs, std::vector<UINT>{IDD_LOGIN});
    EXPECT_EQ(v->m_nTestLevel, 0);
}

TEST_F(TestRun, LeavingWithUnansweredQuestionsShowsThemAndCancelStays)
{
    StartTestOnLessons(1);
    script.onDialog = [](platform::ModalStep& step) -> std::optional<int> {
        return step.templateId == IDD_QUESTIONS_LEFT ? std::optional<int>(IDCANCEL) : std::nullopt;
    };
    // One of two questions is open, so the dialog appears; its Cancel comes back as 2 and the test
    // keeps running.
    EXPECT_EQ(v->ConfirmLeaveTest(), 2);
    EXPECT_EQ(script.dialogs, std::vector<UINT>{IDD_QUESTIONS_LEFT});
    EXPECT_EQ(v->m_nTestLevel, 1);
}

TEST_F(TestRun, FinishingSavesOnceShowsTheScoreAndReturnsToTheStart)
{
    v->GetCourseSettings().m_bTrack = 1;
    StartTestOnLessons(2);
    CNavObjBase* book = v->FindBookById(2);
    book->m_bShowScore = TRUE;
    // Review is allowed here so that only the full score can explain the missing review question.
    book->m_bAllowReview = TRUE;
    EXPECT_EQ(v->ConfirmLeaveTest(), 1);
    EXPECT_TRUE(script.Saw("Test Complete"));
    script.onDialog = [](platform::ModalStep& step) -> std::optional<int> {
        return step.templateId == IDD_SCORE ? std::optional<int>(IDOK) : std::nullopt;
    };
    v->FinishTest(0);
    EXPECT_EQ(script.dialogs, std::vector<UINT>{IDD_SCORE});
    EXPECT_FALSE(script.Saw("Do you want to do a review?")); // 100 percent: nothing to review
    EXPECT_EQ(v->m_nTestLevel, 0);
    EXPECT_EQ(Where(), std::make_pair(std::string("Introduction"), 0));
    EXPECT_EQ(book->GetScoreList().m_nCorrect, 2u);
    EXPECT_EQ(CountFiles(std::string(CResultsFile::GetResultsRoot())), 1);
    EXPECT_EQ(v->GetTestBook(), nullptr);
}

TEST_F(TestRun, AQuietEndSavesNothing)
{
    v->GetCourseSettings().m_bTrack = 1;
    StartTestOnLessons(0);
    // Tracking and the score display are both on, so the missing file and dialog come from the
    // argument 1 alone.
    v->FindBookById(2)->m_bShowScore = TRUE;
    v->FinishTest(1);
    EXPECT_TRUE(script.dialogs.empty());
    EXPECT_EQ(v->m_nTestLevel, 0);
    EXPECT_EQ(CountFiles(std::string(CResultsFile::GetResultsRoot())), 0);
}

} // namespace
