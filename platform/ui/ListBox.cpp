/*
 * Creates a LISTBOX window after making sure the standard control classes are registered.
 */
#include "platform/ui/ListBox.h"

#include "platform/ui/StandardControls.h"

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    platform::RegisterStandardControls();
    return CWnd::Create("LISTBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}
