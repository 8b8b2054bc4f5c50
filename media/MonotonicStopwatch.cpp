#include "media/MonotonicStopwatch.h"

#include "platform/core/Timing.h"

ULONGLONG CMonotonicStopwatch::Now()
{
    LARGE_INTEGER c{};
    QueryPerformanceCounter(&c);
    return static_cast<ULONGLONG>(c.QuadPart);
}

void CMonotonicStopwatch::Start()
{
    m_qwStart = Now();
    m_bRunning = TRUE;
}

DWORD CMonotonicStopwatch::WaitUntil(double dSeconds)
{
    if (!m_bRunning)
        return 0;
    const double target = dSeconds * 1e9;
    // A negative or absurd time gives no wait rather than an overflow.
    const ULONGLONG qwTarget = (target > 0.0 && target < 1.8e19) ? static_cast<ULONGLONG>(target) : 0;
    constexpr ULONGLONG kTenth = 100000000ull;
    const ULONGLONG e0 = Now() - m_qwStart;
    for (ULONGLONG e = e0; e < qwTarget; e = Now() - m_qwStart) {
        if (qwTarget - e > kTenth)
            ::Sleep(90);
    }
    if (qwTarget <= e0)
        return 0;
    const ULONGLONG spare = qwTarget - e0;
    return spare > 0xFFFFFFFEull ? 0xFFFFFFFEu : static_cast<DWORD>(spare);
}
