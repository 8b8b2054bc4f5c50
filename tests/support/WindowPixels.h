// What a window and its children show, pixel by pixel, drawn through the
// window layer as a print of the page is.
#pragma once

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/WindowCapture.h"

#include <vector>

namespace testpixels {

struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;
    bool Empty() const { return pixels.empty(); }
    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

// The window's top-left cx x cy pixels; empty when it could not be drawn.
inline WindowPixels DrawnPixels(CWnd& wnd, int cx, int cy)
{
    WindowPixels out;
    CClientDC screen(&wnd);
    CDC memory;
    CBitmap picture;
    if (!memory.CreateCompatibleDC(&screen) || !picture.CreateCompatibleBitmap(&screen, cx, cy))
        return out;
    CBitmap* pOld = memory.SelectObject(&picture);
    if (RenderWindowInto(&wnd, &memory, 0, 0)) {
        out.width = cx;
        out.height = cy;
        out.pixels.reserve(static_cast<size_t>(cx) * static_cast<size_t>(cy));
        for (int y = 0; y < cy; ++y)
            for (int x = 0; x < cx; ++x)
                out.pixels.push_back(memory.GetPixel(x, y));
    }
    memory.SelectObject(pOld);
    return out;
}

} // namespace testpixels
