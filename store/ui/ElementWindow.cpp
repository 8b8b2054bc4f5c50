/*
 * Turns the requested order into the marker window that SetWindowPos inserts after, so one call
 * both restacks and moves.
 */
#include "store/ui/ElementWindow.h"

#include "platform/ui/Wnd.h"

void RestackElementWindow(CWnd& wnd, ElementZOrder order, const CPoint* pAt)
{
    const CWnd* pAfter = &CWnd::wndTop;
    switch (order) {
    case ElementZOrder::Top: pAfter = &CWnd::wndTop; break;
    case ElementZOrder::Bottom: pAfter = &CWnd::wndBottom; break;
    case ElementZOrder::TopMost: pAfter = &CWnd::wndTopMost; break;
    case ElementZOrder::NotTopMost: pAfter = &CWnd::wndNoTopMost; break;
    }
    // Without pAt, SWP_NOMOVE makes the 0, 0 position ignored, as SWP_NOSIZE does for the size.
    const UINT nFlags = SWP_NOSIZE | SWP_NOACTIVATE | (pAt ? 0 : SWP_NOMOVE);
    wnd.SetWindowPos(pAfter, pAt ? pAt->x : 0, pAt ? pAt->y : 0, 0, 0, nFlags);
}
