// A reader on the tests' sample course with its practice and test books:
// SetUp makes the course (with what Adjust changes in it), registers the
// question elements and starts the program in Reader mode on it.
#pragma once

#include "questions/FibQuestionPage.h"
#include "questions/McQuestionPage.h"
#include "questions/QuestionElement.h"
#include "store/model/Page.h"
#include "tests/shell/ui/ShellTestSupport.h"
#include "platform/ui/ListCtrl.h"
#include "resources/ids/TestConfigDlg.h"
#include "tools/samplecourse/SampleQuestions.h"

namespace shelltest {

// Clicks the button of a multiple-choice question that shows the answer
// with this text, as the learner does.
inline void ChooseAnswer(CQuestionHolder* holder, const char* text)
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

// The holder of the current page's question n, none when there is none.
inline CQuestionHolder* QuestionOnPage(CMentoraView& view, int n)
{
    CPage* page = view.GetCurrentPage();
    if (page == nullptr || n >= page->GetCount(PageSlotTable::Questions))
        return nullptr;
    auto* element = dynamic_cast<CQuestionElement*>(page->GetSlot(PageSlotTable::Questions, n));
    return element ? &element->GetHolder() : nullptr;
}

// The learner, in the sample's short test from its first question, answers
// it to its end, where its score shows.
inline void AnswerTheShortTest(CMentoraView& view)
{
    ASSERT_NO_FATAL_FAILURE(ChooseAnswer(QuestionOnPage(view, 0), "Pacific"));
    view.OnNextPage();
    ASSERT_TRUE(WaitForJump(&view));
    ASSERT_NO_FATAL_FAILURE(ChooseAnswer(QuestionOnPage(view, 0), "False"));
    CQuestionHolder* fib = QuestionOnPage(view, 1);
    ASSERT_NE(fib, nullptr);
    ASSERT_NE(fib->GetFibPage(), nullptr);
    fib->GetFibPage()->GetDlgItem(827)->SetWindowText("au");
    fib->GetFibPage()->CheckAnswer();
    view.OnNextPage(); // to the certificate
    ASSERT_TRUE(WaitForJump(&view));
    view.OnNextPage(); // the score
    ASSERT_TRUE(WaitForJump(&view));
}

// In Test Selection: the first test chosen in the list, then Edit.
inline void EditTheFirstTest(CWnd& selection)
{
    auto* list = dynamic_cast<CListCtrl*>(selection.GetDlgItem(IDC_TESTSEL_LIST));
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->GetItemCount(), 0);
    list->SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    selection.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TESTSEL_EDIT, BN_CLICKED), 0);
}

class SampleQuizRun : public SampleCourseRun {
protected:
    // What a test changes in the course before it is made.
    virtual void Adjust(samplecourse::CourseSpec&) {}

    void SetUp() override
    {
        path = user.file("Sample.QXC");
        samplecourse::CourseSpec spec = samplecourse::SampleSpec();
        samplecourse::AddSampleQuiz(spec);
        Adjust(spec);
        ASSERT_TRUE(samplecourse::MakeCourse(path, spec));
        kinds = CQuestionElement::RegisterKinds();
        Start(FALSE);
    }
    // Goes to a page of a book as a jump does.
    void GoTo(int bookId, int index)
    {
        CNavObjBase* book = v->FindBookById(bookId);
        ASSERT_NE(book, nullptr);
        ASSERT_TRUE(v->RequestJump(JUMP_GO_TO_PAGE, book->GetPageGuid(index), book->GetName(), bookId, 0));
        v->PostJumpCommand();
        ASSERT_TRUE(WaitForJump(v));
        ASSERT_TRUE(WaitForPageOf(v, book, index));
    }
    // The holder of the current page's question n, none when there is none.
    CQuestionHolder* Question(int n) { return QuestionOnPage(*v, n); }
    // Clicks the button that shows the answer with this text.
    void Choose(CQuestionHolder* holder, const char* text) { ChooseAnswer(holder, text); }

    std::vector<std::unique_ptr<CElementKindRegistration>> kinds;
};

} // namespace shelltest
