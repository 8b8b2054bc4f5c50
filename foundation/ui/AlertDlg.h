// CAlertDlg: the "Alert" box that says a device is busy.
#pragma once

#include "foundation/ui/AppDialog.h"

class CAlertDlg : public CAppDialog {
public:
    explicit CAlertDlg(CWnd* pParent = nullptr);
    ~CAlertDlg() override;
};
