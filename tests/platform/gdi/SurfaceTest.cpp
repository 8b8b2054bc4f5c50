#include "platform/gdi/DC.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/Wnd.h"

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

} // namespace
