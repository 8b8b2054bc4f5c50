// Run-length compressed DIBs stay compressed in the readers; the platform
// decodes them when they are drawn.
#include "ImageTestSupport.h"
#include "UiTestSupport.h"
#include "images/Dib.h"
#include "images/PackedDib.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

using namespace imagetest;
using imageuitest::Canvas;

namespace {

// Draws a packed DIB at its own size from the canvas's top left corner, so nothing is scaled and a
// probed canvas pixel is exactly one picture pixel.
void Draw(Canvas& cv, const BYTE* dib)
{
    StretchDIBits(cv.dc, 0, 0, DibWidth(dib), DibHeight(dib), 0, 0, DibWidth(dib), DibHeight(dib), FindDibBits(dib),
                  reinterpret_cast<const BITMAPINFO*>(dib), DIB_RGB_COLORS, SRCCOPY);
}

TEST(DibDraw, Rle8FixtureDrawsTheQuadrants)
{
    CDib dib;
    ASSERT_TRUE(dib.ReadDib(Fixture("bmp_rle8.bmp").c_str()));
    Canvas cv(16, 8);
    Draw(cv, dib.m_pDib);
    EXPECT_EQ(cv.At(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(cv.At(14, 1), RGB(0, 255, 0));
    EXPECT_EQ(cv.At(1, 6), RGB(0, 0, 255));
    EXPECT_EQ(cv.At(14, 6), RGB(255, 255, 255));
}

TEST(DibDraw, Rle4FileDraws)
{
    // 4 x 2: bottom row indexes 1 1 2 2, top row 3 3 3 3.
    std::vector<BYTE> rle = {4, 0x12, 0, 0, 4, 0x33, 0, 1};
    // A file header of 14 bytes, an info header of 40 and 16 colours of 4 bytes put the run-length
    // data at offset 118.
    std::vector<BYTE> file(14 + 40 + 64, 0);
    images::PutInfoHeader(file.data() + 14, 4, 2, 4, BI_RLE4, static_cast<DWORD>(rle.size()), 16, 0);
    const BYTE colours[4][3] = {{0, 0, 0}, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}};
    // Table entries run blue, green, red, so {0, 0, 255} is red; the fourth byte and entries 4 to
    // 15 stay zero.
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            file[14 + 40 + 4 * i + k] = colours[i][k];
    file.insert(file.end(), rle.begin(), rle.end());
    file[0] = 'B';
    file[1] = 'M';
    // Needs the run-length bytes already appended: 118 + 8 = 126.
    PutLE32(file.data() + 2, static_cast<uint32_t>(file.size()));
    PutLE32(file.data() + 10, 14 + 40 + 64);
    std::string path = TempPath("rle4.bmp");
    WriteBytes(path, file);
    CDib dib;
    ASSERT_TRUE(dib.ReadDib(path.c_str()));
    Canvas cv(4, 2);
    Draw(cv, dib.m_pDib);
    // The positive height stores the bottom row first, so the stream's first run shows at y = 1.
    EXPECT_EQ(cv.At(0, 1), RGB(255, 0, 0));
    EXPECT_EQ(cv.At(3, 1), RGB(0, 255, 0));
    EXPECT_EQ(cv.At(0, 0), RGB(0, 0, 255));
}

} // namespace
