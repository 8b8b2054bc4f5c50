/*
 * Creates the combo box window, registering the standard control classes before asking for one.
 */
#include "platform/ui/ComboBox.h"

#include "platform/ui/StandardControls.h"

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    platform::RegisterStandardControls();
    return CWnd::Create("COMBOBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}
