/*
 * Moves the browser settings between the dialog's controls and its public members, checking the
 * address length and the reload range on the way.
 */
#include "questions/ExplorerConfigDlg.h"

#include "platform/ui/DataExchange.h"
#include "resources/ids/ExplorerConfigDlg.h"

CExplorerConfigDlg::CExplorerConfigDlg(CWnd* pParent) : CAppDialog(IDD_EXPLORER_CONFIG, pParent)
{
    MapCommand(IDC_EXPLORER_DELETE, &CExplorerConfigDlg::OnDelete);
}

BOOL CExplorerConfigDlg::OnInitDialog()
{
    return CAppDialog::OnInitDialog();
}

void CExplorerConfigDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    int bJumps = m_bJumpsEnabled ? 1 : 0;
    DDX_Check(pDX, IDC_EXPLORER_JUMPS, bJumps);
    m_bJumpsEnabled = bJumps != 0;
    DDX_Text(pDX, IDC_EXPLORER_URL, m_strUrl);
    DDV_MaxChars(pDX, m_strUrl, 256);
    DDX_Text(pDX, IDC_EXPLORER_RELOAD, m_nReloadPeriod);
    // The period is in seconds: zero or less means no reloading, and 1 to 19 pass here but the
    // reload clock raises them to 20.
    DDV_MinMaxInt(pDX, m_nReloadPeriod, -1, 86400);
}

void CExplorerConfigDlg::OnDelete()
{
    m_bDeleteRequested = TRUE;
    // A bad value keeps the dialog open, and the request with it.
    if (!UpdateData(TRUE))
        return;
    // Delete ends with IDOK too, because the caller looks at the delete flag only after that
    // result.
    EndDialog(IDOK);
}
