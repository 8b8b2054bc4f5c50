/*
 * Loads and saves the score settings through the element's record and, on load, works out the line
 * of text and shows one of two controls: the edit box for a reader, the button in Writer mode. A
 * click on the button edits the settings through a service. SetRecord has to come before
 * LoadSaveData, which does nothing without a record.
 */
#include "questions/DBScoreDisplay.h"

#include "platform/core/Modal.h"
#include "questions/QuestionHolder.h"
#include "questions/QuestionServices.h"
#include "resources/ids/ScoreDisplay.h"
#include "store/DataChunk.h"
#include "store/model/ScoreList.h"

CDBScoreDisplay::CDBScoreDisplay(CQuestionHolder* pHolder) : CQuestionPropertyPage(IDD_SCORE_DISPLAY), m_pHolder(pHolder)
{
}

BOOL CDBScoreDisplay::CreatePage(CWnd* pParent)
{
    return CDialog::Create(IDD_SCORE_DISPLAY, pParent);
}

void CDBScoreDisplay::DoDataExchange(CDataExchange* pDX)
{
    CQuestionPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SCORE_TEXT, m_Edit);
}

void CDBScoreDisplay::LoadSaveData(BOOL bSave)
{
    if (m_pRecord == nullptr)
        return;
    m_Settings.LoadSave(bSave, *m_pRecord);
    if (bSave)
        return;
    // Without a holder the element behaves as it does for a reader.
    const BOOL bWriter = m_pHolder != nullptr && m_pHolder->IsWriterMode();
    if (!bWriter) {
        // This text stays when the service is not set or has no score list to give.
        m_strText = SCORE_NO_TEST_TEXT;
        const QuestionServices& services = GetQuestionServices();
        if (CScoreList* pList = services.finishedTestScores ? services.finishedTestScores() : nullptr)
            m_strText = m_Settings.BuildText(*pList);
    }
    if (m_pHolder != nullptr)
        m_pHolder->SetFrameStyle(1, 0);
    // The text is ready by now even without a window, so GetDisplayText works before the page is
    // created; only the controls below need one.
    if (GetSafeHwnd() == nullptr)
        return;
    m_Edit.SetReadOnly(TRUE);
    m_Edit.SetWindowText(m_strText);
    CWnd* pButton = GetDlgItem(IDC_SCORE_BUTTON);
    if (pButton != nullptr) {
        pButton->ShowWindow(bWriter ? SW_SHOW : SW_HIDE);
        pButton->EnableWindow(bWriter);
    }
    m_Edit.ShowWindow(bWriter ? SW_HIDE : SW_SHOW);
    m_Edit.EnableWindow(!bWriter);
}

BOOL CDBScoreDisplay::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_SCORE_BUTTON && HIWORD(wParam) == BN_CLICKED) {
        Configure();
        return TRUE;
    }
    return CQuestionPropertyPage::OnCommand(wParam, lParam);
}

void CDBScoreDisplay::Configure()
{
    const QuestionServices& services = GetQuestionServices();
    if (!services.editScoreDisplay)
        return;
    // The service works on a copy, so any result but IDOK leaves the settings as they were.
    CScoreDisplaySettings copy = m_Settings;
    BOOL bDelete = FALSE;
    if (services.editScoreDisplay(copy, bDelete) != IDOK)
        return;
    m_Settings = copy;
    if (bDelete && m_pHolder != nullptr) {
        // Set before the holder is told, so that IsDeleteRequested already answers TRUE during
        // that call.
        m_bDeleteRequested = TRUE;
        m_pHolder->RequestDelete();
    }
}
