#include "text/FunctBtnPage.h"

#include "text/SheetFunctBtn.h"

CFunctBtnPage::CFunctBtnPage(UINT nIDTemplate)
    : CAppPropertyPage(nIDTemplate)
{
}

int CFunctBtnPage::GetFunctionCode() const
{
    return m_pSheet ? m_pSheet->GetFunctionCode() : -2;
}

BOOL CFunctBtnPage::OnSetActive()
{
    m_bApplies = AppliesTo(GetFunctionCode());
    EnableControls(m_bApplies);
    return CAppPropertyPage::OnSetActive();
}

void CFunctBtnPage::EnableControls(BOOL bEnable)
{
    for (CWnd* p = GetWindow(GW_CHILD); p; p = p->GetWindow(GW_HWNDNEXT))
        p->EnableWindow(bEnable);
}
