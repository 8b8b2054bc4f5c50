/*
 * Feeds PCX files to the reader and checks the DIB it builds. Fixtures from outside tools cover
 * the usual depths; the other files are made here from a header and a few run-length coded bytes,
 * written to a temporary folder and read back, so that expected bytes can be worked out by hand.
 * For damaged files a recorder of message boxes shows whether the user is told as well.
 */
#include "images/Pcx.h"

#include "ImageTestSupport.h"
#include "store/LittleEndian.h"

#include <gtest/gtest.h>

using namespace imagetest;

namespace {

// The corner stored at 8 and 10 is inclusive, hence the - 1: a width of 33 is stored as 32, and a
// width of 0 wraps to 0xFFFF. The palette bytes stay zero.
std::vector<BYTE> PcxHeader(int version, int bits, int planes, int width, int height, int bytesPerLine)
{
    std::vector<BYTE> h(128, 0);
    h[0] = 10;
    h[1] = static_cast<BYTE>(version);
    h[2] = 1;
    h[3] = static_cast<BYTE>(bits);
    PutLE16(h.data() + 8, static_cast<WORD>(width - 1));
    PutLE16(h.data() + 10, static_cast<WORD>(height - 1));
    h[65] = static_cast<BYTE>(planes);
    PutLE16(h.data() + 66, static_cast<WORD>(bytesPerLine));
    return h;
}

// A name used again overwrites the earlier file, as the tests of one process share the folder.
std::string Write(const char* name, const std::vector<BYTE>& bytes)
{
    std::string path = TempPath(name);
    WriteBytes(path, bytes);
    return path;
}

TEST(Pcx, PicturesWrittenByOutsideTools)
{
    CPcx true24;
    ASSERT_TRUE(true24.Read(Fixture("pcx_24bit.pcx").c_str()));
    EXPECT_EQ(DibBitCount(true24.m_pDib), 24);
    ExpectQuad(true24.m_pDib, 0, "pcx_24bit");
    for (const char* file : {"pcx_8bit.pcx", "pcx_im_8bit.pcx"}) {
        CPcx pal;
        ASSERT_TRUE(pal.Read(Fixture(file).c_str())) << file;
        EXPECT_EQ(DibBitCount(pal.m_pDib), 8);
        EXPECT_EQ(DibNumColors(pal.m_pDib), 256);
        ExpectQuad(pal.m_pDib, 0, file);
    }
    CPcx mono;
    ASSERT_TRUE(mono.Read(Fixture("pcx_1bit.pcx").c_str()));
    EXPECT_EQ(DibBitCount(mono.m_pDib), 1);
    EXPECT_EQ(DibNumColors(mono.m_pDib), 2);
    EXPECT_NE(Probe(mono.m_pDib, 0, 0), Probe(mono.m_pDib, 12, 0));
}

TEST(Pcx, MonochromeRowsAndRuns)
{
    // 33 pixels wide: DIB rows of 8 bytes; a run of 63 bytes is 0xFF, value.
    auto b = PcxHeader(5, 1, 1, 33, 2, 6);
    // With its top two bits set, a byte holds a count in the other six: 0xC6 repeats the next byte
    // 6 times, one whole line.
    const BYTE data[] = {0xC6, 0xFF, 0xC6, 0x00};
    b.insert(b.end(), data, data + sizeof data);
    CPcx pcx;
    ASSERT_TRUE(pcx.Read(Write("mono.pcx", b).c_str()));
    EXPECT_EQ(pcx.GetDibSize(), 40 + 8 + 2 * 8);
    const BYTE* bits = FindDibBits(pcx.m_pDib);
    EXPECT_EQ(bits[8], 0xFF); // the top line is the last DIB row
    EXPECT_EQ(bits[0], 0x00);
}

TEST(Pcx, SixteenColourPlanes)
{
    // 8 pixels, 4 planes of 1 bit: pixel 0 has every plane set, pixel 1 only
    // plane 0.
    auto b = PcxHeader(3, 1, 4, 8, 1, 1);
    // A plain 0xC0 would be taken for a count, so it has to be coded as a run of one. Plane 0
    // gives the lowest bit: pixel 0 is 15 and pixel 1 is 1, packed as 0xF1.
    const BYTE data[] = {0xC1, 0xC0, 0xC1, 0x80, 0xC1, 0x80, 0xC1, 0x80};
    b.insert(b.end(), data, data + sizeof data);
    CPcx pcx;
    ASSERT_TRUE(pcx.Read(Write("ega.pcx", b).c_str()));
    EXPECT_EQ(DibBitCount(pcx.m_pDib), 4);
    EXPECT_EQ(FindDibBits(pcx.m_pDib)[0], 0xF1);
    // Version 3: the default palette whatever the header holds.
    EXPECT_EQ(Probe(pcx.m_pDib, 1, 0), kRed);
    EXPECT_EQ(Probe(pcx.m_pDib, 0, 0), kWhite);
}

TEST(Pcx, DamagedFiles)
{
    // One recorder serves all the blocks below, so its counts add up.
    MessageRecorder messages;
    {
        auto b = PcxHeader(5, 8, 1, 4, 4, 4);
        b[0] = 11;
        CPcx pcx;
        EXPECT_FALSE(pcx.Read(Write("notpcx.pcx", b).c_str()));
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_NE(messages.texts[0].find("is not a valid PCX file."), std::string::npos);
    }
    {
        CPcx pcx;
        // These four fail without a message: the next block finds only its own added to the first.
        EXPECT_FALSE(pcx.Read(Write("short.pcx", std::vector<BYTE>(60, 10)).c_str()));
        EXPECT_FALSE(pcx.Read(Write("zero.pcx", PcxHeader(5, 8, 1, 0, 4, 4)).c_str()));
        EXPECT_FALSE(pcx.Read(Write("planes.pcx", PcxHeader(5, 2, 1, 4, 4, 4)).c_str()));
        EXPECT_FALSE(pcx.Read(Write("huge.pcx", PcxHeader(5, 8, 1, 30000, 30000, 30000)).c_str()));
    }
    {
        // Data that ends early leaves the rest empty, and says so.
        auto b = PcxHeader(5, 8, 1, 4, 4, 4);
        b.push_back(0xC4);
        b.push_back(7);
        CPcx pcx;
        const std::string path = Write("early.pcx", b);
        ASSERT_TRUE(pcx.Read(path.c_str()));
        const BYTE* bits = FindDibBits(pcx.m_pDib);
        // Rows are 4 bytes, bottom-up, so the top line, the only one with data, starts at 12.
        EXPECT_EQ(bits[12], 7);
        EXPECT_EQ(bits[0], 0);
        ASSERT_EQ(messages.texts.size(), 2u);
        EXPECT_EQ(messages.texts[1], "[" + path + "] ends before its picture does: only the part the file holds is shown.");
    }
    {
        // A run beyond the last line fails the read.
        auto b = PcxHeader(5, 8, 1, 4, 1, 4);
        // A run of 8 bytes for a picture of 4.
        b.push_back(0xC8);
        b.push_back(7);
        CPcx pcx;
        EXPECT_FALSE(pcx.Read(Write("beyond.pcx", b).c_str()));
        EXPECT_EQ(pcx.m_pDib, nullptr);
    }
    EXPECT_EQ(messages.texts.size(), 2u);
}

} // namespace
