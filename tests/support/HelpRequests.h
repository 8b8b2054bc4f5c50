// The help requests of a test (file, command, keyword of HELP_KEY) instead
// of the help window, and a click on a dialog's button as the user makes it.
#pragma once

#include "platform/ui/HelpEngine.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/Wnd.h"

#include <string>
#include <vector>

namespace testsupport {

class HelpRequests {
public:
    struct Call {
        std::string file;
        UINT command;
        std::string keyword;
    };
    HelpRequests()
    {
        m_previous = platform::SetHelpViewerForTesting([this](const CString& file, UINT command, ULONG_PTR data) {
            calls.push_back({file.GetString(), command,
                             command == HELP_KEY && data ? std::string(reinterpret_cast<const char*>(data))
                                                         : std::string()});
            return true;
        });
    }
    ~HelpRequests() { platform::SetHelpViewerForTesting(m_previous); }
    HelpRequests(const HelpRequests&) = delete;
    HelpRequests& operator=(const HelpRequests&) = delete;

    std::vector<Call> calls;

private:
    platform::HelpViewer m_previous;
};

// The left button goes down and up in the middle of a dialog's control.
inline bool ClickControl(CWnd& dlg, int nId)
{
    CWnd* control = dlg.GetDlgItem(nId);
    if (!control || !control->GetSafeHwnd())
        return false;
    CRect rc;
    control->GetClientRect(&rc);
    const CPoint centre = rc.CenterPoint();
    platform::SimulateMouseButton(control->GetSafeHwnd(), WM_LBUTTONDOWN, centre);
    platform::SimulateMouseButton(control->GetSafeHwnd(), WM_LBUTTONUP, centre);
    return true;
}

} // namespace testsupport
