#include "text/SheetFunctBtn.h"

#include "platform/ui/TabCtrl.h"
#include "text/FunctBtnPage.h"

CSheetFunctBtn::CSheetFunctBtn(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CAppPropertySheet(pszCaption, pParentWnd, iSelectPage)
{
}

CSheetFunctBtn::~CSheetFunctBtn() = default;

void CSheetFunctBtn::AddFunctionPage(CFunctBtnPage* pPage)
{
    pPage->SetSheet(this);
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
    return 1;
}

BOOL CSheetFunctBtn::OnInitDialog()
{
    const BOOL bResult = CAppPropertySheet::OnInitDialog();
    SetFunctionCode(m_nFunction);
    return bResult;
}
