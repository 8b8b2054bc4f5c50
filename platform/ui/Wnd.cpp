#include "platform/ui/Wnd.h"

#include "platform/core/Codepage.h"
#include "platform/core/Modal.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Font.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowRecord.h"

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

namespace {

WindowRecord* Rec(const CWnd* w)
{
    return w ? WindowRecord::FromHandle(w->m_hWnd) : nullptr;
}

CWnd* WndOf(WindowRecord* r)
{
    return r ? r->wnd : nullptr;
}

std::vector<WindowRecord*>& TopLevels()
{
    static std::vector<WindowRecord*> list;
    return list;
}

int g_modalDepth = 0;

// The host of a top-level window: carries the menu bar above the client
// record and turns the close button into WM_CLOSE.
class TopLevelHost : public QWidget {
public:
    TopLevelHost(WindowRecord* record, QWidget* ownerWidget, Qt::WindowFlags flags)
        : QWidget(ownerWidget, flags), m_record(record)
    {
        setProperty("breval_record", QVariant::fromValue<void*>(record));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        record->setParent(this);
        layout->addWidget(record);
    }

protected:
    void closeEvent(QCloseEvent* e) override
    {
        e->ignore();
        if (m_record && m_record->alive && m_record->wnd)
            m_record->wnd->SendMessage(WM_CLOSE);
    }
    void changeEvent(QEvent* e) override
    {
        QWidget::changeEvent(e);
        if (e->type() == QEvent::ActivationChange && m_record && m_record->alive && m_record->wnd) {
            bool active = isActiveWindow();
            m_record->wnd->SendMessage(WM_ACTIVATE, MAKEWPARAM(active ? WA_ACTIVE : WA_INACTIVE, isMinimized() ? 1 : 0), 0);
        }
    }
    void keyPressEvent(QKeyEvent* e) override { Forward(e); }
    void keyReleaseEvent(QKeyEvent* e) override { Forward(e); }

private:
    void Forward(QEvent* e)
    {
        if (m_record && m_record->alive)
            m_record->TranslateInput(m_record, e);
        e->accept();
    }
    QPointer<WindowRecord> m_record;
};

std::set<CDC*>& OutstandingDCs()
{
    static std::set<CDC*> dcs;
    return dcs;
}

QRgb ToQRgb(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

void DestroyRecord(WindowRecord* rec);

} // namespace

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::CWnd() = default;

CWnd::CWnd(HWND hWndSpecial) { m_hWnd = hWndSpecial; }

CWnd::~CWnd()
{
    *m_pAlive = false;
    if (WindowRecord* rec = Rec(this)) {
        if (rec->wnd == this) {
            if (!rec->destroying)
                DestroyRecord(rec);
            // The record outlives this object only while it is being torn
            // down; it must not call back into it.
            rec->wnd = nullptr;
        }
    }
    m_hWnd = nullptr;
}

HWND CWnd::GetSafeHwnd() const
{
    const CWnd* self = this;
    // Callers use this on null pointers; keep the compiler from assuming
    // otherwise.
    asm("" : "+r"(self));
    return self ? self->m_hWnd : nullptr;
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    return WndOf(WindowRecord::FromHandle(hWnd));
}

// ---- Creation ---------------------------------------------------------

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }
void CWnd::PreSubclassWindow() {}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, void* pContext)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    if (m_hWnd || !QApplication::instance())
        return FALSE;
    static bool messageBoxInstalled = (platform::InstallMessageBox(), true);
    (void)messageBoxInstalled;
    CString className = lpszClassName && !IS_INTRESOURCE(lpszClassName) ? CString(lpszClassName) : CString("AfxWnd");
    CString windowName = lpszWindowName ? CString(lpszWindowName) : CString();
    CREATESTRUCT cs{lpParam, nullptr, nIDorHMenu, hWndParent, nHeight, nWidth, y, x, static_cast<LONG>(dwStyle),
                    windowName.GetString(), className.GetString(), dwExStyle};
    if (!PreCreateWindow(cs))
        return FALSE;
    if (cs.lpszClass && !IS_INTRESOURCE(cs.lpszClass))
        className = cs.lpszClass;
    if (cs.lpszName)
        windowName = cs.lpszName;
    cs.lpszClass = className.GetString();
    cs.lpszName = windowName.GetString();
    DWORD style = static_cast<DWORD>(cs.style);
    WindowRecord* parentRec = WindowRecord::FromHandle(cs.hwndParent);
    bool child = (style & WS_CHILD) != 0;
    if (child && !parentRec)
        return FALSE;

    auto* rec = new WindowRecord(this, child ? parentRec : nullptr);
    rec->className = className;
    rec->style = style & ~WS_VISIBLE;
    rec->exStyle = cs.dwExStyle;
    rec->text = windowName;
    rec->classInfo = platform::FindWindowClass(className);
    rec->background = rec->classInfo ? rec->classInfo->background : RGB(240, 240, 240);
    m_hWnd = rec->Handle();

    const int kDefault = static_cast<int>(0x80000000u);
    int cx = cs.cx, cy = cs.cy, px = cs.x, py = cs.y;
    if (child) {
        rec->id = static_cast<int>(reinterpret_cast<UINT_PTR>(cs.hMenu));
        rec->parentRec = parentRec;
        parentRec->children.push_back(rec);
        // New children go to the bottom of the z-order: creation order is
        // the top-down order, as dialog templates expect.
        rec->lower();
        rec->setGeometry(px == kDefault ? 0 : px, py == kDefault ? 0 : py, std::max(cx, 0), std::max(cy, 0));
        rec->hide();
    } else {
        WindowRecord* ownerRec = parentRec;
        while (ownerRec && ownerRec->parentRec)
            ownerRec = ownerRec->parentRec;
        rec->ownerRec = ownerRec;
        if (ownerRec)
            ownerRec->owned.push_back(rec);
        Qt::WindowFlags flags = ownerRec ? Qt::Dialog : Qt::Window;
        if ((style & WS_POPUP) && !(style & WS_CAPTION) && (style & WS_CAPTION) != WS_CAPTION)
            flags = (ownerRec ? Qt::Tool : Qt::Window) | Qt::FramelessWindowHint;
        if (cs.dwExStyle & WS_EX_TOPMOST)
            flags |= Qt::WindowStaysOnTopHint;
        auto* host = new TopLevelHost(rec, ownerRec ? ownerRec->TopWidget() : nullptr, flags);
        rec->host = host;
        host->setWindowTitle(QString::fromStdString(platform::ToUtf8(windowName.str())));
        QRect screen(0, 0, 1024, 768);
        if (QScreen* s = QGuiApplication::primaryScreen())
            screen = s->availableGeometry();
        if (cx == kDefault || cx <= 0) {
            cx = screen.width() * 3 / 4;
            cy = screen.height() * 3 / 4;
        }
        if (px == kDefault) {
            px = screen.x() + (screen.width() - cx) / 2;
            py = screen.y() + (screen.height() - cy) / 2;
        }
        host->move(px, py);
        host->resize(std::max(cx, 1), std::max(cy, 1));
        host->layout()->activate();
        TopLevels().push_back(rec);
        // A top-level window's menu handle arrives in nIDorHMenu.
        rec->menu = nullptr;
    }
    if (rec->classInfo && rec->classInfo->createWidget)
        rec->SetInner(rec->classInfo->createWidget(rec));
    if (!rec->inner && !(rec->exStyle & WS_EX_TRANSPARENT))
        rec->setAttribute(Qt::WA_OpaquePaintEvent);
    // Group boxes are drawn over the controls they frame but take no clicks.
    if (className.CompareNoCase("BUTTON") == 0 && (style & BS_TYPEMASK) == BS_GROUPBOX)
        rec->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (style & WS_DISABLED)
        rec->TopWidget()->setEnabled(false);
    if (rec->exStyle & WS_EX_ACCEPTFILES) {
        rec->acceptFiles = true;
        rec->setAcceptDrops(true);
    }

    PreSubclassWindow();
    auto alive = m_pAlive;
    if (SendMessage(WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0 && *alive && m_hWnd) {
        // WM_NCCREATE refused.
    }
    if (!*alive)
        return FALSE;
    LRESULT created = SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs));
    if (!*alive)
        return FALSE;
    if (created == -1) {
        DestroyWindow();
        return FALSE;
    }
    if (!m_hWnd)
        return FALSE;
    rec->SizeChanged();
    if (!*alive || !m_hWnd)
        return FALSE;
    if (style & WS_VISIBLE)
        ShowWindow((style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
    return m_hWnd != nullptr;
}

namespace {

void DestroyRecord(WindowRecord* rec)
{
    if (!rec || rec->destroying || !rec->alive)
        return;
    rec->destroying = true;
    QPointer<WindowRecord> guard(rec);
    // Windows it owns go first (dialogs, pop-ups).
    std::vector<WindowRecord*> owned = rec->owned;
    for (WindowRecord* o : owned) {
        if (WindowRecord::FromHandle(o->Handle()) == o)
            DestroyRecord(o);
    }
    rec->TopWidget()->hide();
    for (auto& t : rec->timers)
        rec->killTimer(t.second);
    rec->timers.clear();
    rec->timerIds.clear();
    rec->timerCallbacks.clear();
    if (platform::CaptureRecord() == rec)
        ReleaseCapture();

    if (rec->wnd)
        rec->wnd->SendMessage(WM_DESTROY);
    // Children are destroyed while the window itself still exists, so that
    // its OnDestroy can read them; then the window's WM_NCDESTROY ends it.
    std::vector<WindowRecord*> children = rec->children;
    for (WindowRecord* c : children) {
        if (WindowRecord::FromHandle(c->Handle()) == c)
            DestroyRecord(c);
    }
    if (rec->parentRec) {
        auto& list = rec->parentRec->children;
        list.erase(std::remove(list.begin(), list.end(), rec), list.end());
    }
    if (rec->ownerRec) {
        auto& list = rec->ownerRec->owned;
        list.erase(std::remove(list.begin(), list.end(), rec), list.end());
    }
    auto& tops = TopLevels();
    tops.erase(std::remove(tops.begin(), tops.end(), rec), tops.end());
    platform::ForgetRecord(rec);

    if (CWnd* w = rec->wnd) {
        auto token = w->GetAliveToken();
        w->SendMessage(WM_NCDESTROY);
        if (*token && w->m_hWnd == rec->Handle()) {
            // A class that did not pass WM_NCDESTROY on still loses its handle.
            w->m_hWnd = nullptr;
        }
    }
    rec->wnd = nullptr;
    rec->alive = false;
    if (rec->parentRec && !rec->parentRec->alive) {
        // The parent's widget deletes this one.
        return;
    }
    rec->TopWidget()->deleteLater();
}

} // namespace

BOOL CWnd::DestroyWindow()
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return FALSE;
    DestroyRecord(rec);
    return TRUE;
}

void CWnd::OnNcDestroy()
{
    WindowRecord* rec = Rec(this);
    if (rec && rec->wnd == this)
        rec->wnd = nullptr;
    m_hWnd = nullptr;
    // The main window gone ends the application.
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    PostNcDestroy();
}

void CWnd::PostNcDestroy()
{
    if (m_bAutoDeleteObject)
        delete this;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!Attach(hWnd))
        return FALSE;
    PreSubclassWindow();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    WindowRecord* parent = Rec(pParent);
    if (!parent)
        return FALSE;
    for (WindowRecord* c : parent->children) {
        if (c->alive && c->id == static_cast<int>(nID))
            return SubclassWindow(c->Handle());
    }
    return FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    return Detach();
}

BOOL CWnd::Attach(HWND hWndNew)
{
    WindowRecord* rec = WindowRecord::FromHandle(hWndNew);
    if (!rec || m_hWnd)
        return FALSE;
    CWnd* old = rec->wnd;
    if (old == this)
        return TRUE;
    rec->wnd = this;
    m_hWnd = hWndNew;
    if (old) {
        old->m_hWnd = nullptr;
        if (old->m_bAutoDeleteObject)
            delete old;
    }
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (WindowRecord* rec = Rec(this)) {
        if (rec->wnd == this)
            rec->wnd = nullptr;
    }
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::IsWindow() const
{
    return Rec(this) != nullptr;
}

// ---- Messages ---------------------------------------------------------

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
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
    auto alive = m_pAlive;
    MSG saved = m_currentMsg;
    m_currentMsg = MSG{m_hWnd, message, wParam, lParam, 0, POINT{0, 0}};
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    if (*alive)
        m_currentMsg = saved;
    return result;
}

LRESULT CWnd::Default()
{
    return DefWindowProc(m_currentMsg.message, m_currentMsg.wParam, m_currentMsg.lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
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
    std::vector<WindowRecord*> children = rec->children;
    for (WindowRecord* c : children) {
        if (WindowRecord::FromHandle(c->Handle()) != c)
            continue;
        quint64 serial = c->serial;
        if (c->wnd)
            c->wnd->SendMessage(message, wParam, lParam);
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
    const MSG& m = parent->m_currentMsg;
    return child->OnChildNotify(m.message, m.wParam, m.lParam, pResult);
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult)
{
    CWnd* parent = GetParent();
    if (!parent)
        return FALSE;
    const MSG& m = parent->m_currentMsg;
    return OnChildNotify(m.message, m.wParam, m.lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Classes that intercept WindowProc see the reflected message first.
    switch (message) {
    case WM_COMMAND:
        if (OnReflectedCommand(HIWORD(wParam))) {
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
        HBRUSH b = CtlColor(dc, message - WM_CTLCOLORMSGBOX);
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

BOOL CWnd::OnReflectedCommand(UINT) { return FALSE; }
BOOL CWnd::OnReflectedNotify(NMHDR*, LRESULT*) { return FALSE; }
HBRUSH CWnd::CtlColor(CDC*, UINT) { return nullptr; }
BOOL CWnd::OnReflectedDrawItem(LPDRAWITEMSTRUCT) { return FALSE; }
BOOL CWnd::OnReflectedMeasureItem(LPMEASUREITEMSTRUCT) { return FALSE; }

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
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
    if (nID == 0)
        return FALSE;
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    auto* nmhdr = reinterpret_cast<NMHDR*>(lParam);
    if (!nmhdr)
        return FALSE;
    if (nmhdr->hwndFrom && ReflectLastMsg(nmhdr->hwndFrom, pResult))
        return TRUE;
    AFX_NOTIFY notify{pResult, nmhdr};
    return OnCmdMsg(static_cast<UINT>(nmhdr->idFrom), static_cast<int>(MAKELONG(static_cast<WORD>(nmhdr->code), WM_NOTIFY)),
                    &notify, nullptr);
}

namespace {
CPoint PointOf(LPARAM l)
{
    return CPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l));
}
} // namespace

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT r = 0;
    if (DispatchMappedMessage(message, wParam, lParam, pResult))
        return TRUE;
    switch (message) {
    case WM_COMMAND:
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
        r = OnMouseWheel(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), PointOf(lParam));
        break;
    case WM_MOUSEACTIVATE:
        r = OnMouseActivate(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_KEYDOWN:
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
        if (dis && dis->CtlType != ODT_MENU && ReflectLastMsg(dis->hwndItem, &r))
            break;
        OnDrawItem(static_cast<int>(wParam), dis);
        r = TRUE;
        break;
    }
    case WM_MEASUREITEM: {
        auto* mis = reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam);
        CWnd* ctl = mis && mis->CtlType != ODT_MENU ? GetDlgItem(mis->CtlID) : nullptr;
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
        return FALSE;
    }
    *pResult = r;
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return 0;
    if (rec->classInfo && rec->classInfo->defProc) {
        bool handled = true;
        LRESULT r = rec->classInfo->defProc(rec, message, wParam, lParam, handled);
        if (handled)
            return r;
    }
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    case WM_PAINT: {
        // A Qt-backed control draws itself when its class leaves WM_PAINT
        // to the default; it needs no surface for that.
        if (rec->inner) {
            if (rec->defaultReached)
                *rec->defaultReached = true;
            rec->updateRegion = QRegion();
            rec->eraseNeeded = false;
            return 0;
        }
        PAINTSTRUCT ps;
        BeginPaint(&ps);
        EndPaint(&ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        if (rec->inner)
            return 1;
        bool transparent = (rec->exStyle & WS_EX_TRANSPARENT) != 0;
        if (rec->background == CLR_INVALID && !transparent)
            return 0;
        platform::Surface& s = rec->GetSurface();
        QPainter p(&s.Image());
        QRegion region = rec->paintRegion.isEmpty() ? QRegion(rec->rect()) : rec->paintRegion;
        p.setClipRegion(region);
        if (transparent) {
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(rec->rect(), Qt::transparent);
        } else {
            p.fillRect(rec->rect(), QColor::fromRgb(ToQRgb(rec->background)));
        }
        p.end();
        s.NotifyDrawn(region.boundingRect());
        return 1;
    }
    case WM_SETTEXT: {
        rec->text = lParam ? CString(reinterpret_cast<LPCTSTR>(lParam)) : CString();
        if (rec->host)
            rec->host->setWindowTitle(QString::fromStdString(platform::ToUtf8(rec->text.str())));
        return TRUE;
    }
    case WM_GETTEXT: {
        if (wParam == 0 || !lParam)
            return 0;
        auto* buf = reinterpret_cast<char*>(lParam);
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
        if (LOWORD(lParam))
            InvalidateRect(nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(rec->hfont);
    case WM_SETREDRAW:
        rec->redrawOff = wParam == 0;
        rec->setUpdatesEnabled(wParam != 0);
        return 0;
    case WM_SETCURSOR: {
        // The parent decides first, then the window's class cursor applies.
        if (rec->parentRec && rec->parentRec->wnd && !rec->IsTopLevel()) {
            if (rec->parentRec->wnd->SendMessage(WM_SETCURSOR, wParam, lParam))
                return TRUE;
        }
        if (LOWORD(lParam) == HTCLIENT && reinterpret_cast<HWND>(wParam) == m_hWnd) {
            ::SetCursor(rec->cursor ? rec->cursor : ::LoadCursor(nullptr, IDC_ARROW));
            return TRUE;
        }
        return FALSE;
    }
    case WM_MOUSEACTIVATE:
        return MA_ACTIVATE;
    case WM_CONTEXTMENU:
        // Pass it up to the parent as the platform does.
        if (rec->parentRec && rec->parentRec->wnd && !rec->IsTopLevel())
            return rec->parentRec->wnd->SendMessage(WM_CONTEXTMENU, wParam, lParam);
        break;
    case WM_GETDLGCODE:
        return 0;
    case WM_SHOWWINDOW:
    case WM_SIZE:
    case WM_MOVE:
        return 0;
    default:
        break;
    }
    // Messages translated from Qt input reach the control's widget.
    if (rec->defaultReached)
        *rec->defaultReached = true;
    return 0;
}

// ---- Typed handlers ---------------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT)
{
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
    if (pScrollBar && ReflectLastMsg(reinterpret_cast<CWnd*>(pScrollBar)->m_hWnd, &r))
        return;
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar* pScrollBar)
{
    LRESULT r = 0;
    if (pScrollBar && ReflectLastMsg(reinterpret_cast<CWnd*>(pScrollBar)->m_hWnd, &r))
        return;
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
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
    switch (nID & 0xFFF0) {
    case SC_CLOSE:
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

// ---- Tree, ids, classes -----------------------------------------------

int CWnd::GetDlgCtrlID() const
{
    WindowRecord* rec = Rec(this);
    return rec ? rec->id : 0;
}

int CWnd::SetDlgCtrlID(int nID)
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return 0;
    int old = rec->id;
    rec->id = nID;
    return old;
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return nullptr;
    for (WindowRecord* c : rec->children) {
        if (c->alive && c->id == nID)
            return c->wnd;
    }
    return nullptr;
}

void CWnd::GetDlgItem(int nID, HWND* phWnd) const
{
    CWnd* w = GetDlgItem(nID);
    *phWnd = w ? w->m_hWnd : nullptr;
    if (!w) {
        WindowRecord* rec = Rec(this);
        if (rec) {
            for (WindowRecord* c : rec->children)
                if (c->alive && c->id == nID)
                    *phWnd = c->Handle();
        }
    }
}

CWnd* CWnd::GetParent() const
{
    return FromHandle(::GetParent(m_hWnd));
}

CWnd* CWnd::GetOwner() const
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return nullptr;
    return WndOf(rec->ownerRec ? rec->ownerRec : rec->parentRec);
}

void CWnd::SetOwner(CWnd* pOwnerWnd)
{
    WindowRecord* rec = Rec(this);
    WindowRecord* owner = Rec(pOwnerWnd);
    if (!rec || !rec->IsTopLevel())
        return;
    if (rec->ownerRec) {
        auto& list = rec->ownerRec->owned;
        list.erase(std::remove(list.begin(), list.end(), rec), list.end());
    }
    rec->ownerRec = owner;
    if (owner)
        owner->owned.push_back(rec);
}

CWnd* CWnd::SetParent(CWnd* pWndNewParent)
{
    WindowRecord* rec = Rec(this);
    WindowRecord* parent = Rec(pWndNewParent);
    if (!rec || rec->IsTopLevel() || !parent)
        return nullptr;
    WindowRecord* old = rec->parentRec;
    if (old) {
        auto& list = old->children;
        list.erase(std::remove(list.begin(), list.end(), rec), list.end());
    }
    bool visible = (rec->style & WS_VISIBLE) != 0;
    rec->setParent(parent);
    rec->parentRec = parent;
    parent->children.insert(parent->children.begin(), rec);
    rec->raise();
    rec->setVisible(visible);
    return WndOf(old);
}

CWnd* CWnd::GetWindow(UINT nCmd) const
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return nullptr;
    auto live = [](WindowRecord* r) { return r && r->alive ? r : nullptr; };
    if (nCmd == GW_CHILD) {
        for (WindowRecord* c : rec->children)
            if (c->alive)
                return c->wnd;
        return nullptr;
    }
    if (nCmd == GW_OWNER)
        return WndOf(live(rec->ownerRec));
    const std::vector<WindowRecord*>& siblings = rec->parentRec ? rec->parentRec->children : TopLevels();
    auto it = std::find(siblings.begin(), siblings.end(), rec);
    if (it == siblings.end())
        return nullptr;
    switch (nCmd) {
    case GW_HWNDFIRST:
        return siblings.empty() ? nullptr : WndOf(siblings.front());
    case GW_HWNDLAST:
        return siblings.empty() ? nullptr : WndOf(siblings.back());
    case GW_HWNDNEXT:
        for (++it; it != siblings.end(); ++it)
            if ((*it)->alive)
                return (*it)->wnd;
        return nullptr;
    case GW_HWNDPREV:
        while (it != siblings.begin()) {
            --it;
            if ((*it)->alive)
                return (*it)->wnd;
        }
        return nullptr;
    default:
        return nullptr;
    }
}

CWnd* CWnd::GetTopLevelParent() const
{
    WindowRecord* rec = Rec(this);
    while (rec && rec->parentRec)
        rec = rec->parentRec;
    return WndOf(rec);
}

CWnd* CWnd::GetParentFrame() const
{
    // The frame is the nearest top-level ancestor (frames are top-level here).
    WindowRecord* rec = Rec(this);
    if (!rec)
        return nullptr;
    for (WindowRecord* r = rec->parentRec; r; r = r->parentRec) {
        if (!r->parentRec)
            return r->wnd;
    }
    return nullptr;
}

CWnd* CWnd::GetParentOwner() const
{
    WindowRecord* rec = Rec(this);
    while (rec && rec->parentRec)
        rec = rec->parentRec;
    return WndOf(rec);
}

BOOL CWnd::IsChild(const CWnd* pWnd) const
{
    WindowRecord* rec = Rec(this);
    WindowRecord* other = Rec(pWnd);
    if (!rec || !other)
        return FALSE;
    for (WindowRecord* r = other->parentRec; r; r = r->parentRec)
        if (r == rec)
            return TRUE;
    return FALSE;
}

CString CWnd::GetClassName() const
{
    WindowRecord* rec = Rec(this);
    return rec ? rec->className : CString();
}

int CWnd::GetClassName(LPTSTR lpClassName, int nMaxCount) const
{
    CString name = GetClassName();
    if (!lpClassName || nMaxCount <= 0)
        return 0;
    int n = std::min(name.GetLength(), nMaxCount - 1);
    std::memcpy(lpClassName, name.GetString(), static_cast<size_t>(n));
    lpClassName[n] = '\0';
    return n;
}

CWnd* CWnd::GetDesktopWindow()
{
    static CWnd* desktop = [] {
        auto* w = new CWnd;
        auto* rec = new WindowRecord(w, nullptr);
        rec->isDesktop = true;
        rec->className = "#32769";
        rec->style = WS_VISIBLE;
        QRect screen(0, 0, 1024, 768);
        if (QScreen* s = QGuiApplication::primaryScreen())
            screen = s->geometry();
        rec->setGeometry(screen);
        w->m_hWnd = rec->Handle();
        return w;
    }();
    return desktop;
}

CWnd* CWnd::FindWindow(LPCTSTR lpszClassName, LPCTSTR lpszWindowName)
{
    for (WindowRecord* r : TopLevels()) {
        if (!r->alive || !r->wnd)
            continue;
        if (lpszClassName && !IS_INTRESOURCE(lpszClassName) && r->className.CompareNoCase(lpszClassName) != 0)
            continue;
        if (lpszWindowName && r->text.Compare(lpszWindowName) != 0)
            continue;
        return r->wnd;
    }
    return nullptr;
}

CWnd* CWnd::GetActiveWindow()
{
    QWidget* w = QApplication::activeWindow();
    return w ? platform::WndOfWidget(w) : nullptr;
}

CWnd* CWnd::GetForegroundWindow() { return GetActiveWindow(); }

CWnd* CWnd::SetActiveWindow()
{
    CWnd* old = GetActiveWindow();
    if (WindowRecord* rec = Rec(this))
        rec->TopWidget()->activateWindow();
    return old;
}

BOOL CWnd::SetForegroundWindow()
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return FALSE;
    rec->TopWidget()->raise();
    rec->TopWidget()->activateWindow();
    return TRUE;
}

// ---- Styles -----------------------------------------------------------

DWORD CWnd::GetStyle() const
{
    WindowRecord* rec = Rec(this);
    return rec ? rec->style : 0;
}

DWORD CWnd::GetExStyle() const
{
    WindowRecord* rec = Rec(this);
    return rec ? rec->exStyle : 0;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return FALSE;
    DWORD old = rec->style;
    DWORD now = (old & ~dwRemove) | dwAdd;
    if (now == old)
        return FALSE;
    rec->style = now;
    if ((old ^ now) & WS_DISABLED)
        rec->TopWidget()->setEnabled(!(now & WS_DISABLED));
    if ((old ^ now) & WS_VISIBLE)
        rec->TopWidget()->setVisible((now & WS_VISIBLE) != 0);
    if (rec->classInfo && rec->classInfo->defProc) {
        // Let the control's widget follow its new style.
        bool handled = true;
        STYLESTRUCT ss{old, now};
        rec->classInfo->defProc(rec, WM_STYLECHANGED, static_cast<WPARAM>(-16), reinterpret_cast<LPARAM>(&ss), handled);
    }
    if (nFlags)
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return FALSE;
    DWORD old = rec->exStyle;
    DWORD now = (old & ~dwRemove) | dwAdd;
    if (now == old)
        return FALSE;
    rec->exStyle = now;
    if ((old ^ now) & WS_EX_ACCEPTFILES)
        DragAcceptFiles((now & WS_EX_ACCEPTFILES) != 0);
    if (rec->classInfo && rec->classInfo->defProc) {
        bool handled = true;
        STYLESTRUCT ss{old, now};
        rec->classInfo->defProc(rec, WM_STYLECHANGED, static_cast<WPARAM>(-20), reinterpret_cast<LPARAM>(&ss), handled);
    }
    if (nFlags)
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

// ---- Text -------------------------------------------------------------

void CWnd::SetWindowText(LPCTSTR lpszString)
{
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpszString ? lpszString : ""));
}

int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const
{
    if (!lpszStringBuf || nMaxCount <= 0)
        return 0;
    return static_cast<int>(const_cast<CWnd*>(this)->SendMessage(WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                                                  reinterpret_cast<LPARAM>(lpszStringBuf)));
}

void CWnd::GetWindowText(CString& rString) const
{
    int len = GetWindowTextLength();
    if (len <= 0) {
        rString.Empty();
        return;
    }
    char* buf = rString.GetBuffer(len + 1);
    int n = GetWindowText(buf, len + 1);
    rString.ReleaseBuffer(n);
}

int CWnd::GetWindowTextLength() const
{
    return static_cast<int>(const_cast<CWnd*>(this)->SendMessage(WM_GETTEXTLENGTH));
}

void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString)
{
    if (CWnd* w = GetDlgItem(nID))
        w->SetWindowText(lpszString);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    rString.Empty();
    if (CWnd* w = GetDlgItem(nID))
        w->GetWindowText(rString);
    return rString.GetLength();
}

int CWnd::GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const
{
    if (CWnd* w = GetDlgItem(nID))
        return w->GetWindowText(lpStr, nMaxCount);
    if (lpStr && nMaxCount > 0)
        lpStr[0] = '\0';
    return 0;
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned)
{
    CString s;
    if (bSigned)
        s.Format("%d", static_cast<int>(nValue));
    else
        s.Format("%u", nValue);
    SetDlgItemText(nID, s);
}

UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const
{
    CString s;
    GetDlgItemText(nID, s);
    s.Trim();
    const char* p = s.GetString();
    char* end = nullptr;
    long long v = bSigned ? std::strtoll(p, &end, 10) : static_cast<long long>(std::strtoull(p, &end, 10));
    bool ok = !s.IsEmpty() && end && *end == '\0' && (!bSigned ? (s[0] != '-') : true);
    if (lpTrans)
        *lpTrans = ok ? TRUE : FALSE;
    return ok ? static_cast<UINT>(v) : 0;
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck)
{
    if (CWnd* w = GetDlgItem(nIDButton))
        w->SendMessage(BM_SETCHECK, nCheck, 0);
}

UINT CWnd::IsDlgButtonChecked(int nIDButton) const
{
    if (CWnd* w = GetDlgItem(nIDButton))
        return static_cast<UINT>(w->SendMessage(BM_GETCHECK, 0, 0));
    return 0;
}

void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        CheckDlgButton(id, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED);
}

int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton)
{
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (IsDlgButtonChecked(id))
            return id;
    return 0;
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? static_cast<HFONT>(pFont->m_hObject) : nullptr), bRedraw);
}

CFont* CWnd::GetFont() const
{
    HFONT h = reinterpret_cast<HFONT>(const_cast<CWnd*>(this)->SendMessage(WM_GETFONT));
    return h ? CFont::FromHandle(h) : nullptr;
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* w = GetDlgItem(nID);
    return w ? w->SendMessage(message, wParam, lParam) : 0;
}

// ---- Visibility and geometry ------------------------------------------

namespace {

// The sizes a top-level window may take, from its WM_GETMINMAXINFO (window
// sizes, frame included), also applied to the toolkit's window so that
// the user's sizing and maximising keep to them. Returns the limits.
MINMAXINFO ApplyTrackSizes(CWnd* wnd, WindowRecord* rec)
{
    MINMAXINFO mmi{};
    const int cxScreen = GetSystemMetrics(SM_CXSCREEN), cyScreen = GetSystemMetrics(SM_CYSCREEN);
    const int cxFrame = GetSystemMetrics(SM_CXFRAME), cyFrame = GetSystemMetrics(SM_CYFRAME);
    mmi.ptMaxSize = POINT{cxScreen + 2 * cxFrame, cyScreen + 2 * cyFrame};
    mmi.ptMaxPosition = POINT{-cxFrame, -cyFrame};
    mmi.ptMinTrackSize = POINT{1, 1};
    const int unlimited = 32767;
    mmi.ptMaxTrackSize = POINT{unlimited, unlimited};
    if (!rec || !rec->host)
        return mmi;
    auto alive = wnd->GetAliveToken();
    wnd->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    if (!*alive || !rec->host)
        return mmi;
    const QSize frame = rec->host->frameGeometry().size() - rec->host->size();
    // No minimum of the program's own leaves the layout's minimum in force.
    const int minW = mmi.ptMinTrackSize.x > 1 ? std::max(1, static_cast<int>(mmi.ptMinTrackSize.x) - frame.width()) : 0;
    const int minH = mmi.ptMinTrackSize.y > 1 ? std::max(1, static_cast<int>(mmi.ptMinTrackSize.y) - frame.height()) : 0;
    const bool limited = mmi.ptMaxTrackSize.x < unlimited || mmi.ptMaxTrackSize.y < unlimited;
    const int maxW = mmi.ptMaxTrackSize.x < unlimited ? std::max(minW, static_cast<int>(mmi.ptMaxTrackSize.x) - frame.width()) : QWIDGETSIZE_MAX;
    const int maxH = mmi.ptMaxTrackSize.y < unlimited ? std::max(minH, static_cast<int>(mmi.ptMaxTrackSize.y) - frame.height()) : QWIDGETSIZE_MAX;
    rec->host->setMinimumSize(minW, minH);
    rec->host->setMaximumSize(limited ? maxW : QWIDGETSIZE_MAX, limited ? maxH : QWIDGETSIZE_MAX);
    return mmi;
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
            ApplyTrackSizes(this, rec);
            if (!*alive || !Rec(this))
                return was;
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
    } else {
        rec->setVisible(show);
    }
    rec->SizeChanged();
    return was;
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
    rec->TopWidget()->setEnabled(bEnable != FALSE);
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
    int nx = (nFlags & SWP_NOMOVE) ? now.left : wp.x;
    int ny = (nFlags & SWP_NOMOVE) ? now.top : wp.y;
    int ncx = (nFlags & SWP_NOSIZE) ? now.Width() : std::max(wp.cx, 0);
    int ncy = (nFlags & SWP_NOSIZE) ? now.Height() : std::max(wp.cy, 0);
    if (rec->host && (!(nFlags & SWP_NOSIZE) || (nFlags & SWP_FRAMECHANGED))) {
        // A top-level window keeps to the sizes its WM_GETMINMAXINFO allows.
        const MINMAXINFO mmi = ApplyTrackSizes(this, rec);
        if (!*alive || !Rec(this))
            return FALSE;
        if (!(nFlags & SWP_NOSIZE)) {
            ncx = std::clamp(ncx, static_cast<int>(mmi.ptMinTrackSize.x), std::max(static_cast<int>(mmi.ptMinTrackSize.x), static_cast<int>(mmi.ptMaxTrackSize.x)));
            ncy = std::clamp(ncy, static_cast<int>(mmi.ptMinTrackSize.y), std::max(static_cast<int>(mmi.ptMinTrackSize.y), static_cast<int>(mmi.ptMaxTrackSize.y)));
        }
    }
    if (!(nFlags & SWP_NOMOVE) || !(nFlags & SWP_NOSIZE)) {
        if (rec->host) {
            // The sizes given are those of the window rectangle, frame
            // included, as GetWindowRect reports it; Qt sizes without it.
            const QSize frame = rec->host->frameGeometry().size() - rec->host->size();
            rec->host->move(nx, ny);
            rec->host->resize(std::max(ncx - frame.width(), 1), std::max(ncy - frame.height(), 1));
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
    if (center && center->IsWindowVisible() && !center->IsIconic())
        center->GetWindowRect(&area);
    else
        GetDesktopWindow()->GetWindowRect(&area);
    CRect mine;
    GetWindowRect(&mine);
    int x = area.left + (area.Width() - mine.Width()) / 2;
    int y = area.top + (area.Height() - mine.Height()) / 2;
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

// ---- Focus and capture ------------------------------------------------

CWnd* CWnd::SetFocus()
{
    WindowRecord* rec = Rec(this);
    WindowRecord* old = platform::FocusRecord();
    CWnd* oldWnd = WndOf(old);
    if (!rec || old == rec)
        return oldWnd;
    HWND oldHandle = old ? old->Handle() : nullptr;
    platform::SetFocusRecord(rec);
    if (old && old->wnd)
        old->SendTranslated(WM_KILLFOCUS, reinterpret_cast<WPARAM>(m_hWnd), 0);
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
    if (old == rec)
        return this;
    if (old) {
        old->releaseMouse();
        if (old->wnd)
            old->wnd->SendMessage(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(m_hWnd));
    }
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
    if (it == tabbable.end())
        return bPrevious ? tabbable.back()->wnd : tabbable.front()->wnd;
    size_t i = static_cast<size_t>(it - tabbable.begin());
    size_t n = tabbable.size();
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
    while (start != list.begin() && !((*start)->style & WS_GROUP))
        --start;
    auto end = it + 1;
    while (end != list.end() && !((*end)->style & WS_GROUP))
        ++end;
    std::vector<WindowRecord*> group(start, end);
    auto pos = std::find(group.begin(), group.end(), cur);
    size_t n = group.size();
    size_t i = static_cast<size_t>(pos - group.begin());
    for (size_t step = 1; step <= n; ++step) {
        WindowRecord* c = group[bPrevious ? (i + n - step) % n : (i + step) % n];
        if (c->alive && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED))
            return c->wnd;
    }
    return pWndCtl;
}

// ---- Painting ---------------------------------------------------------

void CWnd::Invalidate(BOOL bErase)
{
    InvalidateRect(nullptr, bErase);
}

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase)
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return;
    QRect r = lpRect ? QRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top)
                     : rec->rect();
    r = r.intersected(rec->rect());
    if (rec->inner) {
        rec->inner->update(r);
        return;
    }
    if (r.isEmpty())
        return;
    rec->updateRegion += r;
    if (bErase)
        rec->eraseNeeded = true;
    if (rec->lockCount == 0 && !rec->redrawOff)
        rec->update(r);
}

void CWnd::ValidateRect(LPCRECT lpRect)
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return;
    if (!lpRect) {
        rec->updateRegion = QRegion();
        rec->eraseNeeded = false;
        return;
    }
    rec->updateRegion -= QRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top);
    if (rec->updateRegion.isEmpty())
        rec->eraseNeeded = false;
}

void CWnd::UpdateWindow()
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return;
    if (rec->inner) {
        if (rec->isVisible() && !WindowRecord::g_paintDepth)
            rec->inner->repaint();
        return;
    }
    if (!rec->updateRegion.isEmpty() && rec->lockCount == 0 && !rec->redrawOff)
        rec->PaintPending();
    if (WindowRecord::FromHandle(m_hWnd) == rec)
        rec->Flush(true);
}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, void*, UINT flags)
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return FALSE;
    if (flags & RDW_INVALIDATE)
        InvalidateRect(lpRectUpdate, (flags & RDW_ERASE) != 0);
    if (flags & RDW_VALIDATE)
        ValidateRect(lpRectUpdate);
    if ((flags & RDW_ALLCHILDREN) && (flags & (RDW_INVALIDATE | RDW_VALIDATE))) {
        std::vector<WindowRecord*> children = rec->children;
        for (WindowRecord* c : children)
            if (c->alive && c->wnd)
                c->wnd->RedrawWindow(nullptr, nullptr, flags & ~RDW_UPDATENOW);
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        UpdateWindow();
        if (flags & RDW_ALLCHILDREN) {
            std::vector<WindowRecord*> children = rec->children;
            for (WindowRecord* c : children)
                if (c->alive && c->wnd)
                    c->wnd->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        }
    }
    return TRUE;
}

BOOL CWnd::GetUpdateRect(LPRECT lpRect, BOOL)
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return FALSE;
    QRect r = rec->updateRegion.boundingRect();
    if (lpRect)
        *lpRect = r.isEmpty() ? CRect() : CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    return !r.isEmpty();
}

BOOL CWnd::LockWindowUpdate()
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return FALSE;
    if (rec->lockCount++ == 0)
        rec->setUpdatesEnabled(false);
    return TRUE;
}

void CWnd::UnlockWindowUpdate()
{
    WindowRecord* rec = Rec(this);
    if (!rec || rec->lockCount == 0)
        return;
    if (--rec->lockCount == 0) {
        rec->setUpdatesEnabled(true);
        rec->update();
    }
}

void CWnd::SetRedraw(BOOL bRedraw)
{
    SendMessage(WM_SETREDRAW, bRedraw, 0);
}

void CWnd::ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect, LPCRECT lpClipRect)
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return;
    if (!rec->inner) {
        platform::Surface& s = rec->GetSurface();
        QRect area = lpRect ? QRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top)
                            : rec->rect();
        QRect clip = lpClipRect ? QRect(lpClipRect->left, lpClipRect->top, lpClipRect->right - lpClipRect->left,
                                        lpClipRect->bottom - lpClipRect->top)
                                : rec->rect();
        QImage copy = s.Image().copy(area);
        QPainter p(&s.Image());
        p.setClipRect(clip.intersected(rec->rect()));
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(area.topLeft() + QPoint(xAmount, yAmount), copy);
        p.end();
        QRegion uncovered = QRegion(area) - QRegion(area.translated(xAmount, yAmount));
        rec->updateRegion += uncovered.intersected(clip);
        rec->eraseNeeded = true;
        rec->update();
    }
    if (!lpRect) {
        for (WindowRecord* c : rec->children)
            if (c->alive)
                c->move(c->pos() + QPoint(xAmount, yAmount));
    }
}

CDC* CWnd::GetDC()
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return nullptr;
    if (rec->isDesktop)
        return CDC::FromHandle(platform::CreateScreenDC());
    auto* dc = new CDC;
    if (!platform::AttachDCToSurface(*dc, &rec->GetSurface())) {
        delete dc;
        return nullptr;
    }
    OutstandingDCs().insert(dc);
    return dc;
}

CDC* CWnd::GetWindowDC()
{
    return GetDC();
}

int CWnd::ReleaseDC(CDC* pDC)
{
    auto& dcs = OutstandingDCs();
    auto it = dcs.find(pDC);
    if (it == dcs.end())
        return 0;
    dcs.erase(it);
    delete pDC;
    return 1;
}

namespace platform {

// Sets dc up as the paint context of wnd (BeginPaint): clips to the update
// region, sends WM_ERASEBKGND when an erase is pending and validates.
bool BeginPaintOn(CWnd* wnd, CDC& dc, PAINTSTRUCT* ps)
{
    WindowRecord* rec = Rec(wnd);
    if (ps)
        *ps = PAINTSTRUCT{};
    if (!rec)
        return false;
    QRegion region = rec->updateRegion.intersected(rec->rect());
    bool erase = rec->eraseNeeded;
    rec->updateRegion = QRegion();
    rec->eraseNeeded = false;
    // Nothing to paint: a clip outside the surface keeps all drawing out.
    QRegion clip = region.isEmpty() ? QRegion(QRect(-16, -16, 1, 1)) : region;
    if (!AttachDCToSurface(dc, &rec->GetSurface(), QPoint(), clip))
        return false;
    rec->paintRegion = clip;
    BOOL erased = FALSE;
    if (erase && !region.isEmpty())
        erased = static_cast<BOOL>(wnd->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.m_hDC), 0));
    if (ps) {
        QRect b = region.boundingRect();
        ps->hdc = dc.m_hDC;
        ps->fErase = erase && !erased;
        ps->rcPaint = b.isEmpty() ? CRect() : CRect(b.left(), b.top(), b.left() + b.width(), b.top() + b.height());
    }
    return true;
}

void EndPaintOn(CWnd* wnd, const PAINTSTRUCT* ps)
{
    WindowRecord* rec = Rec(wnd);
    if (!rec)
        return;
    rec->paintRegion = QRegion();
    if (ps && !CRect(ps->rcPaint).IsRectEmpty() && rec->lockCount == 0 && !rec->redrawOff && !rec->inPaint)
        rec->update(QRect(ps->rcPaint.left, ps->rcPaint.top, ps->rcPaint.right - ps->rcPaint.left,
                          ps->rcPaint.bottom - ps->rcPaint.top));
}

} // namespace platform

CDC* CWnd::BeginPaint(LPPAINTSTRUCT lpPaint)
{
    auto* dc = new CDC;
    if (!platform::BeginPaintOn(this, *dc, lpPaint)) {
        delete dc;
        return nullptr;
    }
    OutstandingDCs().insert(dc);
    return dc;
}

void CWnd::EndPaint(LPPAINTSTRUCT lpPaint)
{
    platform::EndPaintOn(this, lpPaint);
    if (lpPaint && lpPaint->hdc) {
        CDC* dc = CDC::FromHandle(lpPaint->hdc);
        ReleaseDC(dc);
        lpPaint->hdc = nullptr;
    }
}

// ---- Timers -----------------------------------------------------------

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer)
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return 0;
    KillTimer(nIDEvent);
    int qtId = rec->startTimer(static_cast<int>(std::max<UINT>(nElapse, 1)));
    if (qtId == 0)
        return 0;
    rec->timers[nIDEvent] = qtId;
    rec->timerIds[qtId] = nIDEvent;
    if (lpfnTimer)
        rec->timerCallbacks[nIDEvent] = lpfnTimer;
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
    auto range = rec->scrollRange.count(nBar) ? rec->scrollRange[nBar] : std::make_pair(0, 100);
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
} // namespace platform

int CWnd::RunModalLoop(DWORD)
{
    auto alive = m_pAlive;
    if (m_bModalEnded) {
        m_bModalEnded = false;
        return m_nModalResult;
    }
    QEventLoop loop;
    m_pModalLoop = &loop;
    m_bInModalLoop = true;
    ++g_modalDepth;
    loop.exec(QEventLoop::DialogExec);
    --g_modalDepth;
    if (!*alive)
        return -1;
    m_pModalLoop = nullptr;
    m_bInModalLoop = false;
    m_bModalEnded = false;
    return m_nModalResult;
}

void CWnd::EndModalLoop(int nResult)
{
    m_nModalResult = nResult;
    m_bModalEnded = true;
    if (m_pModalLoop)
        static_cast<QEventLoop*>(m_pModalLoop)->exit(nResult);
}

BOOL CWnd::ContinueModal() const
{
    return m_bInModalLoop && !m_bModalEnded;
}

