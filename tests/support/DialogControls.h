// Driving a dialog from a test: the dialog a modal step shows, a control's
// notification sent to its dialog as the control sends it, and a child
// window of a kind found below a window.
#pragma once

#include "platform/core/Modal.h"
#include "platform/ui/Wnd.h"

namespace testsupport {

template <class T>
T* DialogOf(platform::ModalStep& step)
{
    return static_cast<T*>(static_cast<CWnd*>(step.window));
}

inline void NotifyControl(CWnd* dlg, int nId, UINT nCode = BN_CLICKED)
{
    CWnd* pItem = dlg->GetDlgItem(nId);
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(nId, nCode),
                     reinterpret_cast<LPARAM>(pItem ? pItem->GetSafeHwnd() : nullptr));
}

// The first window of class T below pParent, depth first; none when there
// is none.
template <class T>
T* FindChild(CWnd* pParent)
{
    for (CWnd* p = pParent ? pParent->GetWindow(GW_CHILD) : nullptr; p; p = p->GetWindow(GW_HWNDNEXT)) {
        if (auto* found = dynamic_cast<T*>(p))
            return found;
        if (T* deeper = FindChild<T>(p))
            return deeper;
    }
    return nullptr;
}

} // namespace testsupport
