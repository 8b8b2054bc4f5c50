/*
 * Drives a CElementAnimator through a fake window that records what it is told instead of drawing.
 * The timing and motion tests set the animator's fields, call Start and then play the clock
 * themselves through OnTimer: id 999 ends a delay, a visible time or a pause, and id 998 makes one
 * motion step. The checks read the window's rectangle, shown flag and map of running timers, so no
 * real time passes. The fixture swaps the shared writer-mode query for one that answers FALSE and
 * puts the former one back afterwards.
 */
#include "media/AnimationTarget.h"
#include "media/ElementAnimator.h"
#include "media/PresentationMode.h"
#include "platform/core/MemFile.h"
#include "store/DataChunk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace {

// A window of 40 x 30 at (100, 80) in a 640 x 480 parent, with timers that
// the test fires by hand.
class FakeWindow : public CAnimationTarget {
public:
    CRect GetRectInParent() const override { return rc; }
    CRect GetParentRect() const override { return CRect(0, 0, 640, 480); }
    void Show(BOOL bShow) override { shown = bShow; }
    void MoveTo(const CRect& r) override
    {
        rc = r;
        ++moves;
    }
    // A timer set again under the same id only replaces its interval, and OnTimer calls leave the
    // entry in place. It goes away through KillTimer alone, so an empty map proves that the
    // animator stopped its timers.
    UINT_PTR SetTimer(UINT_PTR nId, UINT nElapse) override
    {
        timers[nId] = nElapse;
        return nId;
    }
    void KillTimer(UINT_PTR nId) override { timers.erase(nId); }
    bool Has(UINT_PTR nId, UINT ms) const
    {
        auto it = timers.find(nId);
        return it != timers.end() && it->second == ms;
    }

    CRect rc{100, 80, 140, 110};
    BOOL shown = FALSE;
    int moves = 0;
    std::map<UINT_PTR, UINT> timers;
};

class ElementAnimator : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = SetPresentationWriterModeQuery([] { return FALSE; });
        animator.SetWindow(&window);
    }
    void TearDown() override { SetPresentationWriterModeQuery(previous); }
    // Fires the motion timer until it stops (or n ticks).
    int RunMotion(int nMax = 1000)
    {
        int n = 0;
        while (window.timers.count(998) && n < nMax) {
            animator.OnTimer(998);
            ++n;
        }
        return n;
    }

    FakeWindow window;
    CElementAnimator animator;
    WriterModeQuery previous;
};

} // namespace

TEST_F(ElementAnimator, DefaultsOnlyShowTheElement)
{
    EXPECT_EQ(animator.IsShownAtStart(5), 1);
    animator.Start();
    EXPECT_TRUE(window.shown);
    EXPECT_TRUE(window.timers.empty());
    EXPECT_EQ(animator.m_nVisibleTime, -1);
}

TEST_F(ElementAnimator, DelayThenVisibleThenHiddenForGood)
{
    // One timer id serves both phases: 2000 ms hidden, then the same id is set to 3000 ms while
    // shown, and the second tick kills it.
    animator.m_nStartDelay = 2000;
    animator.m_nVisibleTime = 3000;
    EXPECT_EQ(animator.IsShownAtStart(5), 0);
    animator.Start();
    EXPECT_FALSE(window.shown);
    EXPECT_TRUE(window.Has(999, 2000));
    animator.OnTimer(999);
    EXPECT_TRUE(window.shown);
    EXPECT_TRUE(window.Has(999, 3000));
    animator.OnTimer(999);
    EXPECT_FALSE(window.shown);
    EXPECT_TRUE(window.timers.empty());
    animator.OnTimer(12345); // not ours
    EXPECT_FALSE(window.shown);
}

TEST_F(ElementAnimator, RepeatKeepsTheElementShownThroughThePause)
{
    animator.m_nVisibleTime = 1000;
    animator.m_nRepeatPause = 500;
    animator.Start();
    EXPECT_TRUE(window.shown);
    EXPECT_TRUE(window.Has(999, 1000));
    for (int round = 0; round < 3; ++round) {
        animator.OnTimer(999);
        EXPECT_TRUE(window.shown);
        EXPECT_TRUE(window.Has(999, 500));
        animator.OnTimer(999);
        EXPECT_TRUE(window.shown);
        EXPECT_TRUE(window.Has(999, 1000));
    }
}

TEST_F(ElementAnimator, FlyInFromTheLeftEndsExactlyAtHome)
{
    // Even with no delay the entry motion waits for one tick: the 0 turns into a 1 ms timer.
    animator.m_nStartDelay = 0;
    animator.m_nEntryMotion = 1;
    animator.Start();
    EXPECT_TRUE(window.shown);
    EXPECT_EQ(window.rc, CRect(-40, 80, 0, 110)) << "waits beyond the edge, never at home, until the first tick";
    EXPECT_TRUE(window.Has(999, 1));
    // This tick only swaps timer 999 for the 50 ms motion timer; the first step of 5 comes with
    // the next one, from -40 to -35.
    animator.OnTimer(999);
    EXPECT_EQ(window.rc.left, -40);
    EXPECT_TRUE(window.Has(998, 50));
    EXPECT_FALSE(window.timers.count(999));
    animator.OnTimer(998);
    EXPECT_EQ(window.rc.left, -35);
    // One step is already made, so 27 ticks remain; the one that lands on 100 also kills the
    // timer.
    const int ticks = RunMotion();
    EXPECT_EQ(window.rc, CRect(100, 80, 140, 110));
    EXPECT_EQ(ticks + 1, 28); // 140 pixels: 28 steps of 5
    EXPECT_TRUE(window.timers.empty());
}

TEST_F(ElementAnimator, DiagonalEntryStartsBeyondAnEdgeAndLandsHome)
{
    struct Case {
        int path;
        int dx, dy; // the direction of the move
    } cases[] = {{5, 1, 1}, {6, -1, -1}, {7, 1, -1}, {8, -1, 1}};
    for (const Case& c : cases) {
        FakeWindow w;
        CElementAnimator a;
        a.SetWindow(&w);
        a.m_nEntryMotion = c.path;
        a.m_nVisibleTime = 1000;
        a.Start();
        a.OnTimer(999); // the delay of 1 ms ends: the flight starts
        const CRect start = w.rc;
        EXPECT_TRUE(start.right <= 0 || start.bottom <= 0 || start.left >= 640 || start.top >= 480) << c.path;
        // The start must lie against the direction of travel: with dx = 1 left of x = 100, with dx
        // = -1 right of it.
        EXPECT_GT((100 - start.left) * c.dx, 0) << c.path;
        // Equal offsets on both axes let steps of equal size reach x = 100 and y = 80 on the same
        // tick.
        EXPECT_EQ(std::abs(100 - start.left), std::abs(80 - start.top)) << c.path << ": whole diagonal steps";
        int n = 0;
        while (w.timers.count(998) && n++ < 1000)
            a.OnTimer(998);
        EXPECT_EQ(w.rc, CRect(100, 80, 140, 110)) << c.path;
        EXPECT_TRUE(w.Has(999, 1000)) << c.path << ": then the visible time";
    }
}

TEST_F(ElementAnimator, ExitDownThenHomeAndHidden)
{
    animator.m_nVisibleTime = 1000;
    animator.m_nExitMotion = 4;
    animator.Start();
    EXPECT_TRUE(window.shown);
    animator.OnTimer(999); // visible time over: fly out
    EXPECT_TRUE(window.Has(998, 50));
    int n = 0;
    while (window.timers.count(998) && n++ < 1000) {
        const CRect before = window.rc;
        animator.OnTimer(998);
        // The last tick brings the window home instead of moving it down, so the step is checked
        // only while the timer still runs.
        if (window.timers.count(998)) {
            EXPECT_EQ(window.rc.top, before.top + 5);
        }
    }
    EXPECT_FALSE(window.shown);
    EXPECT_EQ(window.rc, CRect(100, 80, 140, 110));
    // (400 + 4) / 5 gives 80 steps, rounded up, to take the top from 80 to 480, the parent's lower
    // edge; one more tick hides the window and takes it home, 81 in all.
    EXPECT_EQ(n, (480 - 80 + 4) / 5 + 1);
}

TEST_F(ElementAnimator, WriterModeKeepsElementsStill)
{
    SetPresentationWriterModeQuery([] { return TRUE; });
    // Outside writer mode this delay would arm timer 999, so the empty map shows that Start held
    // back.
    animator.m_nStartDelay = 100;
    animator.Start();
    EXPECT_TRUE(window.timers.empty());
    EXPECT_EQ(window.moves, 0);
    animator.OnTimer(999);
    EXPECT_FALSE(window.shown);
    // The page's own show is let through, so the author can reach it.
    EXPECT_EQ(animator.IsShownAtStart(5), 1);
}

TEST_F(ElementAnimator, RecordRoundTripAndScript)
{
    // Each value equals its variable id minus 205000, so two fields stored under each other's id
    // would fail.
    animator.m_nStartDelay = 1;
    animator.m_nVisibleTime = 2;
    animator.m_nRepeatPause = 3;
    animator.m_nEntryMotion = 4;
    animator.m_nExitMotion = 5;
    animator.m_nStep = 6;
    animator.m_nTickInterval = 7;
    CDataChunk chunk;
    // 1 as the first argument writes the fields into the chunk; 0, further down, reads them from
    // it.
    animator.UpdateDataChunk(1, &chunk);
    for (int id = 205001; id <= 205005; ++id) {
        int v = 0;
        ASSERT_TRUE(chunk.GetInt(id, v));
        EXPECT_EQ(v, id - 205000);
    }
    int v = 0;
    chunk.GetInt(205006, v);
    EXPECT_EQ(v, 6);
    chunk.GetInt(205007, v);
    EXPECT_EQ(v, 7);
    CElementAnimator back;
    CDataChunk partial;
    partial.SetInt(205002, 9000);
    back.UpdateDataChunk(0, &partial);
    EXPECT_EQ(back.m_nVisibleTime, 9000);
    EXPECT_EQ(back.m_nStep, 5) << "missing variables keep their value";
    back.UpdateDataChunk(0, &chunk);
    EXPECT_EQ(back.m_nTickInterval, 7);

    CMemFile file;
    animator.WriteAnimationScript(file);
    const ULONGLONG n = file.GetLength();
    std::string text(static_cast<size_t>(n), '\0');
    file.SeekToBegin();
    file.Read(text.data(), static_cast<UINT>(n));
    for (const char* line : {"function animatedObject(elementName, speed, steps, endRoutines, route)\r\n",
                             "function setRouteObject(route) \r\n", "function moveToObject(left, top)\r\n",
                             "function MoveIntoPlace()\r\n", "function initAnimation() \r\n",
                             "animatedObjects[elementName] = this;", "setTimeout(", "document.all",
                             "Netscape"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}
