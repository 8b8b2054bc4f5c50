/*
 * Shows the offered functions as a tree and keeps the chosen code in step with the sheet. The
 * table is read once when the page opens; from then on selection changes and page changes go
 * through TakeSelection, which stores the code and passes it to the sheet.
 */
#include "text/PageFunctBtnFunction.h"

#include "platform/ui/CommonControls.h"
#include "resources/ids/FunctionPropertySheet.h"
#include "text/FunctionAction.h"
#include "text/SheetFunctBtn.h"

CPageFunctBtnFunction::CPageFunctBtnFunction()
    : CAppPropertyPage(IDD_FUNCTBTN_FUNCTION)
{
}

BOOL CPageFunctBtnFunction::OnInitDialog()
{
    CAppPropertyPage::OnInitDialog();
    m_tree.SubclassDlgItem(IDC_FUNCTBTN_TREE, this);
    if (CWnd* pList = GetDlgItem(IDC_FUNCTBTN_LIST))
        pList->ShowWindow(SW_HIDE);
    m_tree.ShowWindow(SW_SHOW);
    if (m_pHintText)
        SetDlgItemText(IDC_FUNCTBTN_HELPER_TEXT, *m_pHintText);
    m_hSelected = nullptr;
    // The table ends at the row with code FA_UNDEFINED; a null table leaves the tree empty.
    for (const FunctionActionRow* row = m_pFunctionList; row && row->nCode != FA_UNDEFINED; ++row) {
        CString path;
        path.Format("%s\\%s", row->pszCategory, row->pszDescription);
        // The code travels as item data through LONG_PTR, so that a negative code comes back
        // unchanged in TakeSelection.
        HTREEITEM hItem = m_tree.InsertItemPath(path, static_cast<DWORD_PTR>(static_cast<LONG_PTR>(row->nCode)));
        // If a code is listed under several categories, its first row is the one selected.
        if (row->nCode == m_nFunction && !m_hSelected) {
            m_hSelected = hItem;
            m_tree.ExpandAll();
            m_tree.SelectItem(hItem);
        }
    }
    if (!m_hSelected && m_tree.GetRootItem())
        m_tree.EnsureVisible(m_tree.GetRootItem());
    TakeSelection();
    return TRUE;
}

void CPageFunctBtnFunction::TakeSelection()
{
    HTREEITEM hItem = m_tree.GetSafeHwnd() ? m_tree.GetSelectedItem() : nullptr;
    // A category node carries no function.
    if (hItem && m_tree.GetChildItem(hItem))
        hItem = nullptr;
    m_nFunction = hItem ? static_cast<int>(static_cast<LONG_PTR>(m_tree.GetItemData(hItem))) : FA_DO_NOTHING;
    if (m_pSheet)
        m_pSheet->SetFunctionCode(m_nFunction);
}

BOOL CPageFunctBtnFunction::OnSetActive()
{
    // The sheet must know the current code before it updates its wizard buttons.
    TakeSelection();
    const BOOL bResult = CAppPropertyPage::OnSetActive();
    if (m_pSheet)
        m_pSheet->UpdateWizardButtons();
    return bResult;
}

LRESULT CPageFunctBtnFunction::OnWizardNext()
{
    TakeSelection();
    // Without a sheet, 0 lets the wizard go on by itself.
    return m_pSheet ? m_pSheet->WizardStep(0, 1) : 0;
}

BOOL CPageFunctBtnFunction::OnKillActive()
{
    TakeSelection();
    return CAppPropertyPage::OnKillActive();
}

BOOL CPageFunctBtnFunction::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const NMHDR* pHdr = reinterpret_cast<const NMHDR*>(lParam);
    if (pHdr && pHdr->idFrom == IDC_FUNCTBTN_TREE && pHdr->code == TVN_SELCHANGED)
        TakeSelection();
    return CAppPropertyPage::OnNotify(wParam, lParam, pResult);
}
