#include "questions/AnswerActionPage.h"

#include "questions/QuestionServices.h"
#include "store/model/PageHost.h"
#include "store/model/QuestionScore.h"
#include "text/ActionPopupText.h"

void CAnswerActionPage::StartActions(int nAnswer)
{
    if (nAnswer < 0)
        return;
    // The feedback of this answer takes the place of a popup text still
    // open, which would otherwise hold it back until the reader closed it.
    CActionPopupText::DismissOpen();
    m_Runner.Select(nAnswer);
    if (m_nActionTimer == 0 && GetSafeHwnd() != nullptr) {
        m_nActionTimer = SetTimer(1, 333, nullptr);
        m_nTickTimer = SetTimer(2, 1000, nullptr);
    }
}

void CAnswerActionPage::StopTimers()
{
    if (m_nActionTimer != 0 && GetSafeHwnd() != nullptr) {
        KillTimer(1);
        KillTimer(2);
    }
    m_nActionTimer = 0;
    m_nTickTimer = 0;
}

void CAnswerActionPage::OnTimer(UINT_PTR nIDEvent)
{
    // A tick that comes while an action's message box is open waits.
    if (m_nTimerBusy > 0)
        return;
    ++m_nTimerBusy;
    if (nIDEvent == 2) {
        m_Runner.OnSecondTick(GetAnswers());
    } else if (nIDEvent == 1) {
        CPageHost* pView = GetActionHost();
        CPmtStore* pStore = pView != nullptr ? pView->GetDocumentStore() : nullptr;
        const BOOL bRepeat = !IsTestRunning() || IsTestReviewFlagSet();
        if (m_Runner.OnActionTick(GetAnswers(), pView, this, pStore, bRepeat)) {
            StopTimers();
            OnActionsDone();
        }
    }
    --m_nTimerBusy;
}

void CAnswerActionPage::OnClose()
{
    StopTimers();
    CQuestionPropertyPage::OnClose();
}

LRESULT CAnswerActionPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == QUESTION_MCI_NOTIFY) {
        m_Runner.OnMciNotify(GetAnswers());
        return 0;
    }
    return CQuestionPropertyPage::WindowProc(message, wParam, lParam);
}
