#include "media/MonotonicStopwatch.h"

#include "platform/core/Timing.h"

ULONGLONG CMonotonicStopwatch::ToTicks(double dSeconds)
{
    const double ticks = dSeconds * 1e9;
    // A negative or absurd time gives no wait rather than an overflow.
    return (ticks > 0.0 && ticks < 1.8e19) ? static_cast<ULONGLONG>(ticks) : 0;
}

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
    const ULONGLONG qwTarget = ToTicks(dSeconds);
    constexpr ULONGLONG kTenth = 100000000ull;
    // Advance never moves the start past the clock; guard the subtraction anyway.
    const ULONGLONG now = Now();
    const ULONGLONG e0 = now > m_qwStart ? now - m_qwStart : 0;
    for (ULONGLONG e = e0; e < qwTarget; e = Now() - m_qwStart) {
        if (qwTarget - e > kTenth)
            ::Sleep(90);
    }
    if (qwTarget <= e0)
        return 0;
    const ULONGLONG spare = qwTarget - e0;
    return spare > 0xFFFFFFFEull ? 0xFFFFFFFEu : static_cast<DWORD>(spare);
}

void CMonotonicStopwatch::Advance(double dSeconds)
{
    if (m_bRunning)
        m_qwStart += ToTicks(dSeconds);
}

double CMonotonicStopwatch::Elapsed()
{
    if (!m_bRunning)
        return 0.0;
    // Signed: the start may lie ahead of the clock after an early wake-up.
    return static_cast<double>(static_cast<LONGLONG>(Now() - m_qwStart)) / 1e9;
}
