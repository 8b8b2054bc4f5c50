// What the modal windows (dialogs, property sheets) share while they run:
// a mode that holds the mouse ends (CancelModes), the owner's top-level
// window is disabled, the test hook may answer the
// window once it exists, and at the end the window goes and the owner gets
// its input and activation back.
#pragma once

#include "platform/ui/Wnd.h"

#include <functional>
#include <optional>

namespace platform {

class ModalOwner {
public:
    // The parent given, or the main window; disables its top-level window.
    // Where a modal window blocks that window already, the modal window
    // that blocks it is the parent.
    explicit ModalOwner(CWnd* pParentWnd);
    ModalOwner(const ModalOwner&) = delete;
    ModalOwner& operator=(const ModalOwner&) = delete;

    CWnd* Parent() const { return m_pParent; }
    // The modal window could not be made: the owner takes input again.
    void Release();
    // The modal window has ended: the owner takes input again, the window
    // is hidden and destroyed, and the owner is activated.
    void Finish(CWnd& modal);
    // Runs the created modal window to its end, then finishes: the test hook
    // may answer it (through endDialog), else it shows and runs its loop.
    // bEnded and nEndCode are what the window's EndDialog sets. The result is
    // the end code, IDCANCEL when it closed without one, -1 when the window
    // was destroyed meanwhile.
    int Run(CWnd& modal, UINT nTemplateId, bool& bModal, const bool& bEnded, const int& nEndCode,
            const std::function<void(int)>& endDialog);

private:
    CWnd* m_pParent = nullptr;
    CWnd* m_pTop = nullptr;
    bool m_bReenable = false;
};

// Asks the test hook about a modal window that has just been created.
std::optional<int> AskModalHookFor(CWnd& modal, UINT nTemplateId);

} // namespace platform
