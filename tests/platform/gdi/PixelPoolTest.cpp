#include "GdiTestSupport.h"

#include "platform/gdi/PixelPool.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/Wnd.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using gditest::Canvas;

namespace {

class PixelPool : public ::testing::Test {
protected:
    void SetUp() override { platform::EmptyPixelPool(); }
    void TearDown() override { platform::EmptyPixelPool(); }
};

// A page's windows and bitmaps are made again on every page change: the
// pixels of one that is gone serve the next of the same size, once that
// size has been asked for again and again.
TEST_F(PixelPool, AFreedBitmapsPixelsServeTheNextOfItsSize)
{
    for (int i = 0; i < platform::kPixelPoolAskedBeforeKept - 1; ++i) {
        {
            Canvas early(400, 300);
        }
        EXPECT_EQ(platform::PixelPoolNow().nFreeBuffers, 0u) << "a size asked for " << i + 1 << " times is not kept";
    }
    {
        Canvas again(300, 400);
        EXPECT_EQ(platform::PixelPoolNow().nFreeBuffers, 0u);
    }
    EXPECT_EQ(platform::PixelPoolNow().nFreeBuffers, 1u);
    EXPECT_EQ(platform::PixelPoolNow().nFreeBytes, 400u * 300u * 4u);
    {
        Canvas other(401, 300);
        EXPECT_EQ(platform::PixelPoolNow().nFreeBuffers, 1u);
        Canvas same(400, 300, RGB(1, 2, 3));
        EXPECT_EQ(platform::PixelPoolNow().nFreeBuffers, 0u);
        // Reused pixels are the new bitmap's own.
        EXPECT_EQ(same.At(399, 299), RGB(1, 2, 3));
    }
    EXPECT_EQ(platform::PixelPoolNow().nFreeBuffers, 1u) << "only the size asked for again";
}

// A destroyed window gives its surface back.
TEST_F(PixelPool, ADestroyedWindowsSurfaceGoesBack)
{
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_OVERLAPPEDWINDOW, 0, 0, 400, 400, nullptr, nullptr));
    CWnd child;
    ASSERT_TRUE(child.Create(nullptr, "child", WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 240), &top, 1));
    {
        CClientDC dc(&child);
        dc.FillSolidRect(0, 0, 320, 240, RGB(9, 9, 9));
    }
    platform::EmptyPixelPool();
    for (int i = 0; i < platform::kPixelPoolAskedBeforeKept; ++i) {
        // Its size asked for again (as a page's windows are on every visit).
        Canvas sameSize(320, 240);
    }
    platform::EmptyPixelPool();
    child.DestroyWindow();
    EXPECT_GE(platform::PixelPoolNow().nFreeBytes, 320u * 240u * 4u);
    top.DestroyWindow();
}

// Page-sized pictures are mapped on their own (in whole 2 MB extents when
// that wastes little) and the rest come from the allocator: every size,
// either side of those bounds, holds its pixels to the last one, goes back
// to the pool, serves again and is given back to the system.
TEST_F(PixelPool, PicturesOfEverySizeKeepTheirPixelsThroughTheirReuse)
{
    const struct {
        int w, h;
    } sizes[] = {{796, 615},  // a page: just under one 2 MB extent
                 {512, 1024}, // exactly one extent
                 {1024, 1024}, // two extents
                 {1000, 300},  // 1.2 MB: rounding up would waste too much
                 {640, 480},   // under a megabyte
                 {1023, 1023}, // just under two extents
                 {1600, 1200}}; // large and not near an extent
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        platform::EmptyPixelPool();
        for (int i = 0; i <= platform::kPixelPoolAskedBeforeKept; ++i) {
            const COLORREF colour = RGB(10 * i, 255 - 10 * i, 7);
            Canvas canvas(size.w, size.h, colour);
            canvas.dc.SetPixel(size.w - 1, size.h - 1, RGB(1, 2, 3));
            EXPECT_EQ(canvas.At(0, 0), colour);
            EXPECT_EQ(canvas.At(size.w - 2, size.h - 1), colour);
            EXPECT_EQ(canvas.At(size.w - 1, size.h - 1), RGB(1, 2, 3));
        }
        const std::size_t nBytes = static_cast<std::size_t>(size.w) * static_cast<std::size_t>(size.h) * 4u;
        if (nBytes <= platform::kPixelPoolBytes) {
            EXPECT_EQ(platform::PixelPoolNow().nFreeBytes, nBytes) << "kept for the next of its size";
        }
        platform::EmptyPixelPool();
        EXPECT_EQ(platform::PixelPoolNow().nFreeBuffers, 0u);
    }
}

TEST_F(PixelPool, KeepsNoMoreThanItsLimitAndNoSmallBuffers)
{
    {
        Canvas small(16, 16);
    }
    EXPECT_EQ(platform::PixelPoolNow().nFreeBuffers, 0u);
    {
        std::vector<std::unique_ptr<Canvas>> many;
        for (int i = 0; i < 40 * platform::kPixelPoolAskedBeforeKept; ++i)
            many.push_back(std::make_unique<Canvas>(1024, 256 + i % 40));
    }
    EXPECT_LE(platform::PixelPoolNow().nFreeBytes, platform::kPixelPoolBytes);
    EXPECT_GT(platform::PixelPoolNow().nFreeBuffers, 0u);
}

// A copy between two places of one large bitmap reads the source before
// it writes: overlapping rectangles move as a whole, in either direction.
TEST_F(PixelPool, OverlappingCopyWithinOneBitmapMovesThePicture)
{
    for (const int nShift : {-7, 7}) {
        Canvas c(300, 300, RGB(255, 255, 255));
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; x += 3)
                c.dc.SetPixel(x, y, RGB(x % 256, y % 256, 9));
        ASSERT_TRUE(c.dc.BitBlt(50 + nShift, 50, 200, 200, &c.dc, 50, 50, SRCCOPY));
        for (int y = 50; y < 250; y += 17)
            for (int x = 51; x < 249; x += 3)
                EXPECT_EQ(c.At(x + nShift, y), RGB(x % 256, y % 256, 9)) << nShift << " " << x << "," << y;
    }
}

// A copy from one bitmap to another of a rectangle partly outside the
// source leaves the destination as it was where the source has nothing.
TEST_F(PixelPool, CopyFromBeyondTheSourceLeavesTheDestination)
{
    Canvas src(200, 200, RGB(10, 20, 30));
    Canvas dst(200, 200, RGB(200, 100, 50));
    ASSERT_TRUE(dst.dc.BitBlt(0, 0, 200, 200, &src.dc, 100, 100, SRCCOPY));
    EXPECT_EQ(dst.At(50, 50), RGB(10, 20, 30));
    EXPECT_EQ(dst.At(150, 150), RGB(200, 100, 50));
    ASSERT_TRUE(dst.dc.BitBlt(0, 0, 200, 200, &src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.At(150, 150), RGB(10, 20, 30));
}

} // namespace
