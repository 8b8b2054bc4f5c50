/*
 * Spreads the steps of a drawing loop over a set duration by waiting on a stopwatch. PrepareSteps
 * clears the plan, the first StartStep starts the clock, and the three calls that end a step share
 * WaitForStep, which shows the step, measures its cost, chooses the wait and moves the stopwatch
 * on by it. The stopwatch and the presenter are kept outside the instance and can be swapped; each
 * setter hands back the previous one so that the caller can put it back.
 */
#include "media/TransitionPacing.h"

#include "media/MonotonicStopwatch.h"
#include "platform/core/WinThread.h"

#include <algorithm>

namespace {

// Not owned: whoever installs a stopwatch must keep it alive until it is replaced.
CTransitionStopwatch* g_pStopwatch = nullptr;

CTransitionPacing::Presenter& PresenterSlot()
{
    // Built on first use, so it is ready even for a caller that runs during static initialization.
    static CTransitionPacing::Presenter presenter;
    return presenter;
}

double MiddleOf(const double (&v)[3])
{
    // For 5, 9, 6 the inner terms are 5 and min(9, 6) = 6, so the result is 6.
    return std::max(std::min(v[0], v[1]), std::min(std::max(v[0], v[1]), v[2]));
}

} // namespace

CTransitionPacing& CTransitionPacing::Get()
{
    static CTransitionPacing pacing;
    return pacing;
}

CTransitionStopwatch* CTransitionPacing::SetStopwatch(CTransitionStopwatch* pStopwatch)
{
    CTransitionStopwatch* previous = g_pStopwatch;
    g_pStopwatch = pStopwatch;
    return previous;
}

CTransitionStopwatch& CTransitionPacing::GetStopwatch()
{
    static CMonotonicStopwatch monotonic;
    return g_pStopwatch ? *g_pStopwatch : monotonic;
}

CTransitionPacing::Presenter CTransitionPacing::SetPresenter(Presenter presenter)
{
    Presenter previous = std::move(PresenterSlot());
    PresenterSlot() = std::move(presenter);
    return previous;
}

void CTransitionPacing::Present()
{
    // Calling an empty std::function would throw.
    if (PresenterSlot())
        PresenterSlot()();
}

void CTransitionPacing::PrepareSteps()
{
    m_dwLastSlack = 0xFFFFFFFFu;
    m_bClockRunning = FALSE;
    m_dStepCount = static_cast<double>(m_nStepCount);
    m_dStepTime = m_nStepCount != 0 ? m_dDuration / m_dStepCount : 0.0;
    m_dPlanned = 0.0;
    m_dStepBegan = 0.0;
    m_dStepCosts[0] = m_dStepCosts[1] = m_dStepCosts[2] = 0.0;
    m_nStepsCosted = 0;
    m_dStepCostEstimate = 0.0;
    m_bOutOfTime = FALSE;
}

void CTransitionPacing::StartClock()
{
    GetStopwatch().Start();
    m_bClockRunning = TRUE;
    m_dPlanned = 0.0;
    m_dStepBegan = 0.0;
}

void CTransitionPacing::StartStep()
{
    if (!m_bClockRunning)
        StartClock();
}

DWORD CTransitionPacing::EndStep()
{
    return WaitForStep(Wait::Step);
}

DWORD CTransitionPacing::EndLastStep()
{
    return WaitForStep(Wait::Last);
}

DWORD CTransitionPacing::EndStepBeforeLast()
{
    return WaitForStep(Wait::BeforeLast);
}

DWORD CTransitionPacing::WaitForStep(Wait kind)
{
    Present();
    CTransitionStopwatch& stopwatch = GetStopwatch();
    if (!m_bClockRunning)
        StartClock();
    // From when the step before was due: now, and when the plan's time is up.
    const double now = stopwatch.Elapsed();
    m_dStepCosts[2] = m_dStepCosts[1];
    m_dStepCosts[1] = m_dStepCosts[0];
    m_dStepCosts[0] = std::max(0.0, now - m_dStepBegan);
    ++m_nStepsCosted;
    // Until three steps are measured, the zeros from PrepareSteps would pull the middle down:
    // costs 8, 0, 0 would give 0.
    m_dStepCostEstimate = m_nStepsCosted < 3 ? m_dStepCosts[0] : MiddleOf(m_dStepCosts);
    const double left = std::max(0.0, m_dDuration - m_dPlanned);
    double wait = std::min(m_dStepTime, left);
    // One more step and the final one would end past the duration: the
    // final one comes next.
    const double nextStart = m_dPlanned + std::max(wait, now);
    // With duration 100, 60 planned, step time 10, now 25 and a cost of 10, the next step starts
    // at 85 and two more would end at 105, so time is up. The wait becomes 40 - 10 = 30 and ends
    // at 90, leaving 10 for the final frame.
    m_bOutOfTime = kind == Wait::BeforeLast ||
                   (kind == Wait::Step && m_dStepCostEstimate > 0.0 && nextStart + 2.0 * m_dStepCostEstimate > m_dDuration);
    if (kind == Wait::Last)
        wait = left;
    else if (m_bOutOfTime)
        wait = std::max(0.0, left - m_dStepCostEstimate);
    m_dwLastSlack = stopwatch.WaitUntil(wait);
    // Moves on by the planned wait, not by the time really spent, so any overshoot shows up in
    // m_dStepBegan and shortens the next wait.
    stopwatch.Advance(wait);
    m_dPlanned += wait;
    m_dStepBegan = stopwatch.Elapsed();
    return m_dwLastSlack;
}

void CTransitionPacing::RaiseThreadPriority()
{
    // The effect's time runs from before the boost, which can take a while.
    StartStep();
    const int nPriority = GetThreadPriority(GetCurrentThread());
    // Without a known priority to go back to there is no boost, and m_bBoosted stays FALSE so that
    // RestoreThreadPriority does nothing.
    if (nPriority == THREAD_PRIORITY_ERROR_RETURN)
        return;
    m_nSavedPriority = nPriority;
    m_bBoosted = TRUE;
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
}

void CTransitionPacing::RestoreThreadPriority()
{
    if (!m_bBoosted)
        return;
    SetThreadPriority(GetCurrentThread(), m_nSavedPriority);
    m_nSavedPriority = THREAD_PRIORITY_ERROR_RETURN;
    m_bBoosted = FALSE;
}

double CTransitionPacing::GetAspectRatio(const CRect& rc)
{
    const int w = rc.Width();
    return w != 0 ? static_cast<double>(rc.Height()) / static_cast<double>(w) : 0.0;
}

int CTransitionPacing::ScaleToInt(double x, int n)
{
    // The cast drops the fraction toward zero: 0.75 * -3 = -2.25 becomes -2.
    return static_cast<int>(x * n);
}
