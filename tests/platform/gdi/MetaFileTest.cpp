// Windows metafiles made by the tests, played onto memory canvases.
#include "GdiTestSupport.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/MetaFile.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

using gditest::Canvas;
using gditest::Probe;

namespace {

// Builds Windows metafiles word by word, plays them onto memory canvases and compares the pixels.
// Wmf gathers records, keeps track of the largest one, and adds the header and end record when
// bytes are wanted; small helpers make the parameter words of brushes, pens and bitmaps. Other
// tests cover the state of the caller's context after playing, enumeration through a callback, and
// damaged input. Parameters mostly stand in reverse order of the drawing call's arguments, so a
// rectangle reads bottom, right, top, left.
const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0),
               kBlue = RGB(0, 0, 255), kYellow = RGB(255, 255, 0);

// With Hi, splits a 32-bit value into the two words a record stores, low word first.
WORD Lo(DWORD v) { return WORD(v & 0xFFFF); }
WORD Hi(DWORD v) { return WORD(v >> 16); }
// Keeps the bits of a signed 16-bit parameter: U(-1) is 0xFFFF, which reads back as -1.
WORD U(int v) { return WORD(short(v)); }

// Writes a metafile record by record.
class Wmf {
public:
    // objects is the number of handle slots the header declares. Records name objects by slot,
    // counted from 0 in the order they are created.
    explicit Wmf(WORD objects = 4) : m_objects(objects) {}
    Wmf& Rec(WORD function, std::initializer_list<WORD> params) { return Rec(function, std::vector<WORD>(params)); }
    // Sizes count 16-bit words and include three for the size itself and the function, so
    // META_MOVETO with two parameters takes 5. The parameters aren't checked against the function,
    // which lets tests write broken records.
    Wmf& Rec(WORD function, const std::vector<WORD>& params)
    {
        const DWORD size = DWORD(3 + params.size());
        m_words.insert(m_words.end(), {Lo(size), Hi(size), function});
        m_words.insert(m_words.end(), params.begin(), params.end());
        m_largest = std::max(m_largest, size);
        return *this;
    }
    std::vector<BYTE> Bytes() const
    {
        // The nine header words. The total size at 3 and 4 and the largest record at 6 and 7 stay
        // 0 here and are filled in below, once the end record has been added and counted.
        std::vector<WORD> all = {1, 9, 0x300, 0, 0, m_objects, 0, 0, 0};
        all.insert(all.end(), m_words.begin(), m_words.end());
        // The end record: three words long, function 0, no parameters.
        all.insert(all.end(), {3, 0, 0});
        const DWORD total = DWORD(all.size());
        all[3] = Lo(total), all[4] = Hi(total), all[6] = Lo(m_largest), all[7] = Hi(m_largest);
        std::vector<BYTE> bytes;
        for (WORD w : all) bytes.insert(bytes.end(), {BYTE(w), BYTE(w >> 8)});
        return bytes;
    }
    HMETAFILE Make() const
    {
        std::vector<BYTE> b = Bytes();
        return SetMetaFileBitsEx(UINT(b.size()), b.data());
    }

private:
    std::vector<WORD> m_words;
    WORD m_objects;
    // Starts at the size of the end record, which doesn't pass through Rec(), so the header is
    // right even for a metafile without other records.
    DWORD m_largest = 3;
};

std::vector<WORD> Brush(COLORREF c) { return {WORD(BS_SOLID), Lo(c), Hi(c), 0}; }
// The width is stored as a point of which only x counts, hence 1 followed by 0.
std::vector<WORD> Pen(int style, COLORREF c) { return {WORD(style), 1, 0, Lo(c), Hi(c)}; }

// A 2 x 1 24-bit DIB: blue then yellow.
std::vector<WORD> TwoPixelDib()
{
    // The header fields are 32 or 16 bits wide, low byte first; the values set here fit in that
    // first byte.
    std::vector<BYTE> b(40, 0);
    b[0] = 40;
    b[4] = 2;  // width
    b[8] = 1;  // height
    b[12] = 1; // planes
    b[14] = 24;
    b.insert(b.end(), {255, 0, 0, 0, 255, 255, 0, 0}); // BGR BGR + padding
    std::vector<WORD> w;
    // Pairs the bytes low byte first, so that Bytes() writes them out in their old order. The
    // length must be even, or b[i + 1] would run past the end; here it is 40 + 8 = 48 bytes, or 24
    // words.
    for (size_t i = 0; i < b.size(); i += 2) w.push_back(WORD(b[i] | b[i + 1] << 8));
    return w;
}

// Puts a bitmap behind the fixed parameters of a record. a is taken by value, so the caller's
// vector stays as it was.
std::vector<WORD> Cat(std::vector<WORD> a, const std::vector<WORD>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(MetaFile, RecordsDrawWhatTheyName)
{
    struct Case {
        const char* name;
        Wmf wmf;
        std::vector<Probe> probes;
    };
    std::vector<Case> cases;
    // The brush takes slot 0 and the pen slot 1. The right and bottom edges at 8 are not part of
    // the rectangle, so the blue outline ends at pixel 7 and (8, 8) is white.
    cases.push_back({"brush and rectangle",
                     Wmf()
                         .Rec(META_CREATEBRUSHINDIRECT, Brush(kRed))
                         .Rec(META_SELECTOBJECT, {0})
                         .Rec(META_CREATEPENINDIRECT, Pen(PS_SOLID, kBlue))
                         .Rec(META_SELECTOBJECT, {1})
                         .Rec(META_RECTANGLE, {8, 8, 2, 2}),
                     {{2, 2, kBlue}, {7, 4, kBlue}, {4, 4, kRed}, {8, 8, kWhite}, {1, 1, kWhite}}});
    // One unit is 20 / 10 = 2 pixels, and the window origin of -1 shifts logical 1 to (1 + 1) * 2
    // = 4. A size of 2 units then fills pixels 4 to 7.
    cases.push_back({"window and viewport scale",
                     Wmf()
                         .Rec(META_SETMAPMODE, {MM_ANISOTROPIC})
                         .Rec(META_SETWINDOWEXT, {10, 10})
                         .Rec(META_SETVIEWPORTEXT, {20, 20})
                         .Rec(META_SETWINDOWORG, {U(-1), U(-1)})
                         .Rec(META_CREATEBRUSHINDIRECT, Brush(kGreen))
                         .Rec(META_SELECTOBJECT, {0})
                         .Rec(META_PATBLT, {Lo(PATCOPY), Hi(PATCOPY), 2, 2, 1, 1}),
                     {{4, 4, kGreen}, {7, 7, kGreen}, {3, 3, kWhite}, {8, 8, kWhite}}});
    // The parameters are y, then x, so the line runs from (1, 1) to (10, 1). Its end point isn't
    // drawn, which leaves (10, 1) white.
    cases.push_back({"line",
                     Wmf().Rec(META_MOVETO, {1, 1}).Rec(META_LINETO, {1, 10}),
                     {{1, 1, kBlack}, {9, 1, kBlack}, {10, 1, kWhite}, {5, 2, kWhite}}});
    // With a single slot, the green brush fits only if the deletion has freed slot 0, and
    // selecting 0 must then give green, not red.
    cases.push_back({"a deleted object's slot is reused",
                     Wmf(1)
                         .Rec(META_CREATEBRUSHINDIRECT, Brush(kRed))
                         .Rec(META_DELETEOBJECT, {0})
                         .Rec(META_CREATEBRUSHINDIRECT, Brush(kGreen))
                         .Rec(META_SELECTOBJECT, {0})
                         .Rec(META_PATBLT, {Lo(PATCOPY), Hi(PATCOPY), 4, 4, 0, 0}),
                     {{0, 0, kGreen}, {3, 3, kGreen}, {4, 4, kWhite}}});
    // After the raster operation come source height, width, y and x, then the same four for the
    // destination. Two pixels stretch to 4 x 2 at (6, 5): blue in columns 6 and 7, yellow in 8 and
    // 9.
    cases.push_back({"stretched DIB",
                     Wmf().Rec(META_DIBSTRETCHBLT,
                               Cat({Lo(SRCCOPY), Hi(SRCCOPY), 1, 2, 0, 0, 2, 4, 5, 6}, TwoPixelDib())),
                     {{6, 5, kBlue}, {7, 6, kBlue}, {8, 5, kYellow}, {9, 6, kYellow}, {10, 5, kWhite}}});
    // Unlike the record above, this one has a colour usage word after the raster operation, so the
    // sizes and positions stand one word later.
    cases.push_back({"DIB bits",
                     Wmf().Rec(META_STRETCHDIB, Cat({Lo(SRCCOPY), Hi(SRCCOPY), DIB_RGB_COLORS, 1, 2, 0, 0, 1, 2, 0, 0},
                                                    TwoPixelDib())),
                     {{0, 0, kBlue}, {1, 0, kYellow}, {2, 0, kWhite}}});
    // The polygon's points follow their count with x before y, unlike the reversed order of
    // META_SETPIXEL, which ends in y, x. The null pen leaves only the brush to colour the shape.
    cases.push_back({"polygon and pixel",
                     Wmf()
                         .Rec(META_CREATEBRUSHINDIRECT, Brush(kBlue))
                         .Rec(META_SELECTOBJECT, {0})
                         .Rec(META_CREATEPENINDIRECT, Pen(PS_NULL, 0))
                         .Rec(META_SELECTOBJECT, {1})
                         .Rec(META_POLYGON, {4, 0, 0, 12, 0, 12, 12, 0, 12})
                         .Rec(META_SETPIXEL, {Lo(kRed), Hi(kRed), 14, 14}),
                     {{5, 5, kBlue}, {14, 14, kRed}, {13, 13, kWhite}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas cv(16, 16);
        HMETAFILE hmf = c.wmf.Make();
        ASSERT_NE(hmf, nullptr);
        EXPECT_TRUE(PlayMetaFile(cv.dc, hmf));
        gditest::ExpectProbes(cv, c.probes);
        EXPECT_TRUE(DeleteMetaFile(hmf));
    }
}

// Red is set before META_SAVEDC and green after it, so the text must come out red once
// META_RESTOREDC has run. The caller's mapping mode, text colour and background mode must then be
// back as well.
TEST(MetaFile, PlayingLeavesTheContextAsItWas)
{
    Canvas cv(32, 32);
    Wmf wmf;
    // META_TEXTOUT holds the length, the characters two to a word with the first in the low byte,
    // then y and x.
    wmf.Rec(META_SETMAPMODE, {MM_ANISOTROPIC})
        .Rec(META_SETTEXTCOLOR, {Lo(kRed), Hi(kRed)})
        .Rec(META_SETBKMODE, {TRANSPARENT})
        .Rec(META_SAVEDC, {})
        .Rec(META_SETTEXTCOLOR, {Lo(kGreen), Hi(kGreen)})
        .Rec(META_RESTOREDC, {U(-1)})
        .Rec(META_TEXTOUT, {2, WORD('H' | 'i' << 8), 2, 2});
    HMETAFILE hmf = wmf.Make();
    ASSERT_NE(hmf, nullptr);
    EXPECT_TRUE(PlayMetaFile(cv.dc, hmf));
    bool red = false, green = false;
    for (COLORREF c : cv.All()) {
        red |= c == kRed;
        green |= c == kGreen;
    }
    EXPECT_TRUE(red);
    EXPECT_FALSE(green);
    EXPECT_EQ(cv.dc.GetMapMode(), MM_TEXT);
    EXPECT_EQ(cv.dc.GetTextColor(), kBlack);
    EXPECT_EQ(cv.dc.GetBkMode(), OPAQUE);
    DeleteMetaFile(hmf);
}

// A metafile restores only the states it saved itself: one that restores
// more (a damaged file) must not undo the player's own save or the caller's.
TEST(MetaFile, RestoringMoreThanItSavedLeavesTheCallersStates)
{
    // Negative values count back from the newest saved state, positive ones name a level. The test
    // saves level 1 itself and the player's own save is level 2, so none of the four belongs to
    // the metafile.
    struct Case {
        const char* name;
        short restore;
    } cases[] = {{"one back", -1}, {"two back", -2}, {"the caller's first", 1}, {"the player's", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas cv(16, 16);
        cv.dc.SetTextColor(kBlue);
        ASSERT_EQ(cv.dc.SaveDC(), 1);
        cv.dc.SetTextColor(kRed);
        // The restore comes first: if it took away the player's save, the mapping mode and green
        // set after it would stay in the caller's context.
        HMETAFILE hmf = Wmf()
                            .Rec(META_RESTOREDC, {U(c.restore)})
                            .Rec(META_SETMAPMODE, {MM_ANISOTROPIC})
                            .Rec(META_SETTEXTCOLOR, {Lo(kGreen), Hi(kGreen)})
                            .Make();
        ASSERT_NE(hmf, nullptr);
        PlayMetaFile(cv.dc, hmf);
        EXPECT_EQ(cv.dc.GetMapMode(), MM_TEXT);
        EXPECT_EQ(cv.dc.GetTextColor(), kRed);
        // The caller's save must still be there, and still hold the blue that was current when it
        // was made.
        EXPECT_TRUE(cv.dc.RestoreDC(-1));
        EXPECT_EQ(cv.dc.GetTextColor(), kBlue);
        DeleteMetaFile(hmf);
    }
}

// Reaches Collect through the LPARAM of EnumMetaFile. made gathers the filled slots again after
// each record, so it holds repeats and its last entry comes from the latest record seen.
struct Seen {
    std::vector<WORD> functions;
    std::vector<HGDIOBJ> made;
    size_t stopAfter = 100;
};

// Notes each record, carries it out and returns zero to stop the enumeration. With stopAfter = 2
// the first record gives 1 < 2 and goes on, the second 2 < 2 and stops.
int Collect(HDC hdc, HANDLETABLE* table, METARECORD* record, int objects, LPARAM data)
{
    auto* seen = reinterpret_cast<Seen*>(data);
    seen->functions.push_back(record->rdFunction);
    // rdParm holds y before x, so the two are swapped back for SetWindowExt. This extent must
    // count for the records played afterwards through the plain handle, or the later scaling comes
    // out wrong.
    if (record->rdFunction == META_SETWINDOWEXT) {
        // Handled by the caller's own context object, as a previewing
        // context does.
        CDC::FromHandle(hdc)->SetWindowExt(record->rdParm[1], record->rdParm[0]);
    } else {
        PlayMetaFileRecord(hdc, table, record, UINT(objects));
    }
    for (int i = 0; i < objects; ++i)
        if (table->objectHandle[i]) seen->made.push_back(table->objectHandle[i]);
    return seen->functions.size() < seen->stopAfter;
}

TEST(MetaFile, EnumerationSeesEveryRecordInOrder)
{
    Wmf wmf(2);
    wmf.Rec(META_SETMAPMODE, {MM_ANISOTROPIC})
        .Rec(META_SETWINDOWEXT, {8, 8})
        .Rec(META_SETVIEWPORTEXT, {16, 16})
        .Rec(META_CREATEBRUSHINDIRECT, Brush(kRed))
        .Rec(META_SELECTOBJECT, {0})
        .Rec(META_PATBLT, {Lo(PATCOPY), Hi(PATCOPY), 1, 1, 0, 0});
    HMETAFILE hmf = wmf.Make();
    ASSERT_NE(hmf, nullptr);
    {
        Canvas cv(16, 16);
        Seen seen;
        // The records change the mapping mode and extents, and At() reads pixels in logical
        // coordinates, so the state has to be restored before the probes below.
        cv.dc.SaveDC();
        EXPECT_TRUE(EnumMetaFile(cv.dc, hmf, Collect, reinterpret_cast<LPARAM>(&seen)));
        cv.dc.RestoreDC(-1);
        EXPECT_EQ(seen.functions, (std::vector<WORD> {META_SETMAPMODE, META_SETWINDOWEXT, META_SETVIEWPORTEXT,
                                                       META_CREATEBRUSHINDIRECT, META_SELECTOBJECT, META_PATBLT}));
        // The scale is 16 / 8 = 2, so the 1 x 1 fill covers pixels 0 and 1 in both directions.
        EXPECT_EQ(cv.At(1, 1), kRed);
        EXPECT_EQ(cv.At(2, 2), kWhite);
        ASSERT_FALSE(seen.made.empty());
        // GetObjectType gives 0 for a handle that no longer names an object.
        EXPECT_EQ(GetObjectType(seen.made.back()), 0u); // deleted with the enumeration
    }
    Canvas cv(16, 16);
    Seen early;
    early.stopAfter = 2;
    // The result is the callback's last answer, so stopping early shows as false.
    EXPECT_FALSE(EnumMetaFile(cv.dc, hmf, Collect, reinterpret_cast<LPARAM>(&early)));
    EXPECT_EQ(early.functions.size(), 2u);
    std::vector<BYTE> copy(GetMetaFileBitsEx(hmf, 0, nullptr));
    EXPECT_EQ(GetMetaFileBitsEx(hmf, UINT(copy.size()), copy.data()), copy.size());
    EXPECT_EQ(copy, wmf.Bytes());
    DeleteMetaFile(hmf);
}

TEST(MetaFile, DamagedMetafilesAreRefused)
{
    // Takes the bytes by value and replaces one 16-bit word, counted from the start of the file,
    // so good stays intact.
    auto withWord = [](std::vector<BYTE> b, size_t word, WORD value) {
        b[2 * word] = BYTE(value);
        b[2 * word + 1] = BYTE(value >> 8);
        return b;
    };
    const std::vector<BYTE> good = Wmf().Rec(META_MOVETO, {1, 1}).Rec(META_LINETO, {5, 5}).Bytes();
    // Word 0 is the type, 1 the header size and 3 the low half of the total size; 9 begins the
    // first record with its size. A record needs at least 3 words, so 2 is refused. A declared
    // total beyond the 22 words present is accepted.
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        bool ok;
    } cases[] = {
        {"good", good, true},
        {"too short", std::vector<BYTE>(good.begin(), good.begin() + 10), false},
        {"type", withWord(good, 0, 3), false},
        {"header size", withWord(good, 1, 8), false},
        {"record past the end", withWord(good, 9, 0x4000), false},
        {"empty record", withWord(good, 9, 2), false},
        {"declared size beyond the bytes", withWord(good, 3, 0x7FFF), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HMETAFILE hmf = SetMetaFileBitsEx(UINT(c.bytes.size()), c.bytes.data());
        EXPECT_EQ(hmf != nullptr, c.ok);
        if (hmf) DeleteMetaFile(hmf);
    }
    EXPECT_EQ(SetMetaFileBitsEx(0, nullptr), nullptr);
    EXPECT_FALSE(DeleteMetaFile(reinterpret_cast<HMETAFILE>(&cases)));
}

TEST(MetaFile, BadRecordsDrawNothingAndPlayingGoesOn)
{
    std::vector<WORD> dib = TwoPixelDib();
    // Two words are four of the eight pixel bytes, so the header stays whole and still asks for a
    // full row.
    dib.resize(dib.size() - 2); // bits cut short
    Canvas cv(16, 16);
    // The valid META_SETPIXEL stands last: its red pixel shows that playing got past the bad
    // records, and the loop below checks that nothing else was painted.
    HMETAFILE hmf = Wmf(1)
                        .Rec(META_RECTANGLE, {8, 8})                      // too few parameters
                        .Rec(META_SELECTOBJECT, {7})                      // no such object
                        .Rec(META_DELETEOBJECT, {0})                      // empty slot
                        .Rec(META_STRETCHDIB, Cat({Lo(SRCCOPY), Hi(SRCCOPY), 0, 1, 2, 0, 0, 1, 2, 0, 0}, dib))
                        .Rec(META_POLYGON, {40, 1, 1})                    // fewer points than counted
                        .Rec(META_TEXTOUT, {200, 0})                      // text past the record
                        .Rec(META_ESCAPE, {15, 0})                        // passed over
                        .Rec(META_SETPIXEL, {Lo(kRed), Hi(kRed), 3, 3})
                        .Make();
    ASSERT_NE(hmf, nullptr);
    EXPECT_TRUE(PlayMetaFile(cv.dc, hmf));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_EQ(cv.At(x, y), x == 3 && y == 3 ? kRed : kWhite) << x << "," << y;
    DeleteMetaFile(hmf);
}

} // namespace
