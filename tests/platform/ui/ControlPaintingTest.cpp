// Controls whose drawing the program takes over after creation: a button
// made owner-drawn by a style change, and Qt-backed controls of program
// classes that paint themselves.
#include "platform/gdi/DC.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/WindowApi.h"
#include "UiTestSupport.h"
#include "tests/support/RunEvents.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Owner and self painter fill with two different colours, so the colour of a pixel tells which of
// them drew it: red comes from OwnerWnd::OnDrawItem, blue from SelfPainting::OnPaint.
constexpr COLORREF kOwnerRed = RGB(255, 0, 0);
constexpr COLORREF kSelfBlue = RGB(0, 0, 255);

// A dialog-like parent that draws its owner-drawn buttons red.
class OwnerWnd : public CWnd {
public:
    int drawItems = 0;
    UINT lastState = 0;
    int clicks = 0;

protected:
    // Fills the whole item rectangle, so a point well inside the button, such as (5, 5), must turn
    // red. The item state is kept from the latest draw, which means a test has to force a repaint
    // before it reads lastState.
    void OnDrawItem(int, LPDRAWITEMSTRUCT dis) override
    {
        ++drawItems;
        lastState = dis->itemState;
        CDC* dc = CDC::FromHandle(dis->hDC);
        dc->FillSolidRect(&dis->rcItem, kOwnerRed);
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The high word of wParam carries the notification code and the low word the control id; 5
        // is the id the test gives its button. The click is counted before the base class sees the
        // command, so the count does not depend on what the base does with it.
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == 5)
            ++clicks;
        return CWnd::OnCommand(wParam, lParam);
    }
};

class ControlPaintingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::EnsureApp();
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 120, nullptr, nullptr));
        owner.ShowWindow(SW_SHOW);
    }
    // Reads through a client DC of the window. The tests set this beside platform::ShownPixel, so
    // that what the DC holds and what is shown are both checked.
    static COLORREF SurfacePixel(CWnd& w, int x, int y)
    {
        CClientDC dc(&w);
        return dc.GetPixel(x, y);
    }

    OwnerWnd owner;
};

TEST_F(ControlPaintingTest, ButtonBecomesOwnerDrawnAndBackByStyleChanges)
{
    struct Case {
        const char* name;
        bool useSetStyle;
    } cases[] = {{"ModifyStyle", false}, {"BM_SETSTYLE", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CButton button;
        ASSERT_TRUE(button.Create("Push", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 70, 40), &owner, 5));
        // Cleared after creation, so the zero expected below covers just the forced update of a
        // plain push button.
        owner.drawItems = 0;
        button.UpdateWindow();
        EXPECT_EQ(owner.drawItems, 0);

        // BM_SETSTYLE replaces the button style as a whole, so the current low byte is sent along
        // with the new type. BS_PUSHBUTTON is 0, so OR-ing in BS_OWNERDRAW gives exactly that
        // type. ModifyStyle instead clears the type bits first and then sets the new ones.
        if (c.useSetStyle)
            button.SendMessage(BM_SETSTYLE, (button.GetStyle() & 0xFF) | BS_OWNERDRAW, TRUE);
        else
            button.ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
        EXPECT_EQ(button.GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW));
        button.UpdateWindow();
        // At least one draw is asked for, not exactly one, because the style change may cause a
        // draw of its own before UpdateWindow.
        EXPECT_GE(owner.drawItems, 1);
        EXPECT_EQ(SurfacePixel(button, 5, 5), kOwnerRed);
        EXPECT_EQ(platform::ShownPixel(button.GetSafeHwnd(), POINT{5, 5}), kOwnerRed);

        // Pressed, it is drawn selected; released inside, it clicks.
        owner.clicks = 0;
        button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        // lastState changes when the button is drawn, so the repaint has to happen between the
        // press and the check of ODS_SELECTED.
        button.UpdateWindow();
        EXPECT_NE(owner.lastState & ODS_SELECTED, 0u);
        button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        EXPECT_EQ(owner.clicks, 1);

        // Back to a plain push button: the widget draws it again.
        if (c.useSetStyle)
            button.SendMessage(BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        else
            button.ModifyStyle(BS_TYPEMASK, BS_PUSHBUTTON);
        // Cleared after the switch back, so a draw request sent during the style change is not
        // counted; the forced repaint below must add none.
        owner.drawItems = 0;
        button.Invalidate();
        button.UpdateWindow();
        EXPECT_EQ(owner.drawItems, 0);
        EXPECT_NE(platform::ShownPixel(button.GetSafeHwnd(), POINT{5, 5}), kOwnerRed);
        button.SendMessage(BM_CLICK);
        // The count carries on from the press and release above: 1 from the mouse, plus 1 from
        // BM_CLICK.
        EXPECT_EQ(owner.clicks, 2);
    }
}

// Program classes over a group box and a progress bar.
template <class Base>
class SelfPainting : public Base {
public:
    int paints = 0;

protected:
    // Base::OnPaint is left out on purpose of the test: what appears comes from this class alone.
    // The CPaintDC is needed even apart from drawing, since it validates the window, and without
    // it WM_PAINT would keep coming. The patch covers 20 by 12 pixels, so (5, 5) is inside it.
    void OnPaint() override
    {
        ++paints;
        CPaintDC dc(this);
        dc.FillSolidRect(0, 0, 20, 12, kSelfBlue);
    }
    // Returning TRUE reports the background as erased without drawing it, so the area outside the
    // blue patch stays untouched.
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

// The counterpart to SelfPainting: it overrides OnPaint just to count and then lets the base class
// draw, which shows that WM_PAINT also reaches classes that leave the drawing to the control.
template <class Base>
class Plain : public Base {
public:
    int paints = 0;

protected:
    void OnPaint() override
    {
        ++paints;
        Base::OnPaint();
    }
};

// The caller owns the returned control. The results of the Create calls are not looked at here, so
// callers check GetSafeHwnd before they go on. The typed pointers are needed because the two
// Create functions take different arguments: the button has a caption, the progress bar has none.
std::unique_ptr<CWnd> MakeControl(bool progress, bool selfPainting, CWnd* parent)
{
    std::unique_ptr<CWnd> w;
    const CRect rc(10, 50, 110, 80);
    if (progress) {
        if (selfPainting) {
            auto* p = new SelfPainting<CProgressCtrl>;
            p->Create(WS_CHILD | WS_VISIBLE, rc, parent, 20);
            w.reset(p);
        } else {
            auto* p = new Plain<CProgressCtrl>;
            p->Create(WS_CHILD | WS_VISIBLE, rc, parent, 20);
            w.reset(p);
        }
    } else {
        if (selfPainting) {
            auto* b = new SelfPainting<CButton>;
            b->Create("Group", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, rc, parent, 21);
            w.reset(b);
        } else {
            auto* b = new Plain<CButton>;
            b->Create("Group", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, rc, parent, 21);
            w.reset(b);
        }
    }
    return w;
}

// The four instantiations share no base that holds paints, so each type is tried in turn. None of
// them derives from another, so the order does not matter. A null pointer or another class gives
// -1, which fails a check for at least one paint.
int PaintsOf(CWnd* w)
{
    if (auto* a = dynamic_cast<SelfPainting<CProgressCtrl>*>(w))
        return a->paints;
    if (auto* b = dynamic_cast<Plain<CProgressCtrl>*>(w))
        return b->paints;
    if (auto* c = dynamic_cast<SelfPainting<CButton>*>(w))
        return c->paints;
    if (auto* d = dynamic_cast<Plain<CButton>*>(w))
        return d->paints;
    return -1;
}

TEST_F(ControlPaintingTest, ProgramClassesPaintQtControlsThroughTheSurface)
{
    struct Case {
        const char* name;
        bool progress;
        bool selfPainting;
    } cases[] = {
        {"self-painting group box", false, true},
        {"self-painting progress bar", true, true},
        {"plain group box", false, false},
        {"plain progress bar", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Owned by the loop body, so a control is destroyed before the next one is made in the
        // same rectangle, and before the fixture's owner window goes.
        std::unique_ptr<CWnd> control = MakeControl(c.progress, c.selfPainting, &owner);
        ASSERT_NE(control->GetSafeHwnd(), nullptr);
        const COLORREF shown = platform::ShownPixel(control->GetSafeHwnd(), POINT{5, 5});
        // Every paint goes through WM_PAINT first, as on the platform.
        EXPECT_GE(PaintsOf(control.get()), 1);
        // The control starts at (10, 50) in the owner, so the owner's point (60, 70) is (50, 20)
        // inside the control. That lies beyond the 20 by 12 blue patch, where the parent should be
        // visible.
        if (c.selfPainting) {
            EXPECT_EQ(shown, kSelfBlue);
            // Where OnPaint leaves the surface alone, the control is
            // not drawn over: the parent shows through.
            EXPECT_EQ(platform::ShownPixel(owner.GetSafeHwnd(), POINT{60, 70}), SurfacePixel(owner, 60, 70));
            // Painting again repaints through the class.
            const int before = PaintsOf(control.get());
            control->Invalidate();
            control->UpdateWindow();
            platform::ShownPixel(control->GetSafeHwnd(), POINT{5, 5});
            EXPECT_GT(PaintsOf(control.get()), before);
        } else {
            EXPECT_NE(shown, kSelfBlue);
        }
    }
}

// A control whose class paints it is painted when it needs it, and then
// rests: ending its paint asks for no other.
TEST_F(ControlPaintingTest, AControlItsClassPaintsRestsOnceItIsPainted)
{
    for (const bool progress : {false, true}) {
        SCOPED_TRACE(progress ? "progress bar" : "group box");
        std::unique_ptr<CWnd> control = MakeControl(progress, true, &owner);
        ASSERT_NE(control->GetSafeHwnd(), nullptr);
        EXPECT_EQ(platform::ShownPixel(control->GetSafeHwnd(), POINT{5, 5}), kSelfBlue);
        // The first, shorter run lets paints still pending from creation finish. The count taken
        // after it is the baseline, and the longer run that follows must not raise it.
        testsupport::RunFor(100);
        const int settled = PaintsOf(control.get());
        testsupport::RunFor(400);
        EXPECT_EQ(PaintsOf(control.get()), settled);
        // Asked again, it paints again, and rests again.
        control->Invalidate();
        // No UpdateWindow is called here, so the repaint has to come from the running event loop
        // after Invalidate.
        EXPECT_TRUE(testsupport::RunUntil([&] { return PaintsOf(control.get()) > settled; }));
        testsupport::RunFor(100);
        const int again = PaintsOf(control.get());
        testsupport::RunFor(400);
        EXPECT_EQ(PaintsOf(control.get()), again);
    }
}

} // namespace
