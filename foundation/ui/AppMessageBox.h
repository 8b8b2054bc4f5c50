// AppMessageBox: the program's own message box (CConfirmMessageBox). A box
// given a name can be silenced by the user through the profile section
// "Confirmations". Returns IDOK, IDCANCEL, IDYES or IDNO.
#pragma once

#include "platform/core/String.h"

class CWnd;

int AppMessageBox(LPCTSTR lpszText, UINT nType, LPCTSTR lpszName = nullptr);

// The owner window and caption of every box. Without this call they are
// the application object's main window and title.
void SetAppMessageBoxOwner(CWnd* pMainWnd, LPCTSTR lpszTitle);

// The type a box is shown with: the exclamation icon is added when the type
// carries no icon and its buttons are OK, OK/Cancel, Yes/No/Cancel or Yes/No.
UINT AppMessageBoxType(UINT nType);
