#include "GdiTestSupport.h"

#include "platform/core/Codepage.h"

#include "platform/gdi/Brush.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Pen.h"
#include "platform/gdi/Rgn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using gditest::Canvas;

namespace {

const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

TEST(Lines, EndPointIsNotDrawn)
{
    struct Case {
        int x0, y0, x1, y1;
    };
    const Case cases[] = {{1, 1, 6, 1}, {2, 0, 2, 5}, {0, 0, 4, 4}, {6, 5, 1, 2}};
    for (const auto& c : cases) {
        Canvas cv(8, 8);
        cv.dc.MoveTo(c.x0, c.y0);
        cv.dc.LineTo(c.x1, c.y1);
        EXPECT_EQ(cv.At(c.x0, c.y0), kBlack);
        EXPECT_EQ(cv.At(c.x1, c.y1), kWhite) << c.x1 << "," << c.y1;
        CPoint p = cv.dc.GetCurrentPosition();
        EXPECT_EQ(p.x, c.x1);
        EXPECT_EQ(p.y, c.y1);
    }
}

TEST(Shapes, RectangleBordersAndInterior)
{
    Canvas cv(8, 8);
    CBrush red(kRed);
    cv.dc.SelectObject(&red);
    cv.dc.Rectangle(1, 1, 6, 5);
    EXPECT_EQ(cv.At(1, 1), kBlack);
    EXPECT_EQ(cv.At(5, 4), kBlack); // right/bottom edge is right - 1 / bottom - 1
    EXPECT_EQ(cv.At(6, 4), kWhite);
    EXPECT_EQ(cv.At(5, 5), kWhite);
    EXPECT_EQ(cv.At(2, 2), kRed);
    EXPECT_EQ(cv.At(4, 3), kRed);

    // Without a pen the fill is one pixel smaller on the right and bottom.
    Canvas cv2(8, 8);
    cv2.dc.SelectObject(&red);
    cv2.dc.SelectStockObject(NULL_PEN);
    cv2.dc.Rectangle(1, 1, 6, 5);
    EXPECT_EQ(cv2.At(1, 1), kRed);
    EXPECT_EQ(cv2.At(4, 3), kRed);
    EXPECT_EQ(cv2.At(5, 3), kWhite);
    EXPECT_EQ(cv2.At(4, 4), kWhite);
    cv.dc.SelectStockObject(WHITE_BRUSH);
    cv2.dc.SelectStockObject(WHITE_BRUSH);
}

TEST(Shapes, FillsFramesAndEdgesStayInsideTheRectangle)
{
    Canvas cv(10, 10);
    RECT r {2, 2, 8, 8};
    CBrush red(kRed);
    cv.dc.FrameRect(&r, &red);
    EXPECT_EQ(cv.At(2, 2), kRed);
    EXPECT_EQ(cv.At(7, 7), kRed);
    EXPECT_EQ(cv.At(3, 3), kWhite);
    EXPECT_EQ(cv.At(8, 8), kWhite);

    cv.dc.Draw3dRect(&r, RGB(1, 1, 1), RGB(2, 2, 2));
    EXPECT_EQ(cv.At(2, 2), RGB(1, 1, 1));
    EXPECT_EQ(cv.At(7, 2), RGB(2, 2, 2)); // top-right corner belongs to the dark side
    EXPECT_EQ(cv.At(2, 7), RGB(2, 2, 2));
    EXPECT_EQ(cv.At(7, 7), RGB(2, 2, 2));

    RECT e = r;
    cv.dc.DrawEdge(&e, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    EXPECT_EQ(e.left, 4);
    EXPECT_EQ(e.bottom, 6);
    EXPECT_EQ(cv.At(2, 2), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(cv.At(7, 7), GetSysColor(COLOR_3DHILIGHT));
    EXPECT_EQ(cv.At(3, 3), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(cv.At(5, 5), kWhite);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
}

TEST(Objects, SelectObjectReturnsThePreviousObject)
{
    Canvas cv(4, 4);
    CPen a(PS_SOLID, 1, kRed), b(PS_DASH, 1, kBlack);
    CPen* first = cv.dc.SelectObject(&a);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetSafeHandle(), GetStockObject(BLACK_PEN));
    EXPECT_EQ(cv.dc.SelectObject(&b), &a);
    EXPECT_EQ(cv.dc.SelectObject(first), &b);

    CFont font;
    LOGFONT lf {};
    lf.lfHeight = -12;
    std::strcpy(lf.lfFaceName, "Arial");
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    CFont* oldFont = cv.dc.SelectObject(&font);
    ASSERT_NE(oldFont, nullptr);
    EXPECT_EQ(cv.dc.SelectObject(oldFont), &font);

    // A bitmap lives in one memory context at a time.
    CDC other;
    other.CreateCompatibleDC(nullptr);
    EXPECT_EQ(other.SelectObject(&cv.bitmap), nullptr);

    // An object that holds nothing has no handle, and selecting it changes
    // nothing.
    CPen none;
    EXPECT_EQ(none.GetSafeHandle(), nullptr);
    EXPECT_EQ(cv.dc.SelectObject(&none), nullptr);
    EXPECT_EQ(cv.dc.GetCurrentPen()->GetSafeHandle(), GetStockObject(BLACK_PEN));
}

TEST(Objects, DeletingASelectedObjectIsSafe)
{
    Canvas cv(4, 4);
    {
        CPen pen(PS_SOLID, 1, kRed);
        cv.dc.SelectObject(&pen);
    } // deleted while selected
    cv.dc.MoveTo(0, 0);
    cv.dc.LineTo(3, 0);
    EXPECT_EQ(cv.At(1, 0), kRed);
    CGdiObject* prev = cv.dc.SelectStockObject(BLACK_PEN);
    EXPECT_EQ(prev, nullptr); // it went with its last reference
}

TEST(Objects, SaveAndRestoreTheState)
{
    Canvas cv(4, 4);
    CPen pen(PS_SOLID, 1, kRed);
    int saved = cv.dc.SaveDC();
    EXPECT_GT(saved, 0);
    cv.dc.SelectObject(&pen);
    cv.dc.SetTextColor(kRed);
    cv.dc.SetMapMode(MM_ANISOTROPIC);
    cv.dc.IntersectClipRect(0, 0, 1, 1);
    EXPECT_TRUE(cv.dc.RestoreDC(-1));
    EXPECT_EQ(cv.dc.GetTextColor(), kBlack);
    EXPECT_EQ(cv.dc.GetMapMode(), MM_TEXT);
    EXPECT_EQ(cv.dc.GetCurrentPen()->GetSafeHandle(), GetStockObject(BLACK_PEN));
    RECT box;
    cv.dc.GetClipBox(&box);
    EXPECT_EQ(box.right, 4);
    EXPECT_FALSE(cv.dc.RestoreDC(-1));
}

TEST(Mapping, AnisotropicConversions)
{
    Canvas cv(300, 300);
    cv.dc.SetMapMode(MM_ANISOTROPIC);
    cv.dc.SetWindowExt(100, 100);
    cv.dc.SetViewportExt(200, -200);
    cv.dc.SetViewportOrg(10, 300);
    POINT p {50, 50};
    cv.dc.LPtoDP(&p);
    EXPECT_EQ(p.x, 110);
    EXPECT_EQ(p.y, 200);
    cv.dc.DPtoLP(&p);
    EXPECT_EQ(p.x, 50);
    EXPECT_EQ(p.y, 50);

    // Drawing goes through the mapping.
    RECT r {0, 0, 10, 10}; // device x 10..30, y 280..300
    CBrush red(kRed);
    cv.dc.FillRect(&r, &red);
    cv.dc.SetMapMode(MM_TEXT);
    cv.dc.SetViewportOrg(0, 0);
    EXPECT_EQ(cv.At(10, 299), kRed);
    EXPECT_EQ(cv.At(29, 280), kRed);
    EXPECT_EQ(cv.At(30, 290), kWhite);
    EXPECT_EQ(cv.At(9, 290), kWhite);
}

TEST(Mapping, IsotropicKeepsTheAspectAndTextModeHonoursOrigins)
{
    Canvas cv(20, 20);
    cv.dc.SetMapMode(MM_ISOTROPIC);
    cv.dc.SetWindowExt(100, 100);
    cv.dc.SetViewportExt(200, 100);
    CSize vp = cv.dc.GetViewportExt();
    EXPECT_EQ(vp.cx, 100);
    EXPECT_EQ(vp.cy, 100);

    cv.dc.SetMapMode(MM_TEXT);
    cv.dc.SetWindowOrg(10, 10);
    cv.dc.SetPixel(15, 15, kRed);
    cv.dc.SetWindowOrg(0, 0);
    EXPECT_EQ(cv.At(5, 5), kRed);

    cv.dc.SetMapMode(MM_LOMETRIC); // 0.1 mm, y up
    POINT p {254, -254};
    cv.dc.LPtoDP(&p);
    EXPECT_EQ(p.x, 96);
    EXPECT_EQ(p.y, 96);
}

TEST(Clipping, IntersectExcludeAndRegions)
{
    Canvas cv(10, 10);
    cv.dc.IntersectClipRect(2, 2, 8, 8);
    cv.dc.ExcludeClipRect(4, 4, 6, 6);
    RECT all {0, 0, 10, 10};
    CBrush red(kRed);
    cv.dc.FillRect(&all, &red);
    RECT box;
    EXPECT_EQ(cv.dc.GetClipBox(&box), COMPLEXREGION);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.right, 8);
    EXPECT_EQ(cv.At(1, 1), CLR_INVALID); // outside the clip
    cv.dc.SelectClipRgn(nullptr);
    EXPECT_EQ(cv.At(1, 1), kWhite);
    EXPECT_EQ(cv.At(2, 2), kRed);
    EXPECT_EQ(cv.At(4, 4), kWhite);
    EXPECT_EQ(cv.At(8, 8), kWhite);

    CRgn a, b, c;
    a.CreateRectRgn(0, 0, 10, 10);
    b.CreateEllipticRgn(0, 0, 10, 10);
    c.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(c.CombineRgn(&a, &b, RGN_DIFF), COMPLEXREGION);
    EXPECT_TRUE(c.PtInRegion(0, 0));
    EXPECT_FALSE(c.PtInRegion(5, 5));
    c.OffsetRgn(100, 0);
    RECT rb;
    c.GetRgnBox(&rb);
    EXPECT_EQ(rb.left, 100);
    POINT tri[3] = {{0, 0}, {10, 0}, {0, 10}};
    CRgn poly;
    poly.CreatePolygonRgn(tri, 3, ALTERNATE);
    EXPECT_TRUE(poly.PtInRegion(2, 2));
    EXPECT_FALSE(poly.PtInRegion(8, 8));
}

// Polygons reaching towards the ends of int (a metafile's clip path can)
// make the regions they make inside any surface, in both fill modes.
TEST(Regions, PolygonsWithHugeCoordinatesCoverWhatTheyCoverOnTheSurface)
{
    const LONG huge = 2000000000;
    struct Case {
        const char* name;
        std::vector<POINT> points;
        POINT in, out;
    } cases[] = {
        {"triangle", {{0, 0}, {huge, 0}, {0, huge}}, {100, 100}, {-5, -5}},
        {"square around the surface", {{-huge, -huge}, {huge, -huge}, {huge, huge}, {-huge, huge}}, {50, 50}, {}},
        {"thin wedge", {{10, 10}, {huge, huge}, {huge, huge - 1000000000}}, {1000, 900}, {900, 1000}},
        // What a fuzzed clip path held: tall beyond what Qt's regions take.
        {"tall sliver", {{0, 0}, {28, -1589099173}, {3, 835419}}, {0, -5}, {20, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int mode : {ALTERNATE, WINDING}) {
            CRgn rgn;
            ASSERT_TRUE(rgn.CreatePolygonRgn(const_cast<POINT*>(c.points.data()), int(c.points.size()), mode));
            EXPECT_TRUE(rgn.PtInRegion(c.in.x, c.in.y));
            if (c.out.x || c.out.y) {
                EXPECT_FALSE(rgn.PtInRegion(c.out.x, c.out.y));
            }
        }
    }
}

// A polygon region is built in work bounded by the rows its edges cross:
// a tall polygon with a long slanted edge (a fuzzed clip path's) is built
// whole, and one whose edges zigzag between the ends of int is left empty,
// so that what it clips draws nothing. Several polygons together follow
// the fill rule across all of them.
TEST(Regions, BuildingAPolygonRegionIsBounded)
{
    POINT tall[4] = {{0, 0}, {0, 40000}, {40000, 40000}, {40000, 12952}};
    CRgn built;
    ASSERT_TRUE(built.CreatePolygonRgn(tall, 4, WINDING));
    EXPECT_TRUE(built.PtInRegion(30000, 30000));
    EXPECT_TRUE(built.PtInRegion(0, 39999));
    EXPECT_FALSE(built.PtInRegion(39000, 1000));
    RECT box;
    EXPECT_EQ(built.GetRgnBox(&box), COMPLEXREGION);
    EXPECT_EQ(box.bottom, 40000);

    std::vector<POINT> zigzag;
    for (int i = 0; i < 400; ++i) zigzag.push_back({3 * i, i % 2 ? 1000000000 : -1000000000});
    CRgn costly;
    ASSERT_TRUE(costly.CreatePolygonRgn(zigzag.data(), int(zigzag.size()), ALTERNATE));
    EXPECT_EQ(costly.GetRgnBox(&box), NULLREGION);
    Canvas cv(16, 16);
    cv.dc.SelectClipRgn(&costly, RGN_AND);
    cv.dc.FillSolidRect(0, 0, 16, 16, kRed);
    cv.dc.SelectClipRgn(nullptr);
    for (COLORREF c : cv.All()) EXPECT_EQ(c, kWhite);

    // Two squares, the second inside the first and running the other way:
    // their windings cancel inside it; under odd-even it is a hole as well.
    POINT squares[8] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {3, 3}, {3, 7}, {7, 7}, {7, 3}};
    INT counts[2] = {4, 4};
    for (int mode : {WINDING, ALTERNATE}) {
        HRGN h = CreatePolyPolygonRgn(squares, counts, 2, mode);
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(PtInRegion(h, 1, 1));
        EXPECT_FALSE(PtInRegion(h, 5, 5));
        EXPECT_FALSE(PtInRegion(h, 10, 5));
        DeleteObject(h);
    }
}

TEST(Text, FontHeightRulesFollowTheMetrics)
{
    Canvas cv(10, 10);
    for (const char* face : {"Arial", "Times New Roman", "Courier New", "MS Sans Serif"}) {
        for (int h : {-11, -20, 16, 30}) {
            CFont font;
            LOGFONT lf {};
            lf.lfHeight = h;
            lf.lfWeight = FW_BOLD;
            std::strcpy(lf.lfFaceName, face);
            ASSERT_TRUE(font.CreateFontIndirect(&lf));
            CFont* old = cv.dc.SelectObject(&font);
            TEXTMETRIC tm {};
            ASSERT_TRUE(cv.dc.GetTextMetrics(&tm));
            if (h < 0) EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -h) << face << " " << h;
            else EXPECT_NEAR(tm.tmHeight, h, 1) << face << " " << h;
            EXPECT_EQ(tm.tmWeight, FW_BOLD);
            EXPECT_GT(tm.tmAveCharWidth, 0);
            CString name;
            cv.dc.GetTextFace(name);
            EXPECT_EQ(name, face);
            cv.dc.SelectObject(old);
        }
    }
}

TEST(Text, DrawTextMeasuresWrapsAndHandlesPrefixes)
{
    Canvas cv(300, 200);
    CFont font;
    font.CreatePointFont(100, "Arial");
    cv.dc.SelectObject(&font);
    TEXTMETRIC tm {};
    cv.dc.GetTextMetrics(&tm);

    CRect r(10, 10, 10, 10);
    int h = cv.dc.DrawText("Hello world", -1, &r, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(h, tm.tmHeight);
    EXPECT_EQ(r.Width(), cv.dc.GetTextExtent("Hello world").cx);
    EXPECT_EQ(r.Height(), tm.tmHeight);

    CRect p(0, 0, 0, 0);
    cv.dc.DrawText("&File", -1, &p, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(p.Width(), cv.dc.GetTextExtent("File").cx);
    p.SetRect(0, 0, 0, 0);
    cv.dc.DrawText("&File", -1, &p, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(p.Width(), cv.dc.GetTextExtent("&File").cx);

    const char* text = "one two three four five six";
    int boxW = cv.dc.GetTextExtent("one two three").cx + 1;
    CRect w(0, 0, boxW, 0);
    h = cv.dc.DrawText(text, -1, &w, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(h, 2 * tm.tmHeight);
    EXPECT_EQ(w.Height(), 2 * tm.tmHeight);
    EXPECT_LE(w.Width(), boxW);

    // A word wider than the box keeps its own line.
    CRect n(0, 0, 5, 0);
    h = cv.dc.DrawText("a verylongword b", -1, &n, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(h, 3 * tm.tmHeight);
    EXPECT_EQ(n.Width(), cv.dc.GetTextExtent("verylongword").cx);

    // Explicit line breaks.
    CRect m(0, 0, 200, 0);
    EXPECT_EQ(cv.dc.DrawText("a\r\nb\nc", -1, &m, DT_CALCRECT), 3 * tm.tmHeight);

    // Drawing stays inside the rectangle and returns the bottom offset.
    CRect box(20, 20, 60, 60);
    cv.dc.SetBkMode(TRANSPARENT);
    int bottom = cv.dc.DrawText("WWWWWWWWWWWWWWWWWW", -1, &box, DT_SINGLELINE | DT_VCENTER);
    EXPECT_EQ(bottom, (40 - tm.tmHeight) / 2 + tm.tmHeight);
    bool inked = false;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            if (cv.At(x, y) == kWhite) continue;
            EXPECT_TRUE(box.PtInRect(CPoint(x, y))) << x << "," << y;
            inked = true;
        }
    EXPECT_TRUE(inked);
    cv.dc.SelectStockObject(SYSTEM_FONT);
}

TEST(Text, AlignmentAndBackground)
{
    Canvas cv(200, 60);
    cv.dc.SetBkColor(kRed);
    cv.dc.SetBkMode(OPAQUE);
    CSize ext = cv.dc.GetTextExtent("Mm");
    cv.dc.SetTextAlign(TA_RIGHT | TA_TOP);
    cv.dc.TextOut(100, 10, "Mm");
    // The opaque cell ends at the reference point.
    EXPECT_EQ(cv.At(100 - ext.cx, 10), kRed);
    EXPECT_EQ(cv.At(99, 10), kRed);
    EXPECT_EQ(cv.At(100, 10), kWhite);
    EXPECT_EQ(cv.At(100 - ext.cx - 1, 10), kWhite);

    cv.dc.SetTextAlign(TA_LEFT | TA_UPDATECP);
    cv.dc.MoveTo(5, 30);
    cv.dc.TextOut(0, 0, "Mm");
    EXPECT_EQ(cv.dc.GetCurrentPosition().x, 5 + ext.cx);
}

// Names in any letters (folders, files, templates) are drawn as their
// letters: a character the code page lacks, held as an escape, is that one
// character, never the escape's bytes, whether drawn whole, measured, or
// drawn with advances given byte by byte.
TEST(Text, LettersBeyondTheCodePageAreDrawnAsThemselves)
{
    const struct {
        const char* what;
        const char* utf8;
    } words[] = {
        {"Latin-1", "\xC3\x9C" "bungen"},                                     // Übungen
        {"Cyrillic", "\xD0\x9A\xD1\x83\xD1\x80\xD1\x81"},               // Курс
        {"CJK", "\xE8\xAA\xB2\xE7\xA8\x8B"},                              // 課程
        {"emoji", "B\xF0\x9F\x93\x9A" "cher"},                              // B📚cher
        {"combining marks", "Cafe\xCC\x81 \xD0\xB8\xCC\x86"},             // Café й, decomposed
    };
    for (const auto& w : words) {
        SCOPED_TRACE(w.what);
        const CString held = platform::FromUtf8(w.utf8);
        // Each character as the program holds it, alone.
        std::vector<CString> chars;
        for (const char* p = w.utf8; *p;) {
            const unsigned char lead = static_cast<unsigned char>(*p);
            const size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            chars.push_back(platform::FromUtf8(std::string_view(p, n)));
            p += n;
        }
        // What the escapes would show drawn byte by byte.
        CString escapesAsBytes;
        for (int i = 0; i < held.GetLength(); ++i)
            if (held[i] != '\x81')
                escapesAsBytes += held[i];
        Canvas cv(400, 40);
        const int nWidth = cv.dc.GetTextExtent(held).cx;
        EXPECT_GT(nWidth, 0);
        if (platform::HasEscapes(held.str())) {
            EXPECT_LT(nWidth, cv.dc.GetTextExtent(escapesAsBytes).cx);
        }
        CRect calc(0, 0, 400, 40);
        cv.dc.DrawText(held, &calc, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
        EXPECT_EQ(calc.Width(), nWidth);

        // Advances given per byte: a character held in several bytes
        // advances by their sum, however it is spread among them (the
        // whole on its first byte, or a share on each).
        Canvas onFirst(400, 40), spread(400, 40);
        std::vector<int> first(static_cast<size_t>(held.GetLength()), 0);
        std::vector<int> shared(first.size(), 0);
        size_t at = 0;
        for (const CString& c : chars) {
            const size_t n = static_cast<size_t>(c.GetLength());
            first[at] = 20;
            for (size_t k = 0; k < n; ++k)
                shared[at + k] = 20 / static_cast<int>(n) + (k == 0 ? 20 % static_cast<int>(n) : 0);
            at += n;
        }
        onFirst.dc.ExtTextOut(5, 5, 0, nullptr, held, first.data());
        spread.dc.ExtTextOut(5, 5, 0, nullptr, held, shared.data());
        EXPECT_TRUE(onFirst.All() == spread.All());
    }
    // An escape of a character the code page has draws as its byte.
    Canvas escaped(60, 30), plain(60, 30);
    escaped.dc.TextOut(2, 2, "\x81" "00DC");
    plain.dc.TextOut(2, 2, "\xDC");
    EXPECT_TRUE(escaped.All() == plain.All());
}

} // namespace

namespace {

// Coordinates far beyond the target (from damaged pictures) draw what
// falls inside it, as short ones would.
TEST(FarCoordinates, LinesAndRectanglesAreCutToTheTarget)
{
    Canvas wide(16, 16);
    wide.dc.MoveTo(-1000000000, 5);
    wide.dc.LineTo(1000000000, 5);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(wide.At(x, 5), kBlack) << x;
    EXPECT_EQ(wide.At(3, 4), kWhite);

    // A dotted line keeps its phase where it enters the canvas.
    Canvas cut(16, 16), whole(16, 16);
    for (Canvas* cv : {&cut, &whole}) {
        CPen dots(PS_DOT, 1, kBlack);
        cv->dc.SelectObject(&dots);
        cv->dc.SetBkMode(TRANSPARENT);
        cv->dc.MoveTo(cv == &cut ? -30 : 0, 2);
        cv->dc.LineTo(16, 2);
        cv->dc.SelectStockObject(BLACK_PEN);
    }
    EXPECT_EQ(cut.All(), whole.All());

    Canvas big(16, 16);
    CBrush red(kRed);
    big.dc.SelectObject(&red);
    big.dc.SelectStockObject(NULL_PEN);
    EXPECT_TRUE(big.dc.Rectangle(-1000000000, -1000000000, 1000000000, 1000000000));
    for (COLORREF c : big.All()) EXPECT_EQ(c, kRed);
    big.dc.SelectStockObject(WHITE_BRUSH);
}

// Rectangles whose corners lie near the ends of int (from a damaged
// metafile) reach the device without wrapping: a clip or an opaque text
// box spanning the canvas covers it, and a text run that starts beyond the
// canvas's right edge leaves it as it was.
TEST(FarCoordinates, RectanglesAndTextRunsNearTheEndsOfIntDoNotWrap)
{
    const int lo = -2077510897, hi = 303222378;

    Canvas clipped(16, 16);
    clipped.dc.IntersectClipRect(lo, lo, hi, hi);
    clipped.dc.FillSolidRect(0, 0, 16, 16, kRed);
    for (COLORREF c : clipped.All()) EXPECT_EQ(c, kRed);

    Canvas opaque(16, 16);
    opaque.dc.SetBkColor(kBlue);
    const RECT box = {lo, lo, hi, hi};
    EXPECT_TRUE(opaque.dc.ExtTextOut(0, 0, ETO_OPAQUE, &box, "", 0, nullptr));
    for (COLORREF c : opaque.All()) EXPECT_EQ(c, kBlue);

    // Advances that add up beyond int, from a point far to the right.
    for (bool withAdvances : {true, false}) {
        SCOPED_TRACE(withAdvances);
        Canvas run(16, 16);
        run.dc.SetBkMode(OPAQUE);
        run.dc.SetBkColor(kBlue);
        int dx[2] = {1073741823, 1073741823};
        EXPECT_TRUE(run.dc.ExtTextOut(1526726676, 0, 0, nullptr, "ab", 2, withAdvances ? dx : nullptr));
        run.dc.SetTextAlign(TA_RIGHT);
        EXPECT_TRUE(run.dc.ExtTextOut(-2147483000, 0, 0, nullptr, "ab", 2, withAdvances ? dx : nullptr));
        for (COLORREF c : run.All()) EXPECT_EQ(c, kWhite);
    }

    // A run that a magnifying mapping puts beyond the ends of int.
    Canvas far(16, 16);
    far.dc.SetMapMode(MM_ANISOTROPIC);
    far.dc.SetWindowExt(1, 1);
    far.dc.SetViewportExt(1000, 1000);
    far.dc.SetBkMode(OPAQUE);
    far.dc.SetBkColor(kBlue);
    EXPECT_TRUE(far.dc.TextOut(-3000000, 0, "ab", 2));
    EXPECT_TRUE(far.dc.TextOut(3000000, 0, "ab", 2));
    far.dc.SetMapMode(MM_TEXT);
    for (COLORREF c : far.All()) EXPECT_EQ(c, kWhite);

    // A copy whose destination starts far to the right ends there too.
    Canvas source(16, 16, kRed), copied(16, 16);
    copied.dc.BitBlt(2147483000, 0, 1000, 16, &source.dc, 0, 0, SRCCOPY);
    copied.dc.StretchBlt(2147483000, 0, 1000, 16, &source.dc, 0, 0, 16, 16, SRCCOPY);
    for (COLORREF c : copied.All()) EXPECT_EQ(c, kWhite);
}

} // namespace
