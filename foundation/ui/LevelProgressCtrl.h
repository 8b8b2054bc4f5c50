// CLevelProgressCtrl: the program's progress bar. It paints itself: the
// filled part in a bar colour (or in colours by position ranges), the
// percentage as centred text, and a peak-hold marker that keeps the highest
// position reached for a few seconds after the position falls back.
#pragma once

#include "platform/core/String.h"
#include "platform/ui/ProgressCtrl.h"

class CDC;

class CLevelProgressCtrl : public CProgressCtrl {
public:
    CLevelProgressCtrl();
    ~CLevelProgressCtrl() override;

    void SetRange(int nLower, int nUpper);
    void GetRangeLimits(int& nUpper, int& nLower) const;
    void QueryRange(int& nLower, int& nUpper) const;
    void SetBarColor(COLORREF clr);
    void SetBackColor(COLORREF clr) { m_clrBack = clr; }
    void SetTextColor(COLORREF clr) { m_clrText = clr; }
    void SetColorRanges(int nThreshold1, COLORREF clr1, int nThreshold2, COLORREF clr2, int nThreshold3,
                        COLORREF clr3);
    void SetGradient(int bGradient);
    int IsGradient() const { return m_bGradient; }
    void SetTextFormat(LPCTSTR lpszFormat);
    void ShowText(BYTE bShow) { m_bShowText = bShow; }
    void SetHoldTime(int nMilliseconds) { m_nHoldTime = nMilliseconds; }
    void SetHoldWidth(int nPixels) { m_nHoldWidth = nPixels; }
    int SetPos(int nPos);

    int GetHoldPos() const { return m_nHoldPos; }
    int GetPercent() const { return m_nPercent; }
    int GetStoredPos() const { return m_nPos; }

    // Paints the whole bar on a device context (the window's, or any other).
    void PaintBar(CDC* pDC);

    enum { HOLD_TIMER_ID = 1 };

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnTimer(UINT_PTR nIDEvent) override;

private:
    COLORREF RangeColorAt(int nPos, COLORREF clrStart) const;
    void DropHold();

    int m_nRanges = 0;
    COLORREF m_clrRange[3] = {0, 0, 0};
    int m_nThreshold[3] = {0, 0, 0};
    COLORREF m_clrBar = 0;
    COLORREF m_clrBack = RGB(128, 128, 128);
    COLORREF m_clrText = RGB(0, 0, 0);
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nPos = 0;
    int m_nRangeIndex = 0;
    UINT_PTR m_nHoldTimer = 0;
    CString m_strFormat;
    BYTE m_bShowText = 1;
    int m_nPercent = 0;
    COLORREF m_clrCurrentBar = static_cast<COLORREF>(-1);
    int m_nHoldTime = 6000;
    int m_nHoldWidth = -1;
    int m_nHoldPos = -1;
    BYTE m_bRising = 0;
    int m_bGradient = 0;
};
