// CWnd: keyboard focus and mouse capture.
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

// ---- Focus and capture ------------------------------------------------

CWnd* CWnd::SetFocus()
{
    WindowRecord* rec = Rec(this);
    WindowRecord* old = platform::FocusRecord();
    CWnd* oldWnd = WndOf(old);
    if (!rec || old == rec)
        return oldWnd;
    // A window waiting to be shown with its siblings is shown now: the
    // focus goes to a window on the screen.
    for (WindowRecord* r = rec; r && r->parentRec; r = r->parentRec)
        if (!r->parentRec->childrenToShow.empty())
            r->parentRec->ShowWaitingChildren();
    // The old window is kept as a handle, since the messages sent below run handlers that may
    // destroy it. The return statement looks the handle up again.
    HWND oldHandle = old ? old->Handle() : nullptr;
    // The record changes before WM_KILLFOCUS goes out, so a handler that calls GetFocus already
    // sees the new window.
    platform::SetFocusRecord(rec);
    if (old && old->wnd)
        old->SendTranslated(WM_KILLFOCUS, reinterpret_cast<WPARAM>(m_hWnd), 0);
    // The WM_KILLFOCUS handler may have moved the focus elsewhere or closed this window. In that
    // case Qt's focus is left alone and no WM_SETFOCUS is sent.
    if (platform::FocusRecord() == rec && rec->alive) {
        rec->setFocus(Qt::OtherFocusReason);
        rec->SendTranslated(WM_SETFOCUS, reinterpret_cast<WPARAM>(oldHandle), 0);
    }
    return FromHandle(oldHandle);
}

CWnd* CWnd::GetFocus()
{
    return WndOf(platform::FocusRecord());
}

CWnd* CWnd::SetCapture()
{
    WindowRecord* rec = Rec(this);
    WindowRecord* old = platform::CaptureRecord();
    if (!rec)
        return WndOf(old);
    // Taking the capture twice changes nothing, so the window gets no WM_CAPTURECHANGED for a loss
    // that did not happen.
    if (old == rec)
        return this;
    if (old) {
        old->releaseMouse();
        if (old->wnd)
            old->wnd->SendMessage(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(m_hWnd));
    }
    // Set even when the grab below is skipped, so GetCapture gives the same answer for a hidden
    // window or an offscreen run.
    platform::SetCaptureRecord(rec);
    // Offscreen test runs have no pointer to grab.
    if (rec->isVisible() && QGuiApplication::platformName() != QLatin1String("offscreen"))
        rec->grabMouse();
    return WndOf(old);
}

CWnd* CWnd::GetCapture()
{
    return WndOf(platform::CaptureRecord());
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const
{
    WindowRecord* rec = Rec(this);
    if (!rec || rec->children.empty())
        return nullptr;
    std::vector<WindowRecord*> tabbable;
    for (WindowRecord* c : rec->children)
        if (c->alive && c->wnd && (c->style & WS_TABSTOP) && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED))
            tabbable.push_back(c);
    if (tabbable.empty())
        return nullptr;
    WindowRecord* cur = Rec(pWndCtl);
    auto it = std::find(tabbable.begin(), tabbable.end(), cur);
    // A null control, or one that is hidden, disabled or no tab stop, has no place in the list;
    // the search then begins at the end it would enter from.
    if (it == tabbable.end())
        return bPrevious ? tabbable.back()->wnd : tabbable.front()->wnd;
    size_t i = static_cast<size_t>(it - tabbable.begin());
    size_t n = tabbable.size();
    // Adding n before taking 1 keeps the unsigned index from wrapping below zero: with n = 3 and i
    // = 0, previous gives (0 + 3 - 1) % 3 = 2. A lone tab stop is its own neighbour.
    return tabbable[bPrevious ? (i + n - 1) % n : (i + 1) % n]->wnd;
}

CWnd* CWnd::GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious) const
{
    WindowRecord* rec = Rec(this);
    WindowRecord* cur = Rec(pWndCtl);
    if (!rec || !cur)
        return nullptr;
    auto& list = rec->children;
    auto it = std::find(list.begin(), list.end(), cur);
    if (it == list.end())
        return nullptr;
    // The group runs from a WS_GROUP control up to the next one.
    auto start = it;
    // The walk stops on the WS_GROUP control itself, which belongs to the group, or on the first
    // child if none has the style.
    while (start != list.begin() && !((*start)->style & WS_GROUP))
        --start;
    // The search for the end starts after the current control, whose own WS_GROUP would otherwise
    // close the group at once. For children A (WS_GROUP), B, C, D (WS_GROUP) and current B, the
    // group is A, B, C.
    auto end = it + 1;
    while (end != list.end() && !((*end)->style & WS_GROUP))
        ++end;
    std::vector<WindowRecord*> group(start, end);
    auto pos = std::find(group.begin(), group.end(), cur);
    size_t n = group.size();
    size_t i = static_cast<size_t>(pos - group.begin());
    // Running to n tests the current control last. With n = 3 and i = 1, previous visits 0, 2,
    // then 1.
    for (size_t step = 1; step <= n; ++step) {
        WindowRecord* c = group[bPrevious ? (i + n - step) % n : (i + step) % n];
        if (c->alive && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED))
            return c->wnd;
    }
    return pWndCtl;
}
