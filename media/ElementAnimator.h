// CElementAnimator: gives an image element a timed life on the page: it
// appears after a delay, stays for a set time, disappears, waits and starts
// again, and can fly in from outside the page along one of eight paths and
// fly out along another. Timer 999 of the element's window runs the phases,
// timer 998 the motion steps. Its seven settings live in the element's
// record (205001-205007).
#pragma once

#include "platform/core/Rect.h"
#include "platform/core/Types.h"

class CAnimationTarget;
class CDataChunk;
class CFile;

constexpr UINT_PTR ANIMATOR_PHASE_TIMER = 999;
constexpr UINT_PTR ANIMATOR_MOTION_TIMER = 998;

constexpr int DC_ANIMATE_START_DELAY = 205001;
constexpr int DC_ANIMATE_VISIBLE_TIME = 205002;
constexpr int DC_ANIMATE_REPEAT_PAUSE = 205003;
constexpr int DC_ANIMATE_ENTRY = 205004;
constexpr int DC_ANIMATE_EXIT = 205005;
constexpr int DC_ANIMATE_STEP = 205006;
constexpr int DC_ANIMATE_TICK = 205007;

class CElementAnimator {
public:
    CElementAnimator() = default;
    virtual ~CElementAnimator() = default;

    // Binds the element's window (a null target is ignored).
    void SetWindow(CAnimationTarget* pTarget);
    void UpdateDataChunk(int nDirection, CDataChunk* pChunk);
    void Start();
    void Stop() {}
    void OnTimer(UINT_PTR nTimer);
    int IsShownAtStart(int nShowCommand) const;
    void PrepareEntry();
    // The entry start as a rectangle of the window's size; sets the
    // distances still to go.
    CRect ComputeEntryStart();
    // The script library of exported animated pages.
    void WriteAnimationScript(CFile& file) const;

    int m_nStartDelay = -1;
    int m_nVisibleTime = -1;
    int m_nRepeatPause = -1;
    int m_nEntryMotion = 0;
    int m_nExitMotion = 0;
    int m_nTickInterval = 50;
    int m_nStep = 5;
    int m_nRemainX = 0;
    int m_nRemainY = 0;
    CRect m_rcHome;
    int m_bEntryEnabled = 0;
    int m_bExitEnabled = 0;
    int m_bEntryMoving = 0;
    UINT_PTR m_nPhaseTimer = 0;
    UINT_PTR m_nMotionTimer = 0;
    CAnimationTarget* m_pWindow = nullptr;
    int m_bDelayPhase = 0;
    int m_bVisiblePhase = 0;
    int m_bPausePhase = 0;

private:
    BOOL HasEntry() const { return m_nEntryMotion >= 1 && m_nEntryMotion <= 8; }
    BOOL HasExit() const { return m_nExitMotion >= 1 && m_nExitMotion <= 8; }
    void ClearPhases() { m_bDelayPhase = m_bVisiblePhase = m_bPausePhase = 0; }
    void SetPhaseTimer(int nMilliseconds);
    void KillPhaseTimer();
    void StartMotion();
    void KillMotion();
    void MoveHome();
    void MoveBy(int dx, int dy);
    void OnPhase();
    void OnMotion();
    void EndEntry();
};
