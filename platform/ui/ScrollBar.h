// CScrollBar: scroll bar controls (class "SCROLLBAR").
#pragma once

#include "platform/ui/ControlMessages.h"
#include "platform/ui/Wnd.h"

#include <algorithm>

// Turns position and range calls into SBM_ messages through Send, so the object holds no scroll
// state itself and the calls need a created window.
class CScrollBar : public CWnd {
public:
    CScrollBar() = default;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int GetScrollPos() const { return static_cast<int>(Send(SBM_GETPOS)); }
    int SetScrollPos(int nPos, BOOL bRedraw = TRUE) { return static_cast<int>(Send(SBM_SETPOS, static_cast<WPARAM>(nPos), bRedraw)); }
    void GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const
    {
        Send(SBM_GETRANGE, reinterpret_cast<WPARAM>(lpMinPos), reinterpret_cast<LPARAM>(lpMaxPos));
    }
    void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE)
    {
        Send(bRedraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(nMinPos), nMaxPos);
    }
    BOOL SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE)
    {
        Send(SBM_SETSCROLLINFO, static_cast<WPARAM>(bRedraw), reinterpret_cast<LPARAM>(lpScrollInfo));
        // TRUE whatever the control answered; its reply, the resulting position, is dropped.
        return TRUE;
    }
    BOOL GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL)
    {
        // Replaces the caller's own mask, so the fields wanted must be named in nMask.
        lpScrollInfo->fMask = nMask;
        return static_cast<BOOL>(Send(SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(lpScrollInfo)));
    }
    int GetScrollLimit()
    {
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
        GetScrollInfo(&si, si.fMask);
        // The last position at which a full page fits: range 0 to 99 with page 10 gives 99 - 9 =
        // 90. A page of 0 or 1 takes nothing off.
        return si.nMax - std::max<int>(static_cast<int>(si.nPage) - 1, 0);
    }
    void ShowScrollBar(BOOL bShow = TRUE) { ShowWindow(bShow ? SW_SHOW : SW_HIDE); }
    // Only 3 disables, and then the whole control; a flag for a single arrow leaves both working.
    BOOL EnableScrollBar(UINT nArrowFlags = 0) { return EnableWindow(nArrowFlags != 3); }

protected:
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return const_cast<CScrollBar*>(this)->SendMessage(message, wParam, lParam);
    }
};
