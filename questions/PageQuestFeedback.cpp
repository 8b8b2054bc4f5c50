/*
 * Shows two feedback actions by their descriptions and opens the property sheet that changes them.
 * Each Configure button hands its own action to Configure, which afterwards refreshes both
 * descriptions through UpdateDescriptions.
 */
#include "questions/PageQuestFeedback.h"

#include "platform/ui/DataExchange.h"
#include "platform/ui/Messages.h"
#include "resources/ids/PageQuestFeedback.h"

CPageQuestFeedback::CPageQuestFeedback() : CAppPropertyPage(IDD_PAGE_QUEST_FEEDBACK) {}

void CPageQuestFeedback::DoDataExchange(CDataExchange* pDX)
{
    CAppPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_QFEED_DESCRIPTION1, m_strDescription1);
    DDX_Text(pDX, IDC_QFEED_DESCRIPTION2, m_strDescription2);
}

BOOL CPageQuestFeedback::OnInitDialog()
{
    CAppPropertyPage::OnInitDialog();
    UpdateDescriptions(FALSE);
    return TRUE;
}

void CPageQuestFeedback::UpdateDescriptions(BOOL bSave)
{
    // When showing, the strings are renewed before UpdateData copies them into the controls.
    // Without a window only the strings change, and OnInitDialog shows them later.
    if (!bSave) {
        m_strDescription1 = m_Feedback1.GetFunctionDescription();
        m_strDescription2 = m_Feedback2.GetFunctionDescription();
    }
    if (GetSafeHwnd() != nullptr)
        UpdateData(bSave);
}

void CPageQuestFeedback::Configure(CFunctionAction& action)
{
    // The view and the parent window are set on each call, before the sheet that belongs to this
    // page opens.
    action.m_pView = m_pView;
    action.m_pParentWnd = this;
    // The sheet's answer decides nothing here: a cancelled sheet leaves the
    // action as it was, and the description is shown afresh either way.
    action.EditProperties(2, 0, 0, 0, 1, 1, 0, 1, 0, 1);
    UpdateDescriptions(FALSE);
}

BOOL CPageQuestFeedback::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == IDC_QFEED_CONFIGURE1) {
            Configure(m_Feedback1);
            return TRUE;
        }
        if (LOWORD(wParam) == IDC_QFEED_CONFIGURE2) {
            Configure(m_Feedback2);
            return TRUE;
        }
    }
    return CAppPropertyPage::OnCommand(wParam, lParam);
}
