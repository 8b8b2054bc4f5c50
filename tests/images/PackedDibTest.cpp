/*
 * Checks the arithmetic on packed DIBs: header, colour table and rows in one block of memory. Two
 * builders make zeroed blocks with a 40-byte or a 12-byte header, and the tests compare the sizes,
 * colour counts and offsets read back from them with values worked out by hand. Pixels play no
 * part, so the space after the header stays zero.
 */
#include "images/PackedDib.h"

#include "store/LittleEndian.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<BYTE> Info(int width, int height, int bits, DWORD compression = 0, DWORD clrUsed = 0)
{
    // Room for the largest table, 256 entries of 4 bytes, whatever colour count the header claims.
    std::vector<BYTE> d(40 + 1024 + 64, 0);
    images::PutInfoHeader(d.data(), width, height, bits, compression, 0, clrUsed, 0);
    return d;
}

std::vector<BYTE> Core(int width, int height, int bits)
{
    std::vector<BYTE> d(12 + 768 + 64, 0);
    PutLE32(d.data(), 12);
    PutLE16(d.data() + 4, static_cast<WORD>(width));
    PutLE16(d.data() + 6, static_cast<WORD>(height));
    PutLE16(d.data() + 8, 1);
    PutLE16(d.data() + 10, static_cast<WORD>(bits));
    return d;
}

TEST(PackedDib, NullGivesZero)
{
    EXPECT_EQ(DibWidth(nullptr), 0);
    EXPECT_EQ(DibHeight(nullptr), 0);
    EXPECT_EQ(DibNumColors(nullptr), 0);
    EXPECT_EQ(FindDibBits(static_cast<const void*>(nullptr)), nullptr);
}

TEST(PackedDib, CoreHeaderFieldsAndThreeByteTable)
{
    auto d = Core(5, 3, 4);
    EXPECT_EQ(DibWidth(d.data()), 5);
    EXPECT_EQ(DibHeight(d.data()), 3);
    EXPECT_EQ(DibBitCount(d.data()), 4);
    EXPECT_EQ(DibColorEntrySize(d.data()), 3);
    EXPECT_EQ(DibNumColors(d.data()), 16);
    EXPECT_EQ(DibBitsOffset(d.data()), 12u + 48u);
    auto t = Core(5, 3, 24);
    EXPECT_EQ(DibBitsOffset(t.data()), 12u);
}

struct TableCase {
    int bits;
    DWORD compression;
    DWORD clrUsed;
    int numColors;
    size_t bitsOffset;
};

TEST(PackedDib, ColourTableRules)
{
    // The count follows the header's claim, but the table takes no more than the bit depth can
    // index: 20 colours at 4 bits count as 20, yet the rows start after 16 * 4 = 64 bytes.
    // Compression 3 puts three 4-byte masks before the rows.
    const TableCase cases[] = {
        {8, 0, 0, 256, 40 + 1024},   {4, 0, 20, 20, 40 + 64},  {4, 0, 5, 5, 40 + 20},
        {24, 0, 0, 0, 40},           {24, 0, 20, 20, 40 + 80}, {1, 0, 0, 2, 40 + 8},
        {16, 3, 0, 0, 40 + 12},      {32, 3, 0, 0, 40 + 12},   {8, 0, 300, 300, 40 + 1024},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.bits * 1000 + static_cast<int>(c.clrUsed));
        auto d = Info(4, 4, c.bits, c.compression, c.clrUsed);
        EXPECT_EQ(DibNumColors(d.data()), c.numColors);
        EXPECT_EQ(DibBitsOffset(d.data()), c.bitsOffset);
    }
}

TEST(PackedDib, WideAndTopDownSizes)
{
    auto wide = Info(70000, 1, 8);
    // Only the low 16 bits of the width are reported: 4464 here.
    EXPECT_EQ(DibWidth(wide.data()), 70000 & 0xFFFF);
    // A top-down DIB reports the magnitude of its height.
    auto topDown = Info(4, -10, 8);
    EXPECT_EQ(DibHeight(topDown.data()), 10);
}

TEST(PackedDib, CheckedSizeRefusesOverflowAndHugePictures)
{
    EXPECT_EQ(images::CheckedDibSize(101, 2, 8, 256), 40u + 1024u + 2u * 104u);
    EXPECT_EQ(images::CheckedDibSize(0, 5, 8, 0), 0u);
    EXPECT_EQ(images::CheckedDibSize(5, -1, 8, 0), 0u);
    EXPECT_EQ(images::CheckedDibSize(65535, 65535, 32, 0), 0u);
    // Its rows take just 640,000 bytes, so it is the height that is refused.
    EXPECT_EQ(images::CheckedDibSize(16, 40000, 8, 256), 0u); // beyond what the drawing layer takes
    EXPECT_NE(images::CheckedDibSize(16, 32768, 8, 256), 0u);
    EXPECT_EQ(images::CheckedDibSize(int64_t(1) << 40, 1, 1, 0), 0u);
}

} // namespace
