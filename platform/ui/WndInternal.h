// What the parts of CWnd (Wnd.cpp and Wnd<Part>.cpp) share. Internal to
// platform/: only code of the platform library includes this header.
#pragma once

#include "platform/ui/WindowRecord.h"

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

// The top-level windows, in creation order.
std::vector<WindowRecord*>& TopLevels();

} // namespace platform::wnd
