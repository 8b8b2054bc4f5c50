/*
 * Creates the edit window, registering the standard controls first so that class "EDIT" is known.
 */
#include "platform/ui/Edit.h"

#include "platform/ui/StandardControls.h"

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    platform::RegisterStandardControls();
    return CWnd::Create("EDIT", nullptr, dwStyle, rect, pParentWnd, nID);
}
