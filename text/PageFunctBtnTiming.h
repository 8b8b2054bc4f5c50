// CPageFunctBtnTiming: when a function starts by itself, how long it runs
// and when its timing starts again, each -1 to 7200 seconds.
#pragma once

#include "text/FunctBtnPage.h"

class CPageFunctBtnTiming : public CFunctBtnPage {
public:
    CPageFunctBtnTiming();
    BOOL AppliesTo(int nFunctionCode) const override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Beyond the page's own enabling: only the times the function keeps are
    // offered, and with the start time fixed its start and reset neither.
    BOOL OnSetActive() override;

    int m_nStartTime = -1;
    int m_nDuration = -1;
    int m_nResetTime = -1;
    // Set by an owner that starts the function itself.
    BOOL m_bStartTimeFixed = 0;
};
