// CWnd: sending, posting and default processing of messages, and the typed
// message handlers.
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

// COLORREF keeps red in its lowest byte and QRgb keeps blue there, so the channels are repacked;
// qRgb also makes the colour opaque.
QRgb ToQRgb(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

} // namespace

// ---- Messages ---------------------------------------------------------

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // An object without a window takes no messages: its handlers are not run and the result is 0.
    if (!m_hWnd)
        return 0;
    return WindowProc(message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Handling a message can destroy this object; the copied flag can still be read afterwards.
    auto alive = m_pAlive;
    // Calls nest, because a handler may send this window another message. Saving the outer message
    // and putting it back keeps Default and the reflecting methods working on the right one after
    // the inner call returns.
    MSG saved = m_currentMsg;
    m_currentMsg = MSG{m_hWnd, message, wParam, lParam, 0, POINT{0, 0}};
    LRESULT result = 0;
    // FALSE from OnWndMsg means that nobody took the message, and only then is the default run
    // from here.
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    if (*alive)
        m_currentMsg = saved;
    return result;
}

LRESULT CWnd::Default()
{
    // Replays the message as it arrived. An override that passes changed arguments to its base
    // handler does not change what the default sees.
    return DefWindowProc(m_currentMsg.message, m_currentMsg.wParam, m_currentMsg.lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    // Climbs from the window the message is for through its parents until one takes it. hWndStop
    // is still asked before the walk ends, and a handle without a window object is passed over.
    for (HWND h = pMsg->hwnd; h;) {
        CWnd* w = FromHandle(h);
        if (w && w->PreTranslateMessage(pMsg))
            return TRUE;
        if (h == hWndStop)
            break;
        h = ::GetParent(h);
    }
    return FALSE;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL)
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return;
    // Works on a copy, because handlers may create or destroy children and so change the list
    // during the loop.
    std::vector<WindowRecord*> children = rec->children;
    for (WindowRecord* c : children) {
        // A handler run for an earlier child may have closed this one; its handle then no longer
        // leads back to the record.
        if (WindowRecord::FromHandle(c->Handle()) != c)
            continue;
        // Read before the send, because the record may be gone afterwards. IsLiveRecord is asked
        // with it before c is used again.
        quint64 serial = c->serial;
        if (c->wnd)
            c->wnd->SendMessage(message, wParam, lParam);
        // A child gets the message before its own descendants do.
        if (bDeep && platform::IsLiveRecord(c, serial) && c->wnd)
            c->wnd->SendMessageToDescendants(message, wParam, lParam, TRUE, FALSE);
    }
}

BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult)
{
    CWnd* child = FromHandle(hWndChild);
    if (!child)
        return FALSE;
    CWnd* parent = child->GetParent();
    if (!parent)
        return FALSE;
    // The message is taken from what the parent is processing now, so this works only when called
    // while the parent handles the child's notification.
    const MSG& m = parent->m_currentMsg;
    return child->OnChildNotify(m.message, m.wParam, m.lParam, pResult);
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult)
{
    CWnd* parent = GetParent();
    if (!parent)
        return FALSE;
    // The same reflection as in ReflectLastMsg, started by the child itself.
    const MSG& m = parent->m_currentMsg;
    return OnChildNotify(m.message, m.wParam, m.lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // An override of OnChildNotify sees the raw reflected message; this base version sorts it to
    // the OnReflected methods and CtlColor.
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Classes that intercept WindowProc see the reflected message first.
    switch (message) {
    case WM_COMMAND:
        if (OnReflectedCommand(HIWORD(wParam))) {
            // The result pointer is optional here and in the cases below, as a command has no
            // result to hand back.
            if (pResult)
                *pResult = 0;
            return TRUE;
        }
        return FALSE;
    case WM_NOTIFY: {
        LRESULT r = 0;
        if (OnReflectedNotify(reinterpret_cast<NMHDR*>(lParam), &r)) {
            if (pResult)
                *pResult = r;
            return TRUE;
        }
        return FALSE;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        // The WM_CTLCOLOR messages are numbered in a row, so the difference is the control type: 0
        // for a message box, 1 for an edit, up to 6 for a static.
        HBRUSH b = CtlColor(dc, message - WM_CTLCOLORMSGBOX);
        // No brush means that the control has no colour of its own, and the parent goes on to
        // choose one.
        if (!b)
            return FALSE;
        if (pResult)
            *pResult = reinterpret_cast<LRESULT>(b);
        return TRUE;
    }
    case WM_DRAWITEM:
        if (OnReflectedDrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam))) {
            if (pResult)
                *pResult = TRUE;
            return TRUE;
        }
        return FALSE;
    case WM_MEASUREITEM:
        if (OnReflectedMeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam))) {
            if (pResult)
                *pResult = TRUE;
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// These base versions decline, which leaves the notification to the parent. A control class
// overrides the ones it wants to handle itself.
BOOL CWnd::OnReflectedCommand(UINT) { return FALSE; }
BOOL CWnd::OnReflectedNotify(NMHDR*, LRESULT*) { return FALSE; }
HBRUSH CWnd::CtlColor(CDC*, UINT) { return nullptr; }
BOOL CWnd::OnReflectedDrawItem(LPDRAWITEMSTRUCT) { return FALSE; }
BOOL CWnd::OnReflectedMeasureItem(LPMEASUREITEMSTRUCT) { return FALSE; }

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The id is the low word and the notification code the high word. A wParam of 0x00010064 with
    // no control gives id 100, and its code 1 is replaced by CN_COMMAND below.
    UINT nID = LOWORD(wParam);
    int nCode = HIWORD(wParam);
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    if (hWndCtrl) {
        // The control may handle its own notification.
        if (ReflectLastMsg(hWndCtrl))
            return TRUE;
    } else {
        // Menus and accelerators: code 0 or 1 mean a command.
        nCode = CN_COMMAND;
    }
    // Id 0 names no command, so it is not routed and the message goes on to the default.
    if (nID == 0)
        return FALSE;
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    auto* nmhdr = reinterpret_cast<NMHDR*>(lParam);
    if (!nmhdr)
        return FALSE;
    // The sending control is asked first; if it declines, the notification goes through the
    // command routing under its id.
    if (nmhdr->hwndFrom && ReflectLastMsg(nmhdr->hwndFrom, pResult))
        return TRUE;
    AFX_NOTIFY notify{pResult, nmhdr};
    // WM_NOTIFY in the high word keeps these codes apart from those of WM_COMMAND. Code -2 has the
    // low word 0xFFFE and becomes 0x004EFFFE.
    return OnCmdMsg(static_cast<UINT>(nmhdr->idFrom), static_cast<int>(MAKELONG(static_cast<WORD>(nmhdr->code), WM_NOTIFY)),
                    &notify, nullptr);
}

namespace {
CPoint PointOf(LPARAM l)
{
    // The macros keep the sign, which matters while the mouse is captured and leaves the window to
    // the left or top: 0xFFFB is read as -5, not 65531.
    return CPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l));
}
} // namespace

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Stays 0 for handlers that return nothing.
    LRESULT r = 0;
    // The message map goes first, so an entry there takes the place of the typed handler for that
    // message below.
    if (DispatchMappedMessage(message, wParam, lParam, pResult))
        return TRUE;
    switch (message) {
    case WM_COMMAND:
        // A command that nobody took reports FALSE, which lets WindowProc run the default.
        if (!OnCommand(wParam, lParam))
            return FALSE;
        break;
    case WM_NOTIFY:
        if (!OnNotify(wParam, lParam, &r))
            return FALSE;
        break;
    case WM_CREATE:
        r = OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
        break;
    case WM_DESTROY:
        OnDestroy();
        break;
    case WM_NCDESTROY:
        OnNcDestroy();
        *pResult = 0;
        return TRUE; // the object may be gone
    case WM_CLOSE:
        OnClose();
        break;
    case WM_PAINT:
        OnPaint();
        break;
    case WM_ERASEBKGND:
        r = OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
        break;
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_MOVE:
        // A position can be negative and is read with its sign, unlike the width and height of
        // WM_SIZE.
        OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        break;
    case WM_TIMER:
        OnTimer(wParam);
        break;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        // The offset from WM_CTLCOLORMSGBOX is the same 0 to 6 control type that
        // ReflectChildNotify passes to CtlColor.
        r = reinterpret_cast<LRESULT>(OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)),
                                                 FromHandle(reinterpret_cast<HWND>(lParam)), message - WM_CTLCOLORMSGBOX));
        break;
    case WM_SETCURSOR:
        r = OnSetCursor(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<UINT>(wParam), PointOf(lParam));
        break;
    case WM_LBUTTONUP:
        OnLButtonUp(static_cast<UINT>(wParam), PointOf(lParam));
        break;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(static_cast<UINT>(wParam), PointOf(lParam));
        break;
    case WM_RBUTTONDOWN:
        OnRButtonDown(static_cast<UINT>(wParam), PointOf(lParam));
        break;
    case WM_RBUTTONUP:
        OnRButtonUp(static_cast<UINT>(wParam), PointOf(lParam));
        break;
    case WM_RBUTTONDBLCLK:
        OnRButtonDblClk(static_cast<UINT>(wParam), PointOf(lParam));
        break;
    case WM_MBUTTONDOWN:
        OnMButtonDown(static_cast<UINT>(wParam), PointOf(lParam));
        break;
    case WM_MBUTTONUP:
        OnMButtonUp(static_cast<UINT>(wParam), PointOf(lParam));
        break;
    case WM_MOUSEMOVE:
        OnMouseMove(static_cast<UINT>(wParam), PointOf(lParam));
        break;
    case WM_MOUSEWHEEL:
        // The wheel distance is signed. One notch towards the user, -120, arrives as 0xFF88 and
        // would read as 65416 without the cast.
        r = OnMouseWheel(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), PointOf(lParam));
        break;
    case WM_MOUSEACTIVATE:
        r = OnMouseActivate(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_KEYDOWN:
        // The low word of lParam is the repeat count and the high word holds the key flags; the
        // other key messages are split the same way.
        OnKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_KEYUP:
        OnKeyUp(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_CHAR:
        OnChar(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_SYSKEYDOWN:
        OnSysKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_SYSKEYUP:
        OnSysKeyUp(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_GETDLGCODE:
        r = OnGetDlgCode();
        break;
    case WM_CONTEXTMENU:
        OnContextMenu(FromHandle(reinterpret_cast<HWND>(wParam)), PointOf(lParam));
        break;
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        break;
    case WM_COPYDATA:
        r = OnCopyData(FromHandle(reinterpret_cast<HWND>(wParam)), reinterpret_cast<COPYDATASTRUCT*>(lParam));
        break;
    case WM_SETFOCUS:
        OnSetFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
        break;
    case WM_KILLFOCUS:
        OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
        break;
    case WM_ACTIVATE:
        OnActivate(LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam));
        break;
    case WM_ACTIVATEAPP:
        OnActivateApp(static_cast<BOOL>(wParam), static_cast<DWORD>(lParam));
        break;
    case WM_ENABLE:
        OnEnable(static_cast<BOOL>(wParam));
        break;
    case WM_HSCROLL:
        // The cast to short extends the sign before the value becomes the handler's UINT, so a
        // handler that turns it back into an int gets -5 rather than 65531.
        OnHScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)),
                  reinterpret_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(lParam))));
        break;
    case WM_VSCROLL:
        OnVScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)),
                  reinterpret_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(lParam))));
        break;
    case WM_SHOWWINDOW:
        OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
        break;
    case WM_GETMINMAXINFO:
        OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
        break;
    case WM_WINDOWPOSCHANGING:
        OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam));
        break;
    case WM_WINDOWPOSCHANGED:
        OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam));
        break;
    case WM_CAPTURECHANGED:
        OnCaptureChanged(FromHandle(reinterpret_cast<HWND>(lParam)));
        break;
    case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
        // A control draws its own item if it can. A menu item has no control behind it and goes
        // straight to OnDrawItem.
        if (dis && dis->CtlType != ODT_MENU && ReflectLastMsg(dis->hwndItem, &r))
            break;
        OnDrawItem(static_cast<int>(wParam), dis);
        r = TRUE;
        break;
    }
    case WM_MEASUREITEM: {
        auto* mis = reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam);
        // MEASUREITEMSTRUCT carries no window handle, so the control is looked up by its id. None
        // is found if the control does not exist yet, and this window's OnMeasureItem answers
        // instead.
        CWnd* ctl = mis && mis->CtlType != ODT_MENU ? GetDlgItem(mis->CtlID) : nullptr;
        // Calls the control directly with the arguments at hand; ReflectLastMsg would need a
        // handle.
        if (ctl && ctl->OnChildNotify(message, wParam, lParam, &r))
            break;
        OnMeasureItem(static_cast<int>(wParam), mis);
        r = TRUE;
        break;
    }
    case WM_HELP:
        r = OnHelpInfo(reinterpret_cast<HELPINFO*>(lParam));
        break;
    case WM_PALETTECHANGED:
        OnPaletteChanged(FromHandle(reinterpret_cast<HWND>(wParam)));
        break;
    case WM_QUERYNEWPALETTE:
        r = OnQueryNewPalette();
        break;
    case WM_SYSCOMMAND:
        OnSysCommand(static_cast<UINT>(wParam), lParam);
        break;
    case WM_INITMENUPOPUP:
        OnInitMenuPopup(reinterpret_cast<CMenu*>(wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_SYSCOLORCHANGE:
        OnSysColorChange();
        break;
    default:
        // Messages without a case here go to DefWindowProc by way of WindowProc.
        return FALSE;
    }
    *pResult = r;
    // TRUE keeps WindowProc from running the default a second time: the base versions of the typed
    // handlers reach it through Default, and an override that leaves out the base call suppresses
    // it.
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return 0;
    if (rec->classInfo && rec->classInfo->defProc) {
        // Starts as true, so a class procedure must clear it to let the common processing below
        // run.
        bool handled = true;
        LRESULT r = rec->classInfo->defProc(rec, message, wParam, lParam, handled);
        if (handled)
            return r;
    }
    switch (message) {
    case WM_NCCREATE:
        // A zero result would refuse the creation of the window.
        return TRUE;
    case WM_CLOSE:
        // Nothing of the object is used after this call, which may end its life.
        DestroyWindow();
        return 0;
    case WM_PAINT: {
        // A Qt-backed control draws itself when its class leaves WM_PAINT
        // to the default; it needs no surface for that.
        if (rec->inner) {
            if (rec->defaultReached)
                *rec->defaultReached = true;
            // BeginPaint is not called on this path, so the pending region and the erase request
            // are cleared by hand.
            rec->updateRegion = QRegion();
            rec->eraseNeeded = false;
            return 0;
        }
        PAINTSTRUCT ps;
        // With nothing to draw, the pair still settles the paint request: the background is erased
        // if needed and the update region is emptied.
        BeginPaint(&ps);
        EndPaint(&ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        // The widget paints its own background, so the erase is reported as done.
        if (rec->inner)
            return 1;
        bool transparent = (rec->exStyle & WS_EX_TRANSPARENT) != 0;
        // Without a background colour nothing is filled, and 0 tells the caller that the
        // background was not erased.
        if (rec->background == CLR_INVALID && !transparent)
            return 0;
        platform::Surface& s = rec->GetSurface();
        QPainter p(&s.Image());
        // Lets the code below use window coordinates on an image that may start elsewhere: with an
        // offset of (10, 20), window point (15, 25) lands on pixel (5, 5).
        p.translate(-s.Offset());
        // During a paint only the region being painted is cleared, so that pixels outside it
        // survive. An empty paint region means the whole surface.
        QRegion region = rec->paintRegion.isEmpty() ? QRegion(s.Frame()) : rec->paintRegion.intersected(s.Frame());
        p.setClipRegion(region);
        if (transparent) {
            // Normal blending of a transparent colour would change nothing; Source mode overwrites
            // the old pixels with transparency.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(s.Frame(), Qt::transparent);
        } else {
            p.fillRect(s.Frame(), QColor::fromRgb(ToQRgb(rec->background)));
        }
        p.end();
        // The painter is closed before the surface is told of the change, and the region is
        // shifted back from window to image coordinates.
        s.NotifyDrawn(region.boundingRect().translated(-s.Offset()));
        return 1;
    }
    case WM_SETTEXT: {
        // A null pointer empties the text.
        rec->text = lParam ? CString(reinterpret_cast<LPCTSTR>(lParam)) : CString();
        if (rec->host)
            rec->host->setWindowTitle(QString::fromStdString(platform::ToUtf8(rec->text.str())));
        // The text is kept in the record for every window, while a title bar exists only on a
        // host, which takes it as UTF-8.
        return TRUE;
    }
    case WM_GETTEXT: {
        if (wParam == 0 || !lParam)
            return 0;
        auto* buf = reinterpret_cast<char*>(lParam);
        // wParam is the buffer size with room for the ending zero. "Hello" with a size of 4 copies
        // "Hel", ends it with a zero and returns 3.
        int n = std::min<int>(rec->text.GetLength(), static_cast<int>(wParam) - 1);
        std::memcpy(buf, rec->text.GetString(), static_cast<size_t>(n));
        buf[n] = '\0';
        return n;
    }
    case WM_GETTEXTLENGTH:
        return rec->text.GetLength();
    case WM_SETFONT:
        rec->hfont = reinterpret_cast<HFONT>(wParam);
        if (rec->inner)
            rec->inner->setFont(platform::FontFromHandle(rec->hfont));
        // The low word of lParam says whether the window is to be redrawn at once.
        if (LOWORD(lParam))
            InvalidateRect(nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(rec->hfont);
    case WM_SETREDRAW:
        // Zero switches drawing off, any other value switches it on again. The record keeps the
        // state alongside Qt's own setting.
        rec->redrawOff = wParam == 0;
        rec->setUpdatesEnabled(wParam != 0);
        return 0;
    case WM_SETCURSOR: {
        // The parent decides first, then the window's class cursor applies.
        if (rec->parentRec && rec->parentRec->wnd && !rec->IsTopLevel()) {
            // Each parent that reaches this default asks its own parent in turn, so the outermost
            // one is heard first.
            if (rec->parentRec->wnd->SendMessage(WM_SETCURSOR, wParam, lParam))
                return TRUE;
        }
        // wParam still names the window under the pointer while the message climbs, so a parent
        // reaching this point does not match and its class cursor is not applied over the child.
        if (LOWORD(lParam) == HTCLIENT && reinterpret_cast<HWND>(wParam) == m_hWnd) {
            ::SetCursor(rec->cursor ? rec->cursor : ::LoadCursor(nullptr, IDC_ARROW));
            return TRUE;
        }
        return FALSE;
    }
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_CANCELMODE:
        // A box or dialog opens: a mode this window holds the mouse for
        // ends.
        if (platform::CaptureRecord() == rec)
            ::ReleaseCapture();
        return 0;
    case WM_MOUSEACTIVATE:
        return MA_ACTIVATE;
    case WM_CONTEXTMENU:
        // Pass it up to the parent as the platform does.
        if (rec->parentRec && rec->parentRec->wnd && !rec->IsTopLevel())
            return rec->parentRec->wnd->SendMessage(WM_CONTEXTMENU, wParam, lParam);
        // A message that reaches a window without a parent to pass it to ends in the common
        // default below.
        break;
    case WM_GETDLGCODE:
        return 0;
    case WM_SHOWWINDOW:
    case WM_SIZE:
    case WM_MOVE:
        // Returns before the mark below, so these three do not count as input left to the default.
        return 0;
    default:
        break;
    }
    // Messages translated from Qt input reach the control's widget.
    if (rec->defaultReached)
        *rec->defaultReached = true;
    // A class procedure that handled the message returned earlier, without passing the mark.
    return 0;
}

// ---- Typed handlers ---------------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
// The default for WM_CLOSE destroys the window, so an override keeps the window open by not
// calling this.
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT)
{
    // The control may choose its own brush through CtlColor; the default is asked only if it gives
    // none.
    LRESULT r = 0;
    if (pWnd && ReflectLastMsg(pWnd->m_hWnd, &r))
        return reinterpret_cast<HBRUSH>(r);
    return reinterpret_cast<HBRUSH>(Default());
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
// Releases the drop handle. An override that does not call this has to release it itself.
void CWnd::OnDropFiles(HDROP hDropInfo) { DragFinish(hDropInfo); }
BOOL CWnd::OnCopyData(CWnd*, COPYDATASTRUCT*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar* pScrollBar)
{
    LRESULT r = 0;
    // A null pointer stands for the window's own scroll bar, which has no control to ask.
    // ReflectChildNotify has no case for scrolling, so only a control that overrides OnChildNotify
    // can take the message here.
    if (pScrollBar && ReflectLastMsg(reinterpret_cast<CWnd*>(pScrollBar)->m_hWnd, &r))
        return;
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar* pScrollBar)
{
    LRESULT r = 0;
    // Vertical scrolling follows the same rule as OnHScroll.
    if (pScrollBar && ReflectLastMsg(reinterpret_cast<CWnd*>(pScrollBar)->m_hWnd, &r))
        return;
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
// The structure arrives filled with default limits, and an override edits it in place.
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
// The structure belongs to SetWindowPos, which reads it back after this call; what an override
// changes in it is what gets applied.
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT) { Default(); }
BOOL CWnd::OnHelpInfo(HELPINFO*) { return static_cast<BOOL>(Default()); }
void CWnd::OnPaletteChanged(CWnd*) { Default(); }
BOOL CWnd::OnQueryNewPalette() { return static_cast<BOOL>(Default()); }
void CWnd::OnSysCommand(UINT nID, LPARAM)
{
    // The low four bits of the command are reserved for the system and must be masked off before
    // comparing: 0xF063 becomes 0xF060, which is SC_CLOSE.
    switch (nID & 0xFFF0) {
    case SC_CLOSE:
        // Sent as WM_CLOSE rather than destroying the window here, so that OnClose can still ask
        // or refuse.
        SendMessage(WM_CLOSE);
        break;
    case SC_MINIMIZE:
        ShowWindow(SW_MINIMIZE);
        break;
    case SC_MAXIMIZE:
        ShowWindow(SW_MAXIMIZE);
        break;
    case SC_RESTORE:
        ShowWindow(SW_RESTORE);
        break;
    default:
        Default();
    }
}
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
void CWnd::OnSysColorChange() { Default(); }
