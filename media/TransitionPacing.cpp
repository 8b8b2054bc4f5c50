#include "media/TransitionPacing.h"

#include "media/MonotonicStopwatch.h"
#include "platform/core/WinThread.h"

namespace {

CTransitionStopwatch* g_pStopwatch = nullptr;

CTransitionPacing::Presenter& PresenterSlot()
{
    static CTransitionPacing::Presenter presenter;
    return presenter;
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
    if (PresenterSlot())
        PresenterSlot()();
}

void CTransitionPacing::PrepareSteps()
{
    m_dwLastSlack = 0xFFFFFFFFu;
    m_bClockRunning = FALSE;
    m_dStepCount = static_cast<double>(m_nStepCount);
    m_dStepTime = m_nStepCount != 0 ? m_dDuration / m_dStepCount : 0.0;
}

void CTransitionPacing::StartStep()
{
    if (m_bClockRunning)
        return;
    GetStopwatch().Start();
    m_bClockRunning = TRUE;
}

DWORD CTransitionPacing::EndStep()
{
    Present();
    CTransitionStopwatch& stopwatch = GetStopwatch();
    if (!m_bClockRunning) {
        stopwatch.Start();
        m_bClockRunning = TRUE;
    }
    m_dwLastSlack = stopwatch.WaitUntil(m_dStepTime);
    stopwatch.Advance(m_dStepTime);
    return m_dwLastSlack;
}

void CTransitionPacing::RaiseThreadPriority()
{
    const int nPriority = GetThreadPriority(GetCurrentThread());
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
    return static_cast<int>(x * n);
}
