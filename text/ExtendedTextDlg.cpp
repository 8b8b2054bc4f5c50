/*
 * Shows a rich-text buffer in a modal dialog: ShowText hands over the buffer's address, and
 * OnInitDialog, run by DoModal, builds the text window and fills it.
 */
#include "text/ExtendedTextDlg.h"

#include "resources/ids/ExtendedTextDlg.h"
#include "text/MemoryBuffer.h"
#include "text/Ter.h"
#include "platform/ui/WinApp.h"

namespace {

// The next free control id of the dialog's text window.
constexpr UINT kTextWindowId = 5000;

} // namespace

CExtendedTextDlg::CExtendedTextDlg(CWnd* pParent) : CDialog(IDD_EXTENDED_TEXT, pParent) {}

CExtendedTextDlg::~CExtendedTextDlg() = default;

BOOL CExtendedTextDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // This small rectangle serves only when the template has no frame control.
    CRect rc(10, 10, 20, 20);
    if (CWnd* pFrame = GetDlgItem(IDC_EXTENDED_TEXT_FRAME)) {
        pFrame->GetWindowRect(&rc);
        ScreenToClient(&rc);
        rc.DeflateRect(1, 1);
    }
    m_pTer = std::make_unique<CTer>();
    // The popup's text is never drawn over a picture.
    SetTerOptions2(nullptr, FALSE, TEROPT2_TRANSPARENT);
    if (!m_pTer->Create(0x44002409, rc, this, kTextWindowId)) {
        // GetTextWindow then returns null, and the dialog still opens, without its text.
        m_pTer.reset();
        return TRUE;
    }
    SetTerViewMode(m_pTer->GetSafeHwnd(), 0);
    if (m_pText)
        m_pTer->SetTextBuffer(m_pText);
    m_pTer->SetReadOnly(TRUE);
    m_pTer->SetWindowPos(&wndTop, rc.left, rc.top, rc.Width(), rc.Height(), SWP_SHOWWINDOW);
    return TRUE;
}

BOOL CExtendedTextDlg::ShowText(const CMemoryBuffer& text)
{
    CExtendedTextDlg dlg(AfxGetMainWnd());
    dlg.SetTextBuffer(&text);
    // The dialog keeps only the buffer's address, which suffices because DoModal returns before
    // the caller's reference ends.
    return dlg.DoModal() != -1;
}
