/*
 * Copies the link's window text and stored address into the page when the dialog opens; without a
 * link, both fields keep their template contents.
 */
#include "foundation/ui/HLinkPage.h"

#include "foundation/ui/LinkStatic.h"
#include "resources/ids/HLinkPage.h"

CHLinkPage::CHLinkPage() : CPropertyPage(IDD_HLINK_GENERAL)
{
}

BOOL CHLinkPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    if (m_pLink != nullptr) {
        CString text;
        if (m_pLink->GetSafeHwnd())
            m_pLink->GetWindowText(text);
        SetDlgItemText(IDC_HLINK_TEXT, text);
        SetDlgItemText(IDC_HLINK_ADDRESS, m_pLink->GetURL());
    }
    return TRUE;
}
