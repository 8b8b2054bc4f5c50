// CPageFunctBtnTiming: when a function starts by itself, how long it runs
// and when its timing starts again, each -1 to 7200 seconds.
#pragma once

#include "text/FunctBtnPage.h"

class CPageFunctBtnTiming : public CFunctBtnPage {
public:
    CPageFunctBtnTiming();
    BOOL AppliesTo(int nFunctionCode) const override;
    void DoDataExchange(CDataExchange* pDX) override;

    int m_nStartTime = -1;
    int m_nDuration = -1;
    int m_nResetTime = -1;
    BOOL m_bStartTimeFixed = 0;
};
