// Drawing a window and its children into a device context: what a print of
// the page needs, since a child window cannot be copied off the screen.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowCapture.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kGreen = RGB(0, 160, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kPaper = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);

// A window that paints its whole client area one colour.
class FilledWnd : public CWnd {
public:
    explicit FilledWnd(COLORREF cr) : m_cr(cr) {}
    void SetColour(COLORREF cr) { m_cr = cr; }
    int paints = 0;

protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        ++paints;
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, m_cr);
    }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }

private:
    COLORREF m_cr;
};

class WindowCaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::EnsureApp();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "page", WS_POPUP, 0, 0, 120, 80, nullptr, nullptr));
        ASSERT_TRUE(child.CreateEx(0, nullptr, "element", WS_CHILD | WS_VISIBLE, 30, 20, 40, 30, parent.m_hWnd,
                                   nullptr));
        parent.ShowWindow(SW_SHOW);
        CClientDC screen(&parent);
        ASSERT_TRUE(memory.CreateCompatibleDC(&screen));
        ASSERT_TRUE(picture.CreateCompatibleBitmap(&screen, 200, 150));
        pOld = memory.SelectObject(&picture);
        memory.FillSolidRect(0, 0, 200, 150, kPaper);
    }
    void TearDown() override
    {
        memory.SelectObject(pOld);
        child.DestroyWindow();
        parent.DestroyWindow();
    }

    FilledWnd parent {kGreen};
    FilledWnd child {kBlue};
    CDC memory;
    CBitmap picture;
    CBitmap* pOld = nullptr;
};

TEST_F(WindowCaptureTest, TheWindowAndItsChildrenDrawThemselvesAtTheOffset)
{
    ASSERT_TRUE(RenderWindowInto(&parent, &memory, 10, 5));
    struct Probe {
        int x, y;
        COLORREF expected;
    };
    const Probe probes[] = {
        {5, 5, kPaper},             // left of the window: untouched
        {12, 7, kGreen},            // the window's own corner
        {10 + 35, 5 + 25, kBlue},   // inside the child
        {10 + 69, 5 + 49, kBlue},   // the child's last pixel
        {10 + 70, 5 + 50, kGreen},  // just past it
        {10 + 119, 5 + 79, kGreen}, // the window's last pixel
        {10 + 120, 5 + 80, kPaper}, // past the window
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(memory.GetPixel(p.x, p.y), p.expected);
    }
}

TEST_F(WindowCaptureTest, AHiddenChildOrAHiddenWindowStillRendersWhatIsShownInIt)
{
    child.ShowWindow(SW_HIDE);
    parent.ShowWindow(SW_HIDE);
    ASSERT_TRUE(RenderWindowInto(&parent, &memory, 0, 0));
    EXPECT_EQ(memory.GetPixel(35, 25), kGreen);
    EXPECT_EQ(memory.GetPixel(5, 5), kGreen);
}

// A window whose face is a Qt control (a static text) and that paints it
// itself, as the page's element holders do.
class PaintedStatic : public CWnd {
protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, kGrey);
    }
};

// Child windows lie above their parent's face, wherever they go among
// their siblings: a browser in an element holder is seen, not the holder's
// placeholder.
TEST_F(WindowCaptureTest, ChildWindowsLieAboveTheFaceOfAControlWindow)
{
    const struct {
        bool sentToTheBottom;
        const char* what;
    } cases[] = {{false, "as made"}, {true, "sent to the bottom"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PaintedStatic holder;
        ASSERT_TRUE(holder.CreateEx(WS_EX_TRANSPARENT, "STATIC", "Base", WS_CHILD | WS_VISIBLE | SS_NOTIFY,
                                    CRect(10, 10, 110, 70), &parent, 0));
        FilledWnd inside {kBlue};
        ASSERT_TRUE(inside.CreateEx(0, nullptr, "inside", WS_CHILD | WS_VISIBLE, 0, 0, 50, 30, holder.m_hWnd, nullptr));
        if (c.sentToTheBottom)
            inside.SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        // The holder paints its face first.
        uitest::PumpRounds(5);
        ASSERT_TRUE(RenderWindowInto(&parent, &memory, 0, 0));
        EXPECT_EQ(memory.GetPixel(20, 20), kBlue);
        EXPECT_EQ(memory.GetPixel(100, 60), kGrey);
        inside.DestroyWindow();
        holder.DestroyWindow();
    }
}

TEST_F(WindowCaptureTest, NothingToDrawIsRefused)
{
    CWnd none;
    EXPECT_FALSE(RenderWindowInto(&none, &memory, 0, 0));
    EXPECT_FALSE(RenderWindowInto(nullptr, &memory, 0, 0));
    EXPECT_FALSE(RenderWindowInto(&parent, nullptr, 0, 0));
    EXPECT_EQ(memory.GetPixel(5, 5), kPaper);
}

// What the screen shows of a window is copied as it stands: children
// included, nothing painted again, only the part its parent leaves in view.
TEST_F(WindowCaptureTest, TheShownPictureIsCopiedWithoutPaintingAgain)
{
    parent.UpdateWindow();
    child.UpdateWindow();
    AfxPumpPendingMessages();
    ASSERT_GT(parent.paints, 0);
    ASSERT_GT(child.paints, 0);
    // A change not painted yet is not on the screen: the copy shows the
    // window as it was painted.
    parent.SetColour(RGB(200, 0, 0));
    parent.Invalidate(FALSE);
    const int nParentPaints = parent.paints, nChildPaints = child.paints;
    ASSERT_TRUE(CopyShownWindowInto(&parent, &memory, 10, 5));
    EXPECT_EQ(parent.paints, nParentPaints);
    EXPECT_EQ(child.paints, nChildPaints);
    EXPECT_EQ(memory.GetPixel(5, 5), kPaper);
    EXPECT_EQ(memory.GetPixel(12, 7), kGreen);
    EXPECT_EQ(memory.GetPixel(10 + 35, 5 + 25), kBlue);
    EXPECT_EQ(memory.GetPixel(10 + 119, 5 + 79), kGreen);
    EXPECT_EQ(memory.GetPixel(10 + 120, 5 + 80), kPaper);

    // A child reaching past its parent's edge: what is beyond stays as the
    // context had it.
    memory.FillSolidRect(0, 0, 200, 150, kPaper);
    parent.SetColour(kGreen);
    child.MoveWindow(100, 60, 40, 30, TRUE);
    child.UpdateWindow();
    parent.UpdateWindow();
    AfxPumpPendingMessages();
    ASSERT_TRUE(CopyShownWindowInto(&child, &memory, 0, 0));
    EXPECT_EQ(memory.GetPixel(5, 5), kBlue);
    EXPECT_EQ(memory.GetPixel(19, 19), kBlue);
    EXPECT_EQ(memory.GetPixel(25, 5), kPaper);
    EXPECT_EQ(memory.GetPixel(5, 25), kPaper);
}

TEST_F(WindowCaptureTest, AWindowNotShownYetIsRenderedInstead)
{
    FilledWnd hidden {kBlue};
    ASSERT_TRUE(hidden.CreateEx(0, nullptr, "hidden", WS_POPUP, 0, 0, 50, 40, nullptr, nullptr));
    ASSERT_TRUE(CopyShownWindowInto(&hidden, &memory, 10, 10));
    EXPECT_EQ(memory.GetPixel(12, 12), kBlue);
    EXPECT_EQ(memory.GetPixel(59, 49), kBlue);
    EXPECT_EQ(memory.GetPixel(60, 50), kPaper);
    EXPECT_FALSE(CopyShownWindowInto(nullptr, &memory, 0, 0));
    hidden.DestroyWindow();
}

// Windows painted at once one after another (the elements of a new page)
// reach the screen together with their top level's next frame; a copy of
// what the screen shows, taken before that frame, shows them all the same.
TEST_F(WindowCaptureTest, WindowsPaintedAtOnceInABurstAreOnTheScreenForTheCopy)
{
    parent.UpdateWindow();
    child.UpdateWindow();
    AfxPumpPendingMessages();
    FilledWnd first {kBlue}, second {kGrey};
    ASSERT_TRUE(first.CreateEx(0, nullptr, "first", WS_CHILD, 0, 0, 20, 20, parent.m_hWnd, nullptr));
    ASSERT_TRUE(second.CreateEx(0, nullptr, "second", WS_CHILD, 90, 50, 20, 20, parent.m_hWnd, nullptr));
    for (FilledWnd* w : {&first, &second}) {
        w->ShowWindow(SW_SHOW);
        w->UpdateWindow();
        EXPECT_EQ(w->paints, 1);
    }
    ASSERT_TRUE(CopyShownWindowInto(&parent, &memory, 0, 0));
    EXPECT_EQ(memory.GetPixel(5, 5), kBlue);
    EXPECT_EQ(memory.GetPixel(95, 55), kGrey);
    EXPECT_EQ(memory.GetPixel(35, 25), kBlue);  // the element below them
    EXPECT_EQ(memory.GetPixel(80, 10), kGreen); // and the page
    // Nothing was painted twice for it.
    EXPECT_EQ(first.paints, 1);
    EXPECT_EQ(second.paints, 1);
    first.DestroyWindow();
    second.DestroyWindow();
}

} // namespace
