// A memory canvas for the drawing tests of the image folder.
#pragma once

#include "images/PackedDib.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Dib.h"

#include <vector>

namespace imageuitest {

// A packed 24-bit DIB whose pixel (x, y), counted from the bottom row as
// the rows are stored, is colour(x, y).
template <typename ColourOf>
std::vector<BYTE> Dib24(int w, int h, ColourOf colour)
{
    const int row = static_cast<int>(DibRowBytes(w, 24));
    std::vector<BYTE> dib(40 + static_cast<size_t>(row) * h, 0);
    images::PutInfoHeader(dib.data(), w, h, 24, BI_RGB, static_cast<DWORD>(row * h), 0, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = colour(x, y);
            BYTE* p = dib.data() + 40 + static_cast<size_t>(y) * row + 3 * static_cast<size_t>(x);
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    return dib;
}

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
