// CWnd: timers, icons and the other small services, and the modal loop.
#include "platform/ui/Wnd.h"

#include "platform/core/Codepage.h"
#include "platform/core/Modal.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Font.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WndInternal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <set>

using platform::WindowRecord;
using namespace platform::wnd;

namespace {

// Number of RunModalLoop event loops running now, nested ones included.
int g_modalDepth = 0;
// Rises with each event loop started and is not lowered when one ends, so two readings that differ
// show that a loop ran in between.
int g_modalRuns = 0;

} // namespace

// ---- Timers -----------------------------------------------------------

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer)
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return 0;
    // An id set again replaces its timer. Without this the earlier Qt timer would go on firing and
    // its callback would stay in the map.
    KillTimer(nIDEvent);
    // An interval of 0 is raised to 1 millisecond.
    int qtId = rec->startTimer(static_cast<int>(std::max<UINT>(nElapse, 1)));
    if (qtId == 0)
        return 0;
    // The two maps mirror each other: one finds the Qt timer to kill, the other finds the id from
    // Qt's number.
    rec->timers[nIDEvent] = qtId;
    rec->timerIds[qtId] = nIDEvent;
    if (lpfnTimer)
        rec->timerCallbacks[nIDEvent] = lpfnTimer;
    // Zero tells the caller of a failure, so a timer with id 0 returns 1.
    return nIDEvent ? nIDEvent : 1;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return FALSE;
    auto it = rec->timers.find(nIDEvent);
    if (it == rec->timers.end())
        return FALSE;
    // The iterator supplies the Qt id for the first two steps, so its own entry is erased after
    // them.
    rec->killTimer(it->second);
    rec->timerIds.erase(it->second);
    rec->timers.erase(it);
    rec->timerCallbacks.erase(nIDEvent);
    return TRUE;
}

// ---- Misc -------------------------------------------------------------

CMenu* CWnd::GetMenu() const
{
    WindowRecord* rec = Rec(this);
    return rec ? rec->menu : nullptr;
}

void CWnd::DragAcceptFiles(BOOL bAccept)
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return;
    rec->acceptFiles = bAccept != FALSE;
    rec->setAcceptDrops(rec->acceptFiles);
    if (bAccept)
        rec->exStyle |= WS_EX_ACCEPTFILES;
    else
        rec->exStyle &= ~WS_EX_ACCEPTFILES;
}

int CWnd::GetScrollPos(int nBar) const
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return 0;
    auto it = rec->scrollPos.find(nBar);
    return it == rec->scrollPos.end() ? 0 : it->second;
}

int CWnd::SetScrollPos(int nBar, int nPos, BOOL)
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return 0;
    int old = GetScrollPos(nBar);
    // A bar with no range set is limited to 0..100 here, while GetScrollRange reports 0..0 for it.
    auto range = rec->scrollRange.count(nBar) ? rec->scrollRange[nBar] : std::make_pair(0, 100);
    // std::clamp needs its lower bound first, hence the min and max: a range given as 10..0 with
    // nPos 25 stores 10.
    rec->scrollPos[nBar] = std::clamp(nPos, std::min(range.first, range.second), std::max(range.first, range.second));
    return old;
}

void CWnd::GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const
{
    WindowRecord* rec = Rec(this);
    std::pair<int, int> range{0, 0};
    if (rec && rec->scrollRange.count(nBar))
        range = rec->scrollRange[nBar];
    if (lpMinPos)
        *lpMinPos = range.first;
    if (lpMaxPos)
        *lpMaxPos = range.second;
}

void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL)
{
    WindowRecord* rec = Rec(this);
    // A stored position is not brought into the new range until the next SetScrollPos.
    if (rec)
        rec->scrollRange[nBar] = {nMinPos, nMaxPos};
}

void CWnd::ShowScrollBar(UINT, BOOL) {}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    return platform::ShowMessageBox(this, CString(lpszText), lpszCaption ? CString(lpszCaption) : CString(), nType);
}

BOOL CWnd::FlashWindow(BOOL)
{
    if (WindowRecord* rec = Rec(this))
        QApplication::alert(rec->TopWidget());
    return TRUE;
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon)
{
    HICON& slot = bBigIcon ? m_hIconBig : m_hIconSmall;
    HICON old = slot;
    slot = hIcon;
    WindowRecord* rec = Rec(this);
    // Either size replaces the one icon of the Qt window, so the last one set shows. A null icon
    // empties the slot but leaves the shown icon as it is.
    if (rec && rec->host && hIcon)
        rec->host->setWindowIcon(QIcon(QPixmap::fromImage(platform::IconToImage(hIcon))));
    return old;
}

HICON CWnd::GetIcon(BOOL bBigIcon) const
{
    return bBigIcon ? m_hIconBig : m_hIconSmall;
}

// ---- Modal loops ------------------------------------------------------

namespace platform {
int ModalDepth() { return g_modalDepth; }
int ModalRunCount() { return g_modalRuns; }
} // namespace platform

int CWnd::RunModalLoop(DWORD)
{
    // This copy of the flag outlives the object, which a handler may destroy while the loop runs.
    auto alive = m_pAlive;
    // EndModalLoop was called before the loop began, for example during set-up. Its result is
    // returned without entering a loop, and the flag is cleared for the next run.
    if (m_bModalEnded) {
        m_bModalEnded = false;
        return m_nModalResult;
    }
    QEventLoop loop;
    // The loop lives on this stack frame. EndModalLoop reaches it through this pointer, which is
    // cleared once exec returns.
    m_pModalLoop = &loop;
    m_bInModalLoop = true;
    ++g_modalDepth;
    ++g_modalRuns;
    loop.exec(QEventLoop::DialogExec);
    --g_modalDepth;
    // The object is gone, so no member may be touched; the global depth has already been put
    // right.
    if (!*alive)
        return -1;
    m_pModalLoop = nullptr;
    m_bInModalLoop = false;
    // Left set, this would make the next run return at once with the old result.
    m_bModalEnded = false;
    return m_nModalResult;
}

void CWnd::EndModalLoop(int nResult)
{
    // Result and flag are stored first, so that the call also counts when no loop is running yet.
    m_nModalResult = nResult;
    m_bModalEnded = true;
    if (m_pModalLoop)
        static_cast<QEventLoop*>(m_pModalLoop)->exit(nResult);
}

BOOL CWnd::ContinueModal() const
{
    // Turns false as soon as EndModalLoop is called, even though exec has not returned yet.
    return m_bInModalLoop && !m_bModalEnded;
}
