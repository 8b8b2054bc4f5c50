// CSliderCtrl: the track bar ("msctls_trackbar32"). Moving it sends
// WM_HSCROLL (WM_VSCROLL when vertical) with TB_ codes to the parent.
#pragma once

#include "platform/ui/CommonControls.h"
#include "platform/ui/Wnd.h"

class CSliderCtrl : public CWnd {
public:
    CSliderCtrl();
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    using CWnd::Create;
    void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE);
    void GetRange(int& nMin, int& nMax) const;
    void SetRangeMin(int nMin, BOOL bRedraw = FALSE);
    void SetRangeMax(int nMax, BOOL bRedraw = FALSE);
    int GetRangeMin() const;
    int GetRangeMax() const;
    int GetPos() const;
    void SetPos(int nPos);
    void SetTicFreq(int nFreq);
    int SetPageSize(int nSize);
    int GetPageSize() const;
    int SetLineSize(int nSize);
    int GetLineSize() const;
};
