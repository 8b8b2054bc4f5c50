#include "images/Dib.h"

#include "ImageTestSupport.h"
#include "images/PackedDib.h"
#include "store/LittleEndian.h"
#include "platform/gdi/Dib.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>

#if defined(__SANITIZE_ADDRESS__)
#define DIB_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DIB_TEST_UNDER_ASAN 1
#endif
#endif

using namespace imagetest;

namespace {

struct Case {
    const char* file;
    int bits;
};

TEST(Dib, ReadsEveryDepthWrittenByOutsideTools)
{
    const Case cases[] = {{"bmp_4bit.bmp", 4},       {"bmp_pil_8bit.bmp", 8}, {"bmp_16bit_565.bmp", 16},
                          {"bmp_24bit.bmp", 24},     {"bmp_32bit.bmp", 32},   {"bmp_core_24bit.bmp", 24}};
    for (const Case& c : cases) {
        CDib dib;
        ASSERT_TRUE(dib.ReadDib(Fixture(c.file).c_str())) << c.file;
        EXPECT_EQ(DibBitCount(dib.m_pDib), c.bits) << c.file;
        ExpectQuad(dib.m_pDib, c.bits == 16 ? 8 : 0, c.file);
        EXPECT_EQ(dib.GetRect(), CRect(0, 0, 16, 8));
        EXPECT_EQ(dib.m_pBits, FindDibBits(dib.m_pDib));
    }
}

TEST(Dib, MonochromeAndRunLengthPicturesStayAsStored)
{
    CDib mono;
    ASSERT_TRUE(mono.ReadDib(Fixture("bmp_1bit.bmp").c_str()));
    EXPECT_EQ(DibBitCount(mono.m_pDib), 1);
    EXPECT_EQ(Probe(mono.m_pDib, 0, 0), kBlack);
    EXPECT_EQ(Probe(mono.m_pDib, 12, 0), kWhite);
    EXPECT_EQ(Probe(mono.m_pDib, 0, 6), kWhite);

    CDib rle;
    ASSERT_TRUE(rle.ReadDib(Fixture("bmp_rle8.bmp").c_str()));
    EXPECT_EQ(GetLEU32(rle.m_pDib + 16), 1u); // BI_RLE8 kept; the platform decodes it when drawn
    EXPECT_EQ(DibWidth(rle.m_pDib), 16);
}

TEST(Dib, SizeIsTheFilesDataWhenTheHeaderAgrees)
{
    auto bytes = ReadBytes(Fixture("bmp_24bit.bmp"));
    CDib dib;
    ASSERT_TRUE(dib.ReadDib(Fixture("bmp_24bit.bmp").c_str()));
    EXPECT_EQ(dib.GetDibSize(), static_cast<int>(bytes.size()) - 14);
}

TEST(Dib, RefusesWhatIsNotABitmap)
{
    MessageRecorder messages;
    CDib dib;
    EXPECT_FALSE(dib.ReadDib(Fixture("gif_quad.gif").c_str()));
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_NE(messages.texts[0].find("is not a valid BMP, DIB or RLE file."), std::string::npos);
    EXPECT_EQ(dib.m_pDib, nullptr);
    EXPECT_FALSE(dib.ReadDib(Fixture("no_such_file.bmp").c_str()));
    EXPECT_EQ(messages.texts.size(), 1u);
}

TEST(Dib, ObsoleteOrMissingHeaderIsReported)
{
    auto bytes = ReadBytes(Fixture("bmp_24bit.bmp"));
    for (uint32_t size : {0u, 8u, 14u}) {
        auto b = bytes;
        PutLE32(b.data() + 14, size);
        std::string path = TempPath("obsolete.bmp");
        WriteBytes(path, b);
        MessageRecorder messages;
        CDib dib;
        EXPECT_FALSE(dib.ReadDib(path.c_str()));
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(messages.texts[0], "BMP has obsolete BITMAPCOREHEADER");
        EXPECT_EQ(dib.m_pDib, nullptr);
    }
}

TEST(Dib, SizesAreCheckedAgainstTheRealData)
{
    auto bytes = ReadBytes(Fixture("bmp_24bit.bmp"));
    {
        // A file that ends inside its rows, with more than half of them:
        // the missing rows read empty, and the reader says so.
        auto b = bytes;
        b.resize(14 + 40 + 5 * 48);
        std::string path = TempPath("short.bmp");
        WriteBytes(path, b);
        MessageRecorder messages;
        CDib dib;
        ASSERT_TRUE(dib.ReadDib(path.c_str()));
        EXPECT_GE(dib.GetDibSize(), 40 + 8 * 48);
        EXPECT_EQ(Probe(dib.m_pDib, 0, 7), kBlue);
        EXPECT_EQ(Probe(dib.m_pDib, 0, 0), kBlack);
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(messages.texts[0], "[" + path + "] ends before its picture does: only the part the file holds is shown.");
    }
    {
        // Less than half of its rows: its header does not match its data.
        auto b = bytes;
        b.resize(14 + 40 + 3 * 48);
        std::string path = TempPath("shorter.bmp");
        WriteBytes(path, b);
        MessageRecorder messages;
        CDib dib;
        EXPECT_FALSE(dib.ReadDib(path.c_str()));
        EXPECT_EQ(dib.m_pDib, nullptr);
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(messages.texts[0], "[" + path + "] cannot be shown: its header claims a picture of 16 x 8 pixels "
                                                  "(384 bytes), but the file holds only 144 bytes of it.");
    }
    {
        // A declared file size far beyond the file is not trusted.
        auto b = bytes;
        PutLE32(b.data() + 2, 0x7FFFFFF0u);
        PutLE32(b.data() + 34, 0x7FFFFF00u);
        std::string path = TempPath("huge_declared.bmp");
        WriteBytes(path, b);
        CDib dib;
        ASSERT_TRUE(dib.ReadDib(path.c_str()));
        ExpectQuad(dib.m_pDib, 0, "huge declared size");
    }
    {
        // A header asking for an enormous picture is refused.
        auto b = bytes;
        PutLE32(b.data() + 18, 60000);
        PutLE32(b.data() + 22, 60000);
        std::string path = TempPath("huge_picture.bmp");
        WriteBytes(path, b);
        MessageRecorder messages;
        CDib dib;
        EXPECT_FALSE(dib.ReadDib(path.c_str()));
        EXPECT_EQ(messages.texts.size(), 1u);
    }
    {
        // Widths beyond 16 bits would be cut by every size function.
        auto b = bytes;
        PutLE32(b.data() + 18, 70000);
        PutLE32(b.data() + 22, 1);
        std::string path = TempPath("wide.bmp");
        WriteBytes(path, b);
        MessageRecorder messages;
        CDib dib;
        EXPECT_FALSE(dib.ReadDib(path.c_str()));
    }
}

// The address space this process holds now and extra bytes more, from now
// on: a larger allocation fails.
void BoundAddressSpace(size_t extra)
{
    size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t bound = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + extra;
    const rlimit limit{bound, bound};
    ::setrlimit(RLIMIT_AS, &limit);
}

// A 32-bit picture whose header claims a colour table of 117 million
// entries (found by the fuzzer: 448 MB of table in a file of a few hundred
// bytes) is refused with the reader's message, as any table of more than
// 256 entries is, before the memory of the table is asked for: the read
// ends well within 64 MB more than the process holds.
TEST(Dib, AColourTableLongerThanAnyPictureHasIsRefusedBeforeItsMemoryIsTaken)
{
    auto bytes = ReadBytes(Fixture("bmp_32bit.bmp"));
    PutLE32(bytes.data() + 14 + 32, 117440688u);
    const std::string path = TempPath("huge_colour_table.bmp");
    WriteBytes(path, bytes);
    {
        MessageRecorder messages;
        CDib dib;
        EXPECT_FALSE(dib.ReadDib(path.c_str()));
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_NE(messages.texts[0].find("is not a valid BMP, DIB or RLE file."), std::string::npos);
        EXPECT_EQ(dib.m_pDib, nullptr);
    }
#ifndef DIB_TEST_UNDER_ASAN // the address sanitizer needs an unbounded address space
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            MessageRecorder messages;
            BoundAddressSpace(64u << 20);
            CDib dib;
            const BOOL read = dib.ReadDib(path.c_str());
            std::_Exit(read ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
#endif
    // Tables of up to 256 entries still read, whatever the depth (the
    // table in the file, the rows after it).
    PutLE32(bytes.data() + 14 + 32, 256u);
    bytes.insert(bytes.begin() + 14 + GetLEU32(bytes.data() + 14), 1024, 0);
    PutLE32(bytes.data() + 10, GetLEU32(bytes.data() + 10) + 1024);
    PutLE32(bytes.data() + 2, static_cast<uint32_t>(bytes.size()));
    WriteBytes(path, bytes);
    CDib dib;
    EXPECT_TRUE(dib.ReadDib(path.c_str()));
}

TEST(Dib, TopDownPicturesBecomeBottomUp)
{
    auto bytes = ReadBytes(Fixture("bmp_24bit.bmp"));
    // Reverse the rows and negate the height: the same picture, top-down.
    const size_t stride = 48;
    std::vector<unsigned char> b(bytes.begin(), bytes.begin() + 54);
    for (int row = 7; row >= 0; --row)
        b.insert(b.end(), bytes.begin() + 54 + row * stride, bytes.begin() + 54 + (row + 1) * stride);
    PutLE32(b.data() + 22, static_cast<uint32_t>(-8));
    std::string path = TempPath("topdown.bmp");
    WriteBytes(path, b);
    CDib dib;
    ASSERT_TRUE(dib.ReadDib(path.c_str()));
    EXPECT_EQ(GetLE32(dib.m_pDib + 8), 8);
    ExpectQuad(dib.m_pDib, 0, "top-down");
}

} // namespace

namespace {

// A 3 x 2 picture of 32 bits in bit fields behind a header of the given
// size: red, green and blue masks inside a header of 52 bytes and more,
// else after the header; the image size field as the file gives it.
std::vector<unsigned char> BitFieldsFile(uint32_t headerSize, uint32_t imageSizeField)
{
    const uint32_t masksAt = headerSize >= 52 ? 14 + 40 : 14 + headerSize;
    const uint32_t bitsAt = headerSize >= 52 ? 14 + headerSize : masksAt + 12;
    std::vector<unsigned char> b(bitsAt + 3 * 2 * 4, 0);
    b[0] = 'B';
    b[1] = 'M';
    PutLE32(b.data() + 2, static_cast<uint32_t>(b.size()));
    PutLE32(b.data() + 10, bitsAt);
    PutLE32(b.data() + 14, headerSize);
    PutLE32(b.data() + 18, 3);
    PutLE32(b.data() + 22, 2);
    PutLE16(b.data() + 26, 1);
    PutLE16(b.data() + 28, 32);
    PutLE32(b.data() + 30, 3); // bit fields
    PutLE32(b.data() + 34, imageSizeField);
    PutLE32(b.data() + masksAt, 0x00FF0000u);
    PutLE32(b.data() + masksAt + 4, 0x0000FF00u);
    PutLE32(b.data() + masksAt + 8, 0x000000FFu);
    for (int i = 0; i < 6; ++i)
        PutLE32(b.data() + bitsAt + 4 * i, 0x00102030u * static_cast<uint32_t>(i + 1));
    return b;
}

TEST(Dib, WhatTheReaderGivesItsOwnCheckAccepts)
{
    // Found by the fuzzer: bit fields of 32 bits behind a header of 44, 46,
    // 49 or 50 bytes, the file's image size copied unchanged. Every header
    // size from the plain header to the largest with masks of its own:
    // those between 40 and 52 have no agreed place for their masks and are
    // refused with the reader's message; the others read, and what the
    // reader gives the drawing layer's check accepts.
    for (uint32_t headerSize = 40; headerSize <= 56; ++headerSize)
        for (uint32_t imageSize : {0u, 24u}) {
            const std::string what = "header " + std::to_string(headerSize) + ", image size " + std::to_string(imageSize);
            const std::string path = TempPath("bitfields.bmp");
            WriteBytes(path, BitFieldsFile(headerSize, imageSize));
            MessageRecorder messages;
            CDib dib;
            const BOOL read = dib.ReadDib(path.c_str());
            if (headerSize > 40 && headerSize < 52) {
                EXPECT_FALSE(read) << what;
                ASSERT_EQ(messages.texts.size(), 1u) << what;
                EXPECT_NE(messages.texts[0].find("is not a valid BMP"), std::string::npos) << what;
                continue;
            }
            ASSERT_TRUE(read) << what;
            EXPECT_TRUE(messages.texts.empty()) << what;
            EXPECT_TRUE(platform::CheckPackedDib(dib.m_pDib, static_cast<size_t>(dib.GetDibSize()))) << what;
            EXPECT_EQ(Probe(dib.m_pDib, 0, 1), (Rgb {0x10, 0x20, 0x30})) << what;
            EXPECT_EQ(Probe(dib.m_pDib, 2, 0), (Rgb {0x60, 0xC1, 0x20})) << what;
        }
}

} // namespace
