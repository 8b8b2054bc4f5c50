// While the element tracker drags an element, a frame over the page and all
// it holds shows where the element's window will land (the tracked
// rectangle with what the window reaches past it), following the mouse; it
// goes when the drag ends, accepted or cancelled. A move by the middle and a
// resize by a corner's handle, each let go and cancelled.
#include "images/ElementTracker.h"
#include "platform/core/Modal.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GuiInit.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/SimulatedInput.h"
#include "tests/support/ScopedModalHook.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr UINT WM_MOVE_HAND = WM_APP + 17;

// A window painted in one colour. The page's windows move the pointer over
// the element when asked by a posted message: inside the tracker's own loop,
// where the move reaches the loop as the desktop's would.
class Solid : public CWnd {
public:
    explicit Solid(COLORREF colour) : m_colour(colour) {}
    HWND moveOver = nullptr;
    CPoint moveTo;

protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, m_colour);
    }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_MOVE_HAND) {
            platform::SimulateMouseMove(moveOver, moveTo);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    COLORREF m_colour;
};

constexpr COLORREF kPage = RGB(250, 250, 250);
constexpr COLORREF kBlue = RGB(32, 64, 192);
constexpr COLORREF kRed = RGB(200, 0, 0);

bool BlackOrWhite(COLORREF c)
{
    return c == RGB(0, 0, 0) || c == RGB(255, 255, 255);
}

// What the page shows at the four corners of a rectangle of it.
std::vector<COLORREF> Corners(CWnd& page, const CRect& rc)
{
    std::vector<COLORREF> out;
    for (const CPoint p : {rc.TopLeft(), CPoint(rc.right - 1, rc.top), CPoint(rc.left, rc.bottom - 1),
                           CPoint(rc.right - 1, rc.bottom - 1)})
        out.push_back(platform::ShownPixel(page.GetSafeHwnd(), p));
    return out;
}

TEST(ElementTrackerDrag, AFrameShowsWhereTheElementLandsUntilTheDragEnds)
{
    platform::EnsureGuiApplication();
    const struct {
        const char* what;
        CPoint press;
        CSize by;
        CRect reach;
    } drags[] = {
        {"moved by its middle", CPoint(30, 20), CSize(170, 110), CRect(1, 1, 1, 1)},
        {"moved, a window reaching further right and down", CPoint(30, 20), CSize(170, 110), CRect(1, 1, 2, 2)},
        {"resized by its bottom right handle", CPoint(56, 36), CSize(200, 150), CRect(1, 1, 1, 1)},
    };
    for (const auto& drag : drags)
        for (const int answer : {IDCANCEL, IDOK}) {
            SCOPED_TRACE(std::string(drag.what) + (answer == IDOK ? ", let go" : ", cancelled"));
            Solid page(kPage);
            ASSERT_TRUE(page.CreateEx(0, nullptr, "page", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr));
            // A window over the part of the page the element is dragged to
            // (made first: the top of the page's windows).
            Solid cover(kBlue);
            ASSERT_TRUE(cover.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 150, 80, 240, 210, page.GetSafeHwnd(),
                                       nullptr));
            Solid element(kRed);
            ASSERT_TRUE(element.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 20, 20, 60, 40, page.GetSafeHwnd(),
                                         nullptr));
            page.ShowWindow(SW_SHOW);
            AfxPumpPendingMessages();

            CElementTracker tracker;
            tracker.m_nStyle = CElementTracker::dottedLine | CElementTracker::resizeInside;
            tracker.m_nHandleSize = 8;
            tracker.SetTrackerRect(1, 1, 59, 39);
            tracker.m_rcReach = drag.reach;
            page.moveOver = element.GetSafeHwnd();
            page.moveTo = drag.press + drag.by;

            int asked = 0;
            CRect rcLanding;
            std::vector<COLORREF> during;
            CRect rcElement;
            testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
                if (step.kind != platform::ModalKind::Tracking)
                    return std::nullopt;
                if (++asked == 1) {
                    // The mouse moves; the loop hears it next.
                    page.PostMessage(WM_MOVE_HAND);
                    return std::nullopt;
                }
                // Where the element's window is to land, on the page.
                rcLanding = tracker.m_rect;
                rcLanding.NormalizeRect();
                rcLanding.InflateRect(drag.reach.left, drag.reach.top, drag.reach.right, drag.reach.bottom);
                element.ClientToScreen(&rcLanding);
                page.ScreenToClient(&rcLanding);
                during = Corners(page, rcLanding);
                element.GetWindowRect(&rcElement);
                return answer;
            });
            const BOOL bChanged = tracker.Track(&element, drag.press.x, drag.press.y, FALSE, &page);
            EXPECT_EQ(bChanged, answer == IDOK);
            ASSERT_GE(asked, 2);
            // The frame followed the mouse over the covering window.
            EXPECT_GT(rcLanding.right, 150 + 10);
            EXPECT_GT(rcLanding.bottom, 80 + 10);
            ASSERT_EQ(during.size(), 4u);
            for (COLORREF c : during)
                EXPECT_TRUE(BlackOrWhite(c)) << std::hex << c;
            // The element itself stays where it was while it is dragged.
            CRect rcNow;
            element.GetWindowRect(&rcNow);
            EXPECT_EQ(rcElement, rcNow);
            AfxPumpPendingMessages();
            // The frame is gone: the page and its windows show there.
            for (COLORREF c : Corners(page, rcLanding))
                EXPECT_TRUE(c == kBlue || c == kPage || c == kRed) << std::hex << c;
            page.DestroyWindow();
        }
}

} // namespace
