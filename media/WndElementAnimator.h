// CWndElementAnimator: the element animator bound to an element's window,
// as the image element owns one: it reads its settings from the element's
// record when the element is loaded and runs them on the window's timers.
#pragma once

#include "media/ElementAnimator.h"
#include "media/WndAnimationTarget.h"

class CDataChunk;
class CWnd;

class CWndElementAnimator {
public:
    explicit CWndElementAnimator(CWnd& window);
    CWndElementAnimator(const CWndElementAnimator&) = delete;
    CWndElementAnimator& operator=(const CWndElementAnimator&) = delete;

    // Loads 205001-205007 from the record and starts the schedule.
    void Start(CDataChunk& record);
    void Stop() { m_animator.Stop(); }
    void OnTimer(UINT_PTR nId) { m_animator.OnTimer(nId); }
    int IsShownAtStart(int nShowCommand) const { return m_animator.IsShownAtStart(nShowCommand); }

    CElementAnimator& GetAnimator() { return m_animator; }

private:
    CWndAnimationTarget m_target;
    CElementAnimator m_animator;
};
