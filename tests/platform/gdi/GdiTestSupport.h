// Shared helpers of the drawing tests: a 32-bit memory canvas, pixel
// probes and colour arithmetic.
#pragma once

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"

#include <gtest/gtest.h>

#include <vector>

namespace gditest {

// A memory context with a 32-bit bitmap filled with one colour.
class Canvas {
public:
    Canvas(int w, int h, COLORREF fill = RGB(255, 255, 255)) : m_w(w), m_h(h)
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(w, h, 1, 32, nullptr);
        m_old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, w, h, fill);
        dc.SetBkColor(RGB(255, 255, 255));
    }
    ~Canvas() { dc.SelectObject(m_old); }

    COLORREF At(int x, int y) const { return const_cast<CDC&>(dc).GetPixel(x, y); }
    std::vector<COLORREF> All() const
    {
        std::vector<COLORREF> v;
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x) v.push_back(At(x, y));
        return v;
    }

    CDC dc;
    CBitmap bitmap;

private:
    int m_w, m_h;
    CBitmap* m_old = nullptr;
};

// A pixel a picture is expected to have.
struct Probe {
    int x, y;
    COLORREF color;
};

inline void ExpectProbes(const Canvas& cv, const std::vector<Probe>& probes)
{
    for (const Probe& p : probes) EXPECT_EQ(cv.At(p.x, p.y), p.color) << p.x << "," << p.y;
}

inline COLORREF Mask24(DWORD v)
{
    return v & 0xFFFFFF;
}

} // namespace gditest
