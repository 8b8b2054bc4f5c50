/*
 * Edits a book's name in m_strBookName, which the caller sets before and reads after the dialog.
 * OnOK closes the dialog only when the data exchange succeeds and the name has no backslash;
 * otherwise it stays open for correction.
 */
#include "store/ui/BookAttributesDlg.h"

#include "platform/core/Modal.h"
#include "resources/ids/BookAttributesDlg.h"

CBookAttributesDlg::CBookAttributesDlg(CWnd* pParent) : CAppDialog(IDD_BOOK_ATTRIBUTES, pParent) {}

void CBookAttributesDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BOOK_NAME, m_editName);
    DDX_Text(pDX, IDC_BOOK_NAME, m_strBookName);
    // Has to follow the DDX call of the same field, which it checks. A name of 41 characters makes
    // UpdateData fail in OnOK.
    DDV_MaxChars(pDX, m_strBookName, 40);
}

BOOL CBookAttributesDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    if (m_bNewBook == 1)
        SetWindowText("New Book Attributes.");
    GotoDlgCtrl(&m_editName);
    return FALSE; // the focus was set here
}

void CBookAttributesDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_strBookName.Find('\\') >= 0) {
        AfxMessageBox("Book names can not use the '\\' character.", MB_OK | MB_ICONSTOP);
        return;
    }
    EndDialog(IDOK);
}

BOOL CBookAttributesDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_BOOK_TECH_INFO && HIWORD(wParam) == BN_CLICKED) {
        OnTechInfo();
        return TRUE;
    }
    return CAppDialog::OnCommand(wParam, lParam);
}

void CBookAttributesDlg::OnTechInfo() {}
