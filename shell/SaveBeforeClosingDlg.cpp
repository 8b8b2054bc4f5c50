/*
 * Exchanges the two closing-task check boxes with members and ends the dialog from OnCommand,
 * which answers the Yes and No clicks itself and leaves every other command to CAppDialog.
 */
#include "shell/SaveBeforeClosingDlg.h"

#include "platform/ui/DataExchange.h"
#include "resources/resource.h"

CSaveBeforeClosingDlg::CSaveBeforeClosingDlg(CWnd* pParent) : CAppDialog(IDD_SAVE_BEFORE_CLOSING, pParent) {}

void CSaveBeforeClosingDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CLOSING_TASKS, m_btnClosingTasks);
    DDX_Check(pDX, IDC_COMPRESS_COURSE, m_bCompressCourse);
    DDX_Check(pDX, IDC_PREPARE_SCORING, m_bPrepareScoringTables);
}

BOOL CSaveBeforeClosingDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nId = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED && (nId == IDC_SAVE_YES || nId == IDC_SAVE_NO)) {
        // The boxes are read before EndDialog; if the exchange fails, the dialog stays open.
        if (!UpdateData(TRUE))
            return TRUE;
        m_bDoNotSave = nId == IDC_SAVE_NO ? 1 : 0;
        EndDialog(IDOK);
        return TRUE;
    }
    return CAppDialog::OnCommand(wParam, lParam);
}
