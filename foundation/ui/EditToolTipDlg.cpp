/*
 * Takes its strings through setters that cut them to length, shows them when the dialog opens, and
 * on OK stores the edited text in the profile under the section and number. The members are not
 * updated with the edited text.
 */
#include "foundation/ui/EditToolTipDlg.h"

#include "foundation/ProfileTexts.h"
#include "resources/ids/EditToolTipDlg.h"

namespace {

// A null text becomes an empty string, and maxLength counts characters without a terminator.
CString Cut(LPCTSTR text, int maxLength)
{
    CString s(text ? text : "");
    return s.GetLength() > maxLength ? s.Left(maxLength) : s;
}

} // namespace

CEditToolTipDlg::CEditToolTipDlg(CWnd* pParent)
    : CDialog(IDD_EDIT_TOOLTIP, pParent), m_strSection(PROFILE_SECTION_TOOLTIPS), m_strCaption("Edit Tool Tip")
{
}

void CEditToolTipDlg::SetInitialText(LPCTSTR lpszText) { m_strInitialText = Cut(lpszText, 511); }
void CEditToolTipDlg::SetCurrentText(LPCTSTR lpszText) { m_strCurrentText = Cut(lpszText, 80); }
void CEditToolTipDlg::SetSection(LPCTSTR lpszSection) { m_strSection = Cut(lpszSection, 127); }
void CEditToolTipDlg::SetCaption(LPCTSTR lpszCaption) { m_strCaption = Cut(lpszCaption, 127); }

BOOL CEditToolTipDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_strCaption);
    SetDlgItemText(IDC_TOOLTIP_CURRENT_TEXT, m_strCurrentText);
    CString number;
    number.Format("%u", m_nNumber);
    SetDlgItemText(IDC_TOOLTIP_NUMBER, number);
    SetDlgItemText(IDC_TOOLTIP_TEXT, m_strInitialText);
    if (CWnd* edit = GetDlgItem(IDC_TOOLTIP_TEXT))
        edit->SetFocus();
    return FALSE; // the focus is set
}

void CEditToolTipDlg::OnOK()
{
    // The extra character is for the terminator, which GetDlgItemText includes in its count;
    // longer input is cut to fit.
    char text[PROFILE_TEXT_MAX_LENGTH + 1] = {};
    GetDlgItemText(IDC_TOOLTIP_TEXT, text, PROFILE_TEXT_MAX_LENGTH + 1);
    WriteProfileText(m_strSection, m_nNumber, text); // an empty text is stored too
    EndDialog(IDOK);
}
