#include "EffectTestSupport.h"

#include "media/TransitionPacing.h"
#include "media/TransitionSettings.h"
#include "media/TransitionStopwatch.h"
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <string>

using namespace effecttest;

namespace {

// What the fake clocks share: simulated time in seconds, the time of the
// first start, the origin steps are due from, and the step time planned at
// the first start. While one lives the pacing uses it.
class FakeClock : public CTransitionStopwatch {
public:
    FakeClock() { m_pPrevious = CTransitionPacing::SetStopwatch(this); }
    ~FakeClock() override { CTransitionPacing::SetStopwatch(m_pPrevious); }

    void Start() override
    {
        if (!bStarted) {
            first = now;
            plannedStep = CTransitionPacing::Get().m_dStepTime;
            bStarted = true;
        }
        origin = now;
    }
    void Advance(double dSeconds) override { origin += dSeconds; }

    double now = 1.0;
    double first = 0.0;
    double origin = 0.0;
    double plannedStep = 0.0;
    bool bStarted = false;

private:
    CTransitionStopwatch* m_pPrevious;
};

// A simulated clock: every step's drawing costs a share of the planned step
// time, and every wait that has time left overshoots its target by another
// share (as a real sleep or poll does). Nothing actually waits.
class SimulatedClock : public FakeClock {
public:
    SimulatedClock(double dDrawShare, double dOvershootShare) : m_dDraw(dDrawShare), m_dOvershoot(dOvershootShare) {}

    DWORD WaitUntil(double dSeconds) override
    {
        now += m_dDraw * plannedStep;
        const double due = origin + dSeconds;
        if (now >= due)
            return 0;
        const DWORD slack = static_cast<DWORD>((due - now) * 1e9) + 1;
        now = due + m_dOvershoot * plannedStep;
        return slack;
    }

private:
    double m_dDraw, m_dOvershoot;
};

} // namespace

// Each step draws in a third of its time and its wait ends a fifth of a step
// late: restarting the clock every step would make every step 1.2 step times
// long. Measured from the effect's start, the effect still ends within one
// (planned) step time of its duration.
TEST(TransitionPacing, OvershootsDoNotAddUp)
{
    for (int id = 1; id <= 16; ++id) {
        Canvas window(80, 64, kOld);
        Picture picture(64, 48);
        SimulatedClock clock(0.3, 0.2);
        AppSrand(7);
        CTransitionSettings::RunEffect(&window.dc, &picture.dc, CRect(5, 7, 69, 55), id, 0, 0.7);
        const std::string name = "effect " + std::to_string(id);
        ASSERT_TRUE(clock.bStarted) << name;
        const double elapsed = clock.now - clock.first;
        EXPECT_LE(elapsed, 0.7 + clock.plannedStep + 1e-9) << name;
        EXPECT_GE(elapsed, 0.7 - clock.plannedStep - 1e-9) << name;
    }
}

// Within one effect the stopwatch starts once; every step then waits for the
// step time counted on from when the step before was due.
TEST(TransitionPacing, StopwatchStartsOncePerEffectAndAdvancesByEachStep)
{
    Canvas window(80, 64, kOld);
    Picture picture(64, 48);
    FakeStopwatch clock;
    CTransitionSettings::RunEffect(&window.dc, &picture.dc, CRect(5, 7, 69, 55), 7, 0, 0.7); // interlace
    EXPECT_EQ(clock.starts, 1);
    ASSERT_EQ(clock.waits.size(), 32u);
    EXPECT_DOUBLE_EQ(clock.waits.front(), 0.7 / 32);
    EXPECT_NEAR(clock.advanced, 0.7, 1e-12);

    // A new effect starts the stopwatch anew.
    CTransitionSettings::RunEffect(&window.dc, &picture.dc, CRect(5, 7, 69, 55), 14, 0, 0.7);
    EXPECT_EQ(clock.starts, 2);
}

namespace {

// A clock on which drawing takes time: every frame shown (each step, and
// the final frame) costs a fixed multiple of the planned step time; waits
// end on time.
class CostlyClock : public FakeClock {
public:
    explicit CostlyClock(double dCostInSteps) : m_dCost(dCostInSteps)
    {
        m_previousPresenter = CTransitionPacing::SetPresenter([this] { now += m_dCost * plannedStep; });
    }
    ~CostlyClock() override { CTransitionPacing::SetPresenter(std::move(m_previousPresenter)); }

    DWORD WaitUntil(double dSeconds) override
    {
        const double due = origin + dSeconds;
        if (now >= due)
            return 0;
        const DWORD slack = static_cast<DWORD>((due - now) * 1e9) + 1;
        now = due;
        return slack;
    }
    double Elapsed() override { return now - origin; }

private:
    double m_dCost;
    CTransitionPacing::Presenter m_previousPresenter;
};

} // namespace

// Effects of many small steps whose every step (and final frame) costs more
// than the step time: late steps are skipped, the last frame is still the
// exact new picture, and the effect ends within one planned step time of
// its duration, not a step's cost or more after it.
TEST(TransitionPacing, StepsCostlierThanTheirTimeStillEndOnTime)
{
    struct Case {
        const char* name;
        int id, direction;
    } effects[] = {
        {"slide from the left", 1, 0}, {"slide from the upper left", 1, 1}, {"slide from the bottom", 1, 6},
        {"explode", 8, 0},             {"implode", 9, 0},                   {"zoom out", 12, 0},
        {"diagonal peel", 15, 0},      {"wipe from the right", 2, 4},       {"twisting peel", 16, 0},
        {"zoom in", 13, 0},
    };
    const CRect rc(5, 7, 69, 55);
    for (const Case& e : effects) {
        for (double cost : {1.2, 1.5, 3.0, 10.0}) {
            const std::string name = std::string(e.name) + ", steps of " + std::to_string(cost) + " step times";
            Canvas window(80, 64, kOld);
            Picture picture(rc.Width(), rc.Height());
            CostlyClock clock(cost);
            CTransitionSettings::RunEffect(&window.dc, &picture.dc, rc, e.id, e.direction, 0.7);
            ASSERT_TRUE(clock.bStarted) << name;
            const double elapsed = clock.now - clock.first;
            EXPECT_LE(elapsed, 0.7 + clock.plannedStep + 1e-9) << name;
            EXPECT_GE(elapsed, 0.7 - clock.plannedStep - 1e-9) << name;
            int wrong = 0;
            for (int y = 0; y < rc.Height(); ++y)
                for (int x = 0; x < rc.Width(); ++x)
                    wrong += window.At(rc.left + x, rc.top + y) != NewPixel(x, y) ? 1 : 0;
            EXPECT_EQ(wrong, 0) << name << ": the last frame is not the new picture";
        }
    }
}
