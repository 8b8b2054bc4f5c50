#include "platform/gdi/DC.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/WindowSurfaces.h"

#include <gtest/gtest.h>

namespace {

// A window's drawing surface takes no more memory than it may, whatever size
// the window is given: sizes read from a damaged file reach it through the
// windows' geometry. The window keeps its size; what lies beyond the surface
// is not drawn.
TEST(Surface, AWindowMovedToAHugeSizeStillDraws)
{
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    CWnd child;
    ASSERT_TRUE(child.Create(nullptr, "child", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &top, 1));
    child.MoveWindow(0, 0, 0x40000000, 0x40000000, TRUE);
    CRect rc;
    child.GetClientRect(&rc);
    EXPECT_GT(rc.Width(), 100000);
    EXPECT_GT(rc.Height(), 100000);
    {
        CClientDC dc(&child);
        dc.SetPixel(3, 4, RGB(10, 20, 30));
        EXPECT_EQ(dc.GetPixel(3, 4), RGB(10, 20, 30));
    }
    child.DestroyWindow();
    top.DestroyWindow();
}

// A window that paints a pattern of 16-pixel cells, each cell's colour
// from its place in the window, wherever it is asked to paint.
class PatternWnd : public CWnd {
public:
    static COLORREF Cell(int x, int y) { return RGB((x / 16) * 37 % 256, (y / 16) * 53 % 256, 128); }
    int paints = 0;

protected:
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnPaint() override
    {
        ++paints;
        CPaintDC dc(this);
        const CRect rc = dc.m_ps.rcPaint;
        for (int y = rc.top / 16 * 16; y < rc.bottom; y += 16)
            for (int x = rc.left / 16 * 16; x < rc.right; x += 16)
                dc.FillSolidRect(x, y, 16, 16, Cell(x, y));
    }
};

// A window whose size claims far more than its parent shows (an element
// whose record says 32767 x 32767 on a page) holds pixels for the part that
// can be seen only; moved under its parent (a page scrolled), the part that
// comes into sight is painted where it belongs, and drawing and reading
// through a window context work wherever the window can be seen.
// (Each such window held a surface of 32767 x 2048, 256 MB, filled at
// every size change.)
TEST(Surface, AWindowLargerThanItsParentHoldsWhatCanBeSeenAndPaintsWhatComesIntoSight)
{
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    top.ShowWindow(SW_SHOW);
    CRect rcTop;
    top.GetClientRect(&rcTop);
    const long long nSeen = static_cast<long long>(rcTop.Width()) * rcTop.Height();
    PatternWnd huge;
    ASSERT_TRUE(huge.Create(nullptr, "huge", WS_CHILD | WS_VISIBLE, CRect(20, 30, 20 + 32767, 30 + 32767), &top, 1));
    huge.UpdateWindow();
    EXPECT_GE(huge.paints, 1);
    EXPECT_GT(platform::WindowSurfacePixels(huge.GetSafeHwnd()), 0);
    EXPECT_LE(platform::WindowSurfacePixels(huge.GetSafeHwnd()), nSeen);
    CRect rc;
    huge.GetClientRect(&rc);
    EXPECT_EQ(rc.Width(), 32767);
    EXPECT_EQ(rc.Height(), 32767);
    EXPECT_EQ(platform::ShownPixel(huge.GetSafeHwnd(), POINT{5, 7}), PatternWnd::Cell(5, 7));
    EXPECT_EQ(platform::ShownPixel(huge.GetSafeHwnd(), POINT{200, 150}), PatternWnd::Cell(200, 150));

    // Moved far up and left under its parent, as a page scrolls: the parts
    // shown now are painted with their own cells.
    const struct {
        int x, y;
    } places[] = {{-5000, -3000}, {-32700, -32700}, {-4990, -2970}, {0, 0}};
    for (const auto& at : places) {
        SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
        huge.MoveWindow(at.x, at.y, 32767, 32767, TRUE);
        huge.UpdateWindow();
        for (const POINT inTop : {POINT{10, 10}, POINT{60, 50}, POINT{rcTop.right - 5, rcTop.bottom - 5}}) {
            const POINT p{inTop.x - at.x, inTop.y - at.y};
            if (p.x >= 32767 || p.y >= 32767)
                continue;
            EXPECT_EQ(platform::ShownPixel(huge.GetSafeHwnd(), p), PatternWnd::Cell(p.x, p.y)) << p.x << "," << p.y;
        }
        EXPECT_LE(platform::WindowSurfacePixels(huge.GetSafeHwnd()), nSeen);
        // A window context draws and reads where the window shows.
        CClientDC dc(&huge);
        const POINT p{30 - at.x, 40 - at.y};
        dc.SetPixel(p.x, p.y, RGB(1, 2, 3));
        EXPECT_EQ(dc.GetPixel(p.x, p.y), RGB(1, 2, 3));
        EXPECT_EQ(platform::ShownPixel(huge.GetSafeHwnd(), p), RGB(1, 2, 3));
        CRect box;
        EXPECT_NE(dc.GetClipBox(&box), NULLREGION);
        EXPECT_TRUE(box.PtInRect(p));
        EXPECT_LE(static_cast<long long>(box.Width()) * box.Height(), nSeen);
    }

    // Scrolled by its parent (ScrollWindow moves the children): the same.
    top.ScrollWindow(-100, -60);
    huge.UpdateWindow();
    for (const POINT p : {POINT{110, 70}, POINT{180, 120}})
        EXPECT_EQ(platform::ShownPixel(huge.GetSafeHwnd(), p), PatternWnd::Cell(p.x, p.y)) << p.x << "," << p.y;
    EXPECT_LE(platform::WindowSurfacePixels(huge.GetSafeHwnd()), nSeen);
    huge.DestroyWindow();
    top.DestroyWindow();
}

} // namespace
