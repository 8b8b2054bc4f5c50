/*
 * Keeps a list of command entries and a list of message entries per object and searches them in
 * the order they were added. OnCmdMsg matches kind, code and id range, and goes on searching while
 * handlers decline; DispatchMappedMessage stops at the first match. The wait cursor functions
 * share one nesting count across all targets.
 */
#include "platform/ui/CmdTarget.h"

#include "platform/ui/CmdUI.h"
#include "platform/ui/WindowApi.h"

#include <QApplication>
#include <QCursor>

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

CCmdTarget::~CCmdTarget() = default;

void CCmdTarget::AddEntry(UINT nKind, int nCode, UINT nFirst, UINT nLast, Handler handler)
{
    // Sign-extends the low 16 bits, as OnCmdMsg does, so that a code such as 0xFFFD is stored and
    // compared as -3.
    if (nKind == WM_NOTIFY)
        nCode = static_cast<short>(static_cast<WORD>(nCode));
    m_entries.push_back(Entry{nKind, nCode, nFirst, nLast, std::move(handler)});
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    UINT kind = 0;
    int code = nCode;
    // A notification comes packed, with WM_NOTIFY in the high word and its code in the low word.
    if (HIWORD(static_cast<DWORD>(nCode)) == WM_NOTIFY) {
        kind = WM_NOTIFY;
        code = static_cast<short>(LOWORD(static_cast<DWORD>(nCode)));
    } else if (nCode != CN_UPDATE_COMMAND_UI && nCode != CN_COMMAND) {
        code = static_cast<int>(static_cast<WORD>(nCode));
    }
    // Handlers may add entries while running; iterate by index.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        int entryCode = e.code;
        // Trimmed like the incoming code; the update code stays -1, so a control code 0xFFFF
        // (65535) cannot match it.
        if (kind == 0 && entryCode != CN_UPDATE_COMMAND_UI)
            entryCode = static_cast<int>(static_cast<WORD>(entryCode));
        if (e.kind != kind || entryCode != code || nID < e.first || nID > e.last)
            continue;
        if (pHandlerInfo)
            return TRUE;
        // Runs a copy, since a handler that adds entries can make the vector move and leave e
        // dangling.
        Handler h = e.handler;
        if (nCode == CN_UPDATE_COMMAND_UI && pExtra) {
            // An update handler that calls ContinueRouting lets the next
            // target decide.
            auto* cmdUI = static_cast<CCmdUI*>(pExtra);
            // Cleared first, so that a request left from an earlier handler does not count for
            // this one.
            cmdUI->m_bContinueRouting = FALSE;
            h(nID, pExtra);
            const BOOL handled = !cmdUI->m_bContinueRouting;
            cmdUI->m_bContinueRouting = FALSE;
            if (handled)
                return TRUE;
            continue;
        }
        if (h(nID, pExtra))
            return TRUE;
    }
    return FALSE;
}

BOOL CCmdTarget::DispatchMappedMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    for (size_t i = 0; i < m_messages.size(); ++i) {
        if (m_messages[i].message != message)
            continue;
        auto h = m_messages[i].handler;
        LRESULT r = h(wParam, lParam);
        if (pResult)
            *pResult = r;
        return TRUE;
    }
    return FALSE;
}

namespace {
int g_waitCount = 0;
HCURSOR g_cursorBeforeWait = nullptr;
} // namespace

// The hour-glass is the current cursor (GetCursor reports it) and covers
// every window until the last EndWaitCursor brings the earlier one back.
void CCmdTarget::BeginWaitCursor()
{
    if (!QApplication::instance())
        return;
    // Only the outermost call saves the cursor; a nested one would save the hour-glass itself.
    if (g_waitCount++ == 0)
        g_cursorBeforeWait = ::GetCursor();
    ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    // Qt stacks override cursors, so every push here needs the matching pop in EndWaitCursor.
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void CCmdTarget::EndWaitCursor()
{
    if (!QApplication::instance() || g_waitCount == 0)
        return;
    QApplication::restoreOverrideCursor();
    if (--g_waitCount == 0)
        ::SetCursor(g_cursorBeforeWait);
}

void CCmdTarget::RestoreWaitCursor()
{
    if (!QApplication::instance() || g_waitCount == 0)
        return;
    ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    if (!QApplication::overrideCursor())
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}
