/*
 * Carries the frame style from a question's record to its header and holder, tells whether a
 * running test locks questions, and disables a window with its children.
 */
#include "questions/QuestionWindowSteps.h"

#include "platform/ui/Wnd.h"
#include "questions/QuestionRecord.h"
#include "questions/QuestionVariables.h"
#include "store/DataChunk.h"
#include "store/model/QuestionScore.h"

void CQuestionWindowSteps::TakeFrameStyle(CDataChunk& record, CQuestionRecord* pHeader, CQuestionHolder* pHolder)
{
    if (pHolder == nullptr)
        return;
    // Zero covers a value that GetInt does not set.
    int bTransparent = 0;
    int nBorder = 0;
    record.GetInt(DC_DB_TRANSPARENT, bTransparent);
    record.GetInt(DC_QUEST_BORDER, nBorder);
    if (pHeader != nullptr) {
        pHeader->m_bTransparent = bTransparent;
        pHeader->m_nBorder = nBorder;
    }
    pHolder->SetFrameStyle(bTransparent, nBorder);
}

BOOL CQuestionWindowSteps::TestLocksQuestions()
{
    return IsTestRunning() && !IsTestReviewFlagSet();
}

void CQuestionWindowSteps::DisableWithChildren(CWnd& wnd)
{
    if (wnd.GetSafeHwnd() == nullptr)
        return;
    wnd.EnableWindow(FALSE);
    // Reaches direct children only; deeper windows keep their own enabled state.
    for (CWnd* pChild = wnd.GetWindow(GW_CHILD); pChild != nullptr; pChild = pChild->GetWindow(GW_HWNDNEXT))
        pChild->EnableWindow(FALSE);
}
