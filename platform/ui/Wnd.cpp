// CWnd: construction, creation and destruction. The other parts of the class
// live in Wnd<Part>.cpp beside it and share WndInternal.h.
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
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <set>

using platform::WindowRecord;
using namespace platform::wnd;

namespace platform::wnd {

std::vector<WindowRecord*>& TopLevels()
{
    static std::vector<WindowRecord*> list;
    return list;
}

} // namespace platform::wnd

namespace {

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
        // A disabled top-level window stays enabled for Qt (it keeps its
        // look; its input is dropped), so its record says whether it is.
        if (e->type() == QEvent::ActivationChange && isActiveWindow() && m_record && m_record->alive &&
            (!isEnabled() || (m_record->style & WS_DISABLED))) {
            // A click on a window that a modal dialog blocks brings that
            // dialog up and gives it the keyboard: it never stays hidden
            // behind the window it blocks.
            if (WindowRecord* modal = platform::ModalWindowBlocking(m_record)) {
                QPointer<QWidget> dialog = modal->TopWidget();
                QTimer::singleShot(0, dialog, [dialog] {
                    if (dialog && dialog->isVisible()) {
                        dialog->raise();
                        dialog->activateWindow();
                    }
                });
            }
        }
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
        parentRec->KeepInnerBelowChildren();
        rec->setGeometry(px == kDefault ? 0 : WindowPos(px), py == kDefault ? 0 : WindowPos(py), WindowSize(cx),
                         WindowSize(cy));
        rec->hide();
    } else {
        WindowRecord* ownerRec = parentRec;
        while (ownerRec && ownerRec->parentRec)
            ownerRec = ownerRec->parentRec;
        rec->ownerRec = ownerRec;
        if (ownerRec)
            ownerRec->owned.push_back(rec);
        Qt::WindowFlags flags = ownerRec ? Qt::Dialog : Qt::Window;
        if ((style & WS_POPUP) && !(style & WS_CAPTION)) {
            flags = (ownerRec ? Qt::Tool : Qt::Window) | Qt::FramelessWindowHint;
        } else {
            // The frame offers the buttons the style asks for and no others:
            // a dialog has no minimise or maximise button of its own.
            flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
            if (style & WS_SYSMENU)
                flags |= Qt::WindowSystemMenuHint;
            if (style & WS_MINIMIZEBOX)
                flags |= Qt::WindowMinimizeButtonHint;
            if (style & WS_MAXIMIZEBOX)
                flags |= Qt::WindowMaximizeButtonHint;
        }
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
        host->move(WindowPos(px), WindowPos(py));
        host->resize(std::max(WindowSize(cx), 1), std::max(WindowSize(cy), 1));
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
    // The widget goes when Qt next deletes deferred objects, which may be
    // much later (never, while no event loop runs); its pixels go now.
    if (!rec->surface.Image().isNull())
        rec->surface.Release();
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
