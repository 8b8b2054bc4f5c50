/*
 * Creates a static after making sure that the "STATIC" class it names is registered.
 */
#include "platform/ui/Static.h"

#include "platform/ui/StandardControls.h"

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    platform::RegisterStandardControls();
    return CWnd::Create("STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
}
