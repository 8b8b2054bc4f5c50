/*
 * Moves an answer's two feedback actions and its jump action between the answer and the two editor
 * pages that edit them. The pages work on copies: Show fills them, and edits reach the answer only
 * through Take.
 */
#include "questions/AnswerFeedbackPages.h"

#include "foundation/ui/AppTabCtrl.h"
#include "questions/PageQuestFeedback.h"
#include "questions/PageQuestJump.h"
#include "questions/QuestionAnswer.h"
#include "questions/QuestionEditorTabs.h"
#include "resources/ids/PageQuestFeedback.h"
#include "resources/ids/PageQuestJump.h"
#include "store/model/PageHost.h"

void CAnswerFeedbackPages::AddPages(CAppTabCtrl& tabs, std::unique_ptr<CPageQuestFeedback>& feedback,
                                    std::unique_ptr<CPageQuestJump>& jump, CPageHost* pDocument, CPageHost* pView,
                                    const CQuestionAnswer& answer)
{
    // The caller's pointers own the pages; a page they already held is destroyed here.
    feedback = std::make_unique<CPageQuestFeedback>();
    feedback->m_pDocument = pDocument;
    feedback->m_pView = pView;
    jump = std::make_unique<CPageQuestJump>();
    jump->m_pDocument = pDocument;
    jump->m_pView = pView;
    // Filled before being added, so the tabs receive pages that already hold the answer's actions.
    Show(*feedback, *jump, answer, pDocument);
    CQuestionEditorTabs::AddPage(tabs, *feedback, IDD_PAGE_QUEST_FEEDBACK, "&Feedback");
    CQuestionEditorTabs::AddPage(tabs, *jump, IDD_PAGE_QUEST_JUMP, "&Jump");
}

void CAnswerFeedbackPages::Show(CPageQuestFeedback& feedback, CPageQuestJump& jump, const CQuestionAnswer& answer,
                                CPageHost* pHost)
{
    feedback.m_Feedback1 = answer.m_Feedback1;
    feedback.m_Feedback2 = answer.m_Feedback2;
    jump.m_JumpAction = answer.m_JumpAction;
    CPmtStore* pStore = pHost != nullptr ? pHost->GetDocumentStore() : nullptr;
    // Set after the copying, which could otherwise overwrite it; without a host the store is null.
    feedback.m_Feedback1.m_pPageStore = pStore;
    feedback.m_Feedback2.m_pPageStore = pStore;
    jump.m_JumpAction.m_pPageStore = pStore;
}

void CAnswerFeedbackPages::Take(CPageQuestFeedback& feedback, CPageQuestJump& jump, CQuestionAnswer& answer)
{
    // The updates come first, so that whatever they change in the pages' actions is included in
    // the copies below.
    feedback.UpdateDescriptions(TRUE);
    jump.UpdateDescription(TRUE);
    answer.m_Feedback1 = feedback.m_Feedback1;
    answer.m_Feedback2 = feedback.m_Feedback2;
    answer.m_JumpAction = jump.m_JumpAction;
}
