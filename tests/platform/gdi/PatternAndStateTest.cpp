// Pattern brushes tiled from the brush origin (the running dashes of a
// selection frame), outlines drawn with the null brush, focus rectangles
// and DrawState of bitmaps and prefixed texts.
#include "GdiTestSupport.h"

#include "platform/gdi/Brush.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Pen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

using gditest::Canvas;

namespace {

const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

// 8 x 8 monochrome patterns, two bytes a row: vertical stripes of four
// (0x0F: four 0 bits, then four 1 bits) and horizontal stripes.
const BYTE kVerticalStripes[16] = {0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0};
const BYTE kHorizontalStripes[16] = {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0x00, 0, 0x00, 0, 0x00, 0, 0x00, 0};

std::string Row(Canvas& cv, int y, int x0, int x1)
{
    std::string s;
    for (int x = x0; x < x1; ++x)
        s += cv.At(x, y) == kBlack ? '#' : cv.At(x, y) == kWhite ? '.' : '?';
    return s;
}

std::string Column(Canvas& cv, int x, int y0, int y1)
{
    std::string s;
    for (int y = y0; y < y1; ++y)
        s += cv.At(x, y) == kBlack ? '#' : cv.At(x, y) == kWhite ? '.' : '?';
    return s;
}

TEST(PatternBrush, TilesFromTheBrushOrigin)
{
    CBitmap vertical, horizontal;
    ASSERT_TRUE(vertical.CreateBitmap(8, 8, 1, 1, kVerticalStripes));
    ASSERT_TRUE(horizontal.CreateBitmap(8, 8, 1, 1, kHorizontalStripes));
    struct Case {
        int originX;
        const char* row; // pixels 0..11 of a horizontal band
    } cases[] = {
        {0, "####....####"},
        {1, ".####....###"},
        {3, "...####....#"},
        {4, "....####...."},
        {-1, "###....####."},
    };
    for (const Case& c : cases) {
        Canvas cv(12, 4, kRed);
        cv.dc.SetTextColor(kBlack); // 0 bits
        cv.dc.SetBkColor(kWhite);   // 1 bits
        CBrush brush;
        ASSERT_TRUE(brush.CreatePatternBrush(&vertical));
        // The handle forms, as a painter working on an HDC calls them.
        EXPECT_TRUE(UnrealizeObject(brush.GetSafeHandle()));
        POINT before{-99, -99};
        ASSERT_TRUE(SetBrushOrgEx(cv.dc.GetSafeHdc(), c.originX, 0, &before));
        EXPECT_EQ(before.x, 0);
        CBrush* old = cv.dc.SelectObject(&brush);
        cv.dc.PatBlt(0, 1, 12, 2, PATCOPY);
        cv.dc.SelectObject(old);
        EXPECT_EQ(Row(cv, 1, 0, 12), c.row) << c.originX;
        EXPECT_EQ(Row(cv, 2, 0, 12), c.row) << c.originX;
        EXPECT_EQ(Row(cv, 0, 0, 12), "????????????"); // nothing outside the band
        EXPECT_EQ(Row(cv, 3, 0, 12), "????????????");
    }
    // The same rule down a column for the left and right edges.
    for (int originY : {0, 2, 4}) {
        Canvas cv(4, 12, kRed);
        CBrush brush;
        ASSERT_TRUE(brush.CreatePatternBrush(&horizontal));
        cv.dc.SetBrushOrg(0, originY);
        CBrush* old = cv.dc.SelectObject(&brush);
        cv.dc.PatBlt(1, 0, 2, 12, PATCOPY);
        cv.dc.SelectObject(old);
        std::string expected;
        for (int y = 0; y < 12; ++y)
            expected += (((y - originY) % 8 + 8) % 8) < 4 ? '.' : '#'; // 0xFF rows are 1 bits: background
        EXPECT_EQ(Column(cv, 1, 0, 12), expected) << originY;
    }
}

TEST(PatternBrush, ColourPatternKeepsItsColours)
{
    CBitmap pattern;
    ASSERT_TRUE(pattern.CreateBitmap(2, 2, 1, 32, nullptr));
    {
        CDC mem;
        mem.CreateCompatibleDC(nullptr);
        CBitmap* old = mem.SelectObject(&pattern);
        mem.SetPixel(0, 0, kRed);
        mem.SetPixel(1, 0, kBlue);
        mem.SetPixel(0, 1, kBlue);
        mem.SetPixel(1, 1, kRed);
        mem.SelectObject(old);
    }
    Canvas cv(4, 4);
    CBrush brush;
    ASSERT_TRUE(brush.CreatePatternBrush(&pattern));
    RECT all{0, 0, 4, 4};
    cv.dc.SetBrushOrg(1, 0);
    cv.dc.FillRect(&all, &brush);
    EXPECT_EQ(cv.At(0, 0), kBlue);
    EXPECT_EQ(cv.At(1, 0), kRed);
    EXPECT_EQ(cv.At(1, 1), kBlue);
    EXPECT_EQ(cv.At(3, 3), kBlue);
}

TEST(Outlines, EllipseWithTheNullBrushLeavesTheInside)
{
    Canvas cv(21, 13, kRed);
    cv.dc.SelectStockObject(BLACK_PEN);
    cv.dc.SelectStockObject(NULL_BRUSH);
    cv.dc.Ellipse(0, 0, 21, 13);
    EXPECT_EQ(cv.At(10, 6), kRed);  // inside untouched
    EXPECT_EQ(cv.At(0, 0), kRed);   // corners outside the ellipse
    EXPECT_EQ(cv.At(20, 12), kRed);
    EXPECT_EQ(cv.At(10, 0), kBlack); // the outline touches the rectangle's middle of each side
    EXPECT_EQ(cv.At(0, 6), kBlack);
    EXPECT_EQ(cv.At(10, 12), kBlack);
    EXPECT_EQ(cv.At(20, 6), kBlack);
    // Every row of the outline is centred on the rectangle (within the
    // rounding of a pixel) and stays inside it.
    for (int y = 0; y < 13; ++y) {
        const std::string row = Row(cv, y, 0, 21);
        const size_t left = row.find('#'), right = row.rfind('#');
        ASSERT_NE(left, std::string::npos) << y;
        EXPECT_LE(std::abs(static_cast<int>(left + right) - 20), 1) << y << ": " << row;
    }
    cv.dc.SelectStockObject(WHITE_BRUSH);
}

TEST(Outlines, FocusRectangleIsDottedAndErasedByDrawingItAgain)
{
    Canvas cv(12, 8, kRed);
    const auto before = cv.All();
    RECT r{1, 1, 11, 7};
    cv.dc.DrawFocusRect(&r);
    EXPECT_NE(cv.All(), before);
    // Every other pixel along the top edge is changed; the inside is not.
    int changed = 0;
    for (int x = 1; x < 11; ++x)
        changed += cv.At(x, 1) != kRed;
    EXPECT_EQ(changed, 5);
    EXPECT_EQ(cv.At(5, 4), kRed);
    EXPECT_EQ(cv.At(0, 0), kRed);
    cv.dc.DrawFocusRect(&r);
    EXPECT_EQ(cv.All(), before);
}

TEST(DrawState, BitmapNormalCopiesAndDisabledEmbosses)
{
    CBitmap picture;
    ASSERT_TRUE(picture.CreateBitmap(6, 6, 1, 32, nullptr));
    {
        CDC mem;
        mem.CreateCompatibleDC(nullptr);
        CBitmap* old = mem.SelectObject(&picture);
        mem.FillSolidRect(0, 0, 6, 6, kWhite);
        mem.FillSolidRect(1, 1, 3, 3, kBlue);
        mem.SelectObject(old);
    }
    Canvas normal(10, 10, kRed);
    ASSERT_TRUE(normal.dc.DrawState(CPoint(2, 2), CSize(6, 6), &picture, DST_BITMAP | DSS_NORMAL));
    EXPECT_EQ(normal.At(3, 3), kBlue);
    EXPECT_EQ(normal.At(2, 2), kWhite);
    EXPECT_EQ(normal.At(1, 1), kRed); // outside the given size
    EXPECT_EQ(normal.At(8, 8), kRed);

    // Disabled: the picture's dark parts become the 3-D highlight and shadow
    // colours; none of its own colours remain.
    Canvas disabled(10, 10, RGB(192, 192, 192));
    ASSERT_TRUE(disabled.dc.DrawState(CPoint(2, 2), CSize(6, 6), &picture, DST_BITMAP | DSS_DISABLED));
    bool shadow = false;
    for (int y = 2; y < 8; ++y)
        for (int x = 2; x < 8; ++x) {
            const COLORREF c = disabled.At(x, y);
            EXPECT_NE(c, kBlue) << x << "," << y;
            shadow |= c == GetSysColor(COLOR_3DSHADOW);
        }
    EXPECT_TRUE(shadow);
}

TEST(DrawState, PrefixTextUnderlinesTheMarkedLetter)
{
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(100, "Arial"));
    Canvas plain(80, 24), prefixed(80, 24);
    for (Canvas* cv : {&plain, &prefixed}) {
        cv->dc.SelectObject(&font);
        cv->dc.SetBkMode(TRANSPARENT);
    }
    plain.dc.TextOut(2, 2, CString("File"));
    ASSERT_TRUE(prefixed.dc.DrawState(CPoint(2, 2), CSize(0, 0), "&File", DST_PREFIXTEXT | DSS_NORMAL, TRUE, 0,
                                      static_cast<CBrush*>(nullptr)));
    // The letters are the same; below them only the underline differs,
    // and it lies under the first letter.
    const CSize size = plain.dc.GetTextExtent(CString("File"));
    const CSize first = plain.dc.GetTextExtent(CString("F"));
    int differing = 0;
    int lastDifferentX = -1;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 80; ++x)
            if (plain.At(x, y) != prefixed.At(x, y)) {
                ++differing;
                lastDifferentX = std::max(lastDifferentX, x);
            }
    EXPECT_GT(differing, 0);
    EXPECT_LT(lastDifferentX, 2 + first.cx + 1);
    EXPECT_GT(size.cx, first.cx);
    plain.dc.SelectStockObject(SYSTEM_FONT);
    prefixed.dc.SelectStockObject(SYSTEM_FONT);
}

} // namespace
