#include "images/Tiff.h"

#include "ImageTestSupport.h"
#include "store/LittleEndian.h"

#include <gtest/gtest.h>

#include <tiffio.h>

using namespace imagetest;

namespace {

TEST(Tiff, EveryCompressionGivesThirtyTwoBitPixels)
{
    struct Case {
        const char* file;
        int tolerance;
    } cases[] = {{"tiff_none.tif", 0},    {"tiff_lzw.tif", 0},     {"tiff_deflate.tif", 0},
                 {"tiff_packbits.tif", 0}, {"tiff_jpeg.tif", 40},  {"tiff_palette.tif", 0},
                 {"tiff_tiled.tif", 0}};
    for (const Case& c : cases) {
        CTiff tiff;
        ASSERT_TRUE(tiff.Read(Fixture(c.file).c_str())) << c.file;
        EXPECT_EQ(DibBitCount(tiff.m_pDib), 32);
        ExpectQuad(tiff.m_pDib, c.tolerance, c.file);
    }
    CTiff fax;
    ASSERT_TRUE(fax.Read(Fixture("tiff_g4.tif").c_str()));
    EXPECT_EQ(Probe(fax.m_pDib, 0, 0), kBlack);
    EXPECT_EQ(Probe(fax.m_pDib, 12, 0), kWhite);
}

TEST(Tiff, SmallRedPictureLayout)
{
    CTiff tiff;
    ASSERT_TRUE(tiff.Read(Fixture("tiff_3x2_red.tif").c_str()));
    EXPECT_EQ(tiff.GetDibSize(), 40 + 24);
    EXPECT_EQ(tiff.m_pDib[40], 0);
    EXPECT_EQ(tiff.m_pDib[41], 0);
    EXPECT_EQ(tiff.m_pDib[42], 255);
}

TEST(Tiff, NotATiffGivesFalseWithoutMessage)
{
    MessageRecorder messages;
    CTiff tiff;
    EXPECT_FALSE(tiff.Read(Fixture("png_rgb8.png").c_str()));
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_FALSE(tiff.Read(TempPath("missing.tif").c_str()));
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0].rfind("Can't Open ", 0), 0u);
}

TEST(Tiff, MemorySourceSeeksFromTheEnd)
{
    auto bytes = ReadBytes(Fixture("tiff_none.tif"));
    TIFF* t = CTiffMemorySource(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_NE(t, nullptr);
    thandle_t h = TIFFClientdata(t);
    TIFFSeekProc seek = TIFFGetSeekProc(t);
    EXPECT_EQ(seek(h, static_cast<toff_t>(-4), SEEK_END), bytes.size() - 4);
    EXPECT_EQ(seek(h, 0, SEEK_END), bytes.size());
    EXPECT_EQ(seek(h, 2, SEEK_SET), 2u);
    EXPECT_EQ(seek(h, 3, SEEK_CUR), 5u);
    TIFFClose(t);
}

TEST(Tiff, HugeDeclaredSizeIsRefused)
{
    auto bytes = ReadBytes(Fixture("tiff_none.tif"));
    // Patch the ImageWidth and ImageLength entries of the first directory.
    uint32_t ifd = GetLEU32(bytes.data() + 4);
    int count = GetLE16(bytes.data() + ifd);
    for (int i = 0; i < count; ++i) {
        BYTE* e = bytes.data() + ifd + 2 + 12 * i;
        WORD tag = GetLE16(e);
        if (tag == 256 || tag == 257) {
            if (GetLE16(e + 2) == 3)
                PutLE16(e + 8, 65000);
            else
                PutLE32(e + 8, 65000);
        }
    }
    std::string path = TempPath("huge.tif");
    WriteBytes(path, bytes);
    CTiff tiff;
    EXPECT_FALSE(tiff.Read(path.c_str()));
}

} // namespace
