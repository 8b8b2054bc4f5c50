/*
 * Drives real windows through their life: creation, posted and sent messages, timers, focus,
 * stacking order, geometry, painting, modal loops and destruction. Most tests build a small tree
 * of recording windows, act on it, pump the message queue until a condition holds, and compare
 * what was recorded. The recorders share one global log, so the order of events across several
 * windows can be checked; the fixture empties it before each test. The painting tests read pixels
 * back through a device context and count the surfaces windows hold, always relative to the count
 * at the start of the test.
 */
#include "platform/core/Modal.h"
#include "UiTestSupport.h"
#include "platform/gdi/DC.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/WindowSurfaces.h"
#include "tests/support/ScopedModalHook.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Shared by all recording windows, so entries carry the window's name. SetUp clears it, because a
// window destroyed at the end of one test still writes to it.
std::vector<std::string> g_log;

// A window that records what reaches it.
class LogWnd : public CWnd {
public:
    explicit LogWnd(std::string name) : m_name(std::move(name)) {}
    std::string m_name;
    std::vector<UINT> m_userMessages;
    std::vector<WPARAM> m_params;
    std::vector<UINT_PTR> m_timers;
    // Despite the name it takes no keys: when set, PreTranslateMessage swallows WM_USER + 50 and
    // nothing else.
    bool m_consumeKeys = false;
    std::function<void(UINT, WPARAM)> m_onUser;

    BOOL Make(CWnd* parent, UINT id, const CRect& rc = CRect(0, 0, 50, 50))
    {
        return Create(nullptr, m_name.c_str(), WS_CHILD | WS_VISIBLE, rc, parent, id);
    }
    BOOL MakeTop()
    {
        return CreateEx(0, nullptr, m_name.c_str(), WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr, nullptr);
    }

protected:
    // Messages from WM_USER to WM_USER + 99 are recorded by their offset and end here with 0; the
    // others go on to CWnd.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= WM_USER && message < WM_USER + 100) {
            m_userMessages.push_back(message - WM_USER);
            m_params.push_back(wParam);
            // Called after recording, so the callback finds its own message in the lists. It may
            // send to the same window, which enters this function again.
            if (m_onUser)
                m_onUser(message - WM_USER, wParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    void OnDestroy() override
    {
        g_log.push_back(m_name + ":DESTROY");
        CWnd::OnDestroy();
    }
    // The log entry comes before the base call, because that call leads to PostNcDestroy, where a
    // derived window may delete itself. Nothing may touch a member after it.
    void OnNcDestroy() override
    {
        g_log.push_back(m_name + ":NCDESTROY");
        CWnd::OnNcDestroy();
    }
    void OnTimer(UINT_PTR id) override { m_timers.push_back(id); }
    // Does not ask the base class. FALSE lets the message go on to the next window up and then to
    // its target; TRUE ends it here.
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (m_consumeKeys && pMsg->message == WM_USER + 50) {
            g_log.push_back(m_name + ":consumed");
            return TRUE;
        }
        return FALSE;
    }
};

// Must be created with new, and its pointer is dead once the window has been destroyed. The
// destructor can still log m_name, since the base part outlives the derived destructor's body.
class SelfDeleting : public LogWnd {
public:
    using LogWnd::LogWnd;
    ~SelfDeleting() override { g_log.push_back(m_name + ":deleted"); }

protected:
    void PostNcDestroy() override { delete this; }
};

class WndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::EnsureApp();
        g_log.clear();
    }
};

TEST_F(WndTest, PostedMessagesArriveAfterTheHandlerInOrder)
{
    LogWnd top("top");
    ASSERT_TRUE(top.MakeTop());
    std::vector<std::string> order;
    // Message 1 posts 2 and 3, which wait in the queue, and sends 4, which runs inside the
    // handler. So "got4" comes before "end1", and "got2" and "got3" only after it.
    top.m_onUser = [&](UINT n, WPARAM) {
        order.push_back("got" + std::to_string(n));
        if (n == 1) {
            top.PostMessage(WM_USER + 2);
            top.PostMessage(WM_USER + 3);
            top.SendMessage(WM_USER + 4); // sent: runs at once
            order.push_back("end1");
        }
    };
    top.PostMessage(WM_USER + 1);
    ASSERT_TRUE(uitest::PumpUntil([&] { return order.size() >= 5; }));
    EXPECT_EQ(order, (std::vector<std::string>{"got1", "got4", "end1", "got2", "got3"}));
}

TEST_F(WndTest, MessagesPostedFromAWorkerThreadKeepTheirOrder)
{
    LogWnd top("top");
    ASSERT_TRUE(top.MakeTop());
    // The worker gets a copy of the handle and does not touch the CWnd object, which belongs to
    // this thread.
    HWND h = top.m_hWnd;
    std::thread worker([h] {
        for (WPARAM i = 0; i < 200; ++i)
            ::PostMessage(h, WM_USER + 7, i, 0);
    });
    // Joined before any pumping, so all 200 messages sit in the queue first. It also shows that
    // posting does not wait for the receiving thread, which would hang here.
    worker.join();
    ASSERT_TRUE(uitest::PumpUntil([&] { return top.m_params.size() >= 200; }));
    for (WPARAM i = 0; i < 200; ++i)
        EXPECT_EQ(top.m_params[i], i);
}

TEST_F(WndTest, MessageToADestroyedWindowIsDropped)
{
    LogWnd marker("marker");
    ASSERT_TRUE(marker.MakeTop());
    auto* doomed = new LogWnd("doomed");
    ASSERT_TRUE(doomed->MakeTop());
    // Copied now because destruction clears m_hWnd, and the test needs the stale handle
    // afterwards.
    HWND h = doomed->m_hWnd;
    // Accepted while the window lives, and still in the queue when the window goes.
    EXPECT_TRUE(::PostMessage(h, WM_USER + 1));
    doomed->DestroyWindow();
    delete doomed;
    EXPECT_FALSE(::PostMessage(h, WM_USER + 1));
    EXPECT_FALSE(::IsWindow(h));
    // A message posted after the first one shows the queue has been run.
    marker.PostMessage(WM_USER + 9);
    ASSERT_TRUE(uitest::PumpUntil([&] { return !marker.m_userMessages.empty(); }));
    // The window's own message did not reach anything (no crash, nothing logged).
    EXPECT_EQ(::SendMessage(h, WM_USER + 1), 0);
}

TEST_F(WndTest, TimersFireByIdAndStop)
{
    LogWnd top("top");
    ASSERT_TRUE(top.MakeTop());
    EXPECT_EQ(top.SetTimer(999, 1, nullptr), 999u);
    EXPECT_EQ(top.SetTimer(998, 1, nullptr), 998u);
    // At least two ticks of each id show that the timers repeat and do not stop after firing once.
    ASSERT_TRUE(uitest::PumpUntil([&] {
        return std::count(top.m_timers.begin(), top.m_timers.end(), 999u) >= 2 &&
               std::count(top.m_timers.begin(), top.m_timers.end(), 998u) >= 2;
    }));
    EXPECT_TRUE(top.KillTimer(999));
    EXPECT_FALSE(top.KillTimer(999));
    EXPECT_TRUE(top.KillTimer(998));
    // Counted after both timers are stopped. Their interval is 1, so a timer still running would
    // add ticks during the 30 rounds.
    size_t seen = top.m_timers.size();
    uitest::PumpRounds(30);
    EXPECT_EQ(top.m_timers.size(), seen);
    for (UINT_PTR id : top.m_timers)
        EXPECT_TRUE(id == 999u || id == 998u);
}

TEST_F(WndTest, DestroyWindowOrderAndSelfDeletingChildren)
{
    LogWnd parent("P");
    ASSERT_TRUE(parent.MakeTop());
    LogWnd c1("C1");
    ASSERT_TRUE(c1.Make(&parent, 1));
    // G deletes itself during the destruction of its grandparent, so only the handle saved in hg
    // may be used after that.
    auto* g = new SelfDeleting("G");
    ASSERT_TRUE(g->Make(&c1, 3));
    LogWnd c2("C2");
    ASSERT_TRUE(c2.Make(&parent, 2));
    HWND hg = g->m_hWnd;

    ASSERT_TRUE(parent.DestroyWindow());
    // WM_DESTROY goes down the tree before a window's children, WM_NCDESTROY comes back up after
    // them. C1 with its child G is finished completely before C2 starts, and P comes last.
    EXPECT_EQ(g_log, (std::vector<std::string>{"P:DESTROY", "C1:DESTROY", "G:DESTROY", "G:NCDESTROY", "G:deleted",
                                               "C1:NCDESTROY", "C2:DESTROY", "C2:NCDESTROY", "P:NCDESTROY"}));
    EXPECT_EQ(parent.m_hWnd, nullptr);
    EXPECT_EQ(c1.m_hWnd, nullptr);
    EXPECT_EQ(c2.m_hWnd, nullptr);
    EXPECT_FALSE(::IsWindow(hg));
    EXPECT_EQ(CWnd::FromHandle(hg), nullptr);
    // There is no window left to destroy, so the second call fails without logging anything.
    EXPECT_FALSE(parent.DestroyWindow());
}

TEST_F(WndTest, DeletingAnObjectDestroysItsWindow)
{
    LogWnd parent("P");
    ASSERT_TRUE(parent.MakeTop());
    auto* child = new LogWnd("C");
    ASSERT_TRUE(child->Make(&parent, 5));
    HWND h = child->m_hWnd;
    // The CWnd destructor destroys the window. The lookups by id and by GW_CHILD then show that
    // the parent has dropped it as well.
    delete child;
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(parent.GetDlgItem(5), nullptr);
    EXPECT_EQ(parent.GetWindow(GW_CHILD), nullptr);
}

TEST_F(WndTest, ChildOrderWalkAndZOrder)
{
    LogWnd parent("P");
    ASSERT_TRUE(parent.MakeTop());
    LogWnd a("A"), b("B"), c("C");
    ASSERT_TRUE(a.Make(&parent, 10));
    ASSERT_TRUE(b.Make(&parent, 11));
    ASSERT_TRUE(c.Make(&parent, 12));
    // Walks the siblings from the top of the stacking order downwards. The cast holds only because
    // all children here are LogWnd objects.
    auto walk = [&] {
        std::string s;
        for (CWnd* w = parent.GetWindow(GW_CHILD); w; w = w->GetWindow(GW_HWNDNEXT))
            s += static_cast<LogWnd*>(w)->m_name;
        return s;
    };
    // Children made in the order A, B, C are also walked in that order: a new sibling joins at the
    // bottom.
    EXPECT_EQ(walk(), "ABC");
    EXPECT_EQ(c.GetWindow(GW_HWNDPREV), &b);
    EXPECT_EQ(a.GetWindow(GW_HWNDPREV), nullptr);
    EXPECT_EQ(parent.GetDlgItem(11), &b);
    EXPECT_EQ(b.GetDlgCtrlID(), 11);
    EXPECT_EQ(b.GetParent(), &parent);
    EXPECT_EQ(b.GetTopLevelParent(), &parent);

    // The zeros are ignored because of SWP_NOMOVE and SWP_NOSIZE; only the order changes.
    c.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(walk(), "CAB");
    c.SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(walk(), "ABC");
    a.SetWindowPos(&b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); // just below B
    EXPECT_EQ(walk(), "BAC");
    // Moving without SWP_NOZORDER-less flags keeps the order.
    a.MoveWindow(5, 6, 20, 30);
    EXPECT_EQ(walk(), "BAC");
    CRect rc;
    a.GetClientRect(&rc);
    EXPECT_EQ(rc, CRect(0, 0, 20, 30));
    CPoint p(0, 0);
    // A's client origin (0, 0) is (5, 6) in its parent, where the move put it.
    a.MapWindowPoints(&parent, &p, 1);
    EXPECT_EQ(p, CPoint(5, 6));
}

// A damaged element size in a course file can ask for any rectangle: the
// window is brought in to the largest Qt holds, with its far edges after its
// near ones, never past the ends of int.
TEST_F(WndTest, ARectangleBeyondTheEndsOfIntIsBroughtInToTheLargestWindow)
{
    constexpr int kLargest = 16777215; // Qt's largest widget side
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    // Position and size are each limited to the largest side before the far edge is worked out. In
    // the first row x becomes 16777215 and the right edge 16777215 + 320, where the plain sum
    // would overflow int. In the second the origin becomes -16777215 and the size 16777215, so the
    // far edges land on 0.
    struct Case {
        int x, y, cx, cy;
        CRect placed; // in the parent's client coordinates
    } cases[] = {
        {kMax, 20, 320, 250, CRect(kLargest, 20, kLargest + 320, 270)},
        {kMin, kMin, kMax, kMax, CRect(-kLargest, -kLargest, 0, 0)},
        {20, kMax - 5, kMax, 10, CRect(20, kLargest, 20 + kLargest, kLargest + 10)},
        {5, 6, 20, 30, CRect(5, 6, 25, 36)},
    };
    LogWnd parent("P");
    ASSERT_TRUE(parent.MakeTop());
    LogWnd child("C");
    ASSERT_TRUE(child.Make(&parent, 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.cx) + "x" +
                     std::to_string(c.cy));
        child.MoveWindow(c.x, c.y, c.cx, c.cy);
        CRect client;
        child.GetClientRect(&client);
        // The child has no border, so its client size is its whole size.
        EXPECT_EQ(client.Size(), c.placed.Size());
        CPoint at(0, 0);
        child.MapWindowPoints(&parent, &at, 1);
        EXPECT_EQ(at, c.placed.TopLeft());
        // A top-level window takes the same place on the screen.
        parent.SetWindowPos(nullptr, c.x, c.y, c.cx, c.cy, SWP_NOZORDER);
        CRect frame;
        parent.GetWindowRect(&frame);
        // An overflowed far edge would wrap to a negative number and end up before the near one.
        EXPECT_LE(frame.left, frame.right);
        EXPECT_LE(frame.top, frame.bottom);
        EXPECT_EQ(frame.TopLeft(), c.placed.TopLeft());
    }
}

TEST_F(WndTest, StylesTextAndState)
{
    LogWnd parent("P");
    ASSERT_TRUE(parent.MakeTop());
    LogWnd a("A");
    ASSERT_TRUE(a.Make(&parent, 1));
    EXPECT_TRUE(a.GetStyle() & WS_CHILD);
    a.ModifyStyleEx(0, WS_EX_TRANSPARENT);
    EXPECT_TRUE(a.GetExStyle() & WS_EX_TRANSPARENT);
    // The literal is split because a hex escape takes every hex digit that follows: "\xdfe" would
    // be read as one character.
    a.SetWindowText("Gr\xfc\xdf" "e");
    CString text;
    a.GetWindowText(text);
    EXPECT_EQ(text, "Gr\xfc\xdf" "e");
    // Counted in bytes, one for each letter of this text: G, r, two accented ones and e.
    EXPECT_EQ(a.GetWindowTextLength(), 5);
    EXPECT_TRUE(a.IsWindowEnabled());
    // EnableWindow tells whether the window was disabled before the call: FALSE the first time,
    // TRUE when it is switched back on.
    EXPECT_FALSE(a.EnableWindow(FALSE));
    EXPECT_FALSE(a.IsWindowEnabled());
    EXPECT_TRUE(a.EnableWindow(TRUE));
    // The child has had WS_VISIBLE since creation, but it counts as visible only while its parent
    // is shown too.
    parent.ShowWindow(SW_SHOW);
    EXPECT_TRUE(a.IsWindowVisible());
    a.ShowWindow(SW_HIDE);
    EXPECT_FALSE(a.IsWindowVisible());
    EXPECT_EQ(a.GetClassName(), "AfxWnd");
}

TEST_F(WndTest, SetWindowPosSizesTheWindowRectangleOfAShownFrame)
{
    LogWnd top("T");
    ASSERT_TRUE(top.MakeTop());
    // Hidden first, then shown. The second round starts from the size the first one left, so each
    // must grow the outer rectangle by exactly 20, frame included, without moving it.
    for (bool shown : {false, true}) {
        top.ShowWindow(shown ? SW_SHOW : SW_HIDE);
        CRect before;
        top.GetWindowRect(&before);
        top.SetWindowPos(nullptr, 0, 0, before.Width() + 20, before.Height() + 20, SWP_NOMOVE | SWP_NOZORDER);
        CRect after;
        top.GetWindowRect(&after);
        EXPECT_EQ(after.Size(), CSize(before.Width() + 20, before.Height() + 20)) << shown;
        EXPECT_EQ(after.TopLeft(), before.TopLeft()) << shown;
    }
}

TEST_F(WndTest, PreTranslateMessageWalksUpAndConsumes)
{
    LogWnd parent("P");
    ASSERT_TRUE(parent.MakeTop());
    LogWnd child("C");
    ASSERT_TRUE(child.Make(&parent, 1));
    parent.m_consumeKeys = true;
    // Posted to the child, but offered to the child and then to its parent before dispatch. The
    // parent takes number 50; number 51 passes, and its arrival shows that 50 has been dealt with.
    child.PostMessage(WM_USER + 50);
    child.PostMessage(WM_USER + 51);
    ASSERT_TRUE(uitest::PumpUntil([&] { return !child.m_userMessages.empty(); }));
    EXPECT_EQ(g_log, std::vector<std::string>{"P:consumed"});
    EXPECT_EQ(child.m_userMessages, std::vector<UINT>{51});
}

TEST_F(WndTest, DescendantsAndCopyData)
{
    LogWnd parent("P");
    ASSERT_TRUE(parent.MakeTop());
    LogWnd a("A"), b("B");
    ASSERT_TRUE(a.Make(&parent, 1));
    ASSERT_TRUE(b.Make(&a, 2));
    // Goes to children and grandchildren by default. With FALSE as the last argument, as below,
    // only direct children get it: A then has two messages and B still one.
    parent.SendMessageToDescendants(WM_USER + 3, 42);
    EXPECT_EQ(a.m_params, std::vector<WPARAM>{42});
    EXPECT_EQ(b.m_params, std::vector<WPARAM>{42});
    parent.SendMessageToDescendants(WM_USER + 3, 43, 0, FALSE);
    EXPECT_EQ(a.m_params.size(), 2u);
    EXPECT_EQ(b.m_params.size(), 1u);

    struct Receiver : CWnd {
        CString got;
        ULONG_PTR kind = 99;
        BOOL OnCopyData(CWnd*, COPYDATASTRUCT* cds) override
        {
            // Copied by length inside the handler: the bytes belong to the sender, are lent for
            // this call only and need no terminator.
            got = CString(static_cast<const char*>(cds->lpData), static_cast<int>(cds->cbData));
            kind = cds->dwData;
            return TRUE;
        }
    } receiver;
    ASSERT_TRUE(receiver.CreateEx(0, nullptr, "Zyntrace-test", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_EQ(CWnd::FindWindow(nullptr, "Zyntrace-test"), &receiver);
    char line[] = "hello";
    // Kind 1 and five bytes: "hello" without its terminating zero. The send returns only after the
    // handler has run, so data on the stack is enough.
    COPYDATASTRUCT cds{1, 5, line};
    EXPECT_EQ(::SendMessage(receiver.m_hWnd, WM_COPYDATA, reinterpret_cast<WPARAM>(parent.m_hWnd),
                            reinterpret_cast<LPARAM>(&cds)),
              TRUE);
    EXPECT_EQ(receiver.got, "hello");
    EXPECT_EQ(receiver.kind, 1u);
}

class PaintWnd : public CWnd {
public:
    int paints = 0;
    COLORREF colour = RGB(0, 0, 255);

protected:
    void OnPaint() override
    {
        ++paints;
        // Constructing the paint DC marks the invalid area as painted and limits drawing to it.
        // Without it the window would stay invalid and be asked to paint again.
        CPaintDC dc(this);
        dc.FillSolidRect(0, 0, 8, 8, colour);
    }
};

TEST_F(WndTest, WindowDCDrawingStaysOnTheSurface)
{
    LogWnd parent("P");
    ASSERT_TRUE(parent.MakeTop());
    PaintWnd w;
    ASSERT_TRUE(w.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 40), &parent, 1));
    parent.ShowWindow(SW_SHOW);
    // Paints at once, without waiting for the queue, so the pixels can be read straight away.
    w.UpdateWindow();
    EXPECT_GE(w.paints, 1);
    {
        CClientDC dc(&w);
        EXPECT_EQ(dc.GetPixel(2, 2), RGB(0, 0, 255));
        // Lies outside the 8 by 8 square OnPaint fills, so it can survive later paints.
        dc.FillSolidRect(20, 20, 5, 5, RGB(255, 0, 0));
    }
    CDC* dc = w.GetDC();
    ASSERT_NE(dc, nullptr);
    // Read through another device context than the one that drew, so the pixels are kept by the
    // window and not by the context.
    EXPECT_EQ(dc->GetPixel(22, 22), RGB(255, 0, 0));
    w.ReleaseDC(dc);

    // Painting only touches the invalidated area.
    int before = w.paints;
    w.colour = RGB(0, 255, 0);
    // OnPaint fills 8 by 8 in green, but only these 4 by 4 pixels are invalid. So (1, 1) turns
    // green, (6, 6) stays blue, and the red at (22, 22) is left alone.
    CRect part(0, 0, 4, 4);
    w.InvalidateRect(&part, FALSE);
    w.UpdateWindow();
    EXPECT_EQ(w.paints, before + 1);
    CClientDC check(&w);
    EXPECT_EQ(check.GetPixel(1, 1), RGB(0, 255, 0));
    EXPECT_EQ(check.GetPixel(6, 6), RGB(0, 0, 255));
    EXPECT_EQ(check.GetPixel(22, 22), RGB(255, 0, 0));
    // Nothing invalid: UpdateWindow does not paint.
    w.UpdateWindow();
    EXPECT_EQ(w.paints, before + 1);
}

// A window that neither erases nor paints anything.
class BareWnd : public CWnd {
protected:
    // TRUE claims that the background has been erased, so nothing fills it in.
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    // The paint DC is needed even though nothing is drawn: it clears the invalid area.
    void OnPaint() override { CPaintDC dc(this); }
};

TEST_F(WndTest, AChildShownBeforeItDrawsShowsWhatLiesBeneathIt)
{
    LogWnd parent("P");
    ASSERT_TRUE(parent.MakeTop());
    parent.ShowWindow(SW_SHOW);
    parent.UpdateWindow();
    {
        CClientDC dc(&parent);
        dc.FillSolidRect(0, 0, 100, 100, RGB(0, 200, 0));
    }
    PaintWnd below;
    below.colour = RGB(200, 0, 0);
    // 8 by 8 pixels in size, so PaintWnd's square covers it completely.
    ASSERT_TRUE(below.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 10, 18, 18), &parent, 1));
    below.UpdateWindow();

    // Above the red sibling: its picture starts from the parent's green and
    // the sibling's red, where the platform's fill would show grey.
    BareWnd bare;
    // Created hidden with its origin at (5, 5) of the parent. Its pixel (8, 8) is the parent's
    // (13, 13), inside the red sibling at 10..18, while (1, 1) and (30, 30) fall on green.
    ASSERT_TRUE(bare.Create(nullptr, nullptr, WS_CHILD, CRect(5, 5, 45, 45), &parent, 2));
    // A new child starts at the bottom of the stacking order; it has to be above the red sibling
    // to have it beneath.
    bare.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    bare.ShowWindow(SW_SHOW);
    bare.UpdateWindow();
    {
        CClientDC dc(&bare);
        // The mask leaves the three colour bytes and drops the top byte, which may differ.
        EXPECT_EQ(dc.GetPixel(1, 1) & 0xFFFFFF, RGB(0, 200, 0));
        EXPECT_EQ(dc.GetPixel(8, 8) & 0xFFFFFF, RGB(200, 0, 0));
        EXPECT_EQ(dc.GetPixel(30, 30) & 0xFFFFFF, RGB(0, 200, 0));
    }

    // What a window drew before it was shown stays.
    BareWnd drawn;
    ASSERT_TRUE(drawn.Create(nullptr, nullptr, WS_CHILD, CRect(50, 50, 70, 70), &parent, 3));
    {
        CClientDC dc(&drawn);
        dc.FillSolidRect(0, 0, 20, 20, RGB(0, 0, 200));
    }
    drawn.ShowWindow(SW_SHOW);
    CClientDC dc(&drawn);
    EXPECT_EQ(dc.GetPixel(5, 5) & 0xFFFFFF, RGB(0, 0, 200));
}

TEST_F(WndTest, AWindowItsChildrenCoverMakesNoPixelsThroughResizesAndPaints)
{
    // Surfaces of windows outside this test may exist, so the counts are compared with this one.
    const int nBefore = platform::CountWindowSurfaces();
    PaintWnd frame;
    frame.colour = RGB(0, 200, 0);
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "F", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr, nullptr));
    BareWnd pane;
    ASSERT_TRUE(pane.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &frame, 1));
    PaintWnd page;
    page.colour = RGB(0, 0, 200);
    ASSERT_TRUE(page.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &pane, 2));
    frame.ShowWindow(SW_SHOW);
    // The frame laid out a few times, as it is while it fits its page.
    for (const CSize size : {CSize(300, 200), CSize(640, 480), CSize(200, 150), CSize(400, 300)}) {
        // The frame is sized first and its client area read afterwards, since the frame's border
        // takes part of the size. Pane and page then both fill that area; the pane has no border,
        // so one rectangle serves for both.
        frame.MoveWindow(10, 10, size.cx, size.cy, TRUE);
        CRect rc;
        frame.GetClientRect(&rc);
        pane.MoveWindow(&rc, TRUE);
        page.MoveWindow(&rc, TRUE);
    }
    // Layout alone creates no surface, although each step asked for a repaint.
    EXPECT_EQ(platform::CountWindowSurfaces(), nBefore);
    frame.UpdateWindow();
    uitest::PumpUntil([&] { return page.paints > 0; });
    ASSERT_GE(page.paints, 1);
    // Only the window on top drew: the frame and the pane beneath it did not.
    EXPECT_EQ(platform::CountWindowSurfaces(), nBefore + 1);
    {
        CClientDC dc(&page);
        EXPECT_EQ(dc.GetPixel(2, 2) & 0xFFFFFF, RGB(0, 0, 200));
    }
    // What the children hid is painted once it comes into view.
    const int nFramePaints = frame.paints;
    // Hiding the pane hides the page inside it, and the frame is uncovered for the first time.
    pane.ShowWindow(SW_HIDE);
    uitest::PumpUntil([&] { return frame.paints > nFramePaints; });
    CClientDC dc(&frame);
    EXPECT_EQ(dc.GetPixel(2, 2) & 0xFFFFFF, RGB(0, 200, 0));
}

TEST_F(WndTest, APaneItsViewPortScrollBarsAndCornerCoverMakesNoPixels)
{
    // A scrolling pane: the page's port, a bar below and one on the right,
    // and the square between the bars; the pane shows nothing of itself.
    const int nBefore = platform::CountWindowSurfaces();
    PaintWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "F", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr, nullptr));
    BareWnd pane;
    // The four children tile the 200 by 150 pane without gap or overlap: 183 + 17 = 200 across and
    // 133 + 17 = 150 down. One uncovered strip would be enough to give the pane pixels of its own.
    ASSERT_TRUE(pane.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 200, 150), &frame, 1));
    PaintWnd port;
    port.colour = RGB(0, 0, 200);
    ASSERT_TRUE(port.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 183, 133), &pane, 2));
    CScrollBar horz;
    ASSERT_TRUE(horz.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(0, 133, 183, 150), &pane, 3));
    CScrollBar vert;
    ASSERT_TRUE(vert.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(183, 0, 200, 133), &pane, 4));
    PaintWnd corner;
    corner.colour = RGB(0, 200, 0);
    ASSERT_TRUE(corner.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(183, 133, 200, 150), &pane, 5));
    frame.ShowWindow(SW_SHOW);
    frame.UpdateWindow();
    uitest::PumpUntil([&] { return port.paints > 0 && corner.paints > 0; });
    ASSERT_GE(port.paints, 1);
    ASSERT_GE(corner.paints, 1);
    // The port and the corner drew; the bars draw themselves; the pane and
    // the frame (which the pane covers only in part, and which drew) stay as
    // they are without pixels of the pane's.
    const int nFrame = frame.paints > 0 ? 1 : 0;
    EXPECT_EQ(platform::CountWindowSurfaces(), nBefore + 2 + nFrame);
    {
        CClientDC dc(&corner);
        EXPECT_EQ(dc.GetPixel(2, 2) & 0xFFFFFF, RGB(0, 200, 0));
    }
    // Without its bars the pane shows itself where they were.
    horz.ShowWindow(SW_HIDE);
    AfxPumpPendingMessages();
    // Hiding the lower bar uncovers the strip 0..183 by 133..150. The pane draws nothing itself,
    // but showing that strip takes a surface: port, corner and pane make three.
    uitest::PumpUntil([&] { return platform::CountWindowSurfaces() == nBefore + 3 + nFrame; });
    EXPECT_EQ(platform::CountWindowSurfaces(), nBefore + 3 + nFrame);
}

TEST_F(WndTest, AResizedWindowKeepsWhatItDrewAndFillsTheNewArea)
{
    LogWnd parent("P");
    ASSERT_TRUE(parent.MakeTop());
    BareWnd w;
    ASSERT_TRUE(w.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 20, 20), &parent, 1));
    {
        CClientDC dc(&w);
        dc.FillSolidRect(0, 0, 20, 20, RGB(200, 0, 0));
    }
    // Shrinking discards what lies outside 10 by 10, and growing again does not bring it back.
    // (15, 15) was red before and is not now, (5, 5) was kept throughout, and (35, 25) was never
    // drawn on.
    w.MoveWindow(0, 0, 10, 10, FALSE);
    w.MoveWindow(0, 0, 40, 30, FALSE);
    CClientDC dc(&w);
    EXPECT_EQ(dc.GetPixel(5, 5) & 0xFFFFFF, RGB(200, 0, 0));
    EXPECT_NE(dc.GetPixel(15, 15) & 0xFFFFFF, RGB(200, 0, 0));
    EXPECT_NE(dc.GetPixel(35, 25) & 0xFFFFFF, RGB(200, 0, 0));
}

TEST_F(WndTest, ScriptedMessageBoxAnswer)
{
    std::vector<CString> seen;
    // An empty answer leaves steps of other kinds to their normal course. IDNO is a valid button
    // in both boxes below.
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind != platform::ModalKind::MessageBox)
            return std::nullopt;
        seen.push_back(step.text);
        return IDNO;
    });
    LogWnd top("top");
    ASSERT_TRUE(top.MakeTop());
    EXPECT_EQ(top.MessageBox("Advance To Next Book?", nullptr, MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(AfxMessageBox("Second", MB_YESNOCANCEL), IDNO);
    EXPECT_EQ(seen, (std::vector<CString>{"Advance To Next Book?", "Second"}));
}

TEST_F(WndTest, ModalLoopEndsWithItsCode)
{
    LogWnd top("top");
    ASSERT_TRUE(top.MakeTop());
    top.m_onUser = [&](UINT n, WPARAM w) {
        if (n == 20)
            top.EndModalLoop(static_cast<int>(w));
    };
    // Posted before the loop starts, so it waits in the queue and is dispatched by the loop
    // itself. Its parameter 7 becomes the code the loop returns.
    top.PostMessage(WM_USER + 20, 7);
    EXPECT_EQ(top.RunModalLoop(), 7);
    // Ended before it ran: returns at once.
    top.EndModalLoop(3);
    // Must be the 3 set beforehand, not the 7 left from the first loop.
    EXPECT_EQ(top.RunModalLoop(), 3);
}

TEST_F(WndTest, TrackingLoopAnsweredByTheHook)
{
    LogWnd top("top");
    ASSERT_TRUE(top.MakeTop());
    top.ShowWindow(SW_SHOW);
    int asked = 0;
    // Stands in for the user dragging with the mouse held down. Its answer ends the tracking,
    // which the waiting GetMessage sees as the release of the left button.
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind != platform::ModalKind::Tracking)
            return std::nullopt;
        EXPECT_EQ(step.window, &top);
        ++asked;
        return IDOK;
    });
    top.SetCapture();
    EXPECT_EQ(CWnd::GetCapture(), &top);
    MSG msg;
    // No input is queued, so without the hook this call would wait. The message is only fetched
    // here, not dispatched.
    ASSERT_TRUE(::GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_LBUTTONUP);
    EXPECT_EQ(msg.hwnd, top.m_hWnd);
    ::ReleaseCapture();
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_EQ(asked, 1);
}

TEST_F(WndTest, FocusMessages)
{
    // Logs the focus changes without passing them to the base class.
    struct FocusWnd : LogWnd {
        using LogWnd::LogWnd;
        void OnSetFocus(CWnd*) override { g_log.push_back(m_name + ":set"); }
        void OnKillFocus(CWnd*) override { g_log.push_back(m_name + ":kill"); }
    };
    LogWnd parent("P");
    ASSERT_TRUE(parent.MakeTop());
    FocusWnd a("A"), b("B");
    ASSERT_TRUE(a.Make(&parent, 1));
    ASSERT_TRUE(b.Make(&parent, 2));
    a.SetFocus();
    EXPECT_EQ(CWnd::GetFocus(), &a);
    b.SetFocus();
    EXPECT_EQ(CWnd::GetFocus(), &b);
    // The window losing the focus is told before the one gaining it. The first SetFocus logs no
    // loss, since neither recorder had the focus yet.
    EXPECT_EQ(g_log, (std::vector<std::string>{"A:set", "A:kill", "B:set"}));
}

} // namespace
