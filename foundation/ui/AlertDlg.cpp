/*
 * Binds the alert box to its template; the behaviour comes from CAppDialog.
 */
#include "foundation/ui/AlertDlg.h"

#include "resources/ids/SmallDialogs.h"

CAlertDlg::CAlertDlg(CWnd* pParent) : CAppDialog(IDD_ALERT, pParent) {}

CAlertDlg::~CAlertDlg() = default;
