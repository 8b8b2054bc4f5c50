// The restacking the page elements' windows share: where a window goes in
// its view's stacking order, and where it moves to.
#include "store/ui/ElementWindow.h"

#include "platform/ui/Wnd.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

class NamedWnd : public CWnd {
public:
    explicit NamedWnd(std::string name) : m_name(std::move(name)) {}
    std::string m_name;
};

TEST(ElementWindow, RestackPutsTheWindowInPlaceAndMovesItOnlyWhenAsked)
{
    struct Case {
        ElementZOrder order;
        std::optional<CPoint> at;
        const char* stack; // the children from the top, after restacking B
        CRect rect;        // B's rectangle afterwards
    } cases[] = {
        {ElementZOrder::Top, std::nullopt, "BAC", CRect(20, 20, 60, 50)},
        {ElementZOrder::Bottom, std::nullopt, "ACB", CRect(20, 20, 60, 50)},
        // Child windows have no topmost band: both go to the top.
        {ElementZOrder::TopMost, std::nullopt, "BAC", CRect(20, 20, 60, 50)},
        {ElementZOrder::NotTopMost, std::nullopt, "BAC", CRect(20, 20, 60, 50)},
        {ElementZOrder::Top, CPoint(5, 7), "BAC", CRect(5, 7, 45, 37)},
        {ElementZOrder::Bottom, CPoint(0, 0), "ACB", CRect(0, 0, 40, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stack);
        NamedWnd view("V"), a("A"), b("B"), d("C");
        ASSERT_TRUE(view.CreateEx(0, nullptr, "V", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr, nullptr));
        ASSERT_TRUE(a.Create(nullptr, "A", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &view, 1));
        ASSERT_TRUE(b.Create(nullptr, "B", WS_CHILD | WS_VISIBLE, CRect(20, 20, 60, 50), &view, 2));
        ASSERT_TRUE(d.Create(nullptr, "C", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &view, 3));
        RestackElementWindow(b, c.order, c.at ? &*c.at : nullptr);
        std::string stack;
        for (CWnd* w = view.GetWindow(GW_CHILD); w; w = w->GetWindow(GW_HWNDNEXT))
            stack += static_cast<NamedWnd*>(w)->m_name;
        EXPECT_EQ(stack, c.stack);
        CRect rc;
        b.GetWindowRect(&rc);
        view.ScreenToClient(&rc);
        EXPECT_EQ(rc, c.rect);
    }
}

} // namespace
