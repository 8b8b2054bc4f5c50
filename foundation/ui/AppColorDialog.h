// CAppColorDialog: the colour dialog with a screen colour picker. Pressing
// the mouse on the "Pick" sample and releasing it anywhere on the screen
// picks the colour under the cursor and closes the dialog as if OK had been
// pressed; GetPickedColor then gives that colour.
#pragma once

#include "platform/ui/ColorDialog.h"

class CAppColorDialog : public CColorDialog {
public:
    explicit CAppColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);

    // TRUE with the picked colour when the picker picked one (the caller
    // takes the dialog's own colour on IDOK first, then lets this replace it).
    BOOL GetPickedColor(COLORREF& crColor);

    int m_bPicked = 0;
    COLORREF m_crPicked = 0;

    // The hook procedure of the colour dialog window: the screen picker.
    static UINT_PTR PickerHook(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
};

// The picker's state, shared by every colour dialog (one runs at a time).
extern int g_bColorPicking;
extern int g_bColorPicked;
extern COLORREF g_crColorPicked;
