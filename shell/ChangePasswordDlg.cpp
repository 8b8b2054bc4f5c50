/*
 * Checks the typed current password before taking a new one, against m_dwChecksum when
 * m_bChecksumMode is 1 and otherwise against the plain text in m_strCurrent, so the caller sets
 * these first. OnOK pulls the fields in through DoDataExchange and closes the dialog only after
 * its checks have passed, leaving the result in m_strNew and, in checksum mode, in m_dwChecksum
 * too.
 */
#include "shell/ChangePasswordDlg.h"

#include "platform/core/Modal.h"
#include "platform/ui/DataExchange.h"
#include "resources/resource.h"
#include "shell/CourseSettings.h"

CChangePasswordDlg::CChangePasswordDlg(CWnd* pParent) : CAppDialog(IDD_CHANGE_PASSWORD, pParent) {}

void CChangePasswordDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_NEW_PASSWORD, m_strTypedNew);
    DDV_MaxChars(pDX, m_strTypedNew, 32);
    DDX_Text(pDX, IDC_CONFIRM_PASSWORD, m_strTypedConfirm);
    DDV_MaxChars(pDX, m_strTypedConfirm, 32);
    DDX_Text(pDX, IDC_CURRENT_PASSWORD, m_strTypedCurrent);
    DDV_MaxChars(pDX, m_strTypedCurrent, 32);
}

void CChangePasswordDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // The flag speaks only of the current password: it stays 1 when the new one is refused further
    // down.
    m_bAccepted = 0;
    if (m_bChecksumMode == 1)
        m_bAccepted = PasswordChecksum(m_strTypedCurrent) == m_dwChecksum ? 1 : 0;
    else
        m_bAccepted = m_strTypedCurrent == m_strCurrent ? 1 : 0;
    if (!m_bAccepted) {
        AfxMessageBox("Old Password is incorrect.", MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (m_strTypedNew != m_strTypedConfirm) {
        AfxMessageBox("New password is different from confirmation password.", MB_OK | MB_ICONSTOP);
        return;
    }
    // An empty password would be the checksum every empty entry matches,
    // so it would guard nothing while the course still says it is guarded.
    if (m_strTypedNew.IsEmpty()) {
        AfxMessageBox("The new password can not be empty.", MB_OK | MB_ICONSTOP);
        return;
    }
    m_strNew = m_strTypedNew;
    if (m_bChecksumMode == 1)
        m_dwChecksum = PasswordChecksum(m_strTypedNew);
    EndDialog(IDOK);
}
