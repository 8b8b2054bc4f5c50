// CPageFunctBtnToc: the page a jump goes to and the navigation scope a
// "jump and return" keeps.
#pragma once

#include "foundation/GuidValue.h"
#include "text/FunctBtnPage.h"

class CPageHost;

class CPageFunctBtnToc : public CFunctBtnPage {
public:
    CPageFunctBtnToc();
    BOOL AppliesTo(int nFunctionCode) const override { return nFunctionCode == 0 || nFunctionCode == 1; }
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CPageHost* m_pMentoraView = nullptr;
    int m_nBookId = -1;
    CGuidValue m_PageGuid{1};
    CString m_strBookName;
    CString m_strPageName = "?";
    int m_nScope = 0;
};
