// Bitmaps with a palette from ".BMP" file images, files and resources; file
// images are outside input and may be damaged.
#include "foundation/ui/PaletteBitmap.h"

#include "platform/gdi/DC.h"
#include "platform/resources/EmbeddedFiles.h"
#include "platform/ui/GuiApplication.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

// Writes the low byte first, as the file format stores numbers: 0x1234 becomes 34 12. Both bytes
// must already exist in the vector.
void Put16(std::vector<BYTE>& v, size_t at, unsigned value)
{
    v[at] = static_cast<BYTE>(value);
    v[at + 1] = static_cast<BYTE>(value >> 8);
}

// Low byte first over four bytes. A negative height arrives here converted to unsigned, which
// keeps its bit pattern.
void Put32(std::vector<BYTE>& v, size_t at, unsigned value)
{
    for (int i = 0; i < 4; ++i)
        v[at + static_cast<size_t>(i)] = static_cast<BYTE>(value >> (8 * i));
}

// A ".BMP" file image: file header, 40-byte information header, a colour
// table of nTable entries (entry i is red 10 i, green 20 i, blue 30 i) and
// the pixel rows, every byte nFill.
std::vector<BYTE> MakeBmp(int width, int height, int bits, unsigned clrUsed, unsigned nTable, BYTE nFill = 0)
{
    // Rows are padded to a multiple of four bytes: 5 pixels at 8 bits are 40 bits, (40 + 31) / 32
    // = 2 units, so 8 bytes.
    const size_t stride = ((static_cast<size_t>(width) * static_cast<size_t>(bits) + 31) / 32) * 4;
    // The table's real length is nTable and the declared one is clrUsed, so a caller can make the
    // header claim colours that the image does not hold.
    const size_t offBits = 14 + 40 + nTable * 4;
    // A negative height means rows stored top down; its magnitude gives the number of rows.
    const size_t size = offBits + stride * static_cast<size_t>(height < 0 ? -height : height);
    std::vector<BYTE> v(size, 0);
    v[0] = 'B';
    v[1] = 'M';
    Put32(v, 2, static_cast<unsigned>(size));
    Put32(v, 10, static_cast<unsigned>(offBits));
    // Offsets count from the start of the file, 14 more than within the information header: the
    // width at 18 is that header's byte 4, and the colour count at 46 its byte 32.
    Put32(v, 14, 40);
    Put32(v, 18, static_cast<unsigned>(width));
    Put32(v, 22, static_cast<unsigned>(height));
    Put16(v, 26, 1);
    Put16(v, 28, static_cast<unsigned>(bits));
    Put32(v, 46, clrUsed);
    for (unsigned i = 0; i < nTable; ++i) {
        // The casts keep the low eight bits, so large entries wrap: entry 15 has blue 450, stored
        // as 194. Tests must apply the same cast to the values they expect.
        v[54 + i * 4 + 0] = static_cast<BYTE>(30 * i); // blue
        v[54 + i * 4 + 1] = static_cast<BYTE>(20 * i); // green
        v[54 + i * 4 + 2] = static_cast<BYTE>(10 * i); // red
    }
    std::memset(v.data() + offBits, nFill, size - offBits);
    return v;
}

class PaletteBitmapTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite creates a GDI object.
    static void SetUpTestSuite() { platform::EnsureGuiApplication(); }
    testsupport::TempDir m_dir;

    std::string WriteFile(const std::string& name, const std::vector<BYTE>& bytes)
    {
        const std::string path = m_dir.file(name);
        // The stream is a temporary that closes at the end of this statement, so the bytes are
        // written out before the path is returned. Binary mode keeps newline bytes unchanged, and
        // a second write to the same name replaces the file.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
        return path;
    }
};

// A declared count of 0 stands for the full table of the depth, 16 colours at 4 bits and 2 at 1
// bit. Otherwise the palette has as many entries as declared, and 24 bits give no palette.
TEST_F(PaletteBitmapTest, PaletteHasOneEntryPerTableColour)
{
    const struct {
        const char* name;
        int bits;
        unsigned clrUsed, table;
        int entries; // 0: no palette
    } cases[] = {
        {"4 bits, 3 colours used", 4, 3, 3, 3},
        {"4 bits, all colours", 4, 0, 16, 16},
        {"8 bits, 200 colours used", 8, 200, 200, 200},
        {"1 bit", 1, 0, 2, 2},
        {"24 bits: no table", 24, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const std::vector<BYTE> image = MakeBmp(8, 4, c.bits, c.clrUsed, c.table, 1);
        CPaletteBitmap bitmap;
        ASSERT_TRUE(bitmap.CreateFromDib(image.data(), static_cast<DWORD>(image.size()), TRUE)) << c.name;
        BITMAP bm{};
        ASSERT_TRUE(bitmap.GetBitmap(&bm));
        EXPECT_EQ(bm.bmWidth, 8) << c.name;
        EXPECT_EQ(bm.bmHeight, 4) << c.name;
        if (c.entries == 0) {
            // GetPalette returns an object even when there is no palette; only the handle within
            // it is null.
            EXPECT_EQ(bitmap.GetPalette()->GetSafeHandle(), nullptr) << c.name;
            continue;
        }
        ASSERT_NE(bitmap.GetPalette()->GetSafeHandle(), nullptr) << c.name;
        EXPECT_EQ(bitmap.GetPalette()->GetEntryCount(), c.entries) << c.name;
        PALETTEENTRY last{};
        bitmap.GetPalette()->GetPaletteEntries(static_cast<UINT>(c.entries - 1), 1, &last);
        // The last entry is compared because it shows that the table was read to its end. For 200
        // colours i is 199, and red 1990 wraps to 198.
        const unsigned i = static_cast<unsigned>(c.entries - 1);
        EXPECT_EQ(last.peRed, static_cast<BYTE>(10 * i)) << c.name;
        EXPECT_EQ(last.peGreen, static_cast<BYTE>(20 * i)) << c.name;
        EXPECT_EQ(last.peBlue, static_cast<BYTE>(30 * i)) << c.name;
        EXPECT_EQ(last.peFlags, 0) << c.name;

        CPaletteBitmap plain; // without the flag no palette is made
        ASSERT_TRUE(plain.CreateFromDib(image.data(), static_cast<DWORD>(image.size()), FALSE));
        EXPECT_EQ(plain.GetPalette()->GetSafeHandle(), nullptr) << c.name;
    }
}

TEST_F(PaletteBitmapTest, PixelsOfTheImageReachTheBitmap)
{
    // 2 x 1 at 24 bits: blue, green, red byte order; rows bottom up.
    std::vector<BYTE> image = MakeBmp(2, 1, 24, 0, 0);
    // The first pixel's bytes 30 20 10 must read back as red 10, green 20, blue 30. The row takes
    // 8 bytes, so two zero padding bytes follow these six.
    const BYTE pixels[] = {0x30, 0x20, 0x10, 0x01, 0x02, 0x03};
    // With no colour table the pixels start right after the two headers, at 14 + 40 = 54.
    std::memcpy(image.data() + 54, pixels, sizeof pixels);
    CPaletteBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateFromDib(image.data(), static_cast<DWORD>(image.size()), FALSE));
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap* pOld = dc.SelectObject(&bitmap);
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(dc.GetPixel(1, 0), RGB(0x03, 0x02, 0x01));
    dc.SelectObject(pOld);
}

TEST_F(PaletteBitmapTest, FilesLoadOnlyWhenTheyAreBitmaps)
{
    const std::vector<BYTE> good = MakeBmp(4, 4, 4, 0, 16, 0x11);
    std::vector<BYTE> notBm = good;
    notBm[0] = 'X';
    // One byte short of the 14-byte file header; the next case has exactly that header and no
    // information header after it.
    const std::vector<BYTE> thirteen(good.begin(), good.begin() + 13);
    const std::vector<BYTE> headerOnly(good.begin(), good.begin() + 14);

    const struct {
        const char* name;
        std::vector<BYTE> bytes;
        BOOL loads;
    } cases[] = {
        {"a bitmap", good, TRUE},
        {"not starting with BM", notBm, FALSE},
        {"13 bytes", thirteen, FALSE},
        {"a file header and nothing more", headerOnly, FALSE},
        {"empty", {}, FALSE},
    };
    for (const auto& c : cases) {
        CPaletteBitmap bitmap;
        EXPECT_EQ(bitmap.LoadBmpFile(CString(WriteFile("f.bmp", c.bytes).c_str()), TRUE), c.loads) << c.name;
        // A refused file must also leave the object without a bitmap.
        EXPECT_EQ(bitmap.GetSafeHandle() != nullptr, c.loads != FALSE) << c.name;
    }
    CPaletteBitmap bitmap;
    // A null name and a missing file are reported by the return value, like damaged content.
    EXPECT_FALSE(bitmap.LoadBmpFile(nullptr, FALSE));
    EXPECT_FALSE(bitmap.LoadBmpFile(CString(m_dir.file("missing.bmp").c_str()), FALSE));
}

// A wrong declared size or missing pixel bytes still give a bitmap. A header that misplaces its
// parts, or has an impossible size, depth or colour count, is refused.
TEST_F(PaletteBitmapTest, DamagedHeadersAreRefusedOrReadOnlyAsFarAsTheyGo)
{
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        BOOL loads;
    };
    std::vector<Case> cases;
    {
        std::vector<BYTE> v = MakeBmp(4, 4, 8, 0, 256);
        Put32(v, 2, 0xFFFFFFFFu); // declares far more than there is
        cases.push_back({"declared size beyond the image", v, TRUE});
    }
    {
        std::vector<BYTE> v = MakeBmp(4, 4, 24, 0, 0);
        // Rows are 12 bytes, 48 in all. The remaining 28 hold two whole rows and a third of the
        // next one.
        v.resize(v.size() - 20); // pixel rows cut short
        cases.push_back({"pixel rows cut short", v, TRUE});
    }
    {
        std::vector<BYTE> v = MakeBmp(4, 4, 8, 0, 256);
        // Still positive as a signed number, so a test for negative offsets would not catch it.
        Put32(v, 10, 0x7FFFFFF0u);
        cases.push_back({"pixel offset beyond the image", v, FALSE});
    }
    {
        // An 8-bit image can index 256 colours at most, and this one has no table at all.
        std::vector<BYTE> v = MakeBmp(4, 4, 8, 5000, 0);
        cases.push_back({"colour count beyond any table", v, FALSE});
    }
    {
        std::vector<BYTE> v = MakeBmp(4, 4, 8, 0, 256);
        Put32(v, 14, 0x7FFFFFFFu);
        cases.push_back({"header size beyond the image", v, FALSE});
    }
    {
        std::vector<BYTE> v = MakeBmp(4, 4, 24, 0, 0);
        Put32(v, 18, 0u);
        cases.push_back({"no width", v, FALSE});
    }
    {
        std::vector<BYTE> v = MakeBmp(4, 4, 24, 0, 0);
        // This number has no positive counterpart in 32 bits, so taking the height's magnitude by
        // negation would overflow.
        Put32(v, 22, 0x80000000u);
        cases.push_back({"height of the most negative number", v, FALSE});
    }
    {
        std::vector<BYTE> v = MakeBmp(4, 4, 32, 0, 0);
        // At four bytes a pixel this asks for 4,000,000,000,000 bytes, which no 32-bit size can
        // hold.
        Put32(v, 18, 1000000u);
        Put32(v, 22, 1000000u);
        cases.push_back({"absurd dimensions", v, FALSE});
    }
    {
        std::vector<BYTE> v = MakeBmp(4, 4, 24, 0, 0);
        // Zero bits per pixel would make every row zero bytes long.
        Put16(v, 28, 0);
        cases.push_back({"no bits per pixel", v, FALSE});
    }
    for (const Case& c : cases) {
        CPaletteBitmap bitmap;
        EXPECT_EQ(bitmap.CreateFromDib(c.bytes.data(), static_cast<DWORD>(c.bytes.size()), TRUE), c.loads) << c.name;
    }
    CPaletteBitmap bitmap;
    // A null pointer is refused whatever length comes with it, and also by the overload that takes
    // no length.
    EXPECT_FALSE(bitmap.CreateFromDib(nullptr, 100, TRUE));
    EXPECT_FALSE(bitmap.CreateFromDib(nullptr, TRUE));
}

TEST_F(PaletteBitmapTest, ResourcesLoadByNameAndById)
{
    // Registered first, so that the lookup by name has resources to search.
    RegisterEmbeddedResources();
    CPaletteBitmap bitmap;
    EXPECT_TRUE(bitmap.LoadResourceBitmap("BKG_UL", TRUE));
    EXPECT_EQ(bitmap.GetPalette()->GetEntryCount(), 16);
    CPaletteBitmap missing;
    EXPECT_FALSE(missing.LoadResourceBitmap("NO_SUCH_PICTURE", TRUE));
    // A failed load leaves both the bitmap and the palette without a handle.
    EXPECT_EQ(missing.GetSafeHandle(), nullptr);
    EXPECT_EQ(missing.GetPalette()->GetSafeHandle(), nullptr);
}

} // namespace

// The header of a file lies at byte 14 and an icon's image at any offset:
// the copy reads the same fields and colours whatever the alignment, and
// refuses headers that do not fit.
TEST(DibInfoCopy, ReadsHeaderAndTableAtAnyAlignment)
{
    const std::vector<BYTE> image = MakeBmp(5, 3, 8, 4, 4, 0);
    // Skips the 14-byte file header and keeps 40 header bytes plus four colours of 4 bytes, 56 in
    // all, with no pixels.
    const std::vector<BYTE> info(image.begin() + 14, image.begin() + 14 + 40 + 16);
    // Four successive shifts cover every position relative to a four-byte boundary, wherever the
    // vector's memory begins.
    for (size_t shift = 0; shift < 4; ++shift) {
        SCOPED_TRACE(shift);
        std::vector<BYTE> buffer(shift + info.size());
        std::memcpy(buffer.data() + shift, info.data(), info.size());
        CDibInfoCopy copy;
        ASSERT_TRUE(copy.Take(buffer.data() + shift, info.size()));
        EXPECT_EQ(copy.Header().biWidth, 5);
        EXPECT_EQ(copy.Header().biHeight, 3);
        EXPECT_EQ(copy.Header().biBitCount, 8);
        EXPECT_EQ(copy.Header().biClrUsed, 4u);
        EXPECT_EQ(copy.Table()[3].rgbRed, 30);
        EXPECT_EQ(copy.Table()[3].rgbBlue, 90);
        // Past what the bytes held the table reads as zeros.
        EXPECT_EQ(copy.Table()[255].rgbGreen, 0);
    }
    // The limits on both sides: one byte short of a header, a declared size below 40, one larger
    // than the 56 bytes given, and one that fits its bytes but is still too large to accept.
    const struct {
        const char* what;
        unsigned headerSize;
        size_t available;
    } refused[] = {
        {"shorter than a header", 40, 39},
        {"header size below 40", 12, 56},
        {"header larger than the bytes", 60, 56},
        {"header of kilobytes", 4096, 8192},
    };
    for (const auto& c : refused) {
        // At least four bytes, so that Put32 has room for the header size.
        std::vector<BYTE> bytes(std::max<size_t>(c.available, 4), 0);
        Put32(bytes, 0, c.headerSize);
        CDibInfoCopy copy;
        EXPECT_FALSE(copy.Take(bytes.data(), c.available)) << c.what;
        // A refused copy must report itself empty and not keep a part of the header.
        EXPECT_TRUE(copy.IsEmpty()) << c.what;
    }
}

// A palette bitmap written by Pillow (tests/images/data/README.md).
TEST_F(PaletteBitmapTest, OutsideMadeFileLoadsWithItsPalette)
{
    CPaletteBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBmpFile(IMAGES_TEST_DATA "/bmp_pil_8bit.bmp", TRUE));
    BITMAP bm{};
    ASSERT_TRUE(bitmap.GetBitmap(&bm));
    // Only lower bounds are checked: the file must give a real width and a palette of at least
    // four colours.
    EXPECT_GT(bm.bmWidth, 0);
    ASSERT_NE(bitmap.GetPalette()->GetSafeHandle(), nullptr);
    EXPECT_GE(bitmap.GetPalette()->GetEntryCount(), 4);
}
