// CFunctBtnPage: what every optional page of the function property sheet
// shares: the sheet it reads the chosen function from, its tab, and whether
// it applies to that function. A page that does not apply disables its
// controls when it becomes active.
#pragma once

#include "foundation/ui/AppPropertyPage.h"

class CSheetFunctBtn;

class CFunctBtnPage : public CAppPropertyPage {
public:
    explicit CFunctBtnPage(UINT nIDTemplate);

    void SetSheet(CSheetFunctBtn* pSheet) { m_pSheet = pSheet; }
    void SetTabIndex(int nIndex) { m_nTabIndex = nIndex; }
    int GetTabIndex() const { return m_nTabIndex; }
    BOOL Applies() const { return m_bApplies; }

    // TRUE when the page edits something the function needs.
    virtual BOOL AppliesTo(int nFunctionCode) const = 0;
    // The chosen function of the sheet (-2 without a sheet).
    int GetFunctionCode() const;

    BOOL OnSetActive() override;

protected:
    // Enables or disables every child control.
    void EnableControls(BOOL bEnable);

    CSheetFunctBtn* m_pSheet = nullptr;
    int m_nTabIndex = -1;
    BOOL m_bApplies = TRUE;
};
