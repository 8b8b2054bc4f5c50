// CBlinkIndicator: the small square before a matching question: white while
// free, grey once paired, and blinking red while selected. Its three
// pictures are the bitmap resources named by the static's text with "T"
// (free), "F" (paired) and "B" (selected, lit) appended; without them it
// paints the squares itself.
#pragma once

#include "foundation/ui/PaletteBitmap.h"
#include "platform/ui/Wnd.h"

class CBlinkIndicator : public CWnd {
public:
    enum { FREE = 0, PAIRED = 1, SELECTED = 2 };

    // Loads the three pictures named by the window's text; on success the
    // control takes the first picture's size.
    BOOL LoadBitmaps();
    BOOL LoadBitmaps(const CString& strBaseName);
    BOOL HasBitmaps() const { return m_bHasBitmaps; }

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
    CPaletteBitmap m_Bitmaps[3];
    BOOL m_bHasBitmaps = FALSE;
};
