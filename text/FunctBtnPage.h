// CFunctBtnPage: what every optional page of the function property sheet
// shares: the sheet it reads the chosen function from, its tab, and whether
// it applies to that function. A page that does not apply disables its
// controls when it becomes active.
#pragma once

#include "foundation/ui/AppPropertyPage.h"

class CPmtStore;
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
    LRESULT OnWizardNext() override;
    LRESULT OnWizardBack() override;

    // Brings a media file named on a page into the course: a disk file is
    // copied in under its file name, which becomes the name; any other name
    // must be a file of the course already. FALSE after the message, with
    // the name emptied when it names nothing.
    static BOOL ImportIntoCourse(CPmtStore* pStore, CString& strName, const char* pszMissing);

protected:
    // Enables or disables every child control.
    void EnableControls(BOOL bEnable);

    CSheetFunctBtn* m_pSheet = nullptr;
    int m_nTabIndex = -1;
    BOOL m_bApplies = TRUE;
};
