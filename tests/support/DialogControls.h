// Driving a dialog from a test: the dialog a modal step shows, and a
// control's notification sent to its dialog as the control sends it.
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

} // namespace testsupport
