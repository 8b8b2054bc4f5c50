// CPageFunctBtnSize: a function button's face: size (10 to 640), whether
// readers see it, face and rollover pictures, border look and face text.
#pragma once

#include "text/FunctBtnPage.h"

class CPmtStore;

class CPageFunctBtnSize : public CFunctBtnPage {
public:
    CPageFunctBtnSize();
    // The face applies to every function.
    BOOL AppliesTo(int nFunctionCode) const override { return TRUE; }
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    int m_nWidth = 100;
    int m_nHeight = 100;
    int m_bShowInReader = 1;
    CString m_strFaceImage;
    int m_nBorder = 0;
    CString m_strFaceText;
    CString m_strRolloverImage;
    CPmtStore* m_pmtData = nullptr;
};
