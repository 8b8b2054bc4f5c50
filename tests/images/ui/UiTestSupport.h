// A memory canvas for the drawing tests of the image folder.
#pragma once

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"

namespace imageuitest {

class Canvas {
public:
    Canvas(int w, int h, COLORREF fill = RGB(128, 128, 128))
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(w, h, 1, 32, nullptr);
        m_old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, w, h, fill);
    }
    ~Canvas() { dc.SelectObject(m_old); }
    COLORREF At(int x, int y) { return dc.GetPixel(x, y) & 0xFFFFFF; }

    CDC dc;
    CBitmap bitmap;

private:
    CBitmap* m_old = nullptr;
};

} // namespace imageuitest
