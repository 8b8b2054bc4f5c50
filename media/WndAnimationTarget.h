// CWndAnimationTarget: an element window as the animator's target.
#pragma once

#include "media/AnimationTarget.h"

class CWnd;

class CWndAnimationTarget : public CAnimationTarget {
public:
    explicit CWndAnimationTarget(CWnd* pWnd) : m_pWnd(pWnd) {}

    CRect GetRectInParent() const override;
    CRect GetParentRect() const override;
    void Show(BOOL bShow) override;
    void MoveTo(const CRect& rc) override;
    UINT_PTR SetTimer(UINT_PTR nId, UINT nElapse) override;
    void KillTimer(UINT_PTR nId) override;

private:
    // Borrowed: this class never deletes it, so the window must outlive the object or at least its
    // last call. Null is accepted and tested in the methods.
    CWnd* m_pWnd;
};
