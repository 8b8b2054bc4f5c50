/*
 * Makes a dialog template into a page of a property sheet. CreatePage links the page to its sheet
 * and creates it as a child window; after that, OnSetActive and OnKillActive move data between
 * members and controls as pages change. Changes of the modified state and the Enter and Escape
 * commands are passed up through m_pSheet, which stays null until CreatePage runs.
 */
#include "platform/ui/PropertyPage.h"

#include "platform/resources/Resources.h"
#include "platform/ui/PropertySheet.h"

CPropertyPage::CPropertyPage() = default;

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CDialog(nIDTemplate)
{
    Construct(nIDTemplate, nIDCaption);
}

// Does not go through Construct, which would clear the template name.
CPropertyPage::CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption) : CDialog(lpszTemplateName)
{
    if (nIDCaption) {
        m_strCaption.LoadString(nIDCaption);
        m_psp.dwFlags |= PSP_USETITLE;
        m_psp.pszTitle = m_strCaption.GetString();
    }
}

void CPropertyPage::Construct(UINT nIDTemplate, UINT nIDCaption)
{
    m_nIDTemplate = nIDTemplate;
    m_nIDHelp = nIDTemplate;
    m_lpszTemplateName = nullptr;
    m_psp.pszTemplate = MAKEINTRESOURCE(nIDTemplate);
    if (nIDCaption) {
        m_strCaption.LoadString(nIDCaption);
        m_psp.dwFlags |= PSP_USETITLE;
        // pszTitle points into m_strCaption's own buffer, so changing that string later means
        // setting this pointer again.
        m_psp.pszTitle = m_strCaption.GetString();
    }
}

CString CPropertyPage::GetCaption() const
{
    if ((m_psp.dwFlags & PSP_USETITLE) && m_psp.pszTitle)
        return m_psp.pszTitle;
    if (const platform::DialogTemplate* t = FindTemplate())
        return t->caption;
    return CString();
}

BOOL CPropertyPage::CreatePage(CPropertySheet* pSheet)
{
    m_pSheet = pSheet;
    const platform::DialogTemplate* t = FindTemplate();
    if (!t)
        return FALSE;
    // A page is a child of the sheet whatever its template says.
    platform::DialogTemplate child = *t;
    // Works on a copy, so the template found stays unchanged. Without WS_VISIBLE the page is
    // created hidden.
    child.style = (child.style & ~(WS_POPUP | WS_CAPTION | WS_DISABLED | WS_VISIBLE | WS_SYSMENU | WS_THICKFRAME |
                                   DS_MODALFRAME)) | WS_CHILD;
    child.x = child.y = 0;
    m_bModal = false;
    m_bFirstSetActive = true;
    if (!CreateIndirect(child, pSheet))
        return FALSE;
    // New children go below their older siblings; a page lies over the
    // sheet's tab control, whose display area it fills, so that the page's
    // controls are what the pointer reaches.
    if (GetSafeHwnd())
        SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return GetSafeHwnd() != nullptr;
}

// The first activation after CreatePage just uses up the flag; later ones refresh the controls
// from the members.
BOOL CPropertyPage::OnSetActive()
{
    if (m_bFirstSetActive)
        m_bFirstSetActive = false;
    else
        UpdateData(FALSE);
    return TRUE;
}

// Reads the controls into the members and returns FALSE when that fails. OnApply does no such
// transfer itself.
BOOL CPropertyPage::OnKillActive()
{
    return UpdateData(TRUE);
}

BOOL CPropertyPage::OnApply()
{
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset()
{
    OnCancel();
}

// Clears the flag directly, without telling the sheet as SetModified does.
void CPropertyPage::OnOK()
{
    m_bModified = FALSE;
}

void CPropertyPage::OnCancel()
{
}

BOOL CPropertyPage::OnQueryCancel()
{
    return TRUE;
}

LRESULT CPropertyPage::OnWizardBack()
{
    return 0;
}

LRESULT CPropertyPage::OnWizardNext()
{
    return 0;
}

BOOL CPropertyPage::OnWizardFinish()
{
    return TRUE;
}

void CPropertyPage::SetModified(BOOL bChanged)
{
    m_bModified = bChanged;
    if (m_pSheet)
        m_pSheet->PageModified(this, bChanged);
}

void CPropertyPage::CancelToClose()
{
    if (m_pSheet)
        m_pSheet->PageCancelToClose();
}

// Stops at the first sibling that answers nonzero; pages without a window are skipped.
BOOL CPropertyPage::QuerySiblings(WPARAM wParam, LPARAM lParam)
{
    if (!m_pSheet)
        return FALSE;
    for (int i = 0; i < m_pSheet->GetPageCount(); ++i) {
        CPropertyPage* page = m_pSheet->GetPage(i);
        if (page != this && page->GetSafeHwnd() && page->SendMessage(WM_USER + 108 /* PSM_QUERYSIBLINGS */, wParam, lParam))
            return TRUE;
    }
    return FALSE;
}

BOOL CPropertyPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Enter and Escape inside a page act on the sheet's buttons.
    UINT id = LOWORD(wParam);
    // A zero lParam means that no control sent the command, so a button on the page that uses one
    // of these IDs still reaches CDialog.
    if ((id == IDOK || id == IDCANCEL) && lParam == 0 && m_pSheet && m_pSheet->GetSafeHwnd()) {
        m_pSheet->SendMessage(WM_COMMAND, wParam, 0);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}
