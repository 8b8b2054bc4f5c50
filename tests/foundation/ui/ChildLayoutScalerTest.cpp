#include "foundation/ui/ChildLayoutScaler.h"

#include <gtest/gtest.h>

namespace {

void ExpectRect(const RECT& rc, LONG l, LONG t, LONG r, LONG b)
{
    EXPECT_EQ(rc.left, l);
    EXPECT_EQ(rc.top, t);
    EXPECT_EQ(rc.right, r);
    EXPECT_EQ(rc.bottom, b);
}

TEST(ChildLayoutScaler, ScalesInProportion)
{
    const LayoutRectEntry child{10, 20, 110, 40, nullptr};
    ExpectRect(CChildLayoutScaler::ScaleEntry(child, 200, 100, 400, 300), 20, 60, 220, 120);
    ExpectRect(CChildLayoutScaler::ScaleEntry(child, 200, 100, 200, 100), 10, 20, 110, 40);
    ExpectRect(CChildLayoutScaler::ScaleEntry(child, 200, 100, 100, 50), 5, 10, 55, 20);
}

TEST(ChildLayoutScaler, ComboBoxKeepsItsHeight)
{
    // Recorded at (10, 20, 110, 120): the bottom holds minus the height.
    const LayoutRectEntry combo{10, 20, 110, 20 - 120, nullptr};
    const RECT rc = CChildLayoutScaler::ScaleEntry(combo, 200, 100, 400, 300);
    ExpectRect(rc, 20, 60, 220, 160);
}

TEST(ChildLayoutScaler, NothingRecordedMovesNothing)
{
    CChildLayoutScaler scaler;
    scaler.OnParentSize(400, 300); // no entries
    scaler.OnParentRect(RECT{0, 0, 10, 10}); // no parent: nothing recorded
    EXPECT_EQ(scaler.GetRecordedWidth(), 0);
    EXPECT_EQ(scaler.GetEntryCount(), 0);
    const LayoutRectEntry child{10, 20, 110, 40, nullptr};
    ExpectRect(CChildLayoutScaler::ScaleEntry(child, 0, 100, 400, 300), 0, 0, 0, 0);
}

} // namespace
