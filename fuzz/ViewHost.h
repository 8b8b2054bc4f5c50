// What the targets that take a page's elements into a view share: a page
// host that owns a real view window and says the course is being read, and
// the leak report kept quiet about the font set-up of the windowing library
// (made once, for the first window, and kept to the end of the process on
// purpose). Include it from one source file of a target only.
#pragma once

#include "platform/ui/Wnd.h"
#include "store/model/PageHost.h"

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

namespace fuzzview {

class Host : public CPageHost {
public:
    Host() { view.CreateEx(0, nullptr, "fuzz", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr); }
    BOOL HasWindow() const override { return TRUE; }
    CWnd* GetViewWindow() const override { return const_cast<CWnd*>(&view); }
    BOOL IsReaderMode() const override { return TRUE; }
    CWnd view;
};

// The same host that also tells its client area, as the picture elements
// ask it to fit a picture to the page.
class SizedHost : public Host {
public:
    CRect GetClientRect() const override { return CRect(0, 0, 640, 480); }
};

} // namespace fuzzview
