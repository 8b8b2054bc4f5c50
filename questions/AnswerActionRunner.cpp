/*
 * Steps the selected answer through its three actions, starting at most one per action tick and
 * only while nothing is running. The selection and the executed flags carry the progress from one
 * tick to the next. With no valid selection, the action tick reports done at once.
 */
#include "questions/AnswerActionRunner.h"

#include "questions/QuestionAnswer.h"

namespace {

CFunctionAction* ActionOf(CQuestionAnswer& answer, int n)
{
    return n == 0 ? &answer.m_Feedback1 : n == 1 ? &answer.m_Feedback2 : &answer.m_JumpAction;
}

} // namespace

void CAnswerActionRunner::ResetAnswer(int nAnswer)
{
    if (nAnswer < 0 || nAnswer >= MAX_ANSWERS)
        return;
    for (int& n : m_nExecuted[nAnswer])
        n = 0;
}

void CAnswerActionRunner::OnSecondTick(CQuestionAnswer* pAnswers)
{
    if (m_nSelected < 0 || m_nSelected >= MAX_ANSWERS || GetRunningActionCount() <= 0)
        return;
    CQuestionAnswer& answer = pAnswers[m_nSelected];
    answer.m_Feedback1.OnTimerTick();
    // Counted again because the first tick may have ended the last running action.
    if (GetRunningActionCount() > 0)
        answer.m_Feedback2.OnTimerTick();
}

BOOL CAnswerActionRunner::OnActionTick(CQuestionAnswer* pAnswers, CPageHost* pView, CWnd* pOwner, CPmtStore* pStore,
                                       BOOL bAllowRepeat)
{
    if (m_nSelected < 0 || m_nSelected >= MAX_ANSWERS)
        return TRUE;
    if (GetRunningActionCount() > 0)
        return FALSE;
    CQuestionAnswer& answer = pAnswers[m_nSelected];
    for (int n = 0; n < 3; ++n) {
        CFunctionAction* pAction = ActionOf(answer, n);
        if (m_nExecuted[m_nSelected][n] != 0 || pAction->m_nFunction < 0)
            continue;
        // Marked before Execute, so a tick arriving while it runs cannot start the same action
        // twice.
        m_nExecuted[m_nSelected][n] = 1;
        pAction->m_pView = pView;
        pAction->m_pParentWnd = pOwner;
        pAction->m_pPageStore = pStore;
        pAction->Execute();
        // The last action returns FALSE too; a later tick that finds nothing running reports
        // completion.
        return FALSE;
    }
    // Without this reset, selecting the answer again would skip the actions already marked and
    // finish.
    if (bAllowRepeat)
        ResetAnswer(m_nSelected);
    m_nSelected = -1;
    return TRUE;
}

void CAnswerActionRunner::OnMciNotify(CQuestionAnswer* pAnswers)
{
    if (m_nSelected < 0 || m_nSelected >= MAX_ANSWERS)
        return;
    CQuestionAnswer& answer = pAnswers[m_nSelected];
    for (int n = 0; n < 3; ++n) {
        CFunctionAction* pAction = ActionOf(answer, n);
        if (pAction->IsRunning()) {
            pAction->OnMciNotify();
            return;
        }
    }
}
