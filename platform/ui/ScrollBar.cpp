/*
 * Registers the standard control classes, then creates a window of class SCROLLBAR.
 */
#include "platform/ui/ScrollBar.h"

#include "platform/ui/StandardControls.h"

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    platform::RegisterStandardControls();
    return CWnd::Create("SCROLLBAR", nullptr, dwStyle, rect, pParentWnd, nID);
}
