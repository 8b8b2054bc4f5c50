// CPageFunctBtnFunction: the first page of the function property sheet: a
// tree of the offered functions by category, the chosen one selected.
#pragma once

#include "foundation/ui/AppPropertyPage.h"
#include "foundation/ui/AppTreeCtrl.h"

struct FunctionActionRow;
class CSheetFunctBtn;

class CPageFunctBtnFunction : public CAppPropertyPage {
public:
    CPageFunctBtnFunction();

    void SetSheet(CSheetFunctBtn* pSheet) { m_pSheet = pSheet; }
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    LRESULT OnWizardNext() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    CAppTreeCtrl& GetTree() { return m_tree; }
    // Takes the tree's selection as the chosen function (-2 without one)
    // and tells the sheet.
    void TakeSelection();

    int m_nFunction = -1;
    const CString* m_pHintText = nullptr;
    const FunctionActionRow* m_pFunctionList = nullptr;
    HTREEITEM m_hSelected = nullptr;

private:
    CSheetFunctBtn* m_pSheet = nullptr;
    CAppTreeCtrl m_tree;
};
