// A window that counts the messages posted to it: a test posts one before
// work that must not run waiting messages, and reads the count after.
#pragma once

#include "platform/ui/Messages.h"
#include "platform/ui/Wnd.h"

namespace testsupport {

class PostBox : public CWnd {
public:
    static constexpr UINT kNote = WM_APP + 7;
    int handled = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kNote) {
            ++handled;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

} // namespace testsupport
