/*
 * Sends each message box through one path: ShowMessageBox cancels running modes, asks the hook,
 * then the registered implementation, and last falls back to stderr with a default answer. The
 * AfxMessageBox functions lead into it. Hook, implementations and title are globals under one
 * mutex.
 */
#include "platform/core/Modal.h"

#include <cstdio>
#include <mutex>

namespace platform {

namespace {
std::mutex g_mutex;
ModalHook g_hook;
MessageBoxImpl g_impl = nullptr;
CancelModesImpl g_cancelModes = nullptr;
CString g_title("Brevalincoursia");
} // namespace

ModalHook SetModalHook(ModalHook hook)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    ModalHook old = std::move(g_hook);
    g_hook = std::move(hook);
    return old;
}

std::optional<int> AskModalHook(ModalStep& step)
{
    // The hook is copied and called after the lock is released; it may call back into these
    // functions, and the mutex is not recursive.
    ModalHook hook;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        hook = g_hook;
    }
    if (!hook)
        return std::nullopt;
    return hook(step);
}

void SetMessageBoxImpl(MessageBoxImpl impl)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_impl = impl;
}

void SetCancelModesImpl(CancelModesImpl impl)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_cancelModes = impl;
}

void CancelModes()
{
    CancelModesImpl impl;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        impl = g_cancelModes;
    }
    if (impl)
        impl();
}

void SetAppTitle(const CString& title)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_title = title;
}

CString GetAppTitle()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_title;
}

// The tables are indexed by the button set, one table for each default button. MB_YESNO with
// MB_DEFBUTTON2 gives second[4], IDNO. Where a set has fewer buttons, its last one is repeated; an
// unknown set is treated as a plain OK box.
int DefaultMessageBoxAnswer(UINT type)
{
    static const int first[] = {IDOK, IDOK, IDABORT, IDYES, IDYES, IDRETRY};
    static const int second[] = {IDOK, IDCANCEL, IDRETRY, IDNO, IDNO, IDCANCEL};
    static const int third[] = {IDOK, IDCANCEL, IDIGNORE, IDCANCEL, IDNO, IDCANCEL};
    UINT kind = type & MB_TYPEMASK;
    if (kind > 5)
        kind = 0;
    switch (type & MB_DEFMASK) {
    case MB_DEFBUTTON2:
        return second[kind];
    case MB_DEFBUTTON3:
        return third[kind];
    default:
        return first[kind];
    }
}

int ShowMessageBox(void* ownerWindow, const CString& text, const CString& caption, UINT type)
{
    CancelModes();
    ModalStep step;
    step.kind = ModalKind::MessageBox;
    step.text = text;
    step.caption = caption.IsEmpty() ? GetAppTitle() : caption;
    step.type = type;
    // An answer from the hook ends the call here, so no box is shown.
    if (auto answer = AskModalHook(step))
        return *answer;
    MessageBoxImpl impl;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        impl = g_impl;
    }
    if (impl)
        return impl(ownerWindow, text, step.caption, type);
    // With no implementation registered the call does not wait for a user.
    std::fprintf(stderr, "%s: %s\n", step.caption.GetString(), text.GetString());
    return DefaultMessageBoxAnswer(type);
}

} // namespace platform

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT /*nIDHelp*/)
{
    return platform::ShowMessageBox(nullptr, CString(lpszText), CString(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString text;
    // A missing string still gives a text that names its number, such as "Message 42".
    if (!text.LoadString(nIDPrompt))
        text.Format("Message %u", nIDPrompt);
    return AfxMessageBox(text, nType, nIDHelp);
}
