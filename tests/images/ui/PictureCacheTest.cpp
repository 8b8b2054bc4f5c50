// The converted picture the image element keeps between paints: it must
// draw exactly what a direct conversion draws, and be made again whenever
// the picture's content, the size or the stretch mode changes.
#include "UiTestSupport.h"
#include "images/PackedDib.h"
#include "images/PictureCache.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <vector>

using imageuitest::Canvas;

namespace {

// A 24-bit picture whose every pixel differs from its neighbours.
std::vector<BYTE> NoiseDib(int w, int h, unsigned seed)
{
    return imageuitest::Dib24(w, h, [&](int, int) {
        BYTE c[3];
        for (BYTE& v : c) {
            seed = seed * 1103515245u + 12345u;
            v = static_cast<BYTE>(seed >> 16);
        }
        return RGB(c[0], c[1], c[2]);
    });
}

void ExpectSamePixels(Canvas& a, Canvas& b, int w, int h, const char* what)
{
    int differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (a.At(x, y) != b.At(x, y))
                ++differing;
    EXPECT_EQ(differing, 0) << what;
}

TEST(PictureCache, DrawsWhatADirectConversionDraws)
{
    auto dib = NoiseDib(37, 23, 1);
    struct Case {
        const char* what;
        int x, y, w, h, sw, sh;
        int mode;
    } cases[] = {
        {"1:1", 3, 4, 37, 23, 37, 23, COLORONCOLOR},
        {"enlarged", 0, 0, 90, 61, 37, 23, COLORONCOLOR},
        {"reduced", 5, 2, 17, 9, 37, 23, COLORONCOLOR},
        {"smooth", 1, 1, 80, 50, 37, 23, HALFTONE},
        {"part of the picture", 2, 2, 30, 30, 20, 10, COLORONCOLOR},
        {"partly outside", -10, 70, 60, 40, 37, 23, COLORONCOLOR},
    };
    for (const Case& c : cases) {
        Canvas direct(100, 100), cached(100, 100);
        direct.dc.SetStretchBltMode(c.mode);
        cached.dc.SetStretchBltMode(c.mode);
        StretchDIBits(direct.dc.GetSafeHdc(), c.x, c.y, c.w, c.h, 0, 0, c.sw, c.sh, FindDibBits(dib.data()),
                      reinterpret_cast<const BITMAPINFO*>(dib.data()), DIB_RGB_COLORS, SRCCOPY);
        CPictureCache cache;
        // The second draw comes from the cache.
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(cache.Draw(&cached.dc, dib.data(), c.x, c.y, c.w, c.h, c.sw, c.sh)) << c.what;
        EXPECT_EQ(cache.GetConversions(), 1) << c.what;
        ExpectSamePixels(direct, cached, 100, 100, c.what);
    }
}

// A picture larger than a screen, drawn at its own size, is not converted
// whole (it is drawn a band of rows at a time): every row lands where a
// single direct drawing puts it, the bands' edges too.
TEST(PictureCache, APictureLargerThanAScreenAtItsOwnSizeKeepsEveryRowInPlace)
{
    const int w = 4200, h = 2200;
    const auto dib = imageuitest::Dib24(w, h, [](int x, int y) {
        return RGB(x & 255, y & 255, ((x >> 8) & 15) | ((y >> 8) << 4));
    });
    const struct {
        const char* what;
        int x, y;
    } cases[] = {{"inside", 3, 5}, {"partly outside", -100, -300}};
    for (const auto& c : cases) {
        Canvas direct(w + 10, h + 10), banded(w + 10, h + 10);
        StretchDIBits(direct.dc.GetSafeHdc(), c.x, c.y, w, h, 0, 0, w, h, FindDibBits(dib.data()),
                      reinterpret_cast<const BITMAPINFO*>(dib.data()), DIB_RGB_COLORS, SRCCOPY);
        CPictureCache cache;
        EXPECT_TRUE(cache.Draw(&banded.dc, dib.data(), c.x, c.y, w, h, w, h)) << c.what;
        EXPECT_EQ(cache.GetConversions(), 0) << c.what;
        int differing = 0;
        for (int y = 0; y < h + 10; ++y)
            for (int x = y % 7; x < w + 10; x += 7)
                differing += direct.At(x, y) != banded.At(x, y);
        EXPECT_EQ(differing, 0) << c.what;
        // Its 300th pixel of the bottom row.
        EXPECT_EQ(banded.At(c.x + 300, c.y + h - 1), RGB(44, 0, 1)) << c.what << ": the picture's bottom row";
    }
}

TEST(PictureCache, ConvertsAgainWhenContentSizeOrModeChange)
{
    auto dib = NoiseDib(16, 16, 2);
    Canvas cv(64, 64);
    CPictureCache cache;
    cache.Draw(&cv.dc, dib.data(), 0, 0, 32, 32, 16, 16);
    cache.Draw(&cv.dc, dib.data(), 10, 10, 32, 32, 16, 16); // moved only
    EXPECT_EQ(cache.GetConversions(), 1);

    // A new frame drawn into the same buffer (as the GIF reader does).
    const auto next = NoiseDib(16, 16, 3);
    std::copy(next.begin(), next.end(), dib.begin());
    cache.Draw(&cv.dc, dib.data(), 0, 0, 32, 32, 16, 16);
    EXPECT_EQ(cache.GetConversions(), 2);
    Canvas expected(64, 64);
    StretchDIBits(expected.dc.GetSafeHdc(), 0, 0, 32, 32, 0, 0, 16, 16, FindDibBits(next.data()),
                  reinterpret_cast<const BITMAPINFO*>(next.data()), DIB_RGB_COLORS, SRCCOPY);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(cv.At(x, y), expected.At(x, y)) << x << "," << y;

    cache.Draw(&cv.dc, dib.data(), 0, 0, 33, 32, 16, 16);
    EXPECT_EQ(cache.GetConversions(), 3);
    cv.dc.SetStretchBltMode(HALFTONE);
    cache.Draw(&cv.dc, dib.data(), 0, 0, 33, 32, 16, 16);
    EXPECT_EQ(cache.GetConversions(), 4);
    cache.Clear();
    cache.Draw(&cv.dc, dib.data(), 0, 0, 33, 32, 16, 16);
    EXPECT_EQ(cache.GetConversions(), 5);
}

TEST(PictureCache, CompressedRowsWithGapsAreDrawnDirectly)
{
    // An RLE8 picture of 4 x 2 whose first row sets two pixels and then
    // ends the picture: the pixels it leaves out show what was below.
    std::vector<BYTE> dib(40 + 4 * 256 + 6, 0);
    images::PutInfoHeader(dib.data(), 4, 2, 8, BI_RLE8, 6, 256, 0);
    dib[40 + 4 * 1 + 2] = 255; // colour 1 is red
    const BYTE bits[] = {2, 1, 0, 1, 0, 0};
    std::copy(std::begin(bits), std::end(bits), dib.begin() + 40 + 4 * 256);
    Canvas cv(4, 2, RGB(0, 255, 0));
    CPictureCache cache;
    EXPECT_TRUE(cache.Draw(&cv.dc, dib.data(), 0, 0, 4, 2, 4, 2));
    EXPECT_EQ(cache.GetConversions(), 0);
    EXPECT_EQ(cv.At(0, 1), RGB(255, 0, 0));
    EXPECT_EQ(cv.At(3, 1), RGB(0, 255, 0));
    EXPECT_EQ(cv.At(0, 0), RGB(0, 255, 0));
}

} // namespace

namespace {

// A picture of an animation changed in a few places, frame by frame, each
// change told with the part it changed: the conversion is brought up to
// each frame by converting that part again, and draws exactly what a
// whole conversion of the frame draws; a change it was not told of (a
// version it cannot reach) converts it whole. Both a picture larger than
// the drawing layer samples row by row (2068 x 1200, shown reduced) and a
// small one (37 x 23, enlarged) are covered.
TEST(PictureCache, AChangeToldWithItsPartConvertsOnlyThatPart)
{
    const struct {
        int w, h, dw, dh;
    } sizes[] = {{2068, 1200, 103, 60}, {37, 23, 90, 61}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.w << " x " << size.h);
        auto dib = NoiseDib(size.w, size.h, 7);
        BYTE* bits = FindDibBits(dib.data());
        const size_t stride = DibRowBytes(size.w, 24);
        CPictureCache cache;
        Canvas cached(120, 80);
        cached.dc.SetStretchBltMode(COLORONCOLOR);
        uint64_t version = 1;
        cache.SetContentVersion(version);
        ASSERT_TRUE(cache.Draw(&cached.dc, dib.data(), 5, 5, size.dw, size.dh, size.w, size.h));
        const CRect patches[] = {CRect(3, 2, 5, 4), CRect(size.w - 2, size.h - 2, size.w, size.h),
                                 CRect(size.w / 2, size.h / 3, size.w / 2 + 2, size.h / 3 + 1)};
        int frame = 0;
        for (const CRect& patch : patches) {
            for (int y = patch.top; y < patch.bottom; ++y)
                for (int x = patch.left; x < patch.right; ++x) {
                    BYTE* p = bits + static_cast<size_t>(size.h - 1 - y) * stride + 3 * static_cast<size_t>(x);
                    p[0] = static_cast<BYTE>(40 * frame);
                    p[1] = 255;
                    p[2] = static_cast<BYTE>(255 - 60 * frame);
                }
            cache.NoteContentChange(version, version + 1, patch);
            cache.SetContentVersion(++version);
            ASSERT_TRUE(cache.Draw(&cached.dc, dib.data(), 5, 5, size.dw, size.dh, size.w, size.h));
            Canvas whole(120, 80);
            whole.dc.SetStretchBltMode(COLORONCOLOR);
            CPictureCache fresh;
            fresh.SetContentVersion(version);
            ASSERT_TRUE(fresh.Draw(&whole.dc, dib.data(), 5, 5, size.dw, size.dh, size.w, size.h));
            ExpectSamePixels(whole, cached, 120, 80, "after a frame");
            ++frame;
        }
        EXPECT_EQ(cache.GetConversions(), 1);
        EXPECT_EQ(cache.GetPartConversions(), 3);
        // A version reached without a change told: converted whole.
        cache.SetContentVersion(version + 5);
        ASSERT_TRUE(cache.Draw(&cached.dc, dib.data(), 5, 5, size.dw, size.dh, size.w, size.h));
        EXPECT_EQ(cache.GetConversions(), 2);
    }
}

} // namespace
