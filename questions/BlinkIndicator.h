// CBlinkIndicator: the small square before a matching question: white while
// free, grey once paired, and blinking red while selected.
#pragma once

#include "platform/ui/Wnd.h"

class CBlinkIndicator : public CWnd {
public:
    enum { FREE = 0, PAIRED = 1, SELECTED = 2 };

    void SetState(int nState);
    int GetState() const { return m_nState; }
    void SetBlinkPeriods(int nOn, int nOff);
    void OnPaint() override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnDestroy() override;

private:
    int m_nState = FREE;
    BOOL m_bLit = FALSE;
    int m_nOn = 500;
    int m_nOff = 1500;
};
