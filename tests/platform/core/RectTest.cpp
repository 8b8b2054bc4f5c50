/*
 * Checks the rectangle and point arithmetic on small hand-computed numbers. The left and top edges
 * belong to a rectangle and the right and bottom edges do not, and the results for touching edges
 * and empty rectangles follow from that. Set operations write into the rectangle they are called
 * on and return whether the result is non-empty.
 */
#include "platform/core/Rect.h"

#include <gtest/gtest.h>

namespace {

struct TwoRects {
    CRect a, b;
    BOOL ok;
    CRect expected;
};

TEST(Rect, IntersectTable)
{
    const TwoRects cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, TRUE, {5, 5, 10, 10}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, FALSE, {0, 0, 0, 0}}, // touching edges do not overlap
        {{0, 0, 10, 10}, {2, 2, 3, 3}, TRUE, {2, 2, 3, 3}},
        {{0, 0, 0, 10}, {0, 0, 10, 10}, FALSE, {0, 0, 0, 0}},
        {{-5, -5, 5, 5}, {0, -10, 2, 10}, TRUE, {0, -5, 2, 5}},
    };
    for (const auto& c : cases) {
        // Starts with non-zero values, so the rows without an overlap prove that the result is
        // cleared and not just left alone.
        CRect r(1, 2, 3, 4);
        EXPECT_EQ(r.IntersectRect(&c.a, &c.b), c.ok);
        EXPECT_TRUE(r == c.expected) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST(Rect, UnionTable)
{
    const TwoRects cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, TRUE, {0, 0, 20, 20}},
        {{0, 0, 0, 0}, {5, 5, 20, 20}, TRUE, {5, 5, 20, 20}},  // empty source ignored
        {{1, 1, 4, 4}, {9, 9, 9, 12}, TRUE, {1, 1, 4, 4}},
        {{0, 0, 0, 0}, {3, 3, 3, 3}, FALSE, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        CRect r;
        EXPECT_EQ(r.UnionRect(&c.a, &c.b), c.ok);
        EXPECT_TRUE(r == c.expected);
    }
}

TEST(Rect, EdgesAndEmptiness)
{
    CRect r(10, 20, 30, 60);
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 40);
    EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
    EXPECT_FALSE(r.PtInRect(CPoint(30, 20)));  // right edge excluded
    EXPECT_FALSE(r.PtInRect(CPoint(10, 60)));  // bottom edge excluded
    EXPECT_TRUE(r.CenterPoint() == CPoint(20, 40));
    EXPECT_TRUE(r.TopLeft() == CPoint(10, 20));
    // BottomRight gives access to the rectangle's own corner, so the assignment changes r.
    r.BottomRight() = CPoint(12, 22);
    EXPECT_TRUE(r == CRect(10, 20, 12, 22));

    // Right is less than left, which counts as empty, but null requires all four values to be
    // zero.
    CRect flipped(30, 60, 10, 20);
    EXPECT_TRUE(flipped.IsRectEmpty());
    EXPECT_FALSE(flipped.IsRectNull());
    flipped.NormalizeRect();
    EXPECT_TRUE(flipped == CRect(10, 20, 30, 60));
    EXPECT_TRUE(CRect().IsRectNull());
    EXPECT_TRUE(CRect(5, 5, 5, 9).IsRectEmpty());
}

TEST(Rect, MovingAndSizing)
{
    CRect r(0, 0, 10, 10);
    r.OffsetRect(5, -5);
    EXPECT_TRUE(r == CRect(5, -5, 15, 5));
    r.InflateRect(2, 3);
    EXPECT_TRUE(r == CRect(3, -8, 17, 8));
    // Each side has its own amount: 3+1, -8+2, 17-3 and 8-4 give (4, -6, 14, 4).
    r.DeflateRect(1, 2, 3, 4);
    EXPECT_TRUE(r == CRect(4, -6, 14, 4));
    r.MoveToXY(0, 0);
    EXPECT_TRUE(r == CRect(0, 0, 10, 10));
    EXPECT_TRUE((r + CPoint(1, 1)) == CRect(1, 1, 11, 11));
    EXPECT_TRUE((CPoint(7, 9) - CPoint(2, 4)) == CSize(5, 5));
    // -3 is stored as the word 0xFFFD and has to be sign-extended on the way back, or it would
    // come out as 65533.
    EXPECT_TRUE(CPoint(MAKELPARAM(static_cast<WORD>(-3), 4)) == CPoint(-3, 4));
}

TEST(Rect, Subtract)
{
    CRect r;
    CRect a(0, 0, 10, 10);
    // The strip spans the full width, so what remains is again a rectangle.
    CRect topStrip(0, 0, 10, 4);
    EXPECT_TRUE(r.SubtractRect(&a, &topStrip));
    EXPECT_TRUE(r == CRect(0, 4, 10, 10));
    CRect middle(3, 3, 6, 6);
    EXPECT_TRUE(r.SubtractRect(&a, &middle));
    EXPECT_TRUE(r == a);  // a hole leaves the bounding rectangle
    EXPECT_FALSE(r.SubtractRect(&a, &a));
    EXPECT_TRUE(r.IsRectNull());
}

} // namespace
