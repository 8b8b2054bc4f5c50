// CSheetFunctBtn: the tabbed sheet in which authors edit a function action:
// the Function page chooses the function, the other pages edit what it
// needs. Tabs whose page does not apply to the chosen function are marked.
#pragma once

#include "foundation/ui/AppPropertySheet.h"
#include "platform/ui/ImageList.h"

#include <vector>

class CFunctBtnPage;

class CSheetFunctBtn : public CAppPropertySheet {
public:
    explicit CSheetFunctBtn(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CSheetFunctBtn() override;

    // Adds an optional page after the Function page.
    void AddFunctionPage(CFunctBtnPage* pPage);
    // Chooses the function and marks every optional tab: 1 applies, 0 not.
    void SetFunctionCode(int nCode);
    int GetFunctionCode() const { return m_nFunction; }
    // The mark of an optional page's tab (by its index among the pages).
    int GetTabMark(int nPage) const;
    // As a wizard: the template of the page a step from the page at nFrom
    // goes to, passing over the pages the function does not need; -1 when
    // there is none that way.
    LRESULT WizardStep(int nFrom, int nStep) const;
    // As a wizard: Back unless on the first page, Next while a later page
    // applies, Finish on the last page the function needs.
    void UpdateWizardButtons();

    BOOL OnInitDialog() override;

private:
    int m_nFunction = -1;
    std::vector<CFunctBtnPage*> m_optional; // in tab order after the first
    std::vector<int> m_marks;
    CImageList m_tabImages; // the marks the tabs show
};
