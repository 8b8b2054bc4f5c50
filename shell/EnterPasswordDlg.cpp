/*
 * Checks the typed password each time OK is pressed: OnOK reads the edit control, compares, and
 * either ends the dialog or lets the user try again.
 */
#include "shell/EnterPasswordDlg.h"

#include "platform/core/Modal.h"
#include "resources/resource.h"
#include "shell/CourseSettings.h"

CEnterPasswordDlg::CEnterPasswordDlg(CWnd* pParent) : CAppDialog(IDD_ENTER_PASSWORD, pParent) {}

BOOL CEnterPasswordDlg::OnInitDialog()
{
    const BOOL bResult = CAppDialog::OnInitDialog();
    if (!m_strCaption.IsEmpty())
        SetWindowText(m_strCaption);
    return bResult;
}

void CEnterPasswordDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PASSWORD_EDIT, m_editPassword);
}

void CEnterPasswordDlg::OnOK()
{
    CString strTyped;
    m_editPassword.GetWindowText(strTyped);
    m_bAccepted = 0;
    // Only the value 1 selects the checksum; any other value compares the text itself, case
    // included.
    if (m_bChecksumMode == 1)
        m_bAccepted = PasswordChecksum(strTyped) == m_dwExpectedChecksum ? 1 : 0;
    else
        m_bAccepted = strTyped == m_strExpected ? 1 : 0;
    if (m_bAccepted) {
        EndDialog(IDOK);
        return;
    }
    // Cancel in the message gives up the whole dialog, OK goes back to the field.
    if (AfxMessageBox("incorrect", MB_OKCANCEL | MB_ICONINFORMATION) == IDCANCEL) {
        EndDialog(IDCANCEL);
        return;
    }
    // The wrong password stays, selected, so that the next try replaces it.
    m_editPassword.SetFocus();
    m_editPassword.SetSel(0, -1);
}
