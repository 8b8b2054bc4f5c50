/*
 * Attach records the parent's client size and its children's rectangles, and OnParentSize places
 * the children from that record. Every resize scales the recorded layout and not the current one,
 * so rounding does not build up over many resizes. The list owns its entries, and the destructor
 * frees them.
 */
#include "foundation/ui/ChildLayoutScaler.h"

#include "platform/core/String.h"
#include "platform/ui/WindowApi.h"

CChildLayoutScaler::CChildLayoutScaler() = default;

CChildLayoutScaler::~CChildLayoutScaler()
{
    if (m_pEntries) {
        for (LayoutRectEntry* entry : *m_pEntries)
            delete entry;
        delete m_pEntries;
    }
}

void CChildLayoutScaler::OnParentRect(const RECT& rcNew)
{
    // A recorded width of 0 also means that nothing has been measured yet, so this call measures
    // and moves no child.
    if (m_nWidth == 0)
        Attach();
    else
        OnParentSize(rcNew.right - rcNew.left, rcNew.bottom - rcNew.top);
}

void CChildLayoutScaler::Attach()
{
    if (m_nWidth != 0 || !m_pParent || !m_pParent->GetSafeHwnd())
        return;
    const HWND parent = m_pParent->GetSafeHwnd();
    RECT client{};
    ::GetClientRect(parent, &client);
    m_nWidth = client.right - client.left;
    m_nHeight = client.bottom - client.top;
    // If the parent was measured at width 0, a later call gets here again; it takes the new size
    // but keeps the existing list.
    if (m_pEntries)
        return;
    m_pEntries = new std::vector<LayoutRectEntry*>;
    m_pEntries->push_back(new LayoutRectEntry{client.left, client.top, client.right, client.bottom, nullptr});
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        // GetWindowRect answers in screen coordinates; both corners are mapped to the parent's
        // client area, which is what SetWindowPos expects for a child.
        RECT rc{};
        ::GetWindowRect(child, &rc);
        ::MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&rc), 2);
        auto* entry = new LayoutRectEntry{rc.left, rc.top, rc.right, rc.bottom, child};
        char className[64] = {};
        ::GetClassName(child, className, sizeof className);
        const LONG style = ::GetWindowLong(child, GWL_STYLE);
        // The platform names the class in capitals; any letter case is a combo box.
        if (CString(className).CompareNoCase("ComboBox") == 0 && (style & 3) != 0)
            entry->bottom = entry->top - entry->bottom;
        m_pEntries->push_back(entry);
    }
}

RECT CChildLayoutScaler::ScaleEntry(const LayoutRectEntry& entry, int nRecordedWidth, int nRecordedHeight, int cx,
                                    int cy)
{
    RECT rc{};
    if (nRecordedWidth == 0 || nRecordedHeight == 0)
        return rc;
    // Multiplying first in 64 bits keeps large windows from overflowing.
    auto scale = [](LONG v, int to, int from) {
        return static_cast<LONG>(static_cast<long long>(to) * v / from);
    };
    rc.left = scale(entry.left, cx, nRecordedWidth);
    rc.top = scale(entry.top, cy, nRecordedHeight);
    rc.right = scale(entry.right, cx, nRecordedWidth);
    // A combo box recorded from 20 to 120 has bottom -100; if its top scales to 40, its bottom
    // becomes 140 and the height stays 100.
    rc.bottom = entry.bottom < 0 ? rc.top - entry.bottom : scale(entry.bottom, cy, nRecordedHeight);
    return rc;
}

void CChildLayoutScaler::OnParentSize(int cx, int cy)
{
    // A zero size, as a minimized window reports, would collapse every child, so it is ignored.
    if (!m_pEntries || cx == 0 || cy == 0 || m_nWidth == 0 || m_nHeight == 0)
        return;
    // Entry 0 is the parent's own client rectangle and has no window to move.
    for (size_t i = 1; i < m_pEntries->size(); ++i) {
        const LayoutRectEntry& entry = *(*m_pEntries)[i];
        if (!::IsWindow(entry.hWnd))
            continue;
        const RECT rc = ScaleEntry(entry, m_nWidth, m_nHeight, cx, cy);
        ::SetWindowPos(entry.hWnd, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
}
