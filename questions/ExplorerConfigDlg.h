// CExplorerConfigDlg: "Configure Web Browser Window": the address a page's
// web browser shows, whether links may lead away from it, its reload
// period, and a Delete button that asks the holder to remove the browser.
#pragma once

#include "foundation/ui/AppDialog.h"

class CExplorerConfigDlg : public CAppDialog {
public:
    explicit CExplorerConfigDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnDelete();

    BOOL m_bJumpsEnabled = TRUE;
    CString m_strUrl;
    int m_nReloadPeriod = 0;
    BOOL m_bDeleteRequested = FALSE;
};
