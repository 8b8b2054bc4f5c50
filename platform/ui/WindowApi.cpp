/*
 * Implements the handle-based window calls on top of CWnd, WindowRecord and Qt. A call takes one
 * of two routes: it turns the handle into a CWnd, runs the matching method and turns the resulting
 * window back into a handle, or it reads and writes the WindowRecord directly. Cursor calls share
 * the current handle and a show count kept here, and both real cursor images and small integer ids
 * travel as the same handle type. The rest answers metric, keyboard, help and icon queries from Qt
 * or from fixed values.
 */
#include "platform/ui/WindowApi.h"

#include "platform/core/Codepage.h"
#include "platform/core/Modal.h"
#include "platform/gdi/Surface.h"
#include "platform/ui/HelpEngine.h"
#include "platform/ui/WindowRecord.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QUrl>

#include <map>

using platform::WindowRecord;

namespace {

CWnd* W(HWND h)
{
    return CWnd::FromHandle(h);
}

// A null window becomes a null handle, so the result of a CWnd lookup can be returned without a
// test of its own.
HWND H(const CWnd* w)
{
    return w ? w->m_hWnd : nullptr;
}

// Makes a call on the window behind a handle: FALSE when there is none.
template <class F>
BOOL WithWindow(HWND h, F call)
{
    CWnd* w = W(h);
    if (!w)
        return FALSE;
    // TRUE says only that the window was found; whatever the call itself returns is dropped.
    call(*w);
    return TRUE;
}

// The last handle given to SetCursor, null until the first call. SetWindowCursor leaves it alone.
HCURSOR g_currentCursor = nullptr;
// Starts at 0; the pointer is hidden while the count is below zero.
int g_cursorShowCount = 0;

// Turns either kind of cursor handle into a Qt cursor. Values below 0x10000 are ids and must not
// be treated as images; larger ones are image handles. Null gives a blank cursor, which is how
// SetCursor(nullptr) hides the pointer.
QCursor CursorOf(HCURSOR h)
{
    auto v = reinterpret_cast<ULONG_PTR>(h);
    if (!h)
        return QCursor(Qt::BlankCursor);
    if (v < 0x10000) {
        // Ids without a case of their own end in the arrow, among them the 32512 that LoadCursor
        // returns for a name.
        switch (v) {
        case 32513: return QCursor(Qt::IBeamCursor);
        case 32514: return QCursor(Qt::WaitCursor);
        case 32515: return QCursor(Qt::CrossCursor);
        case 32516: return QCursor(Qt::UpArrowCursor);
        case 32642: return QCursor(Qt::SizeFDiagCursor);
        case 32643: return QCursor(Qt::SizeBDiagCursor);
        case 32644: return QCursor(Qt::SizeHorCursor);
        case 32645: return QCursor(Qt::SizeVerCursor);
        case 32646: return QCursor(Qt::SizeAllCursor);
        case 32648: return QCursor(Qt::ForbiddenCursor);
        case 32649: return QCursor(Qt::PointingHandCursor);
        case 32650: return QCursor(Qt::BusyCursor);
        case 32651: return QCursor(Qt::WhatsThisCursor);
        default: return QCursor(Qt::ArrowCursor);
        }
    }
    // Each image is converted once per handle and kept until the program ends. A failed conversion
    // is not stored, so the next call tries again.
    static std::map<HCURSOR, QCursor> cache;
    auto it = cache.find(h);
    if (it != cache.end())
        return it->second;
    QImage img = platform::IconToImage(h);
    if (img.isNull())
        return QCursor(Qt::ArrowCursor);
    QPoint hot = platform::IconHotspot(h);
    // The hot spot has to be passed along, as Qt would otherwise place it at the centre of the
    // pixmap.
    QCursor c(QPixmap::fromImage(img), hot.x(), hot.y());
    cache.emplace(h, c);
    return c;
}

} // namespace

namespace platform {
WindowRecord* CursorWidget();
}

BOOL IsWindow(HWND hWnd) { return WindowRecord::FromHandle(hWnd) != nullptr; }

HWND GetParent(HWND hWnd)
{
    WindowRecord* rec = WindowRecord::FromHandle(hWnd);
    if (!rec)
        return nullptr;
    // A parent record decides the answer alone: if it is no longer alive the result is null, and
    // the owner is not tried.
    if (rec->parentRec)
        return rec->parentRec->alive ? rec->parentRec->Handle() : nullptr;
    // A pop-up's parent is its owner.
    if ((rec->style & WS_POPUP) && rec->ownerRec && rec->ownerRec->alive)
        return rec->ownerRec->Handle();
    return nullptr;
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem)
{
    WindowRecord* rec = WindowRecord::FromHandle(hDlg);
    if (!rec)
        return nullptr;
    // Looks at direct children only. With duplicate ids the first live child in list order wins.
    for (WindowRecord* c : rec->children)
        if (c->alive && c->id == nIDDlgItem)
            return c->Handle();
    return nullptr;
}

int GetDlgCtrlID(HWND hWnd)
{
    WindowRecord* rec = WindowRecord::FromHandle(hWnd);
    return rec ? rec->id : 0;
}

HWND GetWindow(HWND hWnd, UINT uCmd)
{
    CWnd* w = W(hWnd);
    return w ? H(w->GetWindow(uCmd)) : nullptr;
}

HWND GetDesktopWindow() { return H(CWnd::GetDesktopWindow()); }
HWND GetFocus() { return H(CWnd::GetFocus()); }

// A null or unknown handle clears the focus. Either way the result is the window that had it
// before.
HWND SetFocus(HWND hWnd)
{
    CWnd* w = W(hWnd);
    if (!w) {
        // Read before the focus is cleared, because it is the return value.
        HWND old = GetFocus();
        platform::SetFocusRecord(nullptr);
        return old;
    }
    return H(w->SetFocus());
}

HWND GetCapture() { return H(CWnd::GetCapture()); }

// Unlike SetFocus, an unknown handle changes nothing here and the current holder is returned.
HWND SetCapture(HWND hWnd)
{
    CWnd* w = W(hWnd);
    return w ? H(w->SetCapture()) : GetCapture();
}

BOOL ReleaseCapture()
{
    WindowRecord* rec = platform::CaptureRecord();
    if (!rec)
        return TRUE;
    // Cleared before the message goes out, so a WM_CAPTURECHANGED handler that calls
    // ReleaseCapture again finds no holder and returns at once instead of sending the message a
    // second time.
    platform::SetCaptureRecord(nullptr);
    rec->releaseMouse();
    if (rec->wnd)
        rec->wnd->SendMessage(WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

namespace platform {

// Sends WM_CANCELMODE to the window with the capture and then to the one with the focus, or just
// once when a single window has both.
void CancelWindowModes()
{
    // Windows live on the user-interface thread; a box asked for from
    // another thread leaves them as they are.
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    WindowRecord* capture = CaptureRecord();
    WindowRecord* focus = FocusRecord();
    // The first message can run code that destroys the focus window. The serial is noted
    // beforehand so that the record can be checked afterwards without relying on the pointer
    // alone.
    const quint64 focusSerial = focus ? focus->serial : 0;
    if (capture && capture->wnd)
        capture->wnd->SendMessage(WM_CANCELMODE);
    // The order of the tests matters: the record must be known to be live before its wnd is read.
    if (focus && focus != capture && IsLiveRecord(focus, focusSerial) && focus->wnd)
        focus->wnd->SendMessage(WM_CANCELMODE);
}

} // namespace platform

HWND GetActiveWindow() { return H(CWnd::GetActiveWindow()); }
HWND GetForegroundWindow() { return H(CWnd::GetForegroundWindow()); }

BOOL SetForegroundWindow(HWND hWnd)
{
    CWnd* w = W(hWnd);
    return w ? w->SetForegroundWindow() : FALSE;
}

HWND FindWindow(LPCTSTR lpClassName, LPCTSTR lpWindowName) { return H(CWnd::FindWindow(lpClassName, lpWindowName)); }

// Qt finds only this application's widgets, so a point over the desktop or another program's
// window gives null.
HWND WindowFromPoint(POINT point)
{
    QWidget* w = QApplication::widgetAt(QPoint(point.x, point.y));
    WindowRecord* rec = w ? WindowRecord::FromWidget(w) : nullptr;
    return rec ? rec->Handle() : nullptr;
}

BOOL IsWindowVisible(HWND hWnd)
{
    CWnd* w = W(hWnd);
    return w ? w->IsWindowVisible() : FALSE;
}

BOOL IsWindowEnabled(HWND hWnd)
{
    CWnd* w = W(hWnd);
    return w ? w->IsWindowEnabled() : FALSE;
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable)
{
    CWnd* w = W(hWnd);
    return w ? w->EnableWindow(bEnable) : FALSE;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
    CWnd* w = W(hWnd);
    return w ? w->ShowWindow(nCmdShow) : FALSE;
}

BOOL DestroyWindow(HWND hWnd)
{
    CWnd* w = W(hWnd);
    return w ? w->DestroyWindow() : FALSE;
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint)
{
    return WithWindow(hWnd, [&](CWnd& w) { w.MoveWindow(X, Y, nWidth, nHeight, bRepaint); });
}

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags)
{
    CWnd* w = W(hWnd);
    if (!w)
        return FALSE;
    // The special values are not handles of windows, so they are compared first and replaced by
    // CWnd's marker objects. Anything else is looked up as a window.
    const CWnd* after = nullptr;
    if (hWndInsertAfter == HWND_TOP)
        after = &CWnd::wndTop;
    else if (hWndInsertAfter == HWND_BOTTOM)
        after = &CWnd::wndBottom;
    else if (hWndInsertAfter == HWND_TOPMOST)
        after = &CWnd::wndTopMost;
    else if (hWndInsertAfter == HWND_NOTOPMOST)
        after = &CWnd::wndNoTopMost;
    else
        after = W(hWndInsertAfter);
    return w->SetWindowPos(after, X, Y, cx, cy, uFlags);
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect)
{
    return WithWindow(hWnd, [&](CWnd& w) { w.GetWindowRect(lpRect); });
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect)
{
    return WithWindow(hWnd, [&](CWnd& w) { w.GetClientRect(lpRect); });
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint)
{
    return WithWindow(hWnd, [&](CWnd& w) { w.ClientToScreen(lpPoint); });
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint)
{
    return WithWindow(hWnd, [&](CWnd& w) { w.ScreenToClient(lpPoint); });
}

// Converts each point in place by way of screen coordinates; a side without a window counts as the
// screen itself. With client origins at (100, 50) and (30, 20), the point (5, 5) becomes (105, 55)
// and then (75, 35).
int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints)
{
    CWnd* from = W(hWndFrom);
    CWnd* to = W(hWndTo);
    for (UINT i = 0; i < cPoints; ++i) {
        if (from)
            from->ClientToScreen(&lpPoints[i]);
        if (to)
            to->ScreenToClient(&lpPoints[i]);
    }
    // Mapping the origin the same way yields the shift applied to the points, packed with x in the
    // low word and y in the high word. In the example above that is (70, 30). A negative shift of
    // -1 is stored as 0xFFFF, so callers must read each half as a signed 16-bit value.
    POINT a{0, 0};
    if (from)
        from->ClientToScreen(&a);
    if (to)
        to->ScreenToClient(&a);
    return MAKELONG(static_cast<WORD>(a.x), static_cast<WORD>(a.y));
}

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase)
{
    return WithWindow(hWnd, [&](CWnd& w) { w.InvalidateRect(lpRect, bErase); });
}

BOOL ValidateRect(HWND hWnd, const RECT* lpRect)
{
    return WithWindow(hWnd, [&](CWnd& w) { w.ValidateRect(lpRect); });
}

BOOL UpdateWindow(HWND hWnd)
{
    return WithWindow(hWnd, [&](CWnd& w) { w.UpdateWindow(); });
}

BOOL SetWindowText(HWND hWnd, LPCTSTR lpString)
{
    return WithWindow(hWnd, [&](CWnd& w) { w.SetWindowText(lpString); });
}

int GetWindowText(HWND hWnd, LPTSTR lpString, int nMaxCount)
{
    CWnd* w = W(hWnd);
    return w ? w->GetWindowText(lpString, nMaxCount) : 0;
}

int GetWindowTextLength(HWND hWnd)
{
    CWnd* w = W(hWnd);
    return w ? w->GetWindowTextLength() : 0;
}

int GetClassName(HWND hWnd, LPTSTR lpClassName, int nMaxCount)
{
    WindowRecord* rec = WindowRecord::FromHandle(hWnd);
    if (!rec || !lpClassName || nMaxCount <= 0)
        return 0;
    // Leaves room for the terminator: for "Button" and a buffer of 5, n is min(6, 4) = 4, the
    // buffer holds "Butt" and 4 is returned. The copy below uses n as a byte count, which relies
    // on one-byte characters.
    int n = std::min(rec->className.GetLength(), nMaxCount - 1);
    std::memcpy(lpClassName, rec->className.GetString(), static_cast<size_t>(n));
    lpClassName[n] = '\0';
    return n;
}

BOOL IsChild(HWND hWndParent, HWND hWnd)
{
    CWnd* p = W(hWndParent);
    CWnd* c = W(hWnd);
    return p && c ? p->IsChild(c) : FALSE;
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc)
{
    CWnd* w = W(hWnd);
    return w ? w->SetTimer(nIDEvent, uElapse, lpTimerFunc) : 0;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent)
{
    CWnd* w = W(hWnd);
    return w ? w->KillTimer(uIDEvent) : FALSE;
}

// An index that is not kept gives 0, the same as a missing window or a value that really is 0.
LONG GetWindowLong(HWND hWnd, int nIndex)
{
    WindowRecord* rec = WindowRecord::FromHandle(hWnd);
    if (!rec)
        return 0;
    switch (nIndex) {
    case GWL_STYLE: return static_cast<LONG>(rec->style);
    case GWL_EXSTYLE: return static_cast<LONG>(rec->exStyle);
    case GWL_ID: return rec->id;
    default: return 0;
    }
}

LONG SetWindowLong(HWND hWnd, int nIndex, LONG dwNewLong)
{
    CWnd* w = W(hWnd);
    WindowRecord* rec = WindowRecord::FromHandle(hWnd);
    if (!rec)
        return 0;
    // Read before the change, because the old value is the result.
    LONG old = GetWindowLong(hWnd, nIndex);
    switch (nIndex) {
    case GWL_STYLE:
        // Removing every bit absent from the new value and adding every bit present in it amounts
        // to a full replacement. From 0110 to 0011, the removal leaves 0010 and the addition gives
        // 0011.
        if (w)
            w->ModifyStyle(~static_cast<DWORD>(dwNewLong), static_cast<DWORD>(dwNewLong));
        else
            rec->style = static_cast<DWORD>(dwNewLong);
        break;
    case GWL_EXSTYLE:
        if (w)
            w->ModifyStyleEx(~static_cast<DWORD>(dwNewLong), static_cast<DWORD>(dwNewLong));
        else
            rec->exStyle = static_cast<DWORD>(dwNewLong);
        break;
    case GWL_ID:
        // Written straight to the record, where GetDlgItem and GetDlgCtrlID look, so they see the
        // new id at once.
        rec->id = dwNewLong;
        break;
    default:
        break;
    }
    return old;
}

HCURSOR LoadCursor(HINSTANCE, LPCTSTR lpCursorName)
{
    // The id itself serves as the handle and no cursor object is made; CursorOf recognises it by
    // its being below 0x10000.
    if (IS_INTRESOURCE(lpCursorName))
        return reinterpret_cast<HCURSOR>(reinterpret_cast<ULONG_PTR>(lpCursorName));
    return reinterpret_cast<HCURSOR>(static_cast<ULONG_PTR>(32512));
}

HCURSOR SetCursor(HCURSOR hCursor)
{
    HCURSOR old = g_currentCursor;
    // Remembered even if no window can show it now, so GetCursor and the next SetCursor still
    // report it.
    g_currentCursor = hCursor;
    // The window with the capture comes first, since it receives the mouse wherever the pointer
    // is.
    WindowRecord* target = platform::CaptureRecord();
    if (!target)
        target = platform::CursorWidget();
    if (target && target->alive) {
        QCursor c = CursorOf(hCursor);
        target->setCursor(c);
        // Both widgets get the same shape, so that one set earlier on the inner widget does not
        // stay there.
        if (target->inner)
            target->inner->setCursor(c);
    }
    return old;
}

HCURSOR GetCursor() { return g_currentCursor; }

BOOL GetCursorPos(LPPOINT lpPoint)
{
    if (!lpPoint)
        return FALSE;
    QPoint p = QCursor::pos();
    // The offscreen platform uses the position recorded in the platform layer, which SetCursorPos
    // also updates.
    if (QGuiApplication::platformName() == "offscreen")
        p = platform::LastCursorPos();
    lpPoint->x = p.x();
    lpPoint->y = p.y();
    return TRUE;
}

BOOL SetCursorPos(int X, int Y)
{
    QCursor::setPos(X, Y);
    platform::SetLastCursorPos(QPoint(X, Y));
    return TRUE;
}

int ShowCursor(BOOL bShow)
{
    g_cursorShowCount += bShow ? 1 : -1;
    // Qt stacks override cursors, so only the steps from 0 to -1 and from -1 to 0 touch the stack.
    // Hide, hide, show, show counts -1, -2, -1, 0: one push at the start and one matching pop at
    // the end.
    if (!bShow && g_cursorShowCount == -1)
        QApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    else if (bShow && g_cursorShowCount == 0)
        QApplication::restoreOverrideCursor();
    return g_cursorShowCount;
}

void SetWindowCursor(HWND hWnd, HCURSOR hCursor)
{
    if (WindowRecord* rec = WindowRecord::FromHandle(hWnd)) {
        rec->cursor = hCursor;
        // Null stays null in the record but shows as an arrow; passed on as it is, CursorOf would
        // make it a blank cursor.
        QCursor c = CursorOf(hCursor ? hCursor : LoadCursor(nullptr, IDC_ARROW));
        rec->setCursor(c);
    }
}

// Icons and cursors share one handle type, so the handle passes through unchanged and CursorOf
// reads the image and hot spot from it later.
HCURSOR platform::CursorFromImageHandle(HICON hIcon) { return hIcon; }

SHORT GetKeyState(int nVirtKey)
{
    Qt::KeyboardModifiers mods;
    // Modifiers supplied by the platform layer for the current input take precedence; the live
    // keyboard is asked only when it has none.
    if (!platform::CurrentInputModifiers(mods))
        mods = QGuiApplication::queryKeyboardModifiers();
    Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    bool down = false;
    // Left and right variants cannot be told apart, as Qt's modifiers do not separate them. Keys
    // without a case read as up.
    switch (nVirtKey) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT: down = mods & Qt::ShiftModifier; break;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL: down = mods & Qt::ControlModifier; break;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU: down = mods & Qt::AltModifier; break;
    case VK_LBUTTON: down = buttons & Qt::LeftButton; break;
    case VK_RBUTTON: down = buttons & Qt::RightButton; break;
    case VK_MBUTTON: down = buttons & Qt::MiddleButton; break;
    default: break;
    }
    // As a SHORT, 0x8000 is negative, so callers may test either the high bit or for a value below
    // zero. The low toggle bit is never set.
    return down ? static_cast<SHORT>(0x8000) : 0;
}

SHORT GetAsyncKeyState(int vKey) { return GetKeyState(vKey); }

int GetSystemMetrics(int nIndex)
{
    // Used when Qt reports no primary screen, so the sizes are never zero for that reason.
    QRect screen(0, 0, 1024, 768);
    QRect avail = screen;
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        screen = s->geometry();
        avail = s->availableGeometry();
    }
    switch (nIndex) {
    case SM_CXSCREEN: return screen.width();
    case SM_CYSCREEN: return screen.height();
    case SM_CXVIRTUALSCREEN: return screen.width();
    case SM_CYVIRTUALSCREEN: return screen.height();
    case SM_CXFULLSCREEN: return avail.width();
    // The 19 equals the SM_CYCAPTION value below: an available height of 768 gives 749.
    case SM_CYFULLSCREEN: return avail.height() - 19;
    case SM_CXMAXIMIZED: return avail.width() + 8;
    case SM_CYMAXIMIZED: return avail.height() + 8;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CYMENU: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    // Never below 1, even when Qt lists no screens.
    case SM_CMONITORS: return std::max<int>(1, static_cast<int>(QGuiApplication::screens().size()));
    default: return 0;
    }
}

BOOL SystemParametersInfo(UINT uiAction, UINT, void* pvParam, UINT)
{
    if (uiAction != SPI_GETWORKAREA || !pvParam)
        return FALSE;
    // RECT's right and bottom lie one past the last pixel, so they are computed as start plus
    // size. For this default the right edge is 1024, where QRect::right() would give 1023.
    QRect area(0, 0, 1024, 768);
    if (QScreen* s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    *static_cast<RECT*>(pvParam) = CRect(area.left(), area.top(), area.left() + area.width(), area.top() + area.height());
    return TRUE;
}

BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle)
{
    if (!lpRect)
        return FALSE;
    int cx = 0;
    int cy = 0;
    // Only one frame applies, the thickest first. WS_CAPTION contains the WS_DLGFRAME bit, so a
    // captioned window without a sizing frame takes the dialog frame of 3.
    if (dwStyle & WS_THICKFRAME) {
        cx = GetSystemMetrics(SM_CXFRAME);
        cy = GetSystemMetrics(SM_CYFRAME);
    } else if ((dwStyle & WS_DLGFRAME) || (dwExStyle & WS_EX_DLGMODALFRAME)) {
        cx = GetSystemMetrics(SM_CXDLGFRAME);
        cy = GetSystemMetrics(SM_CYDLGFRAME);
    } else if (dwStyle & WS_BORDER) {
        cx = GetSystemMetrics(SM_CXBORDER);
        cy = GetSystemMetrics(SM_CYBORDER);
    }
    // The sunken edge is added to whichever frame was chosen, even to none.
    if (dwExStyle & WS_EX_CLIENTEDGE) {
        cx += GetSystemMetrics(SM_CXEDGE);
        cy += GetSystemMetrics(SM_CYEDGE);
    }
    // A client area of (0, 0, 200, 100) with a sizing frame, caption and menu grows by 4 on each
    // side, and the top rises by another 19 + 19, giving (-4, -42, 204, 104).
    lpRect->left -= cx;
    lpRect->right += cx;
    lpRect->top -= cy;
    lpRect->bottom += cy;
    // WS_CAPTION consists of two bits, so both are compared; a plain non-zero test would also give
    // a caption to a window with only WS_BORDER.
    if ((dwStyle & WS_CAPTION) == WS_CAPTION)
        lpRect->top -= GetSystemMetrics(SM_CYCAPTION);
    if (bMenu)
        lpRect->top -= GetSystemMetrics(SM_CYMENU);
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu)
{
    return AdjustWindowRectEx(lpRect, dwStyle, bMenu, 0);
}

UINT GetDoubleClickTime() { return static_cast<UINT>(QApplication::doubleClickInterval()); }

namespace {
// While this is empty, WinHelp opens the real help window.
platform::HelpViewer g_helpViewer;
} // namespace

platform::HelpViewer platform::SetHelpViewerForTesting(HelpViewer viewer)
{
    // Moved out before the new viewer replaces it, so that the caller can hand it back later to
    // restore the earlier state.
    HelpViewer previous = std::move(g_helpViewer);
    g_helpViewer = std::move(viewer);
    return previous;
}

BOOL WinHelp(HWND, LPCTSTR lpszHelp, UINT uCommand, ULONG_PTR dwData)
{
    // Handled before the file name is checked, so closing works without one. It also bypasses the
    // replacement viewer.
    if (uCommand == HELP_QUIT) {
        platform::CloseHelpWindow();
        return TRUE;
    }
    if (!lpszHelp || !*lpszHelp)
        return FALSE;
    const CString file(lpszHelp);
    if (g_helpViewer)
        return g_helpViewer(file, uCommand, dwData) ? TRUE : FALSE;
    return platform::ShowHelpFile(file, uCommand, dwData);
}

int MessageBox(HWND hWnd, LPCTSTR lpText, LPCTSTR lpCaption, UINT uType)
{
    // A null caption becomes an empty string, so ShowMessageBox cannot tell the two apart.
    return platform::ShowMessageBox(W(hWnd), CString(lpText), lpCaption ? CString(lpCaption) : CString(), uType);
}

void DragAcceptFiles(HWND hWnd, BOOL fAccept)
{
    if (CWnd* w = W(hWnd))
        w->DragAcceptFiles(fAccept);
}

// ---- Mouse leave ----

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack)
{
    // The caller must fill in cbSize first; a larger structure is accepted, a smaller one refused.
    if (!lpEventTrack || lpEventTrack->cbSize < sizeof(TRACKMOUSEEVENT))
        return FALSE;
    WindowRecord* rec = WindowRecord::FromHandle(lpEventTrack->hwndTrack);
    if (!rec)
        return FALSE;
    // Requests without TME_LEAVE succeed but do nothing, which includes TME_CANCEL on its own: it
    // does not stop the tracking.
    if (!(lpEventTrack->dwFlags & TME_LEAVE))
        return TRUE;
    if (lpEventTrack->dwFlags & TME_CANCEL) {
        rec->trackLeave = false;
        return TRUE;
    }
    // Switched on before the position is checked, so that MouseLeft below runs with the tracking
    // already active.
    rec->trackLeave = true;
    // A pointer that is elsewhere already has left.
    POINT pt{};
    ::GetCursorPos(&pt);
    // rect() starts at (0, 0), so the screen position must be made local before the comparison.
    // Taking it from GetCursorPos keeps the check working on the offscreen platform too.
    const QPoint local = rec->mapFromGlobal(QPoint(pt.x, pt.y));
    if (!rec->isVisible() || !rec->rect().contains(local))
        platform::MouseLeft(rec);
    return TRUE;
}

// ---- System icons ----

namespace {

// Makes a desktop icon on first use and returns the same handle afterwards. Ids outside the switch
// give null, which lets LoadIcon go on to the program's resources.
HICON SystemIcon(ULONG_PTR id)
{
    QStyle::StandardPixmap kind;
    switch (id) {
    case 32512: kind = QStyle::SP_DesktopIcon; break;
    case 32513: kind = QStyle::SP_MessageBoxCritical; break;
    case 32514: kind = QStyle::SP_MessageBoxQuestion; break;
    case 32515: kind = QStyle::SP_MessageBoxWarning; break;
    case 32516: kind = QStyle::SP_MessageBoxInformation; break;
    default: return nullptr;
    }
    // One shared handle per icon, as the platform hands out.
    static std::map<ULONG_PTR, HICON> icons;
    // A stored handle counts only while it still yields an image.
    auto it = icons.find(id);
    // (made again should the program have destroyed it)
    if (it != icons.end() && !platform::IconToImage(it->second).isNull())
        return it->second;
    QImage img = QApplication::style()->standardIcon(kind).pixmap(32, 32).toImage();
    if (img.isNull())
        return nullptr;
    // A style may deliver another size. Scaling keeps the proportions, so 64 x 64 becomes 32 x 32
    // but 48 x 24 becomes 32 x 16.
    if (img.size() != QSize(32, 32))
        img = img.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    HICON h = platform::IconFromImage(img, QPoint(16, 16), true);
    // Assignment replaces a stale handle left under this id, where emplace would keep the old one.
    icons[id] = h;
    return h;
}

} // namespace

HICON LoadIcon(HINSTANCE hInstance, LPCTSTR lpIconName)
{
    if (!lpIconName)
        return nullptr;
    // System ids count only without an instance, so a program's own icon with the same number
    // stays reachable through its instance. If no system icon results, the resource lookup below
    // still runs.
    if (!hInstance && IS_INTRESOURCE(lpIconName)) {
        if (HICON h = SystemIcon(reinterpret_cast<ULONG_PTR>(lpIconName)))
            return h;
    }
    return platform::LoadIconResource(lpIconName, false);
}
