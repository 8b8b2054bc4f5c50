/*
 * Shows a clicked link's text and leaves the editing of its properties to the action itself;
 * deleting is only requested here, and the caller does it after the dialog closes.
 */
#include "text/EditHypertextDlg.h"

#include "platform/ui/DataExchange.h"
#include "resources/ids/EditHypertextDlg.h"
#include "text/FunctionAction.h"

CEditHypertextDlg::CEditHypertextDlg(CWnd* pParent) : CDialog(IDD_EDIT_HYPERTEXT, pParent)
{
    MapCommand(IDC_HYPERTEXT_DELETE, &CEditHypertextDlg::OnDelete);
    MapCommand(IDC_HYPERTEXT_FUNCTION, &CEditHypertextDlg::OnFunction);
}

CEditHypertextDlg::~CEditHypertextDlg() = default;

void CEditHypertextDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_HYPERTEXT_TEXT, m_strLinkText);
}

void CEditHypertextDlg::OnDelete()
{
    m_bDelete = TRUE;
    EndDialog(IDCANCEL);
}

void CEditHypertextDlg::OnFunction()
{
    // Without an action set the button does nothing.
    if (m_pAction)
        m_pAction->EditProperties(0, 0, 0, 1, 1, 3, 1, 1, 1, 1);
}
