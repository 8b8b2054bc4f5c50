/*
 * Creates the "BUTTON" window and offers a reflected WM_DRAWITEM to DrawItem. The standard control
 * classes are registered before the window is created.
 */
#include "platform/ui/Button.h"

#include "platform/ui/StandardControls.h"

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    platform::RegisterStandardControls();
    return CWnd::Create("BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

void CButton::DrawItem(LPDRAWITEMSTRUCT)
{
    // Not drawn here: the parent's own WM_DRAWITEM handling draws it.
    m_bDrawItemDefault = true;
}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_DRAWITEM) {
        // Cleared before each call, because the base DrawItem sets it: still false afterwards
        // means an override did the drawing, and the message ends here.
        m_bDrawItemDefault = false;
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (m_bDrawItemDefault)
            return FALSE;
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
