// Mouse and keyboard input reach windows as the platform's messages: button
// messages with MK_ flags and client points, the cursor question before a
// move or press, key messages with virtual-key codes followed by the typed
// characters, and mouse messages of a captured window.
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/Wnd.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Seen& o) const { return message == o.message && wParam == o.wParam && lParam == o.lParam; }
};

std::string Name(UINT m)
{
    switch (m) {
    case WM_MOUSEMOVE: return "MOUSEMOVE";
    case WM_LBUTTONDOWN: return "LBUTTONDOWN";
    case WM_LBUTTONUP: return "LBUTTONUP";
    case WM_LBUTTONDBLCLK: return "LBUTTONDBLCLK";
    case WM_RBUTTONDOWN: return "RBUTTONDOWN";
    case WM_RBUTTONUP: return "RBUTTONUP";
    case WM_MBUTTONDOWN: return "MBUTTONDOWN";
    case WM_SETCURSOR: return "SETCURSOR";
    case WM_KEYDOWN: return "KEYDOWN";
    case WM_KEYUP: return "KEYUP";
    case WM_CHAR: return "CHAR";
    case WM_SYSKEYDOWN: return "SYSKEYDOWN";
    case WM_SYSCHAR: return "SYSCHAR";
    default: return std::to_string(m);
    }
}

void PrintTo(const Seen& s, std::ostream* os)
{
    *os << Name(s.message) << "(" << s.wParam << ", 0x" << std::hex << s.lParam << std::dec << ")";
}

// A window that records the input messages that reach it.
class InputWnd : public CWnd {
public:
    std::vector<Seen> seen;
    bool keysOnly = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const bool mouse = (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK) || message == WM_SETCURSOR;
        const bool key = message >= WM_KEYDOWN && message <= WM_SYSCHAR;
        if ((mouse && !keysOnly) || key) {
            LPARAM lp = lParam;
            if (key && (message == WM_CHAR || message == WM_SYSCHAR))
                lp = 0;
            seen.push_back({message, wParam, lp});
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

LPARAM Point(int x, int y)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
}

class InputMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::EnsureApp();
        ASSERT_TRUE(top.CreateEx(0, nullptr, "Input", WS_OVERLAPPEDWINDOW, 50, 50, 300, 200, nullptr, nullptr));
        ASSERT_TRUE(view.Create(nullptr, "view", WS_CHILD | WS_VISIBLE, CRect(20, 10, 220, 150), &top, 1));
        ASSERT_TRUE(other.Create(nullptr, "other", WS_CHILD | WS_VISIBLE, CRect(230, 10, 280, 60), &top, 2));
        top.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        ReleaseCapture();
        top.DestroyWindow();
    }

    InputWnd top, view, other;
};

TEST_F(InputMessages, MouseButtonsCarryFlagsAndClientPoints)
{
    struct Row {
        UINT message;
        POINT at;
        UINT modifiers;
        std::vector<Seen> expected;
    } rows[] = {
        {WM_LBUTTONDOWN, {10, 20}, 0,
         {{WM_SETCURSOR, 0, static_cast<LPARAM>(MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN))},
          {WM_LBUTTONDOWN, MK_LBUTTON, Point(10, 20)}}},
        {WM_LBUTTONUP, {11, 21}, MK_SHIFT, {{WM_LBUTTONUP, MK_SHIFT, Point(11, 21)}}},
        {WM_LBUTTONDBLCLK, {12, 22}, MK_CONTROL, {{WM_LBUTTONDBLCLK, MK_LBUTTON | MK_CONTROL, Point(12, 22)}}},
        {WM_RBUTTONDOWN, {0, 0}, MK_SHIFT | MK_CONTROL,
         {{WM_SETCURSOR, 0, static_cast<LPARAM>(MAKELPARAM(HTCLIENT, WM_RBUTTONDOWN))},
          {WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT | MK_CONTROL, Point(0, 0)}}},
        {WM_RBUTTONUP, {199, 139}, 0, {{WM_RBUTTONUP, 0, Point(199, 139)}}},
        {WM_MBUTTONDOWN, {5, 6}, 0, {{WM_MBUTTONDOWN, MK_MBUTTON, Point(5, 6)}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(Name(r.message));
        view.seen.clear();
        platform::SimulateMouseButton(view.m_hWnd, r.message, r.at, r.modifiers);
        // The cursor question names the window itself.
        for (Seen& s : view.seen)
            if (s.message == WM_SETCURSOR) {
                EXPECT_EQ(reinterpret_cast<HWND>(s.wParam), view.m_hWnd);
                s.wParam = 0;
            }
        EXPECT_EQ(view.seen, r.expected);
    }
    // The parent was not told of its child's clicks.
    for (const Seen& s : top.seen)
        EXPECT_EQ(s.message, static_cast<UINT>(WM_SETCURSOR)) << Name(s.message);
}

TEST_F(InputMessages, MovesAskForTheCursorFirst)
{
    platform::SimulateMouseMove(view.m_hWnd, POINT{30, 40});
    ASSERT_EQ(view.seen.size(), 2u);
    EXPECT_EQ(view.seen[0].message, static_cast<UINT>(WM_SETCURSOR));
    EXPECT_EQ(view.seen[0].lParam, static_cast<LPARAM>(MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(view.seen[1], (Seen{WM_MOUSEMOVE, 0, Point(30, 40)}));
}

TEST_F(InputMessages, CapturedWindowGetsTheMouseInItsCoordinates)
{
    view.SetCapture();
    EXPECT_EQ(CWnd::GetCapture(), &view);
    // Over the other window: the captured view is told, in its own client
    // coordinates (the other window lies 210 pixels to its right), and no
    // cursor question is asked.
    platform::SimulateMouseMove(other.m_hWnd, POINT{5, 5});
    platform::SimulateMouseButton(other.m_hWnd, WM_LBUTTONUP, POINT{5, 5});
    EXPECT_TRUE(other.seen.empty());
    ASSERT_EQ(view.seen.size(), 2u);
    EXPECT_EQ(view.seen[0], (Seen{WM_MOUSEMOVE, 0, Point(215, 5)}));
    EXPECT_EQ(view.seen[1], (Seen{WM_LBUTTONUP, 0, Point(215, 5)}));
    ReleaseCapture();
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    view.seen.clear();
    platform::SimulateMouseMove(other.m_hWnd, POINT{5, 5});
    EXPECT_TRUE(view.seen.empty());
    EXPECT_FALSE(other.seen.empty());
}

TEST_F(InputMessages, KeysGiveVirtualKeysThenCharacters)
{
    view.keysOnly = true;
    const LPARAM up = static_cast<LPARAM>(0xC0000001u); // transition and previous-state bits, repeat 1
    struct Row {
        UINT vk;
        bool down;
        const char* text;
        UINT modifiers;
        std::vector<Seen> expected;
    } rows[] = {
        {'A', true, "a", 0, {{WM_KEYDOWN, 'A', 1}, {WM_CHAR, 'a', 0}}},
        {'A', true, "A", MK_SHIFT, {{WM_KEYDOWN, 'A', 1}, {WM_CHAR, 'A', 0}}},
        {'A', false, "a", 0, {{WM_KEYUP, 'A', up}}},
        {'C', true, "\x03", MK_CONTROL, {{WM_KEYDOWN, 'C', 1}, {WM_CHAR, 3, 0}}},
        {VK_F5, true, "", 0, {{WM_KEYDOWN, VK_F5, 1}}},
        // Scan codes in bits 16-23 and the extended-key flag in bit 24.
        {VK_RETURN, true, "\r", 0, {{WM_KEYDOWN, VK_RETURN, 0x1C0001}, {WM_CHAR, '\r', 0}}},
        {VK_ESCAPE, true, "\x1b", 0, {{WM_KEYDOWN, VK_ESCAPE, 0x10001}, {WM_CHAR, 0x1b, 0}}},
        {VK_DELETE, true, "", 0, {{WM_KEYDOWN, VK_DELETE, 0x1530001}}},
        // The right-hand Alt released: key flags 0xC138 (released, was
        // down, extended, scan code 0x38).
        {VK_RMENU, false, "", 0, {{WM_KEYUP, VK_MENU, static_cast<LPARAM>(0xC1380001u)}}},
        {'7', true, "7", 0, {{WM_KEYDOWN, '7', 1}, {WM_CHAR, '7', 0}}},
        {'X', true, "x", platform::kSimulatedAlt,
         {{WM_SYSKEYDOWN, 'X', static_cast<LPARAM>(0x20000001)}, {WM_SYSCHAR, 'x', 0}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.vk) + (r.down ? " down" : " up"));
        view.seen.clear();
        platform::SimulateKey(view.m_hWnd, r.vk, r.down, r.text, r.modifiers);
        EXPECT_EQ(view.seen, r.expected);
    }
}

// Records context-menu requests; its right-button release is either left
// to default processing or kept.
class MenuWnd : public CWnd {
public:
    std::vector<std::pair<HWND, LPARAM>> menus;
    bool keepRelease = false;

protected:
    void OnRButtonUp(UINT nFlags, CPoint point) override
    {
        if (!keepRelease)
            CWnd::OnRButtonUp(nFlags, point);
    }
    void OnContextMenu(CWnd* pWnd, CPoint pos) override
    {
        menus.emplace_back(pWnd ? pWnd->m_hWnd : nullptr, MAKELPARAM(static_cast<WORD>(pos.x), static_cast<WORD>(pos.y)));
    }
};

TEST_F(InputMessages, ContextMenuFollowsTheRightButtonRelease)
{
    MenuWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "Menus", WS_OVERLAPPEDWINDOW, 60, 60, 300, 200, nullptr, nullptr));
    InputWnd inner;
    ASSERT_TRUE(inner.Create(nullptr, "inner", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 110), &host, 5));
    host.ShowWindow(SW_SHOW);

    // A click on the host itself.
    platform::SimulateMouseButton(host.m_hWnd, WM_RBUTTONDOWN, POINT{150, 40});
    EXPECT_TRUE(host.menus.empty()); // not on the press
    platform::SimulateMouseButton(host.m_hWnd, WM_RBUTTONUP, POINT{150, 40});
    ASSERT_EQ(host.menus.size(), 1u);
    CPoint screen(150, 40);
    host.ClientToScreen(&screen);
    EXPECT_EQ(host.menus[0].first, host.m_hWnd);
    EXPECT_EQ(host.menus[0].second, Point(screen.x, screen.y));

    // A click on the child: the child sees the buttons, then the request,
    // which its default processing passes up to the host, naming the child.
    host.menus.clear();
    platform::SimulateMouseButton(inner.m_hWnd, WM_RBUTTONDOWN, POINT{5, 6});
    platform::SimulateMouseButton(inner.m_hWnd, WM_RBUTTONUP, POINT{5, 6});
    ASSERT_EQ(host.menus.size(), 1u);
    EXPECT_EQ(host.menus[0].first, inner.m_hWnd);
    std::vector<UINT> order;
    for (const Seen& s : inner.seen)
        if (s.message != WM_SETCURSOR)
            order.push_back(s.message);
    EXPECT_EQ(order, (std::vector<UINT>{WM_RBUTTONDOWN, WM_RBUTTONUP}));

    // A window that keeps its release asks for no menu.
    host.menus.clear();
    host.keepRelease = true;
    platform::SimulateMouseButton(host.m_hWnd, WM_RBUTTONDOWN, POINT{150, 40});
    platform::SimulateMouseButton(host.m_hWnd, WM_RBUTTONUP, POINT{150, 40});
    EXPECT_TRUE(host.menus.empty());
    host.DestroyWindow();
}

} // namespace
