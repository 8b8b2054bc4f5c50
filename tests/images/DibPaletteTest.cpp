/*
 * Checks the palettes built from packed DIBs, taken from the colour table of 8-bit pictures or
 * gathered by octree from the pixels of 16-bit and 24-bit ones. A test builds a picture in memory,
 * writes its pixels or table directly and passes the resulting palette handle to Entries, which
 * reads and deletes it. CreateDibPalette depends on the global g_nDisplayPaletteSize, so tests
 * calling it hold a DisplayPalette for their scope.
 */
#include "images/DibPalette.h"

#include "images/PackedDib.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Palette.h"
#include "store/LittleEndian.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

namespace {

// Sets the global display palette size and puts the old value back at scope end, also when a
// failed ASSERT leaves the test early.
class DisplayPalette {
public:
    explicit DisplayPalette(int size)
        : m_old(g_nDisplayPaletteSize)
    {
        g_nDisplayPaletteSize = size;
    }
    ~DisplayPalette() { g_nDisplayPaletteSize = m_old; }

private:
    int m_old;
};

// Takes over the handle and deletes it, so a palette can be passed only once. The list is cut to
// the count GetPaletteEntries returns, which makes size() the number of entries.
std::vector<PALETTEENTRY> Entries(HPALETTE h)
{
    std::vector<PALETTEENTRY> e(256);
    e.resize(GetPaletteEntries(h, 0, 256, e.data()));
    DeleteObject(h);
    return e;
}

std::vector<BYTE> TrueColour(int width, int height, int bits, DWORD compression = 0)
{
    size_t size = images::CheckedDibSize(width, height, bits, compression == 3 ? 3 : 0);
    std::vector<BYTE> d(size, 0);
    images::PutInfoHeader(d.data(), width, height, bits, compression, 0, 0, 0);
    return d;
}

TEST(DibPalette, NothingWithoutADisplayPalette)
{
    DisplayPalette none(0);
    auto d = TrueColour(2, 2, 24);
    EXPECT_EQ(CreateDibPalette(d.data(), nullptr, FALSE), nullptr);
}

TEST(DibPalette, OctreeKeepsFewColoursExactly)
{
    DisplayPalette display(256);
    // 3 x 2 pixels, one colour per row: the row padding is passed over.
    auto d = TrueColour(3, 2, 24);
    BYTE* bits = FindDibBits(d.data());
    for (int x = 0; x < 3; ++x) {
        // Pixels are stored blue, green, red, so offset 2 is red. Three pixels take 9 bytes,
        // padded to 12, which is where the top row begins.
        bits[3 * x + 2] = 200; // bottom row red-ish
        bits[12 + 3 * x] = 90; // top row blue-ish
    }
    // Read as a pixel, this would add a third colour (77, 77, 77) and break the count of 2.
    bits[9] = bits[10] = bits[11] = 77; // padding of the bottom row
    auto e = Entries(CreateDibPalette(d.data(), nullptr, FALSE));
    ASSERT_EQ(e.size(), 2u);
    std::set<std::tuple<int, int, int>> colours;
    for (auto& p : e)
        colours.insert({p.peRed, p.peGreen, p.peBlue});
    EXPECT_TRUE(colours.count({200, 0, 0}));
    EXPECT_TRUE(colours.count({0, 0, 90}));
}

TEST(DibPalette, OctreeReducesToTwoHundredThirtySix)
{
    auto d = TrueColour(64, 64, 24);
    BYTE* bits = FindDibBits(d.data());
    // Rows of 192 bytes need no padding, so i can run straight through. Red i / 16 takes every
    // value from 0 to 255, which gives at least 256 colours, more than the 236 allowed.
    for (int i = 0; i < 64 * 64; ++i) {
        bits[3 * i] = static_cast<BYTE>(i * 7);
        bits[3 * i + 1] = static_cast<BYTE>(i * 13);
        bits[3 * i + 2] = static_cast<BYTE>(i / 16);
    }
    auto e = Entries(CreateOctreePalette(d.data(), 236, 8));
    EXPECT_GT(e.size(), 100u);
    EXPECT_LE(e.size(), 236u);
}

TEST(DibPalette, SixteenBitComponentsAreMultiplesOfEight)
{
    auto d = TrueColour(2, 1, 16);
    BYTE* bits = FindDibBits(d.data());
    PutLE16(bits, (31 << 10) | (1 << 5) | 3);
    PutLE16(bits + 2, (31 << 10) | (1 << 5) | 3);
    auto e = Entries(CreateOctreePalette(d.data(), 236, 8));
    ASSERT_EQ(e.size(), 1u);
    // Five-bit components are shifted up by three: 31 gives 248, 1 gives 8 and 3 gives 24.
    EXPECT_EQ(e[0].peRed, 248);
    EXPECT_EQ(e[0].peGreen, 8);
    EXPECT_EQ(e[0].peBlue, 24);
}

TEST(DibPalette, ColourTableAndReducedPalettes)
{
    DisplayPalette display(256);
    std::vector<BYTE> d(40 + 1024 + 16 * 16, 0);
    images::PutInfoHeader(d.data(), 16, 16, 8, 0, 0, 200, 0);
    // Red equals the index, so the red of a palette entry tells which table entry it came from.
    for (int i = 0; i < 256; ++i)
        d[40 + 4 * i + 2] = static_cast<BYTE>(i);
    auto plain = Entries(CreateDibPalette(d.data(), nullptr, FALSE));
    ASSERT_EQ(plain.size(), 200u);
    EXPECT_EQ(plain[7].peRed, 7);
    EXPECT_EQ(plain[7].peFlags, 0);
    auto reduced = Entries(CreateDibPalette(d.data(), nullptr, TRUE));
    ASSERT_EQ(reduced.size(), 200u);
    EXPECT_EQ(reduced[0].peFlags, PC_RESERVED);

    // 256 colours, the pixels using only 1..255: index 0 and the least used
    // go.
    images::PutInfoHeader(d.data(), 16, 16, 8, 0, 0, 256, 0);
    BYTE* bits = d.data() + 40 + 1024;
    // The first 20 pixels take index 255 and the others their own number, so indices 20 to 255
    // occur, exactly 236 of them.
    for (int i = 0; i < 256; ++i)
        bits[i] = static_cast<BYTE>(i < 20 ? 255 : i);
    auto few = Entries(CreateReducedPalette(d.data()));
    ASSERT_EQ(few.size(), 236u);
    EXPECT_NE(few[0].peRed, 0);
    EXPECT_EQ(few[235].peRed, 255);
}

} // namespace
