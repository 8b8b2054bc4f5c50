// CPageFunctBtnExe: the program, document or address an "external" function
// runs (at most 255 characters).
#pragma once

#include "text/FunctBtnPage.h"

class CPageFunctBtnExe : public CFunctBtnPage {
public:
    CPageFunctBtnExe();
    BOOL AppliesTo(int nFunctionCode) const override { return nFunctionCode == 6; }
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CString m_strCommand;
};
