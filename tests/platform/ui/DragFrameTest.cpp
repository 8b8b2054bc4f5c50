// The frame a drag shows where an element will land: drawn over the window
// it stands in and over all that window's children, whichever came to the
// top last, with what lies inside it still seen; the mouse goes through it
// to the windows beneath; it goes with Hide and with the object.
#include "platform/gdi/DC.h"
#include "platform/ui/DragFrame.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/WindowApi.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A window painted in one colour that counts the presses it gets.
class Solid : public CWnd {
public:
    explicit Solid(COLORREF colour) : m_colour(colour) {}
    int presses = 0;

protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, m_colour);
    }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnLButtonDown(UINT, CPoint) override { ++presses; }

private:
    COLORREF m_colour;
};

constexpr COLORREF kPage = RGB(250, 250, 250);
constexpr COLORREF kBlue = RGB(32, 64, 192);
constexpr COLORREF kGreen = RGB(0, 160, 0);

bool BlackOrWhite(COLORREF c)
{
    return c == RGB(0, 0, 0) || c == RGB(255, 255, 255);
}

class DragFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::EnsureApp();
        ASSERT_TRUE(page.CreateEx(0, nullptr, "page", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr));
        // Creation order is the order from the top: the blue child stands
        // over the green one where they meet.
        ASSERT_TRUE(blue.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 100, 80, 200, 150, page.GetSafeHwnd(),
                                  nullptr));
        ASSERT_TRUE(green.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 20, 20, 120, 100, page.GetSafeHwnd(),
                                   nullptr));
        page.ShowWindow(SW_SHOW);
        uitest::PumpRounds(5);
    }
    void TearDown() override { page.DestroyWindow(); }

    COLORREF At(int x, int y) { return platform::ShownPixel(page.GetSafeHwnd(), POINT{x, y}); }

    // Every pixel along the rectangle's edges (a few points of each side)
    // shows the frame, and its inside what lies beneath.
    void ExpectFramed(const CRect& rc, COLORREF inside)
    {
        for (int i = 0; i <= 8; ++i) {
            const int x = rc.left + (rc.Width() - 1) * i / 8;
            const int y = rc.top + (rc.Height() - 1) * i / 8;
            for (const CPoint p : {CPoint(x, rc.top), CPoint(x, rc.bottom - 1), CPoint(rc.left, y),
                                   CPoint(rc.right - 1, y), CPoint(x, rc.top + CDragFrame::THICKNESS - 1)})
                EXPECT_TRUE(BlackOrWhite(At(p.x, p.y))) << p.x << "," << p.y << " shows " << std::hex << At(p.x, p.y);
        }
        EXPECT_EQ(At(rc.CenterPoint().x, rc.CenterPoint().y), inside);
        EXPECT_EQ(At(rc.left + CDragFrame::THICKNESS, rc.top + CDragFrame::THICKNESS + 5), inside);
    }

    Solid page{kPage};
    Solid blue{kBlue};
    Solid green{kGreen};
};

TEST_F(DragFrameTest, ItIsDrawnOverTheWindowsChildrenWithWhatLiesInsideSeen)
{
    CDragFrame frame(&page);
    EXPECT_FALSE(frame.IsShown());
    const CRect rc(140, 110, 240, 170);
    frame.Show(rc);
    uitest::PumpRounds(3);
    EXPECT_TRUE(frame.IsShown());
    EXPECT_EQ(frame.GetRect(), rc);
    ExpectFramed(rc, kBlue);
    // Moved, inverted as a handle dragged past the opposite edge gives it:
    // taken the right way round, over both children where they meet.
    const CRect moved(110, 90, 30, 40);
    frame.Show(moved);
    uitest::PumpRounds(3);
    CRect upright = moved;
    upright.NormalizeRect();
    EXPECT_EQ(frame.GetRect(), upright);
    ExpectFramed(upright, kGreen);
    EXPECT_EQ(At(105, 85), kBlue) << "the blue child no longer shows where the frame left";
}

TEST_F(DragFrameTest, AChildBroughtToTheTopMeanwhileStandsBelowItOnceItMoves)
{
    CDragFrame frame(&page);
    frame.Show(CRect(30, 30, 110, 90));
    green.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    const CRect rc(31, 30, 111, 90);
    frame.Show(rc);
    uitest::PumpRounds(3);
    ExpectFramed(rc, kGreen);
}

TEST_F(DragFrameTest, TheMouseGoesThroughItToTheWindowBeneath)
{
    CDragFrame frame(&page);
    const CRect rc(140, 110, 240, 170);
    frame.Show(rc);
    uitest::PumpRounds(3);
    platform::SimulateMouseButtonAt(page.GetSafeHwnd(), WM_LBUTTONDOWN, POINT{rc.left, rc.top});
    platform::SimulateMouseButtonAt(page.GetSafeHwnd(), WM_LBUTTONUP, POINT{rc.left, rc.top});
    uitest::PumpRounds(3);
    EXPECT_EQ(blue.presses, 1);
}

TEST_F(DragFrameTest, ItGoesWithHideAndWithTheObject)
{
    const CRect rc(140, 110, 240, 170);
    {
        CDragFrame frame(&page);
        frame.Show(rc);
        uitest::PumpRounds(3);
        ASSERT_TRUE(BlackOrWhite(At(rc.left, rc.top)));
        frame.Hide();
        uitest::PumpRounds(3);
        EXPECT_FALSE(frame.IsShown());
        EXPECT_TRUE(frame.GetRect().IsRectEmpty());
        EXPECT_EQ(At(rc.left, rc.top), kBlue);
        frame.Show(rc);
        uitest::PumpRounds(3);
        EXPECT_TRUE(BlackOrWhite(At(rc.left, rc.top)));
    }
    uitest::PumpRounds(3);
    EXPECT_EQ(At(rc.left, rc.top), kBlue);
    EXPECT_EQ(At(rc.right - 1, rc.bottom - 1), kBlue);
}

TEST_F(DragFrameTest, AWindowThatIsGoneTakesItsFrameWithIt)
{
    Solid holder(kGreen);
    ASSERT_TRUE(holder.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, page.GetSafeHwnd(), nullptr));
    CDragFrame frame(&holder);
    frame.Show(CRect(5, 5, 40, 40));
    EXPECT_TRUE(frame.IsShown());
    holder.DestroyWindow();
    uitest::PumpRounds(3);
    EXPECT_FALSE(frame.IsShown());
    // Shown again over a window that is gone: nothing.
    frame.Show(CRect(5, 5, 40, 40));
    EXPECT_FALSE(frame.IsShown());
}

} // namespace
