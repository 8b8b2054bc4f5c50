/*
 * Edits the command line of an external function and lets the user browse for a program. A browsed
 * path goes only into the edit control; m_strCommand follows at the next data exchange.
 */
#include "text/PageFunctBtnExe.h"

#include "platform/ui/DataExchange.h"
#include "platform/ui/FileDialog.h"
#include "resources/ids/FunctionPropertySheet.h"

CPageFunctBtnExe::CPageFunctBtnExe()
    : CFunctBtnPage(IDD_FUNCTBTN_EXE)
{
}

void CPageFunctBtnExe::DoDataExchange(CDataExchange* pDX)
{
    CFunctBtnPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_FUNCTBTN_COMMAND, m_strCommand);
    DDV_MaxChars(pDX, m_strCommand, 255);
}

BOOL CPageFunctBtnExe::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_FUNCTBTN_BROWSE && HIWORD(wParam) == BN_CLICKED) {
        // Takes the typed text over first, so that the file dialog starts from it.
        UpdateData(TRUE);
        CFileDialog dlg(TRUE, "EXE", m_strCommand.IsEmpty() ? CString("*.exe") : m_strCommand,
                        OFN_HIDEREADONLY,
                        "Exe Files (*.exe)|*.exe|Command Files (*.com)|*.com|All Files (*.*)|*.*|", this);
        if (dlg.DoModal() == IDOK)
            SetDlgItemText(IDC_FUNCTBTN_COMMAND, dlg.GetPathName());
        return TRUE;
    }
    return CFunctBtnPage::OnCommand(wParam, lParam);
}
