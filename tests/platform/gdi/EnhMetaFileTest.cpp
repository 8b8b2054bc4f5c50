// Enhanced metafiles made by the tests, played into rectangles of memory
// canvases.
#include "GdiTestSupport.h"

#include "platform/gdi/Dib.h"
#include "platform/gdi/EnhMetaFile.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Palette.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

using gditest::Canvas;
using gditest::Probe;

namespace {

// Builds small enhanced metafiles in memory, plays them into memory canvases and reads pixels back
// to see that the records drew where they should. Emf collects records and, when asked for bytes,
// wraps them in a header and an end record whose counts and sizes it works out; Make() hands those
// bytes to SetEnhMetaFileBits. Some tests compare pixels, while others check the header queries, a
// round trip through a disk file, and bytes spoiled on purpose. A handle that Make() returns
// belongs to the test, which releases it with DeleteEnhMetaFile.
const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0),
               kBlue = RGB(0, 0, 255), kYellow = RGB(255, 255, 0);

// Set on the index of a SELECTOBJECT record, this bit picks a stock object such as NULL_PEN
// instead of a slot in the metafile's handle table.
constexpr DWORD kStock = 0x80000000u;

// Record numbers the tests write.
enum : DWORD {
    POLYGON16 = 86, SETWINDOWEXTEX = 9, SETVIEWPORTEXTEX = 11, SETMAPMODE = 17, MOVETOEX = 27, LINETO = 54,
    SAVEDC = 33, RESTOREDC = 34, SETWORLDTRANSFORM = 35, SELECTOBJECT = 37, CREATEBRUSHINDIRECT = 39,
    DELETEOBJECT = 40, RECTANGLE = 43, BEGINPATH = 59, ENDPATH = 60, CLOSEFIGURE = 61, FILLPATH = 62,
    STRETCHDIBITS = 81, EXTTEXTOUTW = 84, SETTEXTCOLOR = 24,
};

// Appends v low byte first, as the format stores numbers, whatever the byte order of the host:
// 0x12345678 becomes 78 56 34 12.
void Put32(std::vector<BYTE>& b, DWORD v)
{
    for (int i = 0; i < 4; ++i) b.push_back(BYTE(v >> (8 * i)));
}

// Gives the bit pattern of a float, so that it can stand among the DWORD fields of a record:
// F(0.5f) is 0x3F000000, where a plain cast would give 0.
DWORD F(float f)
{
    DWORD v;
    std::memcpy(&v, &f, 4);
    return v;
}

// Writes an EMF: a reference device of 10 pixels per millimetre, a frame of
// 100 x 100 reference pixels, the records, and the end record.
class Emf {
public:
    Emf& Rec(DWORD type, std::initializer_list<DWORD> fields) { return Rec(type, std::vector<DWORD>(fields)); }
    // Lays a record out as type, size, fields and tail. The tail starts at 8 + 4 * fields.size(),
    // and offsets among the fields must agree with that: 18 fields put it at byte 80, 17 at byte
    // 76. The fields aren't checked, so a test can write records that are too short or misstate
    // their contents.
    Emf& Rec(DWORD type, const std::vector<DWORD>& fields, const std::vector<BYTE>& tail = {})
    {
        std::vector<BYTE> r;
        Put32(r, type);
        Put32(r, 0);
        for (DWORD f : fields) Put32(r, f);
        r.insert(r.end(), tail.begin(), tail.end());
        while (r.size() % 4) r.push_back(0);
        // Taken only after padding, because the size counts the fill bytes and must be a multiple
        // of four. It replaces the zero written at byte 4.
        const DWORD size = DWORD(r.size());
        std::memcpy(&r[4], &size, 4);
        m_records.insert(m_records.end(), r.begin(), r.end());
        ++m_count;
        return *this;
    }
    // The text may hold embedded nulls: the string's length, not a terminator, decides how much is
    // written.
    Emf& Description(const std::u16string& text) { m_description = text; return *this; }
    Emf& Palette(std::vector<DWORD> entries) { m_palette = std::move(entries); return *this; }
    Emf& Handles(WORD n) { m_handles = n; return *this; }

    // Leaves the object unchanged, so it can be called again with the same result. One RECTANGLE
    // without a description gives 108 + 24 + 20 = 152 bytes.
    std::vector<BYTE> Bytes() const
    {
        std::vector<BYTE> desc;
        for (char16_t c : m_description) desc.insert(desc.end(), {BYTE(c), BYTE(c >> 8)});
        while (desc.size() % 4) desc.push_back(0);
        std::vector<BYTE> eof;
        Put32(eof, 14);
        // The end record takes 20 bytes beside its palette and repeats its size in its last field;
        // with two palette entries both say 28.
        Put32(eof, DWORD(20 + 4 * m_palette.size()));
        Put32(eof, DWORD(m_palette.size()));
        Put32(eof, 16);
        for (DWORD e : m_palette) Put32(eof, e);
        Put32(eof, DWORD(20 + 4 * m_palette.size()));
        // The description counts as part of the header record, so the first drawing record follows
        // at headerSize.
        const DWORD headerSize = DWORD(108 + desc.size());
        const DWORD total = headerSize + DWORD(m_records.size() + eof.size());
        std::vector<BYTE> h;
        // The frame is in hundredths of a millimetre: 1000 is 10 mm, and 1000 device pixels over
        // 100 mm make that 100 pixels. The record count adds 2 for the header and the end record.
        // The description length is in 16-bit characters, not bytes, and its offset is 0 when
        // there is none.
        for (DWORD v : {1u, headerSize, 0u, 0u, 99u, 99u, 0u, 0u, 1000u, 1000u, ENHMETA_SIGNATURE, 0x10000u, total,
                        DWORD(m_count + 2), DWORD(m_handles), DWORD(m_description.size()),
                        DWORD(m_description.empty() ? 0 : 108), DWORD(m_palette.size()), 1000u, 1000u, 100u, 100u,
                        0u, 0u, 0u, 100000u, 100000u})
            Put32(h, v);
        h.insert(h.end(), desc.begin(), desc.end());
        h.insert(h.end(), m_records.begin(), m_records.end());
        h.insert(h.end(), eof.begin(), eof.end());
        return h;
    }
    HENHMETAFILE Make() const
    {
        std::vector<BYTE> b = Bytes();
        return SetEnhMetaFileBits(UINT(b.size()), b.data());
    }

private:
    std::vector<BYTE> m_records;
    std::u16string m_description;
    std::vector<DWORD> m_palette;
    DWORD m_count = 0;
    // Counts the reserved slot 0 as well, so the default leaves handles 1 to 3 for objects.
    WORD m_handles = 4;
};

// A 2 x 1 24-bit DIB (blue, yellow) as header and bits.
std::vector<BYTE> DibHeader()
{
    // Sets header size 40, width 2, height 1, one plane and 24 bits. These values fit in one byte,
    // so writing the low byte of each field is enough.
    std::vector<BYTE> b(40, 0);
    b[0] = 40, b[4] = 2, b[8] = 1, b[12] = 1, b[14] = 24;
    return b;
}
// Pixels are stored blue, green, red. Two of them take 6 bytes, and two more fill the row to a
// multiple of four.
const std::vector<BYTE> kDibBits = {255, 0, 0, 0, 255, 255, 0, 0};

// Puts a red brush in slot 1 and takes the outline away, so that the pixels of a shape added later
// come from the brush alone.
Emf RedBrushNoPen()
{
    Emf e;
    e.Rec(CREATEBRUSHINDIRECT, {1, BS_SOLID, kRed, 0})
        .Rec(SELECTOBJECT, {1})
        .Rec(SELECTOBJECT, {kStock | NULL_PEN});
    return e;
}

TEST(EnhMetaFile, RecordsDrawIntoTheRectangle)
{
    struct Case {
        const char* name;
        Emf emf;
        std::vector<Probe> probes;
    };
    // Reference coordinates scale by 20 / 100 = 0.2 and shift by 4. In the first case the edge at
    // 51 lands at 4 + 10.2 = 14.2, so the probes look at 12 and 15 and leave the edge pixel out.
    std::vector<Case> cases;
    // The frame (100 reference pixels) fills 20 pixels from (4, 4).
    cases.push_back({"frame onto the rectangle",
                     RedBrushNoPen().Rec(RECTANGLE, {0, 0, 51, 51}),
                     {{4, 4, kRed}, {12, 12, kRed}, {3, 3, kWhite}, {15, 15, kWhite}, {23, 23, kWhite}}});
    cases.push_back({"stock brush",
                     Emf().Rec(SELECTOBJECT, {kStock | BLACK_BRUSH}).Rec(RECTANGLE, {50, 50, 100, 100}),
                     {{16, 16, kBlack}, {20, 20, kBlack}, {12, 12, kWhite}}});
    // One window unit is 100 / 10 = 10 reference pixels, or 2 canvas pixels. The left edge at 5
    // lands at 4 + 10 = 14, so 12 stays white.
    cases.push_back({"window and viewport",
                     RedBrushNoPen()
                         .Rec(SETMAPMODE, {MM_ANISOTROPIC})
                         .Rec(SETWINDOWEXTEX, {10, 10})
                         .Rec(SETVIEWPORTEXTEX, {100, 100})
                         .Rec(RECTANGLE, {5, 5, 11, 11}),
                     {{14, 14, kRed}, {23, 23, kRed}, {12, 12, kWhite}}});
    // The fields are M11, M12, M21, M22, dx and dy. x runs from 50 to 100.5 and y from 0 to 50.5,
    // so the shape starts at column 14 and ends in row 14; column 13 and row 15 stay white.
    cases.push_back({"world transform",
                     RedBrushNoPen()
                         .Rec(SETWORLDTRANSFORM, {F(0.5f), 0, 0, F(0.5f), F(50), F(0)})
                         .Rec(RECTANGLE, {0, 0, 101, 101}),
                     {{14, 4, kRed}, {22, 12, kRed}, {13, 4, kWhite}, {14, 15, kWhite}}});
    // Between BEGINPATH and ENDPATH the moves and lines only build the path; FILLPATH then paints
    // it with the brush.
    cases.push_back({"filled path",
                     RedBrushNoPen()
                         .Rec(BEGINPATH, {})
                         .Rec(MOVETOEX, {0, 0})
                         .Rec(LINETO, {100, 0})
                         .Rec(LINETO, {100, 100})
                         .Rec(LINETO, {0, 100})
                         .Rec(CLOSEFIGURE, {})
                         .Rec(ENDPATH, {})
                         .Rec(FILLPATH, {0, 0, 100, 100}),
                     {{5, 5, kRed}, {20, 20, kRed}, {3, 3, kWhite}, {25, 25, kWhite}}});
    // No pen is selected, so the line shows the default black one. y = 50 lands on row 4 + 10 =
    // 14.
    cases.push_back({"line",
                     Emf().Rec(MOVETOEX, {0, 50}).Rec(LINETO, {100, 50}),
                     {{4, 14, kBlack}, {20, 14, kBlack}, {20, 12, kWhite}}});
    {
        // Bounds, then x, y, xSrc, ySrc, cxSrc, cySrc, bitmap offsets and
        // sizes, usage, rop, cxDest, cyDest; header and bits follow (at 80).
        std::vector<BYTE> tail = DibHeader();
        tail.insert(tail.end(), kDibBits.begin(), kDibBits.end());
        // The 100 x 50 destination covers 20 x 10 canvas pixels, so each source pixel becomes a 10
        // x 10 square: blue in columns 4 to 13, yellow in 14 to 23, with nothing below row 13.
        cases.push_back({"DIB",
                         Emf().Rec(STRETCHDIBITS,
                                   {0, 0, 100, 100, 0, 0, 0, 0, 2, 1, 80, 40, 120, 8, DIB_RGB_COLORS, SRCCOPY, 100, 50},
                                   tail),
                         {{4, 4, kBlue}, {13, 13, kBlue}, {14, 4, kYellow}, {23, 13, kYellow}, {14, 15, kWhite}}});
    }
    // Each point packs x in the low half and y in the high half. On the canvas the long side runs
    // from (24, 4) to (4, 24), so (20, 5) lies inside and (22, 22) beyond it.
    cases.push_back({"polygon of 16-bit points",
                     RedBrushNoPen().Rec(POLYGON16, {0, 0, 100, 100, 3, 0 | 0u << 16, 100u | 0u << 16,
                                                     0u | 100u << 16}),
                     {{6, 6, kRed}, {20, 5, kRed}, {5, 20, kRed}, {22, 22, kWhite}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas cv(32, 32);
        HENHMETAFILE h = c.emf.Make();
        ASSERT_NE(h, nullptr);
        // Kept away from the canvas edges, so that white probes at 3 and 25 can catch drawing
        // outside the rectangle.
        RECT dest = {4, 4, 24, 24};
        EXPECT_TRUE(PlayEnhMetaFile(cv.dc, h, &dest));
        gditest::ExpectProbes(cv, c.probes);
        EXPECT_TRUE(DeleteEnhMetaFile(h));
    }
}

// The text colour is set before SAVEDC, so it outlasts the RESTOREDC record and colours the text,
// yet the caller's own colour and mapping mode must be back once playing ends.
TEST(EnhMetaFile, TextAndStateAfterPlaying)
{
    std::vector<BYTE> tail;
    for (char16_t ch : std::u16string(u"Hi")) tail.insert(tail.end(), {BYTE(ch), BYTE(ch >> 8)});
    // EMRTEXT: reference point, count, string offset (from the record's
    // start), options, rectangle, advances offset 0.
    Emf emf;
    // The text records have 17 fields, so the string belongs at 8 + 68 = 76. The last record has
    // no tail and ends at exactly that byte, and playing must still succeed.
    emf.Rec(SETTEXTCOLOR, {kGreen})
        .Rec(SAVEDC, {})
        .Rec(SETMAPMODE, {MM_ANISOTROPIC})
        .Rec(RESTOREDC, {DWORD(-1)})
        .Rec(EXTTEXTOUTW, {0, 0, 100, 100, 1, F(1), F(1), 2, 2, 2, 76, 0, 0, 0, 0, 0, 0}, tail)
        .Rec(EXTTEXTOUTW, {0, 0, 100, 100, 1, F(1), F(1), 2, 2, 9999, 76, 0, 0, 0, 0, 0, 0}); // text past the end
    Canvas cv(64, 64);
    HENHMETAFILE h = emf.Make();
    ASSERT_NE(h, nullptr);
    // Four times the frame's size and larger than the canvas: the text is enlarged, and its start
    // at (2, 2) maps to (8, 8), which is still visible.
    RECT dest = {0, 0, 400, 400};
    EXPECT_TRUE(PlayEnhMetaFile(cv.dc, h, &dest));
    bool green = false;
    for (COLORREF c : cv.All()) green |= c == kGreen;
    EXPECT_TRUE(green);
    EXPECT_EQ(cv.dc.GetMapMode(), MM_TEXT);
    EXPECT_EQ(cv.dc.GetTextColor(), kBlack);
    DeleteEnhMetaFile(h);
}

TEST(EnhMetaFile, HeaderDescriptionAndPalette)
{
    // The length 22 is passed because the text has embedded nulls; without it the string would
    // stop at the first one.
    HENHMETAFILE h = Emf()
                         .Description(std::u16string(u"Brevalincoursia\0Logo\0\0", 22))
                         .Palette({0x000000FFu, 0x0000FF00u})
                         .Rec(RECTANGLE, {0, 0, 10, 10})
                         .Make();
    ASSERT_NE(h, nullptr);
    // A call with size 0 and a null buffer reports how much there is, and a second call fetches
    // it. The description and the palette are read the same way.
    const UINT size = GetEnhMetaFileHeader(h, 0, nullptr);
    EXPECT_EQ(size, sizeof(ENHMETAHEADER));
    ENHMETAHEADER header {};
    EXPECT_EQ(GetEnhMetaFileHeader(h, size, &header), size);
    EXPECT_EQ(header.dSignature, ENHMETA_SIGNATURE);
    EXPECT_EQ(header.rclFrame.right, 1000);
    EXPECT_EQ(header.szlDevice.cx, 1000);
    EXPECT_EQ(header.nPalEntries, 2u);

    const UINT chars = GetEnhMetaFileDescription(h, 0, nullptr);
    ASSERT_EQ(chars, 22u);
    std::vector<char> text(chars);
    EXPECT_EQ(GetEnhMetaFileDescription(h, chars, text.data()), chars);
    EXPECT_STREQ(text.data(), "Brevalincoursia");
    // The first part is 15 characters and a null, so the second starts at 16.
    EXPECT_STREQ(text.data() + 16, "Logo");

    ASSERT_EQ(GetEnhMetaFilePaletteEntries(h, 0, nullptr), 2u);
    PALETTEENTRY pe[2] {};
    EXPECT_EQ(GetEnhMetaFilePaletteEntries(h, 2, pe), 2u);
    // 0x000000FF is stored as FF 00 00 00, and the first byte of an entry is its red.
    EXPECT_EQ(pe[0].peRed, 255);
    EXPECT_EQ(pe[1].peGreen, 255);
    DeleteEnhMetaFile(h);

    HENHMETAFILE plain = Emf().Make();
    EXPECT_EQ(GetEnhMetaFileDescription(plain, 0, nullptr), 0u);
    EXPECT_EQ(GetEnhMetaFilePaletteEntries(plain, 0, nullptr), 0u);
    DeleteEnhMetaFile(plain);
}

TEST(EnhMetaFile, OpenedFromAFile)
{
    testsupport::TempDir dir;
    std::vector<BYTE> bytes = RedBrushNoPen().Rec(RECTANGLE, {0, 0, 101, 101}).Bytes();
    // The stream is a temporary that dies at the end of the statement, which flushes and closes
    // the file before GetEnhMetaFile opens it.
    std::ofstream(dir.file("logo.emf"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    HENHMETAFILE h = GetEnhMetaFile(dir.file("logo.emf").c_str());
    ASSERT_NE(h, nullptr);
    std::vector<BYTE> copy(GetEnhMetaFileBits(h, 0, nullptr));
    EXPECT_EQ(GetEnhMetaFileBits(h, UINT(copy.size()), copy.data()), bytes.size());
    EXPECT_EQ(copy, bytes);
    Canvas cv(8, 8);
    RECT dest = {0, 0, 8, 8};
    EXPECT_TRUE(PlayEnhMetaFile(cv.dc, h, &dest));
    EXPECT_EQ(cv.At(4, 4), kRed);
    DeleteEnhMetaFile(h);
    EXPECT_EQ(GetEnhMetaFile(dir.file("missing.emf").c_str()), nullptr);
}

TEST(EnhMetaFile, DamagedFilesAreRefused)
{
    const std::vector<BYTE> good = Emf().Rec(RECTANGLE, {0, 0, 10, 10}).Bytes();
    // Copies the good bytes and overwrites one DWORD, so that a case differs from the accepted
    // file in a single field.
    auto with = [&](size_t at, DWORD value) {
        std::vector<BYTE> b = good;
        std::memcpy(&b[at], &value, 4);
        return b;
    };
    // Holds because good has no description, which would push the first record further back. The
    // size of that record is 4 bytes on.
    const size_t firstRecord = 108;
    // In the header, byte 40 holds the signature, 48 the total size and 60 the description length.
    // good.size() - 12 is the palette count inside the 20-byte end record.
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        bool ok;
    } cases[] = {
        {"good", good, true},
        {"signature", with(40, 0x12345678), false},
        {"not a header first", with(0, 2), false},
        {"total beyond the bytes", with(48, DWORD(good.size() + 4)), false},
        {"record size not a multiple of four", with(firstRecord + 4, 26), false},
        {"record past the end", with(firstRecord + 4, 0x10000), false},
        {"empty record", with(firstRecord + 4, 0), false},
        {"no end record", std::vector<BYTE>(good.begin(), good.end() - 20), false},
        {"description past the end", with(60, 0x100000), false},
        {"palette past the end", with(good.size() - 12, 200), false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cutting off the end record also makes the declared total too large. Setting it to the
        // real length, 152 - 20 = 132, leaves the missing record as the only reason to refuse.
        if (std::string(c.name) == "no end record") {
            const DWORD total = DWORD(c.bytes.size());
            std::memcpy(&c.bytes[48], &total, 4);
        }
        HENHMETAFILE h = SetEnhMetaFileBits(UINT(c.bytes.size()), c.bytes.data());
        EXPECT_EQ(h != nullptr, c.ok);
        if (h) DeleteEnhMetaFile(h);
    }
    EXPECT_EQ(SetEnhMetaFileBits(10, good.data()), nullptr);
    // The address of a local array was never handed out as a metafile, so the call must fail
    // rather than release it.
    EXPECT_FALSE(DeleteEnhMetaFile(reinterpret_cast<HENHMETAFILE>(&cases)));
}

TEST(EnhMetaFile, BadRecordsDrawNothing)
{
    std::vector<BYTE> tail = DibHeader(); // bits missing
    Canvas cv(16, 16);
    // The table has 4 slots, so 9 and 77 lie outside it. The DIB record promises 8 bytes at offset
    // 120 but ends there, right after its header. Playing must step over such records and still
    // report success.
    HENHMETAFILE h = Emf()
                         .Rec(SELECTOBJECT, {77})                       // no such object
                         .Rec(DELETEOBJECT, {0})                        // the reserved slot
                         .Rec(CREATEBRUSHINDIRECT, {9, BS_SOLID, kRed, 0}) // beyond the table
                         .Rec(SELECTOBJECT, {9})
                         .Rec(RECTANGLE, {0, 0})                        // cut short
                         .Rec(POLYGON16, {0, 0, 100, 100, 5000, 0})     // more points than there are
                         .Rec(STRETCHDIBITS,
                              {0, 0, 100, 100, 0, 0, 0, 0, 2, 1, 80, 40, 120, 8, DIB_RGB_COLORS, SRCCOPY, 100, 50}, tail)
                         .Rec(RESTOREDC, {DWORD(-5)})                   // nothing saved
                         .Make();
    ASSERT_NE(h, nullptr);
    RECT dest = {0, 0, 16, 16};
    EXPECT_TRUE(PlayEnhMetaFile(cv.dc, h, &dest));
    for (COLORREF c : cv.All()) EXPECT_EQ(c, kWhite);
    DeleteEnhMetaFile(h);
}

} // namespace
