// Sleeping, tick counts and the high-resolution counter. All clocks are
// monotonic; wall-clock time belongs to CTime.
#pragma once

#include "platform/core/Handles.h"

void Sleep(DWORD dwMilliseconds);
// Milliseconds since an arbitrary start; wraps around after 49.7 days like
// the platform's, so callers subtract in DWORD.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
// Nanoseconds of the monotonic clock; the frequency is 1,000,000,000.
BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);
