// Whether a skinned window keeps its controls inside the frame its skin
// paints round it. The frame is read from the painted skin itself (where the
// middle's texture begins), so the check holds for the artwork as it is
// drawn and for whatever margin the window grows by.
#pragma once

#include "foundation/ui/SkinBitmaps.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Wnd.h"

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace skintest {

// The colours of the middle tile: what the skin shows inside its frame.
inline std::set<COLORREF> MiddleColours()
{
    std::set<COLORREF> out;
    BITMAP bm{};
    if (!g_bmpSkinMiddle.GetBitmap(&bm))
        return out;
    CDC dc;
    if (!dc.CreateCompatibleDC(nullptr))
        return out;
    CBitmap* pOld = dc.SelectObject(&g_bmpSkinMiddle);
    for (int y = 0; y < bm.bmHeight; ++y)
        for (int x = 0; x < bm.bmWidth; ++x)
            out.insert(dc.GetPixel(x, y));
    dc.SelectObject(pOld);
    return out;
}

// The part of the window's client area inside the frame its skin paints:
// along the middle row and column, the first pixel from each edge after
// which only the middle's colours follow (up to the middle of the window).
inline CRect InsideTheFrame(CWnd& wnd, const std::set<COLORREF>& middle)
{
    CRect rc;
    wnd.GetClientRect(&rc);
    CDC dc;
    CBitmap picture;
    if (!dc.CreateCompatibleDC(nullptr) || !picture.CreateBitmap(rc.Width(), rc.Height(), 1, 32, nullptr))
        return CRect();
    CBitmap* pOld = dc.SelectObject(&picture);
    PaintSkinBackground(&wnd, &dc, &g_bmpSkinTop, &g_bmpSkinUpperRight, &g_bmpSkinRight, &g_bmpSkinLowerRight,
                        &g_bmpSkinBottom, &g_bmpSkinLowerLeft, &g_bmpSkinLeft, &g_bmpSkinUpperLeft,
                        &g_bmpSkinMiddlePalette, g_bmpSkinMiddlePalette.GetPalette());
    auto framed = [&](int x, int y) { return middle.count(dc.GetPixel(x, y)) == 0; };
    const int midX = rc.Width() / 2;
    const int midY = rc.Height() / 2;
    CRect inside(0, 0, rc.Width(), rc.Height());
    for (int x = 0; x < midX; ++x)
        if (framed(x, midY))
            inside.left = x + 1;
    for (int x = rc.Width() - 1; x >= midX; --x)
        if (framed(x, midY))
            inside.right = x;
    for (int y = 0; y < midY; ++y)
        if (framed(midX, y))
            inside.top = y + 1;
    for (int y = rc.Height() - 1; y >= midY; --y)
        if (framed(midX, y))
            inside.bottom = y;
    dc.SelectObject(pOld);
    return inside;
}

// One line for each shown control, at any depth (the controls of a sheet's
// pages too), that stands on or past the frame of the window's skin, as the
// window is now; none when all stand inside.
inline std::vector<std::string> ControlsOnTheFrame(CWnd& wnd)
{
    static const std::set<COLORREF> middle = MiddleColours();
    std::vector<std::string> out;
    const CRect inside = InsideTheFrame(wnd, middle);
    if (inside.Width() <= 0 || inside.Height() <= 0) {
        out.push_back("no frame painted");
        return out;
    }
    std::vector<CWnd*> pending;
    for (CWnd* p = wnd.GetWindow(GW_CHILD); p; p = p->GetWindow(GW_HWNDNEXT))
        pending.push_back(p);
    while (!pending.empty()) {
        CWnd* pChild = pending.back();
        pending.pop_back();
        if (!pChild->IsWindowVisible())
            continue;
        for (CWnd* p = pChild->GetWindow(GW_CHILD); p; p = p->GetWindow(GW_HWNDNEXT))
            pending.push_back(p);
        CRect rc;
        pChild->GetWindowRect(&rc);
        wnd.ScreenToClient(&rc);
        if (rc.IsRectEmpty())
            continue;
        if (rc.left >= inside.left && rc.top >= inside.top && rc.right <= inside.right && rc.bottom <= inside.bottom)
            continue;
        CString text;
        pChild->GetWindowText(text);
        std::ostringstream line;
        line << "control " << pChild->GetDlgCtrlID() << " \"" << text.GetString() << "\" at (" << rc.left << ", "
             << rc.top << ")-(" << rc.right << ", " << rc.bottom << "), inside the frame: (" << inside.left << ", "
             << inside.top << ")-(" << inside.right << ", " << inside.bottom << ")";
        out.push_back(line.str());
    }
    return out;
}

} // namespace skintest
