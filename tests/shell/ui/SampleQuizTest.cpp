// The sample course's questions and short test, end to end: a reader
// answers the practice questions, starts the test from its page, answers
// the test's questions and sees the score on the certificate page.
#include "tests/shell/ui/ShellTestSupport.h"

#include "questions/DBScoreDisplay.h"
#include "questions/FibQuestionPage.h"
#include "questions/MatchQuestionPage.h"
#include "questions/McQuestionPage.h"
#include "questions/QuestionElement.h"
#include "resources/ids/ScoreDlg.h"
#include "store/model/Page.h"
#include "tools/samplecourse/SampleQuestions.h"

namespace {

using namespace shelltest;

class SampleQuiz : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = user.file("Sample.QXC");
        samplecourse::CourseSpec spec = samplecourse::SampleSpec();
        samplecourse::AddSampleQuiz(spec);
        ASSERT_TRUE(samplecourse::MakeCourse(path, spec));
        kinds = CQuestionElement::RegisterKinds();
        mode = std::make_unique<ScopedMode>(FALSE);
        running = std::make_unique<RunningApp>(std::vector<std::string>{path});
        ASSERT_TRUE(running->started);
        ASSERT_TRUE(running->WaitForFirstPage());
        v = running->view();
    }
    void TearDown() override
    {
        running.reset();
        mode.reset();
    }
    void GoTo(int bookId, int index)
    {
        CNavObjBase* book = v->FindBookById(bookId);
        ASSERT_NE(book, nullptr);
        ASSERT_TRUE(v->RequestJump(JUMP_GO_TO_PAGE, book->GetPageGuid(index), book->GetName(), bookId, 0));
        v->PostJumpCommand();
        PumpFor(20);
    }
    CQuestionHolder* Question(int n)
    {
        CPage* page = v->GetCurrentPage();
        if (page == nullptr || n >= page->GetCount(PageSlotTable::Questions))
            return nullptr;
        auto* element = dynamic_cast<CQuestionElement*>(page->GetSlot(PageSlotTable::Questions, n));
        return element ? &element->GetHolder() : nullptr;
    }
    // Clicks the button that shows the answer with this text.
    void Choose(CQuestionHolder* holder, const char* text)
    {
        ASSERT_NE(holder, nullptr);
        CMcQuestionPage* mc = holder->GetMcPage();
        ASSERT_NE(mc, nullptr);
        for (int b = 0; b < MC_MAX_ANSWERS; ++b) {
            const int a = mc->GetState().GetAnswerOnButton(b);
            if (a >= 0 && a < mc->GetAnswerCount() && mc->GetData().m_Answers[a].GetText() == text) {
                mc->SendMessage(WM_COMMAND, MAKEWPARAM(CMcQuestionPage::s_ButtonIds[b], BN_CLICKED), 0);
                return;
            }
        }
        FAIL() << "no answer " << text;
    }
    std::pair<std::string, int> Where() const
    {
        CNavObjBase* book = v->GetCurrentBook();
        return {book ? book->GetName().GetString() : "", v->GetShownPageIndex()};
    }

    IsolatedUser user;
    ModalScript script;
    std::string path;
    std::vector<std::unique_ptr<CElementKindRegistration>> kinds;
    std::unique_ptr<ScopedMode> mode;
    std::unique_ptr<RunningApp> running;
    CMentoraView* v = nullptr;
};

TEST_F(SampleQuiz, PracticeQuestionsAnswerAndTheTestEndsWithItsScore)
{
    GoTo(3, 0);
    ASSERT_NE(Question(0), nullptr);
    ASSERT_NE(Question(1), nullptr);
    EXPECT_EQ(Question(0)->GetElementTypeName(), CString("Multiple Choice"));
    EXPECT_EQ(Question(1)->GetElementTypeName(), CString("True / False"));
    Choose(Question(0), "Paris");
    EXPECT_EQ(Question(0)->GetMcPage()->GetScore().m_nEarned, 1);

    GoTo(3, 1);
    ASSERT_NE(Question(0), nullptr);
    ASSERT_NE(Question(0)->GetFibPage(), nullptr);
    Question(0)->GetFibPage()->GetDlgItem(827)->SetWindowText("jupiter");
    Question(0)->GetFibPage()->CheckAnswer();
    EXPECT_EQ(Question(0)->GetFibPage()->GetScore().m_nEarned, 1);

    GoTo(3, 2);
    ASSERT_NE(Question(0), nullptr);
    ASSERT_NE(Question(0)->GetMatchPage(), nullptr);
    EXPECT_EQ(Question(0)->GetMatchPage()->CountUnanswered(), 4);

    // The test starts from its page: the answer's action asks for it.
    GoTo(3, 3);
    Choose(Question(0), "Start the short test");
    PumpFor(1500);
    ASSERT_EQ(v->m_nTestLevel, 1);
    EXPECT_EQ(Where().second, 0);
    ASSERT_NE(Question(0), nullptr);
    Choose(Question(0), "Pacific");
    v->OnNextPage();
    PumpFor(20);
    ASSERT_NE(Question(0), nullptr);
    Choose(Question(0), "False");
    ASSERT_NE(Question(1), nullptr);
    Question(1)->GetFibPage()->GetDlgItem(827)->SetWindowText("au");
    Question(1)->GetFibPage()->CheckAnswer();

    // Leaving the last page ends the test on the certificate page.
    script.onDialog = [](platform::ModalStep& step) -> std::optional<int> {
        return step.templateId == IDD_SCORE ? std::optional<int>(IDOK) : std::nullopt;
    };
    v->OnNextPage();
    PumpFor(20);
    EXPECT_TRUE(script.Saw("Test Complete"));
    EXPECT_EQ(Where(), std::make_pair(std::string("Practice Questions"), 4));
    ASSERT_NE(Question(0), nullptr);
    ASSERT_NE(Question(0)->GetScoreDisplay(), nullptr);
    EXPECT_EQ(Question(0)->GetScoreDisplay()->GetDisplayText(), CString("The Short Test, 3, 3, 3, 100%"));
    // The certificate page shows the score the moment it loads.
    EXPECT_TRUE(Question(0)->GetScoreDisplay()->IsWindowVisible());
    CString strShown;
    Question(0)->GetScoreDisplay()->GetDlgItemText(895, strShown);
    EXPECT_EQ(strShown, CString("The Short Test, 3, 3, 3, 100%"));
    v->OnNextPage();
    PumpFor(20);
    EXPECT_EQ(script.dialogs, std::vector<UINT>{IDD_SCORE});
    EXPECT_EQ(v->m_nTestLevel, 0);
    EXPECT_EQ(Where(), std::make_pair(std::string("Practice Questions"), 3));
}

} // namespace
