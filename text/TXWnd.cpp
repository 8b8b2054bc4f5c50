#include "text/TXWnd.h"

IMPLEMENT_DYNCREATE(CTXWnd, CWnd)

CTXWnd::~CTXWnd() = default;

BOOL CTXWnd::OnEraseBkgnd(CDC*)
{
    // The hosted control paints its whole area.
    return TRUE;
}
