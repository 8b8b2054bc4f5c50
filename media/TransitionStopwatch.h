// CTransitionStopwatch: the stopwatch that paces the steps of a transition
// effect. An effect starts it at the beginning of each step and, after
// drawing, waits until the step's time has passed since that start. The
// program's stopwatch reads the monotonic clock; tests install one of their
// own to run effects on a fake clock and look at every step's picture.
#pragma once

#include "platform/core/Types.h"

class CTransitionStopwatch {
public:
    virtual ~CTransitionStopwatch() = default;
    virtual void Start() = 0;
    // Waits until dSeconds have passed since Start and returns the clock
    // ticks (nanoseconds) that were still left when it was called: 0 when
    // the step was already late.
    virtual DWORD WaitUntil(double dSeconds) = 0;
};
