// CStatic: static texts, pictures and frames (class "STATIC").
#pragma once

#include "platform/ui/ControlMessages.h"
#include "platform/ui/Wnd.h"

// Passes each picture call on as a message and keeps no picture state itself. The setters return
// the handle set before, or null if there was none, and do not free it. The getters cast away
// const to call SendMessage.
class CStatic : public CWnd {
public:
    CStatic() = default;
    BOOL Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xFFFF);

    HICON SetIcon(HICON hIcon) { return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(hIcon))); }
    HICON GetIcon() const { return reinterpret_cast<HICON>(const_cast<CStatic*>(this)->SendMessage(STM_GETICON)); }
    HBITMAP SetBitmap(HBITMAP hBitmap)
    {
        return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
    }
    HBITMAP GetBitmap() const
    {
        return reinterpret_cast<HBITMAP>(const_cast<CStatic*>(this)->SendMessage(STM_GETIMAGE, IMAGE_BITMAP));
    }
};
