// What the parts of CWnd (Wnd.cpp and Wnd<Part>.cpp) share. Internal to
// platform/: only code of the platform library includes this header.
#pragma once

#include "platform/ui/WindowRecord.h"

#include <algorithm>
#include <vector>

namespace platform::wnd {

// The record behind a window object, or nullptr.
inline WindowRecord* Rec(const CWnd* w)
{
    return w ? WindowRecord::FromHandle(w->m_hWnd) : nullptr;
}

// The window object of a record, or nullptr.
inline CWnd* WndOf(WindowRecord* r)
{
    return r ? r->wnd : nullptr;
}

// A window's position and size as Qt can hold them: a far edge (position
// plus size) beyond the ends of int, from a damaged size in a course file,
// is brought in to the largest window Qt allows.
inline int WindowPos(int v)
{
    return std::clamp(v, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}
inline int WindowSize(int v)
{
    return std::clamp(v, 0, QWIDGETSIZE_MAX);
}

// The top-level windows, in creation order.
std::vector<WindowRecord*>& TopLevels();

} // namespace platform::wnd
