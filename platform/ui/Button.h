// CButton: push buttons, check boxes, radio buttons, group boxes and
// owner-drawn buttons (class "BUTTON").
#pragma once

#include "platform/ui/ControlMessages.h"
#include "platform/ui/Wnd.h"

// Wraps a "BUTTON" window in typed calls, nearly all of which turn into one message through Send,
// so the state lives in the control and not in this object. Owner drawing runs the other way:
// OnChildNotify receives the WM_DRAWITEM and calls the virtual DrawItem. An override that draws
// must not call the base version, which marks the item as undrawn.
class CButton : public CWnd {
public:
    CButton() = default;
    BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int GetCheck() const { return static_cast<int>(Send(BM_GETCHECK)); }
    void SetCheck(int nCheck) { Send(BM_SETCHECK, static_cast<WPARAM>(nCheck)); }
    UINT GetState() const { return static_cast<UINT>(Send(BM_GETSTATE)); }
    void SetState(BOOL bHighlight) { Send(BM_SETSTATE, static_cast<WPARAM>(bHighlight)); }
    UINT GetButtonStyle() const { return GetStyle() & 0xFFFF; }
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE) { Send(BM_SETSTYLE, nStyle, bRedraw); }
    HBITMAP SetBitmap(HBITMAP hBitmap) { return reinterpret_cast<HBITMAP>(Send(BM_SETIMAGE, 0, reinterpret_cast<LPARAM>(hBitmap))); }
    HICON SetIcon(HICON hIcon) { return reinterpret_cast<HICON>(Send(BM_SETIMAGE, 1, reinterpret_cast<LPARAM>(hIcon))); }
    void Click() { Send(BM_CLICK); }

    // Owner-drawn buttons draw themselves here (the reflected WM_DRAWITEM).
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    bool m_bDrawItemDefault = false;
    // Lets the const getters use SendMessage, which is called on a non-const object; constness
    // here promises nothing about what the message does.
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return const_cast<CButton*>(this)->SendMessage(message, wParam, lParam);
    }
};
