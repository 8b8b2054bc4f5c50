// CTransitionStopwatch: the stopwatch that paces the steps of a transition
// effect. It is started at the effect's first step; after drawing a step the
// effect waits until the step's time has passed since the start, then moves
// the start on to the moment that step was due, so every step is measured
// from the effect's start and small overshoots never add up. The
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
    // Moves the start dSeconds later (to when the step just waited for was
    // due), without reading the clock.
    virtual void Advance(double dSeconds) = 0;
    // Seconds since the start as Advance has moved it on: after a wait, how
    // late the step is; before one, how long the step has taken so far. A
    // stopwatch that cannot tell answers 0 (never behind).
    virtual double Elapsed() { return 0.0; }
};
