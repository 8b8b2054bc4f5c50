#include "images/Png.h"

#include "images/PictureBudget.h"

#include "ImageTestSupport.h"
#include "store/LittleEndian.h"

#include <gtest/gtest.h>

using namespace imagetest;

namespace {

TEST(Png, EveryColourTypeAndDepth)
{
    struct Case {
        const char* file;
        int bits;
    } cases[] = {{"png_rgb8.png", 24},     {"png_rgb16.png", 24},  {"png_interlaced.png", 8},
                 {"png_pal2bit.png", 8},   {"png_pal4bit.png", 4}, {"png_pal8bit.png", 8}};
    for (const Case& c : cases) {
        CPng png;
        ASSERT_TRUE(png.Read(Fixture(c.file).c_str())) << c.file;
        if (std::string(c.file) != "png_interlaced.png") {
            EXPECT_EQ(DibBitCount(png.m_pDib), c.bits) << c.file;
        }
        ExpectQuad(png.m_pDib, 0, c.file);
        EXPECT_EQ(png.GetRect(), CRect(0, 0, 16, 8));
    }
}

TEST(Png, GreyPicturesGetAGreyTable)
{
    for (const char* file : {"png_grey8.png", "png_grey16.png", "png_grey2.png", "png_greyalpha.png"}) {
        CPng png;
        ASSERT_TRUE(png.Read(Fixture(file).c_str())) << file;
        EXPECT_EQ(DibBitCount(png.m_pDib), 8) << file;
        EXPECT_EQ(DibNumColors(png.m_pDib), 256) << file;
        Rgb c = Probe(png.m_pDib, 12, 6);
        EXPECT_TRUE(c.r == c.g && c.g == c.b && c.r > 200) << file << " " << c;
    }
    CPng mono;
    ASSERT_TRUE(mono.Read(Fixture("png_grey1.png").c_str()));
    EXPECT_EQ(Probe(mono.m_pDib, 0, 0), kBlack);
    EXPECT_EQ(Probe(mono.m_pDib, 12, 0), kWhite);
}

TEST(Png, AlphaBlendsOntoTheFilesBackground)
{
    // ImageMagick writes a white background chunk: half-transparent red
    // blends towards white (in the file's gamma).
    CPng png;
    ASSERT_TRUE(png.Read(Fixture("png_rgba8.png").c_str()));
    EXPECT_EQ(DibBitCount(png.m_pDib), 24);
    Rgb c = Probe(png.m_pDib, 2, 2);
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, c.b);
    EXPECT_GT(c.g, 100);
    EXPECT_LT(c.g, 230);
}

TEST(Png, RgbRowsAreBlueGreenRedAndPadded)
{
    CPng png;
    ASSERT_TRUE(png.Read(Fixture("png_rgb8.png").c_str()));
    EXPECT_EQ(png.GetDibSize(), 40 + 48 * 8);
}

TEST(Png, DamagedFilesGiveFalseSilently)
{
    MessageRecorder messages;
    auto bytes = ReadBytes(Fixture("png_rgb8.png"));
    bytes.resize(bytes.size() - 30);
    std::string path = TempPath("cut.png");
    WriteBytes(path, bytes);
    CPng png;
    EXPECT_FALSE(png.Read(path.c_str()));
    EXPECT_FALSE(png.Read(Fixture("gif_quad.gif").c_str()));
    EXPECT_FALSE(png.Read(TempPath("missing.png").c_str()));
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(png.m_pDib, nullptr);
}

// A text chunk whose length field says 1.9 GB in a file of 292 bytes (found
// by the fuzzer): the library asks for the chunk's memory first, and the
// budget refuses it before it is allocated, as it refuses any block larger
// than one page's pictures may take. A good picture read under the same
// budget is not refused.
TEST(Png, AChunkLongerThanItsFileIsRefusedByTheBudget)
{
    MessageRecorder messages;
    const int holder = 0;
    {
        images::CPictureBudgetScope budget(&holder);
        CPng png;
        EXPECT_FALSE(png.Read(Fixture("png_found_huge_text.png").c_str()));
        EXPECT_TRUE(budget.Refused());
        EXPECT_EQ(png.m_pDib, nullptr);
    }
    {
        // Outside any page's view as well.
        CPng png;
        EXPECT_FALSE(png.Read(Fixture("png_found_huge_text.png").c_str()));
    }
    {
        images::CPictureBudgetScope budget(&holder);
        CPng png;
        EXPECT_TRUE(png.Read(Fixture("png_interlaced.png").c_str()));
        EXPECT_FALSE(budget.Refused());
    }
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(images::ChargedPictureBytes(&holder), 0u);
}

} // namespace
