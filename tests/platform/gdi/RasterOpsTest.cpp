/*
 * Draws on small canvases and compares single pixels with colours worked out separately, covering
 * blits, pattern fills, lines, stretching, monochrome conversion, hatching and clipping. The
 * operation tables pair a raster code with a lambda that computes the expected colour from known
 * operands. Their loops make a fresh canvas for each entry, so no result leaks into the next, and
 * also look at neighbouring pixels that must stay as they were. Complements set the unused top
 * byte of a DWORD, which is why expected values pass through Mask24 before they are compared.
 */
#include "GdiTestSupport.h"

#include "platform/gdi/Brush.h"
#include "platform/gdi/Pen.h"

#include <gtest/gtest.h>

#include <functional>

using gditest::Canvas;

namespace {

// Pattern, source and destination with every bit combination present.
constexpr COLORREF P = RGB(0xF0, 0xCC, 0xAA);
// Each channel holds the bytes F0, CC and AA in another order. In binary they are 11110000,
// 11001100 and 10101010, so the eight bit positions run through all eight combinations of the
// three operands, and a wrong operation shows in every channel.
constexpr COLORREF S = RGB(0xCC, 0xAA, 0xF0);
constexpr COLORREF D = RGB(0xAA, 0xF0, 0xCC);

struct RopCase {
    const char* name;
    DWORD rop;
    std::function<DWORD(DWORD, DWORD, DWORD)> expect; // (p, s, d)
};

TEST(RasterOps, EveryTernaryOperationOnKnownPixels)
{
    const RopCase cases[] = {
        {"SRCCOPY", SRCCOPY, [](DWORD, DWORD s, DWORD) { return s; }},
        {"SRCAND", SRCAND, [](DWORD, DWORD s, DWORD d) { return s & d; }},
        {"SRCPAINT", SRCPAINT, [](DWORD, DWORD s, DWORD d) { return s | d; }},
        {"SRCINVERT", SRCINVERT, [](DWORD, DWORD s, DWORD d) { return s ^ d; }},
        {"SRCERASE", SRCERASE, [](DWORD, DWORD s, DWORD d) { return s & ~d; }},
        {"NOTSRCCOPY", NOTSRCCOPY, [](DWORD, DWORD s, DWORD) { return ~s; }},
        {"NOTSRCERASE", NOTSRCERASE, [](DWORD, DWORD s, DWORD d) { return ~(s | d); }},
        {"MERGECOPY", MERGECOPY, [](DWORD p, DWORD s, DWORD) { return p & s; }},
        {"MERGEPAINT", MERGEPAINT, [](DWORD, DWORD s, DWORD d) { return ~s | d; }},
        {"PATCOPY", PATCOPY, [](DWORD p, DWORD, DWORD) { return p; }},
        {"PATINVERT", PATINVERT, [](DWORD p, DWORD, DWORD d) { return p ^ d; }},
        {"PATPAINT", PATPAINT, [](DWORD p, DWORD s, DWORD d) { return p | ~s | d; }},
        {"DSTINVERT", DSTINVERT, [](DWORD, DWORD, DWORD d) { return ~d; }},
        {"BLACKNESS", BLACKNESS, [](DWORD, DWORD, DWORD) { return 0u; }},
        {"WHITENESS", WHITENESS, [](DWORD, DWORD, DWORD) { return 0xFFFFFFu; }},
    };
    for (const auto& c : cases) {
        Canvas dst(3, 3, D);
        Canvas src(3, 3, S);
        CBrush brush(P);
        // The brush is destroyed before the canvas, so the old one has to be selected again while
        // this one still exists.
        CBrush* old = dst.dc.SelectObject(&brush);
        ASSERT_TRUE(dst.dc.BitBlt(1, 1, 1, 1, &src.dc, 0, 0, c.rop)) << c.name;
        dst.dc.SelectObject(old);
        // For SRCINVERT the channels are CC ^ AA = 66, AA ^ F0 = 5A and F0 ^ CC = 3C.
        EXPECT_EQ(dst.At(1, 1), gditest::Mask24(c.expect(P, S, D))) << c.name;
        EXPECT_EQ(dst.At(0, 0), D) << c.name << " touched outside its rectangle";
        EXPECT_EQ(dst.At(2, 2), D) << c.name << " touched outside its rectangle";
    }
}

TEST(RasterOps, PatBltUsesBrushAndDestinationOnly)
{
    Canvas c(4, 4, D);
    CBrush brush(P);
    c.dc.SelectObject(&brush);
    c.dc.PatBlt(0, 0, 2, 2, PATINVERT);
    EXPECT_EQ(c.At(1, 1), gditest::Mask24(P ^ D));
    EXPECT_EQ(c.At(2, 2), D);
    // The second pass undoes the first, as (P ^ D) ^ P is D again.
    c.dc.PatBlt(0, 0, 2, 2, PATINVERT);
    EXPECT_EQ(c.At(1, 1), D);
    // Selecting a stock brush frees the local one from the context before it is destroyed.
    c.dc.SelectStockObject(WHITE_BRUSH);
}

struct Rop2Case {
    const char* name;
    int rop2;
    std::function<DWORD(DWORD, DWORD)> expect; // (pen, d)
};

TEST(RasterOps, BinaryOperationsOnLines)
{
    const Rop2Case cases[] = {
        {"R2_COPYPEN", R2_COPYPEN, [](DWORD p, DWORD) { return p; }},
        {"R2_NOT", R2_NOT, [](DWORD, DWORD d) { return ~d; }},
        {"R2_XORPEN", R2_XORPEN, [](DWORD p, DWORD d) { return p ^ d; }},
        {"R2_NOTXORPEN", R2_NOTXORPEN, [](DWORD p, DWORD d) { return ~(p ^ d); }},
        {"R2_MASKPEN", R2_MASKPEN, [](DWORD p, DWORD d) { return p & d; }},
        {"R2_MERGEPEN", R2_MERGEPEN, [](DWORD p, DWORD d) { return p | d; }},
        {"R2_NOP", R2_NOP, [](DWORD, DWORD d) { return d; }},
        {"R2_BLACK", R2_BLACK, [](DWORD, DWORD) { return 0u; }},
        {"R2_WHITE", R2_WHITE, [](DWORD, DWORD) { return 0xFFFFFFu; }},
        {"R2_NOTCOPYPEN", R2_NOTCOPYPEN, [](DWORD p, DWORD) { return ~p; }},
        {"R2_MASKPENNOT", R2_MASKPENNOT, [](DWORD p, DWORD d) { return p & ~d; }},
    };
    for (const auto& c : cases) {
        // The line runs along row 0 from x = 0 to 3 without its end point, so pixels 0 to 2 change
        // while pixel 3 and row 1 keep the destination colour.
        Canvas cv(4, 2, D);
        CPen pen(PS_SOLID, 1, P);
        CPen* old = cv.dc.SelectObject(&pen);
        cv.dc.SetROP2(c.rop2);
        cv.dc.MoveTo(0, 0);
        cv.dc.LineTo(3, 0);
        cv.dc.SelectObject(old);
        // For R2_MASKPENNOT the channels are F0 & 55 = 50, CC & 0F = 0C and AA & 33 = 22.
        EXPECT_EQ(cv.At(0, 0), gditest::Mask24(c.expect(P, D))) << c.name;
        EXPECT_EQ(cv.At(2, 0), gditest::Mask24(c.expect(P, D))) << c.name;
        EXPECT_EQ(cv.At(3, 0), D) << c.name << ": the end point is drawn";
        EXPECT_EQ(cv.At(0, 1), D) << c.name;
    }
}

TEST(RasterOps, XorDrawingTwiceRestoresThePicture)
{
    Canvas c(40, 30, RGB(10, 200, 30));
    c.dc.FillSolidRect(5, 5, 10, 10, RGB(250, 3, 99));
    const auto before = c.All();

    // The dots must fall on the same pixels in both passes, or the second would leave marks
    // instead of erasing.
    CPen dotted(PS_DOT, 1, RGB(255, 255, 255));
    c.dc.SelectObject(&dotted);
    // Without a brush only the outline is drawn. It stays selected for the ellipses below.
    c.dc.SelectStockObject(NULL_BRUSH);
    c.dc.SetROP2(R2_XORPEN);
    c.dc.Rectangle(2, 3, 31, 22);
    // Makes sure something was drawn, since a rectangle that did nothing would pass the next
    // comparison too.
    EXPECT_NE(c.All(), before);
    c.dc.Rectangle(2, 3, 31, 22);
    EXPECT_EQ(c.All(), before) << "dotted XOR rectangle";

    c.dc.SetROP2(R2_NOT);
    c.dc.SelectStockObject(BLACK_PEN);
    // Where ellipse and line cross, a pixel is inverted by both, but over the two rounds each
    // shape still counts twice, so the order does not matter.
    c.dc.Ellipse(1, 1, 37, 25);
    c.dc.MoveTo(0, 29);
    c.dc.LineTo(39, 0);
    c.dc.Ellipse(1, 1, 37, 25);
    c.dc.MoveTo(0, 29);
    c.dc.LineTo(39, 0);
    EXPECT_EQ(c.All(), before) << "R2_NOT ellipse and line";

    // With the plain copy mode back, undoing itself must come from DrawFocusRect and not from a
    // mode left over.
    c.dc.SetROP2(R2_COPYPEN);
    RECT r {3, 4, 20, 17};
    c.dc.DrawFocusRect(&r);
    EXPECT_NE(c.All(), before);
    c.dc.DrawFocusRect(&r);
    EXPECT_EQ(c.All(), before) << "focus rectangle";
}

TEST(RasterOps, MonochromeConversionsFollowTheContextColours)
{
    // Colour -> monochrome: the source's background colour becomes white.
    Canvas colour(2, 1, RGB(0, 0, 255));
    colour.dc.SetPixel(1, 0, RGB(255, 0, 0));
    // The second pixel matches this background colour and turns white; the blue one does not and
    // turns black.
    colour.dc.SetBkColor(RGB(255, 0, 0));
    CDC monoDC;
    monoDC.CreateCompatibleDC(nullptr);
    CBitmap mono;
    ASSERT_TRUE(mono.CreateCompatibleBitmap(&monoDC, 2, 1)); // compatible with a fresh memory DC: 1 bit
    BITMAP bm {};
    mono.GetBitmap(&bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    CBitmap* old = monoDC.SelectObject(&mono);
    monoDC.BitBlt(0, 0, 2, 1, &colour.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(monoDC.GetPixel(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(monoDC.GetPixel(1, 0), RGB(255, 255, 255));

    // Monochrome -> colour: 0 bits take the text colour, 1 bits the background.
    Canvas target(2, 1);
    // In this direction the colours are those of the destination context, whereas the conversion
    // above took the source's.
    target.dc.SetTextColor(RGB(1, 2, 3));
    target.dc.SetBkColor(RGB(200, 100, 50));
    target.dc.BitBlt(0, 0, 2, 1, &monoDC, 0, 0, SRCCOPY);
    EXPECT_EQ(target.At(0, 0), RGB(1, 2, 3));
    EXPECT_EQ(target.At(1, 0), RGB(200, 100, 50));
    // The bitmap is destroyed before its context, so it is deselected first.
    monoDC.SelectObject(old);
}

TEST(RasterOps, StretchBltScalesAndMirrors)
{
    Canvas src(2, 1);
    src.dc.SetPixel(0, 0, RGB(255, 0, 0));
    src.dc.SetPixel(1, 0, RGB(0, 0, 255));
    Canvas dst(4, 2);
    // This mode repeats or drops pixels without blending, so the colours can be compared exactly.
    dst.dc.SetStretchBltMode(COLORONCOLOR);
    // Doubling makes source pixel 0 fill columns 0 and 1, and pixel 1 columns 2 and 3, on both
    // rows.
    dst.dc.StretchBlt(0, 0, 4, 2, &src.dc, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(dst.At(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(dst.At(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(dst.At(2, 0), RGB(0, 0, 255));
    EXPECT_EQ(dst.At(3, 1), RGB(0, 0, 255));
    // A negative destination width mirrors.
    dst.dc.StretchBlt(3, 0, -4, 1, &src.dc, 0, 0, 2, 1, SRCCOPY);
    // The blit runs from column 3 back to 0, so source pixel 0 ends up on the right.
    EXPECT_EQ(dst.At(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(dst.At(3, 0), RGB(255, 0, 0));
}

TEST(RasterOps, HatchedBrushHonoursBackgroundMode)
{
    Canvas c(8, 8, RGB(0, 255, 0));
    CBrush hatch(HS_HORIZONTAL, RGB(255, 0, 0));
    RECT r {0, 0, 8, 8};
    c.dc.SetBkMode(TRANSPARENT);
    c.dc.FillRect(&r, &hatch);
    int red = 0, green = 0;
    for (COLORREF v : c.All()) {
        if (v == RGB(255, 0, 0)) ++red;
        if (v == RGB(0, 255, 0)) ++green;
    }
    // One hatch line crosses the 8 by 8 square: 8 pixels are red and the other 56 keep their
    // green.
    EXPECT_EQ(red, 8);
    EXPECT_EQ(green, 56);
    // An opaque background fills the gaps between the hatch lines with the background colour, so
    // the same 56 pixels turn blue.
    c.dc.SetBkMode(OPAQUE);
    c.dc.SetBkColor(RGB(0, 0, 255));
    c.dc.FillRect(&r, &hatch);
    int blue = 0;
    for (COLORREF v : c.All())
        if (v == RGB(0, 0, 255)) ++blue;
    EXPECT_EQ(blue, 56);
}

} // namespace

// Solid fills copied as they are take a quicker road than the other
// operations: they must keep to the clip, the brush origin and the
// operation all the same.
TEST(RasterOps, SolidFillsKeepToTheClipWhateverTheRoad)
{
    struct FillCase {
        const char* name;
        std::function<void(CDC&)> fill;
        // The colour expected within the clip; outside it the canvas must still show D.
        COLORREF inside;
    };
    const FillCase cases[] = {
        {"FillSolidRect", [](CDC& dc) { dc.FillSolidRect(0, 0, 6, 6, P); }, P},
        {"PatBlt PATCOPY", [](CDC& dc) {
             CBrush brush(P);
             CBrush* old = dc.SelectObject(&brush);
             dc.PatBlt(0, 0, 6, 6, PATCOPY);
             dc.SelectObject(old);
         }, P},
        {"PatBlt PATINVERT", [](CDC& dc) {
             CBrush brush(P);
             CBrush* old = dc.SelectObject(&brush);
             dc.PatBlt(0, 0, 6, 6, PATINVERT);
             dc.SelectObject(old);
         }, gditest::Mask24(P ^ D)},
    };
    for (const auto& c : cases) {
        Canvas canvas(6, 6, D);
        // The right and bottom edges are exclusive: a 4 by 4 square less its 2 by 2 middle leaves
        // a ring of 12 pixels, while each fill asks for all 36.
        canvas.dc.IntersectClipRect(1, 1, 5, 5);
        canvas.dc.ExcludeClipRect(2, 2, 4, 4);
        c.fill(canvas.dc);
        canvas.dc.SelectClipRgn(nullptr);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) {
                const bool bInClip = x >= 1 && x < 5 && y >= 1 && y < 5 && !(x >= 2 && x < 4 && y >= 2 && y < 4);
                EXPECT_EQ(canvas.At(x, y), bInClip ? c.inside : D) << c.name << " at " << x << "," << y;
            }
    }
}
