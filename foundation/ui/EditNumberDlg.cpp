#include "foundation/ui/EditNumberDlg.h"

#include "platform/ui/DataExchange.h"
#include "resources/ids/SmallDialogs.h"

CEditNumberDlg::CEditNumberDlg(CWnd* pParent) : CAppDialog(IDD_EDIT_NUMBER, pParent) {}

CEditNumberDlg::~CEditNumberDlg() = default;

void CEditNumberDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EDIT_NUMBER_VALUE, m_edit);
    DDX_Text(pDX, IDC_EDIT_NUMBER_VALUE, m_nValue);
    DDV_MinMaxInt(pDX, m_nValue, m_nMinimum, m_nMaximum);
}

BOOL CEditNumberDlg::OnInitDialog()
{
    m_nValue = m_nResult;
    CAppDialog::OnInitDialog();
    CenterWindow();
    SetWindowText(m_strCaption);
    UpdateData(FALSE);
    m_edit.SetFocus();
    return FALSE; // the focus is set
}

void CEditNumberDlg::OnOK()
{
    // A text that is not a number, or one outside the range, keeps the
    // dialog open after the message; the result stays as it was.
    if (!UpdateData(TRUE))
        return;
    m_nResult = m_nValue;
    EndDialog(IDOK);
}
