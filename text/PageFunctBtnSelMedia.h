// CPageFunctBtnSelMedia: the media file of the media functions (at most 256
// characters), chosen with the view's media chooser.
#pragma once

#include "text/FunctBtnPage.h"

class CPageHost;
class CPmtStore;

class CPageFunctBtnSelMedia : public CFunctBtnPage {
public:
    CPageFunctBtnSelMedia();
    BOOL AppliesTo(int nFunctionCode) const override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    int m_nMediaKind = 2;
    CString m_strMediaFile;
    CPmtStore* m_pmtData = nullptr;
    CPageHost* m_pView = nullptr;
};
