/*
 * Copies the caller's text into the edit control when the dialog opens; OnOK alone copies it back.
 */
#include "foundation/ui/EditTextDlg.h"

#include "platform/ui/DataExchange.h"
#include "resources/ids/SmallDialogs.h"

CEditTextDlg::CEditTextDlg(CWnd* pParent) : CAppDialog(IDD_EDIT_TEXT, pParent) {}

CEditTextDlg::~CEditTextDlg() = default;

void CEditTextDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EDIT_TEXT_VALUE, m_edit);
}

BOOL CEditTextDlg::OnInitDialog()
{
    // The base class goes first, since m_edit must be attached through DoDataExchange before its
    // text is set.
    CAppDialog::OnInitDialog();
    if (!m_strCaption.IsEmpty())
        SetWindowText(m_strCaption);
    m_edit.SetWindowText(m_strText);
    m_edit.SetFocus();
    return FALSE; // the focus is set
}

void CEditTextDlg::OnOK()
{
    m_edit.GetWindowText(m_strText);
    EndDialog(IDOK);
}
