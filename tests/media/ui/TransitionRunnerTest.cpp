/*
 * Checks how a transition record decides between playing its effect and copying the picture at
 * once, and which effect it plays. Each run paints the window in the old colour, plays the record
 * into it, and is then judged by the trace lines, the waits the fake clock recorded and two corner
 * pixels. The trace sink, the writer mode query and the view effects setting are shared by the
 * whole process, so the fixture swaps them in before a test and puts the old ones back after it.
 */
#include "EffectTestSupport.h"

#include "foundation/GlobalHelpers.h"
#include "foundation/RegistrySettings.h"
#include "media/PresentationMode.h"
#include "media/TransitionSettings.h"
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace effecttest;

namespace {

// Runs records on a small picture with a fake clock and collects the trace.
class TransitionRunner : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the overwrite below, since TearDown writes this value back.
        m_nViewEffects = g_regViewEffects.GetValue();
        g_regViewEffects.SetValue(1);
        m_previousSink = CTransitionSettings::SetTraceSink([this](const char* line) { trace.push_back(line); });
        m_previousMode = SetPresentationWriterModeQuery([this] { return writer; });
    }
    // The sink and the query installed in SetUp capture this fixture, so both must be replaced
    // before it is destroyed.
    void TearDown() override
    {
        CTransitionSettings::SetTraceSink(m_previousSink);
        SetPresentationWriterModeQuery(m_previousMode);
        g_regViewEffects.SetValue(m_nViewEffects);
    }
    int Run(CTransitionSettings& t, BOOL bForce)
    {
        // Without the repaint, the picture left by an earlier run would satisfy Complete() even if
        // this run drew nothing.
        window.dc.FillSolidRect(0, 0, 40, 30, kOld);
        return t.Run(&window.dc, &picture.dc, CRect(0, 0, 40, 30), bForce);
    }
    bool Complete() { return window.At(39, 29) == NewPixel(39, 29) && window.At(0, 0) == NewPixel(0, 0); }

    Canvas window{40, 30, kOld};
    Picture picture{40, 30};
    FakeStopwatch clock;
    std::vector<std::string> trace;
    // Read afresh at every query, so a test can switch the mode between two runs.
    BOOL writer = FALSE;

private:
    int m_nViewEffects = 1;
    CTransitionSettings::TraceSink m_previousSink;
    WriterModeQuery m_previousMode;
};

} // namespace

TEST_F(TransitionRunner, NewRecordAnimatesItsFirstRunOnly)
{
    CTransitionSettings t;
    t.m_nEffect = 2;
    t.m_nDirection = 4;
    EXPECT_EQ(Run(t, FALSE), 1);
    EXPECT_EQ(trace, std::vector<std::string>{"WipeBlt 4"});
    EXPECT_EQ(clock.waits.size(), 40u);
    EXPECT_EQ(t.GetPlayCount(), 0u);
    EXPECT_TRUE(Complete());

    trace.clear();
    // The clock keeps adding waits across runs, so the old 40 must go before a run without waits
    // can be recognised.
    clock.waits.clear();
    EXPECT_EQ(Run(t, FALSE), 1);
    EXPECT_TRUE(trace.empty()) << "a plain copy";
    EXPECT_TRUE(clock.waits.empty());
    EXPECT_TRUE(Complete());

    EXPECT_EQ(Run(t, TRUE), 1); // forced: animates at play count 0
    EXPECT_EQ(trace, std::vector<std::string>{"WipeBlt 4"});
}

TEST_F(TransitionRunner, EffectsOffAndWriterModeAnimateOnlyForcedRuns)
{
    CTransitionSettings t;
    t.m_nEffect = 6;
    // The four runs below take the count from 3 to 2, 1 and 0, and the last leaves it at 0 instead
    // of wrapping around.
    t.SetPlayCount(3);
    g_regViewEffects.SetValue(0);
    Run(t, FALSE);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(t.GetPlayCount(), 2u) << "the count goes down all the same";
    g_regViewEffects.SetValue(1);

    writer = TRUE;
    Run(t, FALSE);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(t.GetPlayCount(), 1u);
    Run(t, TRUE);
    EXPECT_EQ(trace, std::vector<std::string>{"CrossFadeBlt"});
    EXPECT_EQ(t.GetPlayCount(), 0u);
    Run(t, TRUE);
    EXPECT_EQ(t.GetPlayCount(), 0u);
}

TEST_F(TransitionRunner, UnknownEffectTracesItsNumberAndCopies)
{
    CTransitionSettings t;
    t.m_nEffect = 17;
    EXPECT_EQ(Run(t, FALSE), 1);
    EXPECT_EQ(trace, (std::vector<std::string>{"Transition #17", "No Effect"}));
    EXPECT_TRUE(Complete());
    EXPECT_TRUE(clock.waits.empty());

    trace.clear();
    CTransitionSettings none;
    Run(none, TRUE);
    EXPECT_EQ(trace, std::vector<std::string>{"No Effect"});
}

TEST_F(TransitionRunner, RandomModeDrawsAFreshEffectEveryRunFromTheSeededNumbers)
{
    CTransitionSettings t;
    t.m_nMode = 1;
    t.m_nEffect = 3;
    t.m_nDirection = 2;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        AppSrand(seed);
        const int effect = RandomNumber(16) + 1;
        const int direction = RandomNumber(8);
        trace.clear();
        // Seeding again makes Run draw the same numbers as the prediction above, which holds only
        // while the effect is drawn before the direction.
        AppSrand(seed);
        Run(t, TRUE);
        ASSERT_FALSE(trace.empty());
        EXPECT_EQ(trace.front(), std::string(CTransitionSettings::GetEffectTrace(effect, direction))) << seed;
        EXPECT_TRUE(Complete()) << seed;
    }
    EXPECT_EQ(t.m_nEffect, 3) << "the stored fields stay";
    EXPECT_EQ(t.m_nDirection, 2);
}

TEST_F(TransitionRunner, DispatchPassesTheTableArguments)
{
    // The step counts show the arguments: step 1 for the slides, band 1 for
    // the skips, 72 sectors for the radars; the duration spreads over them.
    struct Case {
        int effect;
        // On 40 x 30 pixels the slides take 40 steps for the longer side, and the skips take 30 /
        // 2 = 15 for rows and 40 / 2 = 20 for columns.
        size_t waits;
    } cases[] = {{1, 40}, {2, 40}, {3, 15}, {4, 20}, {10, 72}, {11, 72}, {14, 40}};
    for (const Case& c : cases) {
        CTransitionSettings t;
        t.m_nEffect = c.effect;
        t.m_dDuration = 1.0;
        clock.waits.clear();
        Run(t, TRUE);
        EXPECT_EQ(clock.waits.size(), c.waits) << c.effect;
        // Has to stop the test here, because front() on an empty vector is undefined.
        ASSERT_FALSE(clock.waits.empty());
        EXPECT_GT(clock.waits.front(), 0.0);
        EXPECT_TRUE(Complete()) << c.effect;
    }
}
