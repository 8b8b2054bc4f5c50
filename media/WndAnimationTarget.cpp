/*
 * Forwards rectangle, visibility, move and timer requests to a window held by pointer. Without a
 * window the queries return an empty or zero result and the commands do nothing.
 */
#include "media/WndAnimationTarget.h"

#include "foundation/ui/WindowHelpers.h"
#include "platform/ui/Wnd.h"

CRect CWndAnimationTarget::GetRectInParent() const
{
    return m_pWnd ? WindowRectInParent(*m_pWnd) : CRect();
}

CRect CWndAnimationTarget::GetParentRect() const
{
    CRect rc;
    CWnd* pParent = m_pWnd && m_pWnd->GetSafeHwnd() ? m_pWnd->GetParent() : nullptr;
    if (!pParent)
        return rc;
    // This maps the whole window rectangle, not the client one, so left and top are negative when
    // the parent has a frame or caption.
    pParent->GetWindowRect(&rc);
    pParent->ScreenToClient(&rc);
    return rc;
}

void CWndAnimationTarget::Show(BOOL bShow)
{
    if (m_pWnd && m_pWnd->GetSafeHwnd())
        m_pWnd->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

void CWndAnimationTarget::MoveTo(const CRect& rc)
{
    if (m_pWnd && m_pWnd->GetSafeHwnd())
        m_pWnd->MoveWindow(&rc, TRUE);
}

UINT_PTR CWndAnimationTarget::SetTimer(UINT_PTR nId, UINT nElapse)
{
    return m_pWnd && m_pWnd->GetSafeHwnd() ? m_pWnd->SetTimer(nId, nElapse, nullptr) : 0;
}

void CWndAnimationTarget::KillTimer(UINT_PTR nId)
{
    if (m_pWnd && m_pWnd->GetSafeHwnd())
        m_pWnd->KillTimer(nId);
}
