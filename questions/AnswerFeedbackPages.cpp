#include "questions/AnswerFeedbackPages.h"

#include "questions/PageQuestFeedback.h"
#include "questions/PageQuestJump.h"
#include "questions/QuestionAnswer.h"
#include "store/model/PageHost.h"

void CAnswerFeedbackPages::Show(CPageQuestFeedback& feedback, CPageQuestJump& jump, const CQuestionAnswer& answer,
                                CPageHost* pHost)
{
    feedback.m_Feedback1 = answer.m_Feedback1;
    feedback.m_Feedback2 = answer.m_Feedback2;
    jump.m_JumpAction = answer.m_JumpAction;
    CPmtStore* pStore = pHost != nullptr ? pHost->GetDocumentStore() : nullptr;
    feedback.m_Feedback1.m_pPageStore = pStore;
    feedback.m_Feedback2.m_pPageStore = pStore;
    jump.m_JumpAction.m_pPageStore = pStore;
}

void CAnswerFeedbackPages::Take(CPageQuestFeedback& feedback, CPageQuestJump& jump, CQuestionAnswer& answer)
{
    feedback.UpdateDescriptions(TRUE);
    jump.UpdateDescription(TRUE);
    answer.m_Feedback1 = feedback.m_Feedback1;
    answer.m_Feedback2 = feedback.m_Feedback2;
    answer.m_JumpAction = jump.m_JumpAction;
}
