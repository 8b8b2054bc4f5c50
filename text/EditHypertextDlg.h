// CEditHypertextDlg: a link clicked in Writer mode. It shows the link's
// text, opens the link action's properties ("&Function") and can delete the
// link ("&Delete" ends it as Cancel with the delete flag set).
#pragma once

#include "platform/ui/Dialog.h"

class CFunctionAction;

class CEditHypertextDlg : public CDialog {
public:
    explicit CEditHypertextDlg(CWnd* pParent = nullptr);
    ~CEditHypertextDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;
    void OnDelete();
    void OnFunction();

    CString m_strLinkText;
    BOOL m_bDelete = FALSE;
    CFunctionAction* m_pAction = nullptr;
};
