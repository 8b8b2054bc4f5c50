/*
 * Checks that a DIB held in a global memory block can be saved as a BMP file or converted to
 * run-length form, and that header depths and sizes are worked out. A fixture is copied into a
 * block and handed to the function under test; the result is then read back or drawn. The tests
 * free both the blocks they make and the one the conversion returns.
 */
#include "images/DibUtil.h"

#include "ImageTestSupport.h"
#include "UiTestSupport.h"
#include "images/Dib.h"
#include "images/PackedDib.h"
#include "platform/core/GlobalMemory.h"
#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace imagetest;

namespace {

// The caller frees the block. GHND zeroes it, so the extra bytes after the DIB are zeros.
// ASSERT_TRUE can't be used in a function that returns a value.
HGLOBAL BlockFrom(const std::string& fixture, size_t extra = 0)
{
    CDib dib;
    EXPECT_TRUE(dib.ReadDib(Fixture(fixture.c_str()).c_str()));
    HGLOBAL h = GlobalAlloc(GHND, size_t(dib.GetDibSize()) + extra);
    std::memcpy(GlobalLock(h), dib.m_pDib, size_t(dib.GetDibSize()));
    GlobalUnlock(h);
    return h;
}

TEST(DibUtil, SavedBitmapReadsBack)
{
    HGLOBAL h = BlockFrom("bmp_24bit.bmp");
    std::string path = TempPath("saved.bmp");
    ASSERT_TRUE(SaveDibAsBmp(path.c_str(), h));
    auto bytes = ReadBytes(path);
    EXPECT_EQ(GetLEU32(bytes.data() + 10), 54u);
    EXPECT_EQ(GetLEU32(bytes.data() + 2), bytes.size());
    CDib back;
    ASSERT_TRUE(back.ReadDib(path.c_str()));
    ExpectQuad(back.m_pDib, 0, "saved");
    GlobalFree(h);
}

TEST(DibUtil, BlockSizeRule)
{
    // Rows of 48 bytes need no padding, so this is 424. With 20 spare bytes the file drops them
    // and has 438; with 40 it keeps them and has 478.
    const size_t exact = 40 + 16 * 8 * 3;
    for (size_t extra : {size_t(20), size_t(40)}) {
        HGLOBAL h = BlockFrom("bmp_24bit.bmp", extra);
        std::string path = TempPath("sized.bmp");
        ASSERT_TRUE(SaveDibAsBmp(path.c_str(), h));
        EXPECT_EQ(ReadBytes(path).size(), 14 + exact + (extra == 40 ? 40 : 0)) << extra;
        GlobalFree(h);
    }
}

TEST(DibUtil, UnwritablePathKeepsNothingAndFails)
{
    HGLOBAL h = BlockFrom("bmp_24bit.bmp");
    EXPECT_FALSE(SaveDibAsBmp(TempPath("no/such/folder/x.bmp").c_str(), h));
    EXPECT_FALSE(SaveDibAsBmp(TempPath("null.bmp").c_str(), nullptr));
    GlobalFree(h);
}

TEST(DibUtil, RunLengthCopyHasTheSamePicture)
{
    HGLOBAL h = BlockFrom("bmp_pil_8bit.bmp");
    HGLOBAL rle = ConvertDibToRle8(h);
    ASSERT_NE(rle, nullptr);
    BYTE* p = static_cast<BYTE*>(GlobalLock(rle));
    EXPECT_EQ(GetLEU32(p + 16), BI_RLE8);
    EXPECT_EQ(DibBitCount(p), 8);
    EXPECT_EQ(DibNumColors(p), 256);
    imageuitest::Canvas cv(16, 8);
    StretchDIBits(cv.dc, 0, 0, 16, 8, 0, 0, 16, 8, FindDibBits(p), reinterpret_cast<BITMAPINFO*>(p), DIB_RGB_COLORS,
                  SRCCOPY);
    EXPECT_EQ(cv.At(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(cv.At(14, 6), RGB(255, 255, 255));
    GlobalUnlock(rle);
    std::string path = TempPath("rle.bmp");
    EXPECT_TRUE(SaveDibAsBmp(path.c_str(), rle));
    GlobalFree(rle);
    GlobalFree(h);
}

TEST(DibUtil, InfoHeaderDepths)
{
    BITMAPINFOHEADER h;
    InitBitmapInfoHeader(&h, 10, 3, 3);
    EXPECT_EQ(h.biBitCount, 4);
    // 10 pixels of 4 bits take 5 bytes, padded to 8, times 3 rows; at 24 bits, 30 bytes pad to 32,
    // giving 96.
    EXPECT_EQ(h.biSizeImage, 24u);
    InitBitmapInfoHeader(&h, 10, 3, 16);
    EXPECT_EQ(h.biBitCount, 24);
    EXPECT_EQ(h.biSizeImage, 96u);
}

} // namespace
