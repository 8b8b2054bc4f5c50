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
};
