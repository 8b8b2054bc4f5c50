// The element tracker's grid snapping and the dashed frame's phase.
#include "images/ElementTracker.h"

#include <gtest/gtest.h>

namespace {

CElementTracker& Prepared(CElementTracker& tracker, CPoint elementAt, const CRect& rc)
{
    tracker.m_rect = rc;
    tracker.SetSnapToGrid(TRUE);
    tracker.SetGridSize(5);
    tracker.BeginTrackAt(elementAt);
    return tracker;
}

TEST(ElementTracker, RightEdgeSnapsOnlyOnceItPassesAStep)
{
    struct Case {
        int drag;
        int right;
    };
    // Element at x = 10 (no snap offset); right edge at 100.
    const Case cases[] = {{3, 100}, {-4, 100}, {7, 105}, {12, 110}, {-7, 90}};
    for (const Case& c : cases) {
        CElementTracker tracker;
        Prepared(tracker, CPoint(10, 10), CRect(0, 0, 100, 50));
        CRect rc(0, 0, 100 + c.drag, 50);
        tracker.AdjustRect(CElementTracker::hitRight, &rc);
        EXPECT_EQ(rc.right, c.right) << "drag " << c.drag;
    }
}

TEST(ElementTracker, MovedElementsLandOnTheParentsGrid)
{
    CElementTracker tracker;
    tracker.m_rect = CRect(1, 1, 51, 31);
    tracker.SetSnapToGrid(TRUE);
    tracker.SetGridSize(5);
    tracker.BeginTrackAt(CPoint(12, 40));
    EXPECT_EQ(tracker.GetSnapOffsetX(), 2);
    EXPECT_EQ(tracker.GetSnapOffsetY(), 0);
    CRect rc(1 + 9, 1, 51 + 9, 31); // dragged 9 pixels right
    tracker.AdjustRect(CElementTracker::hitMiddle, &rc);
    EXPECT_EQ(rc.left, 8);           // 5n - 2 in the element's coordinates
    EXPECT_EQ((12 + rc.left) % 5, 0); // a multiple of 5 in the parent
    EXPECT_EQ(rc.Width(), 50);
    EXPECT_EQ(rc.top, 1); // less than a step down: unchanged
}

TEST(ElementTracker, ForbiddenMovesAndResizesKeepTheRectangle)
{
    CElementTracker tracker;
    Prepared(tracker, CPoint(0, 0), CRect(0, 0, 40, 40));
    tracker.SetMoveAllowed(FALSE);
    tracker.SetResizeAllowed(FALSE);
    CRect moved(20, 20, 60, 60);
    tracker.AdjustRect(CElementTracker::hitMiddle, &moved);
    EXPECT_EQ(moved, CRect(0, 0, 40, 40));
    CRect sized(0, 0, 80, 40);
    tracker.AdjustRect(CElementTracker::hitRight, &sized);
    EXPECT_EQ(sized, CRect(0, 0, 40, 40));
    EXPECT_EQ(tracker.HitTestElement(CPoint(20, 20)), 0);
}

TEST(ElementTracker, WithoutSnappingEdgesFollowThePixel)
{
    CElementTracker tracker;
    tracker.m_rect = CRect(0, 0, 40, 40);
    tracker.SetSnapToGrid(FALSE);
    tracker.BeginTrackAt(CPoint(3, 3));
    CRect rc(0, 0, 43, 40);
    tracker.AdjustRect(CElementTracker::hitRight, &rc);
    EXPECT_EQ(rc.right, 43);
}

// A page of 400 x 300; an element of 100 x 50 whose client origin is at
// (250, 200). Moves stop at the edges, resizes take dragged edges to them.
TEST(ElementTracker, DraggedRectanglesStayOnThePage)
{
    using T = CElementTracker;
    const struct Case {
        const char* what;
        int handle;
        CRect dragged; // in the element's client coordinates
        CRect kept;
    } cases[] = {
        {"moved past the right edge", T::hitMiddle, CRect(80, 0, 180, 50), CRect(50, 0, 150, 50)},
        {"moved past the bottom edge", T::hitMiddle, CRect(0, 52, 100, 102), CRect(0, 50, 100, 100)},
        {"moved past the top left", T::hitMiddle, CRect(-260, -230, -160, -180), CRect(-250, -200, -150, -150)},
        {"moved within the page", T::hitMiddle, CRect(-20, 10, 80, 60), CRect(-20, 10, 80, 60)},
        {"right edge past the page", T::hitRight, CRect(0, 0, 300, 50), CRect(0, 0, 150, 50)},
        {"bottom right corner past", T::hitBottomRight, CRect(0, 0, 200, 200), CRect(0, 0, 150, 100)},
        {"left edge past the page", T::hitLeft, CRect(-300, 0, 100, 50), CRect(-250, 0, 100, 50)},
        {"top edge within", T::hitTop, CRect(0, -100, 100, 50), CRect(0, -100, 100, 50)},
    };
    for (const Case& c : cases) {
        CRect rc = c.dragged;
        T::KeepOnPage(c.handle, &rc, CPoint(250, 200), CSize(400, 300));
        EXPECT_EQ(rc, c.kept) << c.what;
    }
    // Larger than the page: it keeps to the top left corner.
    CRect wide(10, 10, 510, 60);
    T::KeepOnPage(T::hitMiddle, &wide, CPoint(0, 0), CSize(400, 300));
    EXPECT_EQ(wide, CRect(0, 10, 500, 60));
}

TEST(DashedFrame, PhaseRunsRoundEightSteps)
{
    CDashedFrame frame;
    std::vector<int> phases;
    for (int i = 0; i < 9; ++i) {
        phases.push_back(frame.GetPhase());
        frame.Draw(nullptr, nullptr); // no window: only the phase is kept
    }
    EXPECT_EQ(phases, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 0}));
}

} // namespace
