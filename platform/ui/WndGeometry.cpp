// CWnd: visibility, placement, size and stacking.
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
#include <QPointer>
#include <QEventLoop>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>
#include <cstring>
#include <set>

using platform::WindowRecord;
using namespace platform::wnd;

// ---- Visibility and geometry ------------------------------------------

namespace {

constexpr int kUnlimitedTrack = 32767;

// The sizes a top-level window may take, from its WM_GETMINMAXINFO (window
// sizes, frame included).
MINMAXINFO QueryTrackSizes(CWnd* wnd, WindowRecord* rec)
{
    MINMAXINFO mmi{};
    const int cxScreen = GetSystemMetrics(SM_CXSCREEN), cyScreen = GetSystemMetrics(SM_CYSCREEN);
    const int cxFrame = GetSystemMetrics(SM_CXFRAME), cyFrame = GetSystemMetrics(SM_CYFRAME);
    mmi.ptMaxSize = POINT{cxScreen + 2 * cxFrame, cyScreen + 2 * cyFrame};
    mmi.ptMaxPosition = POINT{-cxFrame, -cyFrame};
    mmi.ptMinTrackSize = POINT{1, 1};
    mmi.ptMaxTrackSize = POINT{kUnlimitedTrack, kUnlimitedTrack};
    if (!rec || !rec->host)
        return mmi;
    wnd->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    return mmi;
}

// Tells the toolkit, and through it the window manager, which sizes the
// user may give a top-level window whose client area is to be clientSize.
// A window without a sizing border (no WS_THICKFRAME) keeps the size the
// program gives it: the window manager is told its smallest and largest
// size are that size, so it offers neither a sizing handle nor a maximise
// button (unless the window has WS_MAXIMIZEBOX: such a window, like Zoom
// Image, is maximised and restored, so the manager must be free to size it).
// A window with a sizing border keeps to its WM_GETMINMAXINFO.
void ApplyTrackSizes(WindowRecord* rec, const MINMAXINFO& mmi, QSize clientSize)
{
    if (!rec || !rec->host)
        return;
    if (!(rec->style & (WS_THICKFRAME | WS_MAXIMIZEBOX))) {
        rec->host->setFixedSize(clientSize.expandedTo(QSize(1, 1)));
        return;
    }
    const QSize frame = rec->host->frameGeometry().size() - rec->host->size();
    // No minimum of the program's own leaves the layout's minimum in force.
    const int minW = mmi.ptMinTrackSize.x > 1 ? std::max(1, static_cast<int>(mmi.ptMinTrackSize.x) - frame.width()) : 0;
    const int minH = mmi.ptMinTrackSize.y > 1 ? std::max(1, static_cast<int>(mmi.ptMinTrackSize.y) - frame.height()) : 0;
    const bool limited = mmi.ptMaxTrackSize.x < kUnlimitedTrack || mmi.ptMaxTrackSize.y < kUnlimitedTrack;
    const int maxW = mmi.ptMaxTrackSize.x < kUnlimitedTrack ? std::max(minW, static_cast<int>(mmi.ptMaxTrackSize.x) - frame.width()) : QWIDGETSIZE_MAX;
    const int maxH = mmi.ptMaxTrackSize.y < kUnlimitedTrack ? std::max(minH, static_cast<int>(mmi.ptMaxTrackSize.y) - frame.height()) : QWIDGETSIZE_MAX;
    rec->host->setMinimumSize(minW, minH);
    rec->host->setMaximumSize(limited ? maxW : QWIDGETSIZE_MAX, limited ? maxH : QWIDGETSIZE_MAX);
}

} // namespace

BOOL CWnd::ShowWindow(int nCmdShow)
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return FALSE;
    bool was = (rec->style & WS_VISIBLE) != 0;
    bool show = nCmdShow != SW_HIDE;
    auto alive = m_pAlive;
    if (was != show) {
        SendMessage(WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        if (!*alive || !Rec(this))
            return was;
    }
    if (show)
        rec->style |= WS_VISIBLE;
    else
        rec->style &= ~WS_VISIBLE;
    if (rec->host) {
        if (show) {
            const MINMAXINFO mmi = QueryTrackSizes(this, rec);
            if (!*alive || !Rec(this))
                return was;
            ApplyTrackSizes(rec, mmi, rec->host->size());
        }
        switch (nCmdShow) {
        case SW_HIDE:
            rec->host->hide();
            break;
        case SW_SHOWMAXIMIZED:
            if (rec->host->maximumWidth() < QWIDGETSIZE_MAX || rec->host->maximumHeight() < QWIDGETSIZE_MAX) {
                // A window whose WM_GETMINMAXINFO limits its size grows to
                // that size only, whatever the desktop makes of maximising.
                rec->host->showNormal();
                rec->host->resize(rec->host->maximumSize());
            } else {
                rec->host->showMaximized();
            }
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
            rec->host->showMinimized();
            break;
        case SW_RESTORE:
            rec->host->showNormal();
            break;
        default:
            rec->host->show();
            break;
        }
        if (show && nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE && nCmdShow != SW_SHOWMINNOACTIVE)
            rec->host->activateWindow();
        rec->host->layout()->activate();
    } else if (show && rec->parentRec && rec->parentRec->showingChildren > 0 && rec->isHidden()) {
        // Shown with the others when the parent's showing ends.
        rec->parentRec->childrenToShow.emplace_back(rec);
    } else {
        if (show && !was)
            rec->SeedSurfaceFromBeneath();
        rec->setVisible(show);
    }
    rec->SizeChanged();
    return was;
}

void CWnd::BeginShowingChildren()
{
    if (WindowRecord* rec = Rec(this))
        ++rec->showingChildren;
}

void CWnd::EndShowingChildren()
{
    WindowRecord* rec = Rec(this);
    if (!rec || rec->showingChildren == 0)
        return;
    if (--rec->showingChildren == 0)
        rec->ShowWaitingChildren();
}

BOOL CWnd::IsWindowVisible() const
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return FALSE;
    for (WindowRecord* r = rec; r; r = r->parentRec)
        if (!(r->style & WS_VISIBLE))
            return FALSE;
    return TRUE;
}

BOOL CWnd::IsIconic() const
{
    WindowRecord* rec = Rec(this);
    return rec && rec->host && rec->host->isMinimized();
}

BOOL CWnd::IsZoomed() const
{
    WindowRecord* rec = Rec(this);
    return rec && rec->host && rec->host->isMaximized();
}

namespace {

// A disabled top-level window takes no input but keeps its look: the
// windows in it are not disabled themselves (a page behind a modal dialog
// shows its text as before). Input to any widget of such a window is
// dropped before it is delivered.
class TopLevelInputBlock : public QObject {
public:
    static TopLevelInputBlock& Get()
    {
        static TopLevelInputBlock* block = [] {
            auto* b = new TopLevelInputBlock;
            qApp->installEventFilter(b);
            return b;
        }();
        return *block;
    }
    void Block(QWidget* window, bool bBlock)
    {
        std::erase_if(m_blocked, [window](const QPointer<QWidget>& w) { return w.isNull() || w == window; });
        if (bBlock)
            m_blocked.emplace_back(window);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (m_blocked.empty() || !watched->isWidgetType())
            return false;
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove: {
            QWidget* window = static_cast<QWidget*>(watched)->window();
            for (const QPointer<QWidget>& w : m_blocked)
                if (w == window)
                    return true;
            return false;
        }
        default:
            return false;
        }
    }

private:
    std::vector<QPointer<QWidget>> m_blocked;
};

} // namespace

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return FALSE;
    BOOL wasDisabled = (rec->style & WS_DISABLED) ? TRUE : FALSE;
    if (bEnable)
        rec->style &= ~WS_DISABLED;
    else
        rec->style |= WS_DISABLED;
    QWidget* top = rec->TopWidget();
    if (top->isWindow())
        TopLevelInputBlock::Get().Block(top, bEnable == FALSE);
    else
        top->setEnabled(bEnable != FALSE);
    if (wasDisabled == (bEnable ? TRUE : FALSE)) {
        if (!bEnable) {
            // A disabled window loses the focus and the capture.
            if (platform::FocusRecord() == rec)
                platform::SetFocusRecord(nullptr);
            if (platform::CaptureRecord() == rec)
                ReleaseCapture();
        }
        SendMessage(WM_ENABLE, bEnable ? TRUE : FALSE);
    }
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    WindowRecord* rec = Rec(this);
    return rec && !(rec->style & WS_DISABLED);
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    SetWindowPos(nullptr, x, y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
    if (lpRect)
        MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
}

namespace {
void Restack(WindowRecord* rec, HWND insertAfter)
{
    std::vector<WindowRecord*>& list = rec->parentRec ? rec->parentRec->children : TopLevels();
    if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
        if (rec->host) {
            bool top = insertAfter == HWND_TOPMOST;
            bool visible = rec->host->isVisible();
            rec->host->setWindowFlag(Qt::WindowStaysOnTopHint, top);
            if (top)
                rec->exStyle |= WS_EX_TOPMOST;
            else
                rec->exStyle &= ~WS_EX_TOPMOST;
            if (visible)
                rec->host->show();
        }
        insertAfter = HWND_TOP;
    }
    WindowRecord* after = nullptr;
    if (insertAfter != HWND_TOP && insertAfter != HWND_BOTTOM) {
        after = WindowRecord::FromHandle(insertAfter);
        if (!after || after == rec || std::find(list.begin(), list.end(), after) == list.end())
            return;
    }
    list.erase(std::remove(list.begin(), list.end(), rec), list.end());
    QWidget* w = rec->TopWidget();
    if (insertAfter == HWND_TOP) {
        list.insert(list.begin(), rec);
        w->raise();
    } else if (insertAfter == HWND_BOTTOM) {
        list.push_back(rec);
        w->lower();
        if (rec->parentRec)
            rec->parentRec->KeepInnerBelowChildren();
    } else {
        auto it = std::find(list.begin(), list.end(), after);
        list.insert(it + 1, rec);
        w->stackUnder(after->TopWidget());
    }
}
} // namespace

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return FALSE;
    auto alive = m_pAlive;
    CRect now;
    GetWindowRect(&now);
    if (!rec->IsTopLevel() && rec->parentRec)
        rec->parentRec->wnd ? rec->parentRec->wnd->ScreenToClient(&now) : void();
    WINDOWPOS wp{m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : HWND_TOP, x, y, cx, cy, nFlags};
    if (!(nFlags & SWP_NOSENDCHANGING)) {
        SendMessage(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        if (!*alive || !Rec(this))
            return FALSE;
    }
    nFlags = wp.flags;
    if (!(nFlags & SWP_NOZORDER))
        Restack(rec, wp.hwndInsertAfter);
    int nx = (nFlags & SWP_NOMOVE) ? now.left : WindowPos(wp.x);
    int ny = (nFlags & SWP_NOMOVE) ? now.top : WindowPos(wp.y);
    int ncx = (nFlags & SWP_NOSIZE) ? now.Width() : WindowSize(wp.cx);
    int ncy = (nFlags & SWP_NOSIZE) ? now.Height() : WindowSize(wp.cy);
    if (rec->host && (!(nFlags & SWP_NOSIZE) || (nFlags & SWP_FRAMECHANGED))) {
        // A top-level window keeps to the sizes its WM_GETMINMAXINFO allows.
        const MINMAXINFO mmi = QueryTrackSizes(this, rec);
        if (!*alive || !Rec(this))
            return FALSE;
        if (!(nFlags & SWP_NOSIZE)) {
            ncx = std::clamp(ncx, static_cast<int>(mmi.ptMinTrackSize.x), std::max(static_cast<int>(mmi.ptMinTrackSize.x), static_cast<int>(mmi.ptMaxTrackSize.x)));
            ncy = std::clamp(ncy, static_cast<int>(mmi.ptMinTrackSize.y), std::max(static_cast<int>(mmi.ptMinTrackSize.y), static_cast<int>(mmi.ptMaxTrackSize.y)));
        }
        // The sizes given are those of the window rectangle, frame
        // included, as GetWindowRect reports it; Qt sizes without it.
        const QSize frame = rec->host->frameGeometry().size() - rec->host->size();
        ApplyTrackSizes(rec, mmi,
                        (nFlags & SWP_NOSIZE) ? rec->host->size()
                                              : QSize(std::max(ncx - frame.width(), 1), std::max(ncy - frame.height(), 1)));
    }
    if (!(nFlags & SWP_NOMOVE) || !(nFlags & SWP_NOSIZE)) {
        if (rec->host) {
            const QSize frame = rec->host->frameGeometry().size() - rec->host->size();
            rec->host->move(nx, ny);
            rec->host->resize(std::max(ncx - frame.width(), 1), std::max(ncy - frame.height(), 1));
            // A window not shown yet gets its resize event only when it is
            // shown: the layout is asked again now, so that the client area
            // (what GetClientRect reports, what the dialog lays its controls
            // out in) takes the new size at once.
            rec->host->layout()->invalidate();
            rec->host->layout()->activate();
        } else {
            QPoint oldPos = rec->pos();
            rec->setGeometry(nx, ny, ncx, ncy);
            if (oldPos != rec->pos() && !rec->isVisible())
                SendMessage(WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(nx), static_cast<WORD>(ny)));
        }
        if (!*alive || !Rec(this))
            return TRUE;
        rec->SizeChanged();
        if (!*alive || !Rec(this))
            return TRUE;
    }
    if (nFlags & SWP_SHOWWINDOW)
        ShowWindow((nFlags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    else if (nFlags & SWP_HIDEWINDOW)
        ShowWindow(SW_HIDE);
    if (!*alive || !Rec(this))
        return TRUE;
    if (nFlags & SWP_FRAMECHANGED)
        Invalidate(TRUE);
    if (!(nFlags & SWP_NOSENDCHANGING) || true)
        SendMessage(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    return TRUE;
}

void CWnd::BringWindowToTop()
{
    SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CWnd::GetWindowRect(LPRECT lpRect) const
{
    WindowRecord* rec = Rec(this);
    if (!lpRect)
        return;
    if (!rec) {
        *lpRect = CRect();
        return;
    }
    if (rec->isDesktop) {
        *lpRect = CRect(rec->x(), rec->y(), rec->x() + rec->width(), rec->y() + rec->height());
        return;
    }
    if (rec->host) {
        QRect g = rec->host->frameGeometry();
        *lpRect = CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
        return;
    }
    QPoint p = rec->mapToGlobal(QPoint(0, 0));
    *lpRect = CRect(p.x(), p.y(), p.x() + rec->width(), p.y() + rec->height());
}

void CWnd::GetClientRect(LPRECT lpRect) const
{
    WindowRecord* rec = Rec(this);
    if (!lpRect)
        return;
    *lpRect = rec ? CRect(0, 0, rec->width(), rec->height()) : CRect();
}

void CWnd::ClientToScreen(LPPOINT lpPoint) const
{
    WindowRecord* rec = Rec(this);
    if (!rec || !lpPoint)
        return;
    QPoint p = rec->isDesktop ? QPoint(lpPoint->x, lpPoint->y) : rec->mapToGlobal(QPoint(lpPoint->x, lpPoint->y));
    lpPoint->x = p.x();
    lpPoint->y = p.y();
}

void CWnd::ClientToScreen(LPRECT lpRect) const
{
    if (!lpRect)
        return;
    ClientToScreen(reinterpret_cast<LPPOINT>(&lpRect->left));
    ClientToScreen(reinterpret_cast<LPPOINT>(&lpRect->right));
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const
{
    WindowRecord* rec = Rec(this);
    if (!rec || !lpPoint)
        return;
    QPoint p = rec->isDesktop ? QPoint(lpPoint->x, lpPoint->y) : rec->mapFromGlobal(QPoint(lpPoint->x, lpPoint->y));
    lpPoint->x = p.x();
    lpPoint->y = p.y();
}

void CWnd::ScreenToClient(LPRECT lpRect) const
{
    if (!lpRect)
        return;
    ScreenToClient(reinterpret_cast<LPPOINT>(&lpRect->left));
    ScreenToClient(reinterpret_cast<LPPOINT>(&lpRect->right));
}

void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const
{
    MapWindowPoints(pwndTo, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CWnd::MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const
{
    for (UINT i = 0; i < nCount; ++i) {
        ClientToScreen(&lpPoint[i]);
        if (pwndTo)
            pwndTo->ScreenToClient(&lpPoint[i]);
    }
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return;
    CRect area;
    CWnd* center = pAlternateOwner ? pAlternateOwner : (rec->IsTopLevel() ? WndOf(rec->ownerRec) : GetParent());
    // A top-level owner not shown yet stands where it will appear: a dialog
    // that asks for something while it is set up (Page Templates asking
    // for its first group) has the box centred over that place.
    WindowRecord* centerRec = center ? Rec(center) : nullptr;
    const bool topLevel = centerRec && centerRec->IsTopLevel() && centerRec->host && center->GetSafeHwnd() != m_hWnd;
    if (center && (center->IsWindowVisible() || topLevel) && !center->IsIconic())
        center->GetWindowRect(&area);
    if (area.IsRectEmpty())
        GetDesktopWindow()->GetWindowRect(&area);
    CRect mine;
    GetWindowRect(&mine);
    int x = area.left + (area.Width() - mine.Width()) / 2;
    int y = area.top + (area.Height() - mine.Height()) / 2;
    if (rec->IsTopLevel()) {
        // Centred over a small owner near the screen's edge, a window is
        // moved back onto the screen, its top left corner first.
        CRect screen;
        GetDesktopWindow()->GetWindowRect(&screen);
        x = std::max(screen.left, std::min(x, static_cast<int>(screen.right) - mine.Width()));
        y = std::max(screen.top, std::min(y, static_cast<int>(screen.bottom) - mine.Height()));
    }
    if (!rec->IsTopLevel() && rec->parentRec && rec->parentRec->wnd) {
        CPoint p(x, y);
        rec->parentRec->wnd->ScreenToClient(&p);
        x = p.x;
        y = p.y;
    }
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const
{
    WindowRecord* rec = Rec(this);
    if (!rec || !lpwndpl)
        return FALSE;
    lpwndpl->length = sizeof(WINDOWPLACEMENT);
    lpwndpl->flags = 0;
    lpwndpl->showCmd = !(rec->style & WS_VISIBLE) ? SW_HIDE : IsZoomed() ? SW_SHOWMAXIMIZED : IsIconic() ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
    lpwndpl->ptMinPosition = POINT{-1, -1};
    lpwndpl->ptMaxPosition = POINT{-1, -1};
    if (rec->host) {
        // The normal position is a window rectangle, frame included, as
        // SetWindowPlacement and MoveWindow take it.
        QRect g = rec->host->normalGeometry();
        if (!g.isValid())
            g = rec->host->geometry();
        const QRect inner = rec->host->geometry();
        const QRect outer = rec->host->frameGeometry();
        g.adjust(outer.left() - inner.left(), outer.top() - inner.top(), outer.right() - inner.right(),
                 outer.bottom() - inner.bottom());
        lpwndpl->rcNormalPosition = CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
    } else {
        QRect g = rec->geometry();
        lpwndpl->rcNormalPosition = CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
    }
    return TRUE;
}

BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl)
{
    WindowRecord* rec = Rec(this);
    if (!rec || !lpwndpl)
        return FALSE;
    const RECT& r = lpwndpl->rcNormalPosition;
    MoveWindow(&r, TRUE);
    ShowWindow(static_cast<int>(lpwndpl->showCmd));
    return TRUE;
}
