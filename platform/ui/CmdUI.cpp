/*
 * Applies the state chosen by update handlers to a menu item or, when no menu is set, to a control
 * window. DoUpdate sends the object through the target's OnCmdMsg, and the handler calls back into
 * Enable, SetCheck or SetText. UpdateDialogControls does this for the direct children of a window.
 */
#include "platform/ui/CmdUI.h"

#include "platform/ui/CmdTarget.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Wnd.h"

void CCmdUI::Enable(BOOL bOn)
{
    if (m_pMenu) {
        m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    } else if (m_pOther) {
        m_pOther->EnableWindow(bOn);
    }
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck)
{
    if (m_pMenu) {
        m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    } else if (m_pOther) {
        m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck), 0);
    }
}

void CCmdUI::SetRadio(BOOL bOn)
{
    SetCheck(bOn ? 1 : 0);
}

void CCmdUI::SetText(LPCTSTR lpszText)
{
    if (m_pMenu) {
        // ModifyMenu replaces the item's flags, so the grey and check state is read first and
        // passed back in.
        UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
        m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)),
                            m_nID, lpszText);
    } else if (m_pOther) {
        m_pOther->SetWindowText(lpszText);
    }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    // Items without a usable id have nothing to route and count as done.
    if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF || !pTarget)
        return TRUE;
    m_bEnableChanged = FALSE;
    BOOL handled = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    // A handler that called Enable has decided already. Otherwise the non-null last argument only
    // asks whether a command handler exists, without running it.
    if (bDisableIfNoHndler && !m_bEnableChanged) {
        int dummy = 0;
        BOOL hasHandler = pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &dummy);
        Enable(hasHandler);
    }
    return handled;
}

namespace {

// Only command buttons are disabled for want of a handler; fields, texts,
// group boxes and buttons that check themselves keep their state.
bool IsCommandButton(CWnd* w)
{
    if (w->GetClassName().CompareNoCase("BUTTON") != 0)
        return false;
    switch (w->GetStyle() & 0x0F) {
    case 0x00: // BS_PUSHBUTTON
    case 0x01: // BS_DEFPUSHBUTTON
    case 0x02: // BS_CHECKBOX
    case 0x04: // BS_RADIOBUTTON
    case 0x05: // BS_3STATE
    case 0x0B: // BS_OWNERDRAW
        return true;
    default:
        return false;
    }
}

} // namespace

void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    CCmdUI state;
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        UINT id = static_cast<UINT>(child->GetDlgCtrlID());
        if (id == 0 || id == 0xFFFF)
            continue;
        // One object serves all children; DoUpdate resets m_bEnableChanged for each.
        state.m_pOther = child;
        state.m_nID = id;
        state.DoUpdate(pTarget, bDisableIfNoHndler && IsCommandButton(child));
    }
}
