/*
 * Checks how device-independent bitmaps are drawn, read back and refused. The tests build DIBs
 * from raw bytes with MakeHeader and PackRows or the makers of large pictures, draw them into a
 * Canvas and compare its pixels. Where the Canvas starts grey, grey that remains shows what was
 * not drawn. A positive height means that the bottom row is stored first, while Canvas coordinates
 * count from the top, so row numbers flip between the two.
 */
#include "GdiTestSupport.h"

#include "platform/gdi/Dib.h"
#include "platform/gdi/Palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using gditest::Canvas;

namespace {

// A DIB built byte by byte: header, masks or colour table, bits.
struct Dib {
    std::vector<uint8_t> info; // BITMAPINFOHEADER + masks/colours
    std::vector<uint8_t> bits;
    // The pointer leads into info's own storage, so it holds only until info is next resized or
    // inserted into.
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
};

// Lays out the header, then the masks, then the colour table, the order in which a BI_BITFIELDS
// DIB has them. A negative h makes the picture top-down. biClrUsed is the table's size, and
// biSizeImage stays 0 until SetSizeImage fills it in.
Dib MakeHeader(int w, int h, int bpp, DWORD compression, const std::vector<COLORREF>& table,
               const std::vector<DWORD>& masks = {})
{
    Dib d;
    BITMAPINFOHEADER hdr {};
    hdr.biSize = sizeof hdr;
    hdr.biWidth = w;
    hdr.biHeight = h;
    hdr.biPlanes = 1;
    hdr.biBitCount = static_cast<WORD>(bpp);
    hdr.biCompression = compression;
    hdr.biClrUsed = static_cast<DWORD>(table.size());
    d.info.resize(sizeof hdr);
    std::memcpy(d.info.data(), &hdr, sizeof hdr);
    for (DWORD m : masks) {
        uint8_t b[4];
        std::memcpy(b, &m, 4);
        d.info.insert(d.info.end(), b, b + 4);
    }
    for (COLORREF c : table) {
        // RGBQUAD stores blue first, while COLORREF has red in its low byte, so the channels are
        // moved one by one; copying the DWORD would swap red and blue.
        RGBQUAD q {GetBValue(c), GetGValue(c), GetRValue(c), 0};
        uint8_t b[4];
        std::memcpy(b, &q, 4);
        d.info.insert(d.info.end(), b, b + 4);
    }
    return d;
}

void SetSizeImage(Dib& d, DWORD size)
{
    // biSizeImage lies at byte 20 of BITMAPINFOHEADER; the header is held as plain bytes, so the
    // value is copied in.
    std::memcpy(d.info.data() + 20, &size, 4);
}

const COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255),
               kBlack = RGB(0, 0, 0), kGrey = RGB(128, 128, 128);

// The 3 x 2 picture every depth encodes (top row first).
const COLORREF kPicture[2][3] = {{kRed, kGreen, kBlue}, {kWhite, kBlack, kRed}};

// Writes pixel values of `bpp` bits into rows padded to 4 bytes, in storage
// order (bottom row first unless topDown).
std::vector<uint8_t> PackRows(const std::vector<std::vector<DWORD>>& rowsTopFirst, int bpp, bool topDown)
{
    const int w = static_cast<int>(rowsTopFirst[0].size());
    // Three pixels of 24 bits take 9 bytes and get a stride of 12; the padding stays 0.
    const size_t stride = DibRowBytes(w, static_cast<WORD>(bpp));
    std::vector<uint8_t> out;
    for (size_t k = 0; k < rowsTopFirst.size(); ++k) {
        // For bottom-up storage the rows are taken in reverse: of two rows, k = 0 takes row 1.
        const auto& row = rowsTopFirst[topDown ? k : rowsTopFirst.size() - 1 - k];
        std::vector<uint8_t> r(stride, 0);
        for (int x = 0; x < w; ++x) {
            DWORD v = row[static_cast<size_t>(x)];
            switch (bpp) {
            // The leftmost pixel is the highest bit: x = 0 sets 0x80 in byte 0, x = 9 sets 0x40 in
            // byte 1.
            case 1: if (v) r[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); break;
            // The even pixel takes the high nibble, so values 1 and 2 side by side give 0x12.
            case 4: r[x / 2] |= static_cast<uint8_t>((x % 2) ? v : v << 4); break;
            case 8: r[x] = static_cast<uint8_t>(v); break;
            // Wider pixels are stored low byte first, so a 24-bit value with red on top becomes
            // the bytes B, G, R. The 32-bit copy gets the same order from a little-endian host.
            case 16: r[2 * x] = static_cast<uint8_t>(v); r[2 * x + 1] = static_cast<uint8_t>(v >> 8); break;
            case 24: r[3 * x] = static_cast<uint8_t>(v); r[3 * x + 1] = static_cast<uint8_t>(v >> 8); r[3 * x + 2] = static_cast<uint8_t>(v >> 16); break;
            case 32: std::memcpy(&r[4 * x], &v, 4); break;
            }
        }
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

void ExpectPicture(const Canvas& c, const char* what)
{
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(c.At(x, y), kPicture[y][x]) << what << " at " << x << "," << y;
}

// One pixel format. The encode function turns a colour into the value stored for a pixel: an index
// where there is a table, packed channel bits otherwise.
struct DepthCase {
    const char* name;
    int bpp;
    DWORD compression;
    std::vector<COLORREF> table;
    std::vector<DWORD> masks;
    std::function<DWORD(COLORREF)> encode;
};

TEST(Dib, EveryDepthDecodesBottomUpAndTopDown)
{
    // The inner lambda keeps its own copy of the table, as it is stored in cases and outlives this
    // call. An unknown colour would become index 0, but each colour of kPicture is in t4.
    auto indexIn = [](std::vector<COLORREF> table) {
        return [table](COLORREF c) -> DWORD {
            for (size_t i = 0; i < table.size(); ++i)
                if (table[i] == c) return static_cast<DWORD>(i);
            return 0;
        };
    };
    const std::vector<COLORREF> t4 = {kBlack, kRed, kGreen, kBlue, kWhite};
    // The channels of kPicture are 0 or 255, so cutting them to 5 or 6 bits still allows an exact
    // comparison. The 32-bit case puts 0xAB into the unused top byte, which must not affect the
    // colour, and the last case orders its masks so that a decoder assuming B, G, R would fail.
    const std::vector<DepthCase> cases = {
        {"8-bit", 8, BI_RGB, t4, {}, indexIn(t4)},
        {"4-bit", 4, BI_RGB, t4, {}, indexIn(t4)},
        {"16-bit 555", 16, BI_RGB, {}, {},
         [](COLORREF c) -> DWORD { return ((GetRValue(c) >> 3) << 10) | ((GetGValue(c) >> 3) << 5) | (GetBValue(c) >> 3); }},
        {"16-bit 565", 16, BI_BITFIELDS, {}, {0xF800, 0x07E0, 0x001F},
         [](COLORREF c) -> DWORD { return ((GetRValue(c) >> 3) << 11) | ((GetGValue(c) >> 2) << 5) | (GetBValue(c) >> 3); }},
        {"24-bit", 24, BI_RGB, {}, {},
         [](COLORREF c) -> DWORD { return GetBValue(c) | (GetGValue(c) << 8) | (GetRValue(c) << 16); }},
        {"32-bit", 32, BI_RGB, {}, {},
         [](COLORREF c) -> DWORD { return GetBValue(c) | (GetGValue(c) << 8) | (GetRValue(c) << 16) | 0xAB000000u; }},
        {"32-bit bit fields", 32, BI_BITFIELDS, {}, {0x0000FF00u, 0x00FF0000u, 0xFF000000u},
         [](COLORREF c) -> DWORD { return (GetRValue(c) << 8) | (GetGValue(c) << 16) | (static_cast<DWORD>(GetBValue(c)) << 24); }},
    };
    for (const auto& c : cases) {
        for (bool topDown : {false, true}) {
            std::vector<std::vector<DWORD>> rows(2, std::vector<DWORD>(3));
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x) rows[y][x] = c.encode(kPicture[y][x]);
            // The sign of the height and the row order of PackRows must change together; both
            // forms then describe the same picture.
            Dib d = MakeHeader(3, topDown ? -2 : 2, c.bpp, c.compression, c.table, c.masks);
            d.bits = PackRows(rows, c.bpp, topDown);
            Canvas cv(3, 2, kGrey);
            int lines = StretchDIBits(cv.dc, 0, 0, 3, 2, 0, 0, 3, 2, d.bits.data(), d.Info(), DIB_RGB_COLORS, SRCCOPY);
            EXPECT_EQ(lines, 2) << c.name;
            ExpectPicture(cv, (std::string(c.name) + (topDown ? " top-down" : " bottom-up")).c_str());
        }
    }
}

TEST(Dib, OneBitUsesItsColourTable)
{
    Dib d = MakeHeader(3, 2, 1, BI_RGB, {kBlue, kWhite});
    // The rows pack to 0x40 and 0xA0, with the top one stored last. A set bit selects the second
    // table entry, white.
    d.bits = PackRows({{0, 1, 0}, {1, 0, 1}}, 1, false);
    Canvas cv(3, 2, kGrey);
    StretchDIBits(cv.dc, 0, 0, 3, 2, 0, 0, 3, 2, d.bits.data(), d.Info(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(cv.At(0, 0), kBlue);
    EXPECT_EQ(cv.At(1, 0), kWhite);
    EXPECT_EQ(cv.At(0, 1), kWhite);
    EXPECT_EQ(cv.At(2, 1), kWhite);
}

TEST(Dib, Rle8WithDeltaAndEarlyEnd)
{
    const std::vector<COLORREF> table = {kBlack, kRed, kGreen, kBlue, kWhite};
    Dib d = MakeHeader(4, 3, 8, BI_RLE8, table);
    // Bottom row: two red, skip one, one blue. Middle row: absolute green,
    // white, green. Then end of bitmap: the top row is left alone.
    d.bits = {2, 1, 0, 2, 1, 0, 1, 3, 0, 0, 0, 3, 2, 4, 2, 0, 0, 0, 0, 1};
    // The length of run-length data does not follow from width and height, so the header has to
    // state it.
    SetSizeImage(d, static_cast<DWORD>(d.bits.size()));
    Canvas cv(4, 3, kGrey);
    StretchDIBits(cv.dc, 0, 0, 4, 3, 0, 0, 4, 3, d.bits.data(), d.Info(), DIB_RGB_COLORS, SRCCOPY);
    // The bytes 0 2 1 0 move one column right, so column 2 of the bottom row stays grey. In 0 3 2
    // 4 2 0 the last byte only pads the three literal indices to an even length.
    const COLORREF expect[3][4] = {{kGrey, kGrey, kGrey, kGrey}, {kGreen, kWhite, kGreen, kGrey}, {kRed, kRed, kGrey, kBlue}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(cv.At(x, y), expect[y][x]) << x << "," << y;
}

TEST(Dib, Rle4WithDeltaAndEarlyEnd)
{
    const std::vector<COLORREF> table = {kBlack, kRed, kGreen, kBlue, kWhite};
    Dib d = MakeHeader(4, 2, 4, BI_RLE4, table);
    // Bottom row: 3 pixels alternating red/green, then end of line.
    // Top row: delta right 1, absolute 3 nibbles blue white blue, end.
    d.bits = {3, 0x12, 0, 0, 0, 2, 1, 0, 0, 3, 0x34, 0x30, 0, 1};
    SetSizeImage(d, static_cast<DWORD>(d.bits.size()));
    Canvas cv(4, 2, kGrey);
    StretchDIBits(cv.dc, 0, 0, 4, 2, 0, 0, 4, 2, d.bits.data(), d.Info(), DIB_RGB_COLORS, SRCCOPY);
    // The pair 3, 0x12 alternates nibbles 1 and 2 into red, green, red. The bytes 0x34, 0x30 hold
    // the literal nibbles 3, 4, 3 and an unused one. The grey corners are the pixel after the
    // short run and the one that the delta skipped.
    const COLORREF expect[2][4] = {{kGrey, kBlue, kWhite, kBlue}, {kRed, kGreen, kRed, kGrey}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(cv.At(x, y), expect[y][x]) << x << "," << y;
}

// Each stream leads a decoder outside its data or outside the 2 x 2 picture. The vectors hold just
// the stream, so a memory checker can notice a read past the end; only the last case has pixels to
// compare.
TEST(Dib, DamagedRleStaysInsideItsBuffers)
{
    const std::vector<COLORREF> table = {kBlack, kRed};
    struct Case {
        const char* name;
        std::vector<uint8_t> stream;
        size_t declared; // biSizeImage
    };
    const Case cases[] = {
        {"absolute run past the end", {0, 200, 1, 1, 1}, 5},
        {"delta far outside", {0, 2, 250, 250, 4, 1, 0, 1}, 8},
        {"repeat longer than the row", {255, 1, 255, 1, 0, 1}, 6},
        {"delta cut short", {0, 2, 1}, 3},
        // The stream goes on past biSizeImage: what lies beyond is not read.
        {"data past the declared size", {2, 1, 0, 0, 2, 1, 0, 1}, 4},
    };
    for (const auto& c : cases) {
        Dib d = MakeHeader(2, 2, 8, BI_RLE8, table);
        d.bits = c.stream;
        SetSizeImage(d, static_cast<DWORD>(c.declared));
        Canvas cv(2, 2, kGrey);
        StretchDIBits(cv.dc, 0, 0, 2, 2, 0, 0, 2, 2, d.bits.data(), d.Info(), DIB_RGB_COLORS, SRCCOPY);
        // Four of the eight bytes are declared: 2 1 paints the bottom row red and 0 0 ends it. The
        // second run would paint the top row red too if it were read.
        if (std::string(c.name) == "data past the declared size") {
            EXPECT_EQ(cv.At(0, 1), kRed);
            EXPECT_EQ(cv.At(0, 0), kGrey) << "read past biSizeImage";
        }
    }
    // An RLE header without a size cannot be bounded: refused.
    Dib d = MakeHeader(2, 2, 8, BI_RLE8, table);
    // The stream itself is well formed, so only the missing biSizeImage can be the reason for
    // drawing nothing.
    d.bits = {2, 1, 0, 1};
    Canvas cv(2, 2, kGrey);
    EXPECT_EQ(StretchDIBits(cv.dc, 0, 0, 2, 2, 0, 0, 2, 2, d.bits.data(), d.Info(), DIB_RGB_COLORS, SRCCOPY), 0);
}

TEST(Dib, BadHeadersAreRefused)
{
    struct Case {
        const char* name;
        int w, h, bpp;
        DWORD compression;
        DWORD clrUsed;
    };
    const Case cases[] = {
        {"zero width", 0, 2, 8, BI_RGB, 0},
        {"negative width", -4, 2, 8, BI_RGB, 0},
        {"huge", 100000, 100000, 24, BI_RGB, 0},
        {"odd depth", 4, 4, 7, BI_RGB, 0},
        {"too many colours", 4, 4, 8, BI_RGB, 100000},
        {"RLE8 at 4 bits", 4, 4, 4, BI_RLE8, 0},
        {"top-down RLE", 4, -4, 8, BI_RLE8, 0},
        {"bit fields at 24 bits", 4, 4, 24, BI_BITFIELDS, 0},
        {"JPEG", 4, 4, 0, BI_JPEG, 0},
    };
    std::vector<uint8_t> bits(4096, 0);
    for (const auto& c : cases) {
        Dib d = MakeHeader(c.w, c.h, c.bpp, c.compression, {});
        // Byte 32 is biClrUsed, which MakeHeader set to 0 from the empty table.
        std::memcpy(d.info.data() + 32, &c.clrUsed, 4);
        // Adds room for a 256-entry table, so that a case is not refused merely because its block
        // ends at the header.
        d.info.resize(d.info.size() + 1024, 0);
        Canvas cv(2, 2);
        EXPECT_EQ(StretchDIBits(cv.dc, 0, 0, 2, 2, 0, 0, 2, 2, bits.data(), d.Info(), DIB_RGB_COLORS, SRCCOPY), 0)
            << c.name;
        // Both entry points have to refuse the header: drawing returns 0 lines, and the check of a
        // packed block returns false.
        EXPECT_FALSE(platform::CheckPackedDib(d.info.data(), d.info.size())) << c.name;
    }
    // Bit fields behind a header longer than the plain one and shorter
    // than the one that holds the masks: where the masks are is unknown.
    for (DWORD headerSize : {44u, 46u, 49u, 50u}) {
        Dib d = MakeHeader(2, 2, 32, BI_BITFIELDS, {});
        std::memcpy(d.info.data(), &headerSize, 4);
        d.info.resize(1024, 0xFF);
        EXPECT_FALSE(platform::CheckPackedDib(d.info.data(), d.info.size())) << headerSize;
    }
    // A packed DIB whose bits run past the block.
    Dib ok = MakeHeader(4, 4, 8, BI_RGB, {kRed});
    std::vector<uint8_t> packed = ok.info;
    // Four rows of 4 bytes need 16 bytes of bits, so 15 are one too few and the byte added below
    // completes the block.
    packed.resize(packed.size() + 15);
    EXPECT_FALSE(platform::CheckPackedDib(packed.data(), packed.size()));
    packed.resize(packed.size() + 1);
    size_t offset = 0;
    EXPECT_TRUE(platform::CheckPackedDib(packed.data(), packed.size(), &offset));
    // The bits start behind the header and the single table entry that biClrUsed counts, at 40 + 4
    // = 44, not behind a full table of 256.
    EXPECT_EQ(offset, sizeof(BITMAPINFOHEADER) + 4u);
}

TEST(Dib, SetDIBitsToDeviceAnchorsScansFromTheBottom)
{
    // Four rows, one colour each, counted from the bottom.
    const COLORREF rowColour[4] = {kRed, kGreen, kBlue, kWhite};
    std::vector<std::vector<DWORD>> rows; // top first
    for (int y = 0; y < 4; ++y) {
        // The row list runs from the top while rowColour counts from the bottom, so y = 0 takes
        // entry 3, white.
        COLORREF c = rowColour[3 - y];
        DWORD v = GetBValue(c) | (GetGValue(c) << 8) | (GetRValue(c) << 16);
        rows.push_back({v, v});
    }
    Dib d = MakeHeader(2, 4, 24, BI_RGB, {});
    std::vector<uint8_t> all = PackRows(rows, 24, false);
    // Two 24-bit pixels take 6 bytes, padded to 8, so scans 1 and 2 are bytes 8 to 23 of the
    // bottom-up data.
    const size_t stride = DibRowBytes(2, 24);
    // The buffer holds scans 1 and 2 only.
    std::vector<uint8_t> part(all.begin() + static_cast<long>(stride), all.begin() + static_cast<long>(3 * stride));
    Canvas cv(2, 4, kGrey);
    // The arguments 1 and 2 give the first scan in the buffer and their number, while the header
    // still describes all four rows. Scan s lands on canvas row 3 - s, so scans 1 and 2 reach rows
    // 2 and 1.
    int n = SetDIBitsToDevice(cv.dc, 0, 0, 2, 4, 0, 0, 1, 2, part.data(), d.Info(), DIB_RGB_COLORS);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(cv.At(0, 0), kGrey); // scan 3 not given
    EXPECT_EQ(cv.At(0, 1), kBlue); // scan 2
    EXPECT_EQ(cv.At(1, 2), kGreen); // scan 1
    EXPECT_EQ(cv.At(0, 3), kGrey); // scan 0 not given

    // StretchDIBits measures the source origin from the bottom-left too.
    d.bits = all;
    Canvas cv2(2, 2, kGrey);
    // Source y = 1 with height 2 selects scans 1 and 2 from the bottom; the higher one, blue, is
    // drawn on top.
    StretchDIBits(cv2.dc, 0, 0, 2, 2, 0, 1, 2, 2, d.bits.data(), d.Info(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(cv2.At(0, 0), kBlue);
    EXPECT_EQ(cv2.At(0, 1), kGreen);
}

TEST(Dib, GetDIBitsRoundTripsThroughEveryOutputForm)
{
    const std::vector<COLORREF> table = {kBlack, kRed, kGreen, kBlue, kWhite};
    Dib d = MakeHeader(3, 2, 8, BI_RGB, table);
    auto idx = [&](COLORREF c) -> DWORD {
        for (size_t i = 0; i < table.size(); ++i)
            if (table[i] == c) return static_cast<DWORD>(i);
        return 0;
    };
    std::vector<std::vector<DWORD>> rows(2, std::vector<DWORD>(3));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) rows[y][x] = idx(kPicture[y][x]);
    d.bits = PackRows(rows, 8, false);
    CDC screen;
    screen.CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    // CBM_INIT fills the new bitmap from d, so what GetDIBits returns later can be compared with d
    // itself.
    HBITMAP hbm = CreateDIBitmap(screen, reinterpret_cast<const BITMAPINFOHEADER*>(d.info.data()), CBM_INIT,
                                 d.bits.data(), d.Info(), DIB_RGB_COLORS);
    ASSERT_NE(hbm, nullptr);

    // 8 bits: the original colour table and indices come back.
    std::vector<uint8_t> info8(sizeof(BITMAPINFOHEADER) + 256 * 4, 0);
    // The buffer has room for 256 colours because GetDIBits writes the colour table behind the
    // header.
    auto* bi = reinterpret_cast<BITMAPINFO*>(info8.data());
    bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi->bmiHeader.biWidth = 3;
    bi->bmiHeader.biHeight = 2;
    bi->bmiHeader.biPlanes = 1;
    bi->bmiHeader.biBitCount = 8;
    // Without a bits pointer the call fills in the header only. Two rows of 3 bytes, each padded
    // to 4, make a biSizeImage of 8, which then sizes the buffer.
    EXPECT_EQ(GetDIBits(screen, hbm, 0, 2, nullptr, bi, DIB_RGB_COLORS), 2);
    EXPECT_EQ(bi->bmiHeader.biSizeImage, 8u);
    std::vector<uint8_t> out(bi->bmiHeader.biSizeImage);
    EXPECT_EQ(GetDIBits(screen, hbm, 0, 2, out.data(), bi, DIB_RGB_COLORS), 2);
    // Whole buffers can be compared, padding included, since PackRows leaves the padding 0.
    EXPECT_EQ(out, d.bits);
    EXPECT_EQ(bi->bmiColors[1].rgbRed, 255);
    EXPECT_EQ(bi->bmiColors[3].rgbBlue, 255);

    // 24 bits.
    bi->bmiHeader.biBitCount = 24;
    bi->bmiHeader.biHeight = -2; // top-down
    std::vector<uint8_t> out24(DibRowBytes(3, 24) * 2);
    EXPECT_EQ(GetDIBits(screen, hbm, 0, 2, out24.data(), bi, DIB_RGB_COLORS), 2);
    EXPECT_EQ(out24[2], 255); // top-left red: B, G, R
    EXPECT_EQ(out24[0], 0);

    // RLE8: the size query, then the data, which decodes to the same picture.
    bi->bmiHeader.biBitCount = 8;
    bi->bmiHeader.biHeight = 2;
    bi->bmiHeader.biCompression = BI_RLE8;
    // The size of run-length data depends on the picture, so the value of the 8-bit query is
    // cleared and asked for anew.
    bi->bmiHeader.biSizeImage = 0;
    EXPECT_EQ(GetDIBits(screen, hbm, 0, 2, nullptr, bi, DIB_RGB_COLORS), 2);
    ASSERT_GT(bi->bmiHeader.biSizeImage, 0u);
    std::vector<uint8_t> rle(bi->bmiHeader.biSizeImage);
    EXPECT_EQ(GetDIBits(screen, hbm, 0, 2, rle.data(), bi, DIB_RGB_COLORS), 2);
    Canvas cv(3, 2, kGrey);
    StretchDIBits(cv.dc, 0, 0, 3, 2, 0, 0, 3, 2, rle.data(), bi, DIB_RGB_COLORS, SRCCOPY);
    ExpectPicture(cv, "RLE8 from GetDIBits");
    DeleteObject(hbm);
}

TEST(Dib, DibSectionBitsAreTheBitmap)
{
    Dib d = MakeHeader(2, 2, 24, BI_RGB, {});
    void* bits = nullptr;
    HBITMAP hbm = CreateDIBSection(nullptr, d.Info(), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(hbm, nullptr);
    ASSERT_NE(bits, nullptr);
    auto* p = static_cast<uint8_t*>(bits);
    // The first stored row is the bottom one and a pixel's bytes are B, G, R, so byte 2 is the red
    // of pixel (0, 1).
    p[2] = 255; // bottom-left pixel red
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    HGDIOBJ old = mem.SelectObject(static_cast<HGDIOBJ>(hbm));
    EXPECT_EQ(mem.GetPixel(0, 1), kRed);
    mem.SetPixel(1, 0, kBlue); // top-right: last row in storage
    // With a stride of 8 the top row starts at byte 8, and its second pixel 3 bytes further on, so
    // byte 11 is that pixel's blue.
    EXPECT_EQ(p[DibRowBytes(2, 24) + 3], 255);
    // The bitmap has to leave the DC before DeleteObject, as GDI does not delete a bitmap that is
    // still selected.
    mem.SelectObject(old);
    BITMAP bm {};
    GetObject(hbm, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 24);
    EXPECT_EQ(bm.bmBits, bits);
    DeleteObject(hbm);
}

TEST(Dib, PaletteColoursIndexTheSelectedPalette)
{
    // LOGPALETTE already includes one entry, so the buffer has room for the three used here and
    // one to spare.
    std::vector<uint8_t> lp(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
    auto* pal = reinterpret_cast<LOGPALETTE*>(lp.data());
    pal->palVersion = 0x300;
    pal->palNumEntries = 3;
    pal->palPalEntry[0] = {255, 0, 0, 0};
    pal->palPalEntry[1] = {0, 255, 0, 0};
    pal->palPalEntry[2] = {0, 0, 255, 0};
    CPalette palette;
    ASSERT_TRUE(palette.CreatePalette(pal));
    EXPECT_EQ(palette.GetNearestPaletteIndex(RGB(10, 240, 5)), 1u);
    Canvas cv(2, 1, kGrey);
    cv.dc.SelectPalette(&palette, FALSE);
    EXPECT_EQ(cv.dc.RealizePalette(), 0u);
    // Colour table of WORD indices: entry 0 -> palette 2, entry 1 -> palette 0.
    Dib d = MakeHeader(2, 1, 8, BI_RGB, {});
    BITMAPINFOHEADER* h = reinterpret_cast<BITMAPINFOHEADER*>(d.info.data());
    // Written through h before the insert below, which may move the storage that h points into.
    h->biClrUsed = 2;
    // With DIB_PAL_COLORS each table entry is a 2-byte index, low byte first: 2, 0 means palette
    // entry 2 and 0, 0 means entry 0.
    d.info.insert(d.info.end(), {2, 0, 0, 0});
    d.bits = {0, 1, 0, 0};
    StretchDIBits(cv.dc, 0, 0, 2, 1, 0, 0, 2, 1, d.bits.data(), d.Info(), DIB_PAL_COLORS, SRCCOPY);
    EXPECT_EQ(cv.At(0, 0), kBlue);
    EXPECT_EQ(cv.At(1, 0), kRed);
    // Puts the stock palette back, so that the DC no longer uses the local one.
    cv.dc.SelectStockObject(DEFAULT_PALETTE);
}

} // namespace

namespace {

// A picture of more than a million pixels whose every pixel differs from
// its neighbours: values made from x and y, in the depth's own form.
Dib LargePicture(int w, int h, int bpp, bool topDown)
{
    std::vector<COLORREF> table;
    // Depths up to 8 bits need a table of 1 << bpp entries. As 37 is odd, i * 37 % 256 is
    // different for each i below 256, so no two entries are the same colour.
    if (bpp <= 8)
        for (int i = 0; i < (1 << bpp); ++i) table.push_back(RGB(i * 37 % 256, i * 91 % 256, i * 13 % 256));
    Dib d = MakeHeader(w, topDown ? -h : h, bpp, BI_RGB, table);
    const size_t stride = DibRowBytes(w, static_cast<WORD>(bpp));
    d.bits.assign(stride * static_cast<size_t>(h), 0);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = d.bits.data() + stride * static_cast<size_t>(y);
        // Fills whole bytes without regard to where pixels begin, so one loop serves each depth;
        // at 1 bit a byte covers eight pixels.
        for (size_t i = 0; i < stride; ++i) row[i] = static_cast<uint8_t>(i * 7 + static_cast<size_t>(y) * 13 + i / 5);
    }
    return d;
}

// The same in run-length form (8 bits): runs and absolute runs of values
// made from x and y, a jump over part of a row and the next every 97 rows,
// and the data ending 100 rows below the top. What the data leaves out is
// drawn as nothing.
Dib LargeRlePicture(int w, int h)
{
    std::vector<COLORREF> table;
    for (int i = 0; i < 256; ++i) table.push_back(RGB(i * 37 % 256, i * 91 % 256, i * 13 % 256));
    Dib d = MakeHeader(w, h, 8, BI_RLE8, table);
    std::vector<uint8_t>& b = d.bits;
    for (int r = 0; r < h - 100; ++r) {
        int x = 0;
        if (r % 97 == 5) {
            // The delta skips the current row and the first 7 columns of the next, so x goes on
            // from 7. Each delta thus uses up one more picture row than r counts: with h = 800,
            // the 700 passes contain 8 deltas and reach over 708 rows. The rows held back by the
            // loop's limit must outnumber the deltas.
            b.insert(b.end(), {0, 2, 7, 1}); // delta: 7 right, 1 up
            x = 7;
        }
        for (int k = 0; x < w; ++k) {
            // Every third piece is an absolute run if six more pixels fit. Six literal bytes are
            // an even number, so no padding byte follows them.
            if (k % 3 == 2 && x + 6 <= w) {
                b.insert(b.end(), {0, 6});
                for (int i = 0; i < 6; ++i) b.push_back(static_cast<uint8_t>(x + i + r));
                x += 6;
            } else {
                // A run is 40 to 46 pixels long, cut to what is left of the row. As x < w here, n
                // is at least 1 and cannot be taken for the 0 that starts an escape.
                const int n = std::min(w - x, 40 + k % 7);
                b.insert(b.end(), {static_cast<uint8_t>(n), static_cast<uint8_t>(x / 3 + r * 5)});
                x += n;
            }
        }
        b.insert(b.end(), {0, 0});
    }
    b.insert(b.end(), {0, 1});
    // Comes last, because the length of the data is known only once the end mark is in.
    SetSizeImage(d, static_cast<DWORD>(b.size()));
    return d;
}

} // namespace

// A picture of more than a million pixels drawn smaller, larger, in part
// or under a clip is drawn from the pixels its destination samples only;
// the pixels are those of the whole picture decoded first (drawn at its
// own size and then stretched from there).
TEST(Dib, ALargePictureDrawsTheSamePixelsFromWhatItsDestinationSamples)
{
    // This makes 1200000 pixels; with fewer than a million the test would no longer be about large
    // pictures.
    constexpr int kW = 1500, kH = 800;
    const struct {
        const char* name;
        int canvasW, canvasH;
        int x, y, w, h;     // destination
        int xs, ys, ws, hs; // source, in the DIB's own coordinates
        bool clip;
    } cases[] = {
        {"smaller", 97, 61, 0, 0, 97, 61, 0, 0, kW, kH, false},
        {"at its own size, in part", 300, 200, -400, -300, kW, kH, 0, 0, kW, kH, false},
        {"larger, in part", 200, 150, -1000, -700, 2 * kW, 2 * kH, 0, 0, kW, kH, false},
        {"a part of it, smaller", 123, 77, 0, 0, 123, 77, 100, 50, 1000, 600, false},
        {"smaller, under a clip", 160, 120, 5, 7, 150, 100, 0, 0, kW, kH, true},
    };
    for (int bpp : {1, 8, 24, 0 /* run-length */}) {
        for (bool topDown : {false, true}) {
            if (bpp == 0 && topDown)
                continue; // run-length pictures are bottom-up only
            const Dib d = bpp ? LargePicture(kW, kH, bpp, topDown) : LargeRlePicture(kW, kH);
            Canvas whole(kW, kH, kGrey);
            ASSERT_EQ(StretchDIBits(whole.dc, 0, 0, kW, kH, 0, 0, kW, kH, d.bits.data(), d.Info(), DIB_RGB_COLORS,
                                    SRCCOPY),
                      kH);
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(bpp) + " bits" + (topDown ? ", top-down" : ""));
                Canvas sampled(c.canvasW, c.canvasH, kGrey), expected(c.canvasW, c.canvasH, kGrey);
                for (Canvas* cv : {&sampled, &expected}) {
                    // COLORONCOLOR drops source pixels instead of blending them, so both ways of
                    // drawing can agree exactly.
                    cv->dc.SetStretchBltMode(COLORONCOLOR);
                    if (c.clip)
                        cv->dc.IntersectClipRect(20, 10, 90, 70);
                }
                // The expected result is the source height that was asked for, not the number of
                // canvas rows drawn: the part case gives 600 on a canvas 77 rows high.
                EXPECT_EQ(StretchDIBits(sampled.dc, c.x, c.y, c.w, c.h, c.xs, c.ys, c.ws, c.hs, d.bits.data(), d.Info(),
                                        DIB_RGB_COLORS, SRCCOPY),
                          c.hs);
                // For a bottom-up DIB the source y counts from the bottom, while the reference
                // canvas counts from the top: y = 50 with height 600 starts at row 800 - 650 =
                // 150.
                const int top = topDown ? c.ys : kH - (c.ys + c.hs);
                expected.dc.StretchBlt(c.x, c.y, c.w, c.h, &whole.dc, c.xs, top, c.ws, c.hs, SRCCOPY);
                // Counts each differing pixel but reports only the first three one by one, as one
                // error can change thousands.
                int differ = 0;
                for (int y = 0; y < c.canvasH; ++y)
                    for (int x = 0; x < c.canvasW; ++x)
                        if (sampled.At(x, y) != expected.At(x, y) && differ++ < 3)
                            ADD_FAILURE() << "pixel " << x << "," << y;
                EXPECT_EQ(differ, 0);
            }
        }
    }
}

// Pictures of 8000 x 8000, 8-bit (64 MB) and run-length (a few megabytes),
// drawn into 300 x 200 pixels, each in a child whose address space has
// 32 MB of room left: the picture is drawn without the 256 MB its whole
// decoding into 32-bit pixels takes.
TEST(Dib, ALargePictureDrawnSmallIsNotDecodedWhole)
{
  for (bool rle : {false, true}) {
    SCOPED_TRACE(rle ? "run-length" : "8-bit");
    // Picture and canvas are made before the fork, so the child's limit leaves room to draw, not
    // to build them.
    const Dib d = rle ? LargeRlePicture(8000, 8000) : LargePicture(8000, 8000, 8, false);
    Canvas cv(300, 200, kGrey);
    cv.dc.SetStretchBltMode(COLORONCOLOR);
    // Empties the stdio buffers, so that the child does not inherit pending output.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        std::ifstream status("/proc/self/status");
        std::string line;
        long long size = -1;
        // VmSize is given in kB behind a label of 7 characters; if the line is not found, size
        // stays -1 and the child exits with 2.
        while (std::getline(status, line))
            if (line.rfind("VmSize:", 0) == 0)
                size = std::stoll(line.substr(7)) * 1024;
        // The limit is measured in the child itself: what is mapped already, plus 32 << 20 bytes.
        const rlim_t cap = static_cast<rlim_t>(size) + (rlim_t {32} << 20);
        const rlimit limit {cap, cap};
        // Leaves the child without running the destructors and exit handlers copied from the
        // parent. Code 2 means that the limit could not be set, 1 that the drawing failed.
        if (size <= 0 || setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(2);
        const int lines = StretchDIBits(cv.dc, 0, 0, 300, 200, 0, 0, 8000, 8000, d.bits.data(), d.Info(),
                                        DIB_RGB_COLORS, SRCCOPY);
        // Asks for the full source height as the result and for a changed pixel in the middle of
        // the canvas, so a call that draws nothing there does not pass.
        _exit(lines == 8000 && cv.At(150, 100) != kGrey ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child ended by a signal makes WIFEXITED false, so a crash for lack of memory fails this
    // test alone and the test program goes on.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "drawn in the room left";
  }
}
