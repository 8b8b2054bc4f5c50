/*
 * Keeps accelerator tables on the heap behind HACCEL handles and matches key messages against
 * them. Both creating functions enter the handle in Live(), and destroying takes it out.
 * TranslateAccelerator and FindAcceleratorCommand share FindEntry, so they agree on which entry a
 * message matches.
 */
#include "platform/ui/Accelerators.h"

#include "platform/resources/Resources.h"
#include "platform/ui/WindowApi.h"

#include <set>
#include <vector>

struct HACCEL__ {
    std::vector<ACCEL> entries;
};

namespace {
std::set<HACCEL>& Live()
{
    static std::set<HACCEL> tables;
    return tables;
}
} // namespace

HACCEL LoadAccelerators(HINSTANCE, LPCTSTR lpTableName)
{
    const platform::AcceleratorTable* t = platform::FindAcceleratorTable(platform::ResourceId::FromPointer(lpTableName));
    if (!t)
        return nullptr;
    auto* h = new HACCEL__;
    for (const auto& e : t->entries)
        h->entries.push_back(ACCEL{e.fVirt, e.key, e.cmd});
    Live().insert(h);
    return h;
}

HACCEL CreateAcceleratorTable(const ACCEL* paccel, int cAccel)
{
    if (!paccel || cAccel <= 0)
        return nullptr;
    auto* h = new HACCEL__;
    h->entries.assign(paccel, paccel + cAccel);
    Live().insert(h);
    return h;
}

BOOL DestroyAcceleratorTable(HACCEL hAccel)
{
    // Erasing comes first and guards the delete: a null, unknown or already destroyed handle is
    // not in the set and gives FALSE.
    if (!Live().erase(hAccel))
        return FALSE;
    delete hAccel;
    return TRUE;
}

namespace {

const ACCEL* FindEntry(HACCEL hAccTable, const MSG* lpMsg)
{
    // The handle is looked up by value before it is dereferenced, so a destroyed table simply
    // matches nothing.
    if (!lpMsg || !Live().count(hAccTable))
        return nullptr;
    UINT m = lpMsg->message;
    bool key = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
    bool chr = m == WM_CHAR || m == WM_SYSCHAR;
    if (!key && !chr)
        return nullptr;
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    bool alt = (m == WM_SYSKEYDOWN || m == WM_SYSCHAR) || (GetKeyState(VK_MENU) & 0x8000) != 0;
    for (const ACCEL& a : hAccTable->entries) {
        if (a.fVirt & FVIRTKEY) {
            if (!key || a.key != lpMsg->wParam)
                continue;
            // Modifiers must match exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S.
            if (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != ctrl ||
                ((a.fVirt & FALT) != 0) != alt)
                continue;
        } else {
            if (!chr || a.key != (lpMsg->wParam & 0xFF))
                continue;
            // Shift and Ctrl are not compared for character entries; of the modifiers only Alt
            // counts. The first matching entry in table order wins.
            if (((a.fVirt & FALT) != 0) != alt)
                continue;
        }
        return &a;
    }
    return nullptr;
}

} // namespace

UINT FindAcceleratorCommand(HACCEL hAccTable, const MSG* lpMsg)
{
    const ACCEL* a = FindEntry(hAccTable, lpMsg);
    return a ? a->cmd : 0;
}

int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg)
{
    const ACCEL* a = FindEntry(hAccTable, lpMsg);
    if (!a)
        return 0;
    CWnd* w = CWnd::FromHandle(hWnd);
    if (!w)
        return 0;
    // A disabled window takes no accelerator commands.
    if (!w->IsWindowEnabled())
        return 1;
    // The command goes in the low word and 1 in the high word: command 100 is sent as 0x00010064.
    w->SendMessage(WM_COMMAND, MAKEWPARAM(a->cmd, 1), 0);
    return 1;
}
