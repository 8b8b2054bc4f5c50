// What the page elements' windows share: how one is restacked among the
// view's children when the page asks (ElementZOrder).
#pragma once

#include "store/model/PageElement.h"

class CWnd;

// Moves the window in the stacking order, and to pAt (view coordinates)
// when given; its size is kept and it is not activated.
void RestackElementWindow(CWnd& wnd, ElementZOrder order, const CPoint* pAt);
