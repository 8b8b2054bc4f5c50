/*
 * Shows one jump action by its description and, on a click of Configure, edits it in the property
 * sheet and refreshes the text.
 */
#include "questions/PageQuestJump.h"

#include "platform/ui/DataExchange.h"
#include "platform/ui/Messages.h"
#include "resources/ids/PageQuestJump.h"

CPageQuestJump::CPageQuestJump() : CAppPropertyPage(IDD_PAGE_QUEST_JUMP) {}

void CPageQuestJump::DoDataExchange(CDataExchange* pDX)
{
    CAppPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_QJUMP_DESCRIPTION, m_strDescription);
    DDX_Text(pDX, IDC_QJUMP_SECOND_TEXT, m_strSecondText);
}

BOOL CPageQuestJump::OnInitDialog()
{
    CAppPropertyPage::OnInitDialog();
    UpdateDescription(FALSE);
    return TRUE;
}

void CPageQuestJump::UpdateDescription(BOOL bSave)
{
    // Only the description is derived from the action; the second text just passes between its
    // member and its control. UpdateData needs a window, so an earlier call renews the string
    // alone.
    if (!bSave)
        m_strDescription = m_JumpAction.GetFunctionDescription();
    if (GetSafeHwnd() != nullptr)
        UpdateData(bSave);
}

BOOL CPageQuestJump::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_QJUMP_CONFIGURE) {
        m_JumpAction.m_pView = m_pView;
        m_JumpAction.m_pParentWnd = this;
        m_JumpAction.EditProperties(1, 0, 0, 1, 1, 0, 0, 0, 1, 0);
        UpdateDescription(FALSE);
        return TRUE;
    }
    return CAppPropertyPage::OnCommand(wParam, lParam);
}
