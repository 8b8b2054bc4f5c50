// CTransitionPacing: the pacing state every transition effect shares. Effects
// never overlap (they run on the user-interface thread and return only when
// done), so one module-wide instance serves them all: the step count and
// step time of the running effect, the slack of its last step, the
// stopwatch, and the thread priority saved while an effect runs boosted.
//
// An effect sets the step count and duration and calls PrepareSteps; then
// each step is StartStep, the drawing, and EndStep, which shows the step
// (the presenter pushes a window's surface to the screen) and waits until
// the step is due. Step i is due at the sum of the first i step times from
// the effect's first step, so time lost in one step is made up in the next
// and overshoots never add up.
//
// The effect ends at its duration whatever its late steps did to the plan:
// no wait reaches past the duration (steps whose time is up come at once,
// and count as late, so the effect strides on to its end), and the effect's
// last wait ends at the duration also when late steps left the plan short
// of it: EndLastStep after the step that completes the picture, or, where a
// final frame follows the last wait, EndStepBeforeLast, which ends that
// frame's drawing time (taken as long as the steps before) ahead of it.
// Where steps cost more than their time, the late-step rule also skips the
// steps that no longer fit: when one more step and the final one could not
// both be drawn by the duration, EndStep waits as EndStepBeforeLast does and
// sets m_bOutOfTime, and the effect draws its final frame next.
#pragma once

#include "platform/core/Rect.h"
#include "platform/core/Types.h"

#include <functional>

class CTransitionStopwatch;

class CTransitionPacing {
public:
    static CTransitionPacing& Get();

    // Replaces the stopwatch (null: the monotonic one); returns the previous
    // one that was installed (null for the monotonic one).
    static CTransitionStopwatch* SetStopwatch(CTransitionStopwatch* pStopwatch);
    static CTransitionStopwatch& GetStopwatch();
    // Called after every step is drawn, before the wait; returns the previous.
    using Presenter = std::function<void()>;
    static Presenter SetPresenter(Presenter presenter);
    static void Present();

    void PrepareSteps();
    // Starts the stopwatch at the first step after PrepareSteps; later
    // steps follow on from when the one before was due.
    void StartStep();
    // Shows the step, waits until it is due and keeps the slack.
    DWORD EndStep();
    // As EndStep, for the step that completed the picture.
    DWORD EndLastStep();
    // As EndStep, before a final frame that completes the picture.
    DWORD EndStepBeforeLast();
    void RaiseThreadPriority();
    void RestoreThreadPriority();

    static double GetAspectRatio(const CRect& rc);
    static int ScaleToInt(double x, int n);

    unsigned m_nStepCount = 0;
    double m_dDuration = 0.0;
    double m_dStepTime = 0.0;
    double m_dStepCount = 0.0;
    DWORD m_dwLastSlack = 0xFFFFFFFFu;
    int m_nSavedPriority = 0x7FFFFFFF;
    BOOL m_bBoosted = FALSE;
    BOOL m_bClockRunning = FALSE;
    // From the effect's first step, when the last step waited for was due;
    // from then, when the step now drawn began.
    double m_dPlanned = 0.0;
    double m_dStepBegan = 0.0;
    // What the last three steps cost (the last first), and what the next is
    // taken to cost: the middle one of them, so that one step the system
    // held up does not make the final frame come early.
    double m_dStepCosts[3] = {0.0, 0.0, 0.0};
    unsigned m_nStepsCosted = 0;
    double m_dStepCostEstimate = 0.0;
    // Set by a wait after which only the final frame fits before the end.
    BOOL m_bOutOfTime = FALSE;

private:
    enum class Wait { Step, Last, BeforeLast };
    DWORD WaitForStep(Wait kind);
    void StartClock();
};
