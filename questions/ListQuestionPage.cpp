/*
 * Shows a list question inside its holder and moves its header between the record, the window and
 * the editor. SetRecord must come before LoadSaveData, which does nothing without a record. In
 * Writer mode a click on the OK button runs the editor, and the edited header reaches the record
 * only with the next LoadSaveData(TRUE).
 */
#include "questions/ListQuestionPage.h"

#include "platform/ui/Messages.h"
#include "questions/ListQuestionDlg.h"
#include "questions/QuestionHolder.h"
#include "questions/QuestionServices.h"
#include "questions/QuestionWindowSteps.h"
#include "resources/ids/ListQuestion.h"
#include "store/DataChunk.h"

CListQuestionPage::CListQuestionPage(CQuestionHolder* pHolder)
    : CQuestionPropertyPage(IDD_LIST_QUESTION_PAGE), m_pHolder(pHolder)
{
}

BOOL CListQuestionPage::CreatePage(CWnd* pParent)
{
    return CDialog::Create(IDD_LIST_QUESTION_PAGE, pParent);
}

void CListQuestionPage::MoveToRect(const CRect& rc, BOOL bRepaint)
{
    MoveAndScale(rc, bRepaint);
}

void CListQuestionPage::LoadSaveData(BOOL bSave)
{
    if (m_pRecord == nullptr)
        return;
    if (bSave) {
        m_Question.LoadSave(TRUE, *m_pRecord);
        return;
    }
    m_Question.LoadSave(FALSE, *m_pRecord);
    CQuestionWindowSteps::TakeFrameStyle(*m_pRecord, nullptr, m_pHolder);
    // The header is loaded even without a window; only the transfer to the controls is left out.
    if (GetSafeHwnd() != nullptr)
        UpdateData(FALSE);
}

int CListQuestionPage::RunEditor()
{
    CListQuestionDlg dlg(this);
    // The dialog works on its own copy, so any result but IDOK leaves m_Question as it was.
    dlg.m_Question = m_Question;
    const int nResult = static_cast<int>(dlg.DoModal());
    if (nResult == IDOK) {
        m_Question = dlg.m_Question;
        if (const auto& markModified = GetQuestionServices().markModified)
            markModified();
    }
    return nResult;
}

BOOL CListQuestionPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_LISTQ_PAGE_OK:
            // Authors edit the question; a learner's click changes nothing.
            if (m_pHolder != nullptr && m_pHolder->IsWriterMode())
                RunEditor();
            return TRUE;
        case IDC_LISTQ_PAGE_INSERT:
        case IDC_LISTQ_PAGE_DELETE:
        case IDC_LISTQ_PAGE_EDIT:
            return TRUE;
        default:
            break;
        }
    }
    return CQuestionPropertyPage::OnCommand(wParam, lParam);
}
