/*
 * Builds the tick counts and the performance counter on one monotonic nanosecond clock, so their
 * values can be compared after scaling.
 */
#include "platform/core/Timing.h"

#include <cerrno>
#include <ctime>

namespace {

ULONGLONG MonotonicNanoseconds()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<ULONGLONG>(ts.tv_sec) * 1000000000ull + static_cast<ULONGLONG>(ts.tv_nsec);
}

} // namespace

void Sleep(DWORD dwMilliseconds)
{
    // 1500 ms is split into 1 s and 500000000 ns, as tv_nsec must stay below one second.
    timespec ts{static_cast<time_t>(dwMilliseconds / 1000), static_cast<long>(dwMilliseconds % 1000) * 1000000L};
    // A signal cuts nanosleep short and leaves the remaining time in ts, so the loop sleeps only
    // for the rest.
    while (::nanosleep(&ts, &ts) == -1 && errno == EINTR) {
    }
}

DWORD GetTickCount()
{
    // The cast keeps the low 32 bits.
    return static_cast<DWORD>(GetTickCount64());
}

ULONGLONG GetTickCount64()
{
    return MonotonicNanoseconds() / 1000000ull;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount)
{
    if (!lpPerformanceCount)
        return FALSE;
    lpPerformanceCount->QuadPart = static_cast<LONGLONG>(MonotonicNanoseconds());
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency)
{
    if (!lpFrequency)
        return FALSE;
    lpFrequency->QuadPart = 1000000000LL;
    return TRUE;
}
