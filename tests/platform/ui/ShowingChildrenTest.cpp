// Children shown between BeginShowingChildren and EndShowingChildren: the
// program sees them shown at once, the screen gets them together at the end,
// painted; the focus stays where it was, and giving one the focus brings it
// (and the others waiting) to the screen at once.
#include "platform/gdi/DC.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/WindowApi.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A window painted in one colour that counts its focus messages.
class Solid : public CWnd {
public:
    explicit Solid(COLORREF colour) : m_colour(colour) {}
    int focusGained = 0;
    int focusLost = 0;

protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, m_colour);
    }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnSetFocus(CWnd*) override { ++focusGained; }
    void OnKillFocus(CWnd*) override { ++focusLost; }

private:
    COLORREF m_colour;
};

constexpr COLORREF kView = RGB(250, 250, 250);
constexpr COLORREF kGreen = RGB(0, 160, 0);

class ShowingChildrenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::EnsureApp();
        ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW, 0, 0, 420, 320, nullptr, nullptr));
        ASSERT_TRUE(view.CreateEx(0, nullptr, "view", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, frame.GetSafeHwnd(),
                                  nullptr));
        frame.ShowWindow(SW_SHOW);
        view.SetFocus();
        uitest::PumpRounds(5);
    }
    void TearDown() override { frame.DestroyWindow(); }

    // Ten children in a row, made and shown as a page makes its elements.
    void MakeChildren()
    {
        for (int i = 0; i < 10; ++i) {
            auto child = std::make_unique<Solid>(kGreen);
            ASSERT_TRUE(child->CreateEx(0, nullptr, "", WS_CHILD, 10 + 38 * i, 20, 30, 30, view.GetSafeHwnd(), nullptr));
            child->ShowWindow(SW_SHOW);
            children.push_back(std::move(child));
        }
    }

    Solid frame{RGB(0, 0, 0)};
    Solid view{kView};
    std::vector<std::unique_ptr<Solid>> children;
};

TEST_F(ShowingChildrenTest, ChildrenShownTogetherReachTheScreenAtTheEndWithTheFocusKept)
{
    view.BeginShowingChildren();
    view.BeginShowingChildren(); // the calls nest
    MakeChildren();
    children[3]->ShowWindow(SW_HIDE); // hidden again before the end
    for (size_t i = 0; i < children.size(); ++i)
        EXPECT_EQ(children[i]->IsWindowVisible(), i != 3);
    view.EndShowingChildren();
    EXPECT_EQ(platform::ShownPixel(view.GetSafeHwnd(), POINT{10 + 15, 35}), kView) << "not yet on the screen";
    view.EndShowingChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(i);
        const POINT middle{10 + 38 * static_cast<int>(i) + 15, 35};
        EXPECT_EQ(platform::ShownPixel(view.GetSafeHwnd(), middle), i == 3 ? kView : kGreen);
    }
    // The view kept the focus all along.
    EXPECT_EQ(CWnd::GetFocus(), &view);
    EXPECT_EQ(view.focusLost, 0);
    EXPECT_TRUE(view.IsWindowVisible());
}

TEST_F(ShowingChildrenTest, AChildGivenTheFocusIsShownAtOnce)
{
    view.BeginShowingChildren();
    MakeChildren();
    children[2]->SetFocus();
    EXPECT_EQ(CWnd::GetFocus(), children[2].get());
    EXPECT_EQ(children[2]->focusGained, 1);
    EXPECT_EQ(platform::ShownPixel(view.GetSafeHwnd(), POINT{10 + 38 * 2 + 15, 35}), kGreen);
    view.EndShowingChildren();
    EXPECT_EQ(CWnd::GetFocus(), children[2].get());
    EXPECT_EQ(children[2]->focusLost, 0);
    EXPECT_EQ(platform::ShownPixel(view.GetSafeHwnd(), POINT{10 + 38 * 9 + 15, 35}), kGreen);
}

} // namespace
