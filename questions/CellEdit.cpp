/*
 * Edits one list cell's text in a box that widens as the user types. Losing the focus is what ends
 * the edit: OnKillFocus reports the text while the window still exists, then posts the close. The
 * object deletes itself in PostNcDestroy, so it must be created with new and not used afterwards.
 */
#include "questions/CellEdit.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/Font.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowApi.h"
#include "questions/CellEditEnd.h"

CCellEdit::CCellEdit(int nItem, int nSubItem, const CString& strInitText)
    : m_nItem(nItem), m_nSubItem(nSubItem), m_strInitText(strInitText)
{
}

BOOL CCellEdit::CreateOver(DWORD dwStyle, const CRect& rect, CWnd* pList, UINT nID)
{
    if (!Create(dwStyle, rect, pList, nID))
        return FALSE;
    SetFont(pList->GetFont());
    SetWindowText(m_strInitText);
    SetFocus();
    // Selects the whole text, so typing replaces it.
    SetSel(0, -1);
    return TRUE;
}

BOOL CCellEdit::PreTranslateMessage(MSG* pMsg)
{
    // Return and Escape end the cell edit, not the dialog around the list.
    if (pMsg->message == WM_KEYDOWN) {
        // Delete and Ctrl combinations also go straight to the box, so they act on its text.
        if (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_DELETE || pMsg->wParam == VK_ESCAPE ||
            GetKeyState(VK_CONTROL) < 0) {
            ::TranslateMessage(pMsg);
            ::DispatchMessage(pMsg);
            return TRUE;
        }
    }
    return CEdit::PreTranslateMessage(pMsg);
}

void CCellEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (CCellEditEnd::OnEndKey(this, nChar, m_bEsc))
        return;
    // The character goes in first, so the measurement below includes it.
    CEdit::OnChar(nChar, nRepCnt, nFlags);

    // Widen the box while the text outgrows it, up to the list's edge.
    CString strText;
    GetWindowText(strText);
    CClientDC dc(this);
    CFont* pOld = dc.SelectObject(GetParent() != nullptr ? GetParent()->GetFont() : GetFont());
    const CSize size = dc.GetTextExtent(strText);
    dc.SelectObject(pOld);
    const int nNeeded = size.cx + 5;
    CRect rcClient;
    GetClientRect(&rcClient);
    if (rcClient.Width() >= nNeeded || GetParent() == nullptr)
        return;
    CRect rcParent;
    GetParent()->GetClientRect(&rcParent);
    CRect rc;
    GetWindowRect(&rc);
    GetParent()->ScreenToClient(&rc);
    // The left edge stays put. Text 80 pixels wide needs 85; from left 150 that reaches 235, which
    // is cut to 200 in a list 200 wide.
    rc.right = rc.left + nNeeded;
    if (rc.right > rcParent.right)
        rc.right = rcParent.right;
    MoveWindow(&rc);
}

void CCellEdit::Report()
{
    if (m_bReported)
        return;
    // Set before Notify, so losing the focus during that call does not report again.
    m_bReported = TRUE;
    CString strText;
    GetWindowText(strText);
    CCellEditEnd::Notify(this, m_nItem, m_nSubItem, m_bEsc, strText);
}

void CCellEdit::OnKillFocus(CWnd* pNewWnd)
{
    CEdit::OnKillFocus(pNewWnd);
    Report();
    // Closed from the message loop: the focus change that got here is still
    // under way in the toolkit.
    PostMessage(WM_CLOSE);
}

void CCellEdit::PostNcDestroy()
{
    delete this;
}
