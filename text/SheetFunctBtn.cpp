/*
 * Keeps one mark per optional page and uses it both as the image on the page's tab and to decide
 * where the wizard goes next. SetFunctionCode recomputes the marks through AppliesTo, and
 * WizardStep reads them back through GetTabMark. m_optional and m_marks run in parallel, so they
 * must grow together. The sheet does not delete the pages it is given.
 */
#include "text/SheetFunctBtn.h"

#include "platform/ui/TabCtrl.h"
#include "resources/ids/FunctionPropertySheet.h"
#include "text/FunctBtnPage.h"

CSheetFunctBtn::CSheetFunctBtn(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CAppPropertySheet(pszCaption, pParentWnd, iSelectPage)
{
}

CSheetFunctBtn::~CSheetFunctBtn()
{
    // The tabs let go of the marks before they go.
    if (CTabCtrl* pTab = GetSafeHwnd() ? GetTabControl() : nullptr)
        pTab->SetImageList(nullptr);
    m_tabImages.DeleteImageList();
}

void CSheetFunctBtn::AddFunctionPage(CFunctBtnPage* pPage)
{
    pPage->SetSheet(this);
    // Read before AddPage, so the count is the index the new page is about to get: 1 when only the
    // Function page is there.
    pPage->SetTabIndex(GetPageCount());
    AddPage(pPage);
    m_optional.push_back(pPage);
    m_marks.push_back(1);
}

void CSheetFunctBtn::SetFunctionCode(int nCode)
{
    m_nFunction = nCode;
    for (size_t i = 0; i < m_optional.size(); ++i) {
        m_marks[i] = m_optional[i]->AppliesTo(nCode) ? 1 : 0;
        // The code may be set before the window exists; then only the marks change, and
        // OnInitDialog puts them on the tabs later.
        CTabCtrl* pTab = GetSafeHwnd() ? GetTabControl() : nullptr;
        if (pTab && pTab->GetSafeHwnd()) {
            TCITEM item{};
            item.mask = TCIF_IMAGE;
            item.iImage = m_marks[i];
            pTab->SetItem(m_optional[i]->GetTabIndex(), &item);
        }
    }
    UpdateWizardButtons();
}

LRESULT CSheetFunctBtn::WizardStep(int nFrom, int nStep) const
{
    // With page 1 marked 0 and page 2 marked 1, a step of 1 from page 0 gives the template of page
    // 2. nStep must not be 0.
    for (int i = nFrom + nStep; i >= 0 && i < GetPageCount(); i += nStep) {
        // The first page (the function) and the pages that apply.
        if (i > 0 && !GetTabMark(i))
            continue;
        if (CPropertyPage* pPage = GetPage(i))
            return static_cast<LRESULT>(pPage->m_nIDTemplate);
    }
    return -1;
}

void CSheetFunctBtn::UpdateWizardButtons()
{
    if (!IsWizard() || !GetSafeHwnd())
        return;
    const int nActive = GetActiveIndex();
    DWORD dwFlags = nActive > 0 ? PSWIZB_BACK : 0;
    dwFlags |= WizardStep(nActive, 1) >= 0 ? PSWIZB_NEXT : PSWIZB_FINISH;
    SetWizardButtons(dwFlags);
}

int CSheetFunctBtn::GetTabMark(int nPage) const
{
    for (size_t i = 0; i < m_optional.size(); ++i)
        if (m_optional[i]->GetTabIndex() == nPage)
            return m_marks[i];
    // Pages that were not added through AddFunctionPage, such as the Function page, count as
    // applying.
    return 1;
}

BOOL CSheetFunctBtn::OnInitDialog()
{
    const BOOL bResult = CAppPropertySheet::OnInitDialog();
    CTabCtrl* pTab = GetTabControl();
    if (pTab && pTab->GetSafeHwnd()) {
        // Counted before the images are set, since they can widen the tabs and change the number
        // of rows.
        const int nRows = pTab->GetRowCount();
        if (!m_tabImages.GetSafeHandle())
            m_tabImages.Create(IDB_FUNCTBTN_TAB_MARKS, 15, 1, RGB(0, 0, 0));
        if (m_tabImages.GetSafeHandle())
            pTab->SetImageList(&m_tabImages);
        for (int i = 0; i < pTab->GetItemCount(); ++i) {
            TCITEM item{};
            item.mask = TCIF_IMAGE;
            item.iImage = 0;
            pTab->SetItem(i, &item);
        }
        SetFunctionCode(m_nFunction);
        // Tabs that take more room with their marks may need another row:
        // the pages are laid out anew below it.
        if (pTab->GetRowCount() != nRows)
            SetActivePage(0);
    } else {
        SetFunctionCode(m_nFunction);
    }
    return bResult;
}
