// CMonotonicStopwatch: the program's transition stopwatch on the monotonic
// nanosecond clock. It polls the clock and gives the processor away only
// while more than a tenth of a second is left, so steps of a few
// microseconds keep their time.
#pragma once

#include "media/TransitionStopwatch.h"

class CMonotonicStopwatch : public CTransitionStopwatch {
public:
    void Start() override;
    DWORD WaitUntil(double dSeconds) override;
    void Advance(double dSeconds) override;
    double Elapsed() override;

    // Nanoseconds of the monotonic clock.
    static ULONGLONG Now();

private:
    static ULONGLONG ToTicks(double dSeconds);

    ULONGLONG m_qwStart = 0;
    BOOL m_bRunning = FALSE;
};
