// The animator on a real element window: settings read from the element's
// record, the window shown, hidden and moved in its parent. The timers are
// fired by hand, so no time passes.
#include "media/PresentationMode.h"
#include "media/WndElementAnimator.h"
#include "platform/ui/Wnd.h"
#include "store/DataChunk.h"

#include <gtest/gtest.h>

namespace {

// A visible 640 by 480 parent with a 40 by 30 element at (100, 80). The element is made without
// WS_VISIBLE, so when a test finds it visible, something has shown it since.
struct Page {
    Page()
    {
        parent.CreateEx(0, nullptr, "Page", WS_POPUP | WS_VISIBLE, CRect(0, 0, 640, 480), nullptr, 0);
        element.Create(nullptr, "", WS_CHILD, CRect(100, 80, 140, 110), &parent, 6000);
    }
    // GetWindowRect answers in screen coordinates; turned into the parent's client coordinates,
    // the result compares directly with the rectangle given to Create.
    CRect Place() const
    {
        CRect rc;
        element.GetWindowRect(&rc);
        parent.ScreenToClient(&rc);
        return rc;
    }
    // The parent is declared first, so the element, declared after it, is destroyed before it.
    CWnd parent;
    CWnd element;
};

// The writer mode query is shared by the whole program, so each test puts back the one it found
// and resets the flag. The flag is static because the query is a lambda without captures.
class WndElementAnimator : public ::testing::Test {
protected:
    void SetUp() override { previous = SetPresentationWriterModeQuery([] { return writer; }); }
    void TearDown() override
    {
        SetPresentationWriterModeQuery(previous);
        writer = FALSE;
    }
    static inline BOOL writer = FALSE;
    WriterModeQuery previous;
};

CDataChunk Record(std::initializer_list<std::pair<int, int>> values)
{
    CDataChunk record;
    record.SetName("IMAGE");
    for (const auto& [id, value] : values)
        record.SetInt(id, value);
    return record;
}

} // namespace

TEST_F(WndElementAnimator, FliesInFromTheLeftAlongTheWindowsOwnTimers)
{
    Page page;
    CWndElementAnimator animator(page.element);
    CDataChunk record = Record({{205001, 0}, {205004, 1}, {205006, 7}, {205007, 40}});
    animator.Start(record);
    EXPECT_TRUE(page.element.IsWindowVisible());
    EXPECT_EQ(animator.GetAnimator().m_nStep, 7);
    EXPECT_EQ(animator.GetAnimator().m_nTickInterval, 40);
    EXPECT_NE(animator.GetAnimator().m_nPhaseTimer, 0u);

    animator.OnTimer(999); // the 1 ms tick: off to the left edge
    // The element is 40 wide, so a left edge of -40 puts its right edge at 0, just out of view.
    EXPECT_EQ(page.Place(), CRect(-40, 80, 0, 110));
    EXPECT_NE(animator.GetAnimator().m_nMotionTimer, 0u);
    int ticks = 0;
    // The motion timer going to 0 marks the arrival; the limit of 100 keeps a timer that is not
    // cleared from looping for ever.
    while (animator.GetAnimator().m_nMotionTimer && ticks < 100) {
        animator.OnTimer(998);
        ++ticks;
    }
    // 140 pixels in steps of 7: twenty ticks, ending exactly at home.
    EXPECT_EQ(ticks, 20);
    EXPECT_EQ(page.Place(), CRect(100, 80, 140, 110));
    EXPECT_TRUE(page.element.IsWindowVisible());
}

TEST_F(WndElementAnimator, StartDelayHoldsThePagesShowBackUntilTheTimer)
{
    Page page;
    CWndElementAnimator animator(page.element);
    CDataChunk record = Record({{205001, 2000}, {205002, 3000}});
    animator.Start(record);
    // While the delay runs, the page's own request to show the element is answered with 0.
    EXPECT_EQ(animator.IsShownAtStart(SW_SHOW), 0);
    EXPECT_FALSE(page.element.IsWindowVisible());
    animator.OnTimer(999);
    EXPECT_TRUE(page.element.IsWindowVisible());
    // The same timer id serves both phases: its first tick shows the element, its second hides it.
    animator.OnTimer(999);
    EXPECT_FALSE(page.element.IsWindowVisible());
    animator.OnTimer(4711); // another timer of the window
    EXPECT_FALSE(page.element.IsWindowVisible());
}

TEST_F(WndElementAnimator, WriterModeLeavesTheElementWhereTheAuthorPutIt)
{
    writer = TRUE;
    Page page;
    CWndElementAnimator animator(page.element);
    CDataChunk record = Record({{205001, 500}, {205004, 3}});
    // The record asks for a delay and a motion, yet neither tick moves the element, and the page
    // may show it at once: the answer is 1 where the delay test gets 0.
    animator.Start(record);
    animator.OnTimer(999);
    animator.OnTimer(998);
    EXPECT_EQ(page.Place(), CRect(100, 80, 140, 110));
    EXPECT_EQ(animator.IsShownAtStart(SW_SHOW), 1);
}
