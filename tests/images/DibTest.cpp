#include "images/Dib.h"

#include "ImageTestSupport.h"
#include "images/PackedDib.h"
#include "store/LittleEndian.h"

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
        // A file that ends inside its rows: the missing rows read empty.
        auto b = bytes;
        b.resize(14 + 40 + 3 * 48);
        std::string path = TempPath("short.bmp");
        WriteBytes(path, b);
        CDib dib;
        ASSERT_TRUE(dib.ReadDib(path.c_str()));
        EXPECT_GE(dib.GetDibSize(), 40 + 8 * 48);
        EXPECT_EQ(Probe(dib.m_pDib, 0, 7), kBlue);
        EXPECT_EQ(Probe(dib.m_pDib, 0, 0), kBlack);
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
    // Tables of up to 256 entries still read, whatever the depth.
    PutLE32(bytes.data() + 14 + 32, 256u);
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
