// CAnimationTarget: what the element animator needs of the element it
// moves: its window's place, its parent's size, showing, hiding, moving
// with repaint, and the window's two timers. CWndAnimationTarget gives it
// for an element's window; tests give it with fakes.
#pragma once

#include "platform/core/Rect.h"
#include "platform/core/Types.h"

class CAnimationTarget {
public:
    virtual ~CAnimationTarget() = default;
    // The window's rectangle in its parent's client coordinates.
    virtual CRect GetRectInParent() const = 0;
    // The parent window's rectangle in the parent's client coordinates.
    virtual CRect GetParentRect() const = 0;
    virtual void Show(BOOL bShow) = 0;
    // Moves with repaint.
    virtual void MoveTo(const CRect& rc) = 0;
    virtual UINT_PTR SetTimer(UINT_PTR nId, UINT nElapse) = 0;
    virtual void KillTimer(UINT_PTR nId) = 0;
};
