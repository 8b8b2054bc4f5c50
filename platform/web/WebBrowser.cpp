#include "platform/web/WebBrowser.h"

#include "platform/core/Codepage.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowRecord.h"
#include "platform/web/WebEngineInternal.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPoint>
#include <QUrl>
#include <QWidget>

#include <mutex>

namespace {

constexpr const char* kClassName = "BrevalWebBrowser";

CWebBrowser* BrowserOf(QObject* object)
{
    platform::WindowRecord* rec = platform::WindowRecord::FromWidget(object);
    return rec != nullptr ? dynamic_cast<CWebBrowser*>(rec->wnd) : nullptr;
}

CString ToCString(const QUrl& url)
{
    return platform::FromUtf8(url.toString().toStdString());
}

bool BeforeNavigate(QWidget* view, const QUrl& url)
{
    CWebBrowser* browser = BrowserOf(view);
    if (browser == nullptr)
        return true;
    BOOL bCancel = FALSE;
    browser->OnBeforeNavigate(ToCString(url), bCancel);
    return !bCancel;
}

void NavigateComplete(QWidget* view, bool ok)
{
    const platform::web::EngineApi* engine = platform::web::LoadEngine();
    if (CWebBrowser* browser = BrowserOf(view))
        browser->OnNavigateComplete(ToCString(engine->url(view)), ok ? TRUE : FALSE);
}

void ContextMenu(QWidget* view, const QPoint& pos)
{
    if (CWebBrowser* browser = BrowserOf(view))
        browser->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(pos.x(), pos.y()));
}

void KeysLeave(QWidget* view)
{
    if (CWebBrowser* browser = BrowserOf(view))
        browser->OnKeysLeavePage();
}

// The engine is loaded with the first browser window; without it no window
// is made.
QWidget* CreateBrowserWidget(platform::WindowRecord*)
{
    const platform::web::EngineApi* engine = platform::web::LoadEngine();
    if (engine == nullptr)
        return nullptr;
    return engine->createView({&BeforeNavigate, &NavigateComplete, &ContextMenu, &KeysLeave});
}

// The engine's view of a browser window that has one.
QWidget* ViewOf(const CWebBrowser* browser, const platform::web::EngineApi*& engine)
{
    engine = platform::web::EngineLoaded() ? platform::web::LoadEngine() : nullptr;
    platform::WindowRecord* rec = platform::WindowRecord::FromHandle(browser->GetSafeHwnd());
    return engine != nullptr && rec != nullptr && rec->alive ? rec->inner.data() : nullptr;
}

// Whether a page holds a list, menu or dialog of its own open: the window
// that takes the keys now (a pop-up or a modal window) is one of a browser
// view's.
bool PageHasSomethingOpen()
{
    const platform::web::EngineApi* engine = platform::web::EngineLoaded() ? platform::web::LoadEngine() : nullptr;
    if (engine == nullptr)
        return false;
    for (QWidget* open : {QApplication::activePopupWidget(), QApplication::activeModalWidget()}) {
        platform::WindowRecord* rec = open != nullptr ? platform::WindowRecord::FromWidget(open) : nullptr;
        if (rec != nullptr && rec->alive && rec->inner != nullptr && dynamic_cast<CWebBrowser*>(rec->wnd) != nullptr &&
            engine->hasPopup(rec->inner.data()))
            return true;
    }
    return false;
}

// The keys a page takes while it has the keyboard: everything typed in it
// (letters, arrows, Page Up and Down, Home and End, Tab, Return, Delete),
// with Shift too, and the editing keys with Ctrl (select all, copy, cut,
// paste, undo, redo; words and lines; Ctrl or Shift with Insert and Shift
// with Delete, Alt with Backspace). The program keeps its shortcuts with
// Ctrl or Alt otherwise (open, save, print...) and the function keys.
// Escape is the page's while it has something open (a list, a menu, a
// dialog of its own), which Escape closes; otherwise it is the program's,
// and gives the keyboard back to the course (see PreTranslateMessage).
bool PageKey(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers mods = key.modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    const int k = key.key();
    if (k == Qt::Key_Escape)
        return PageHasSomethingOpen();
    if (k >= Qt::Key_F1 && k <= Qt::Key_F35)
        return false;
    // Alt with Backspace is the program's undo otherwise.
    if (mods & (Qt::AltModifier | Qt::MetaModifier))
        return k == Qt::Key_Backspace && !(mods & Qt::MetaModifier);
    if (!(mods & Qt::ControlModifier))
        return true;
    switch (k) {
    case Qt::Key_A:
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_X:
    case Qt::Key_Y:
    case Qt::Key_Z:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Insert:
    case Qt::Key_Control:
    case Qt::Key_Shift:
        return true;
    default:
        return false;
    }
}

void RegisterBrowserClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        platform::WindowClassInfo info;
        info.createWidget = CreateBrowserWidget;
        info.ownsKey = PageKey;
        platform::RegisterWindowClass(kClassName, info);
    });
}

} // namespace

CWebBrowser::CWebBrowser()
{
    RegisterBrowserClass();
}

CWebBrowser::~CWebBrowser() = default;

BOOL CWebBrowser::Create(LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (!CWnd::Create(kClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    const platform::web::EngineApi* engine = nullptr;
    if (ViewOf(this, engine) == nullptr) {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

void CWebBrowser::Navigate(const CString& strUrl)
{
    const platform::web::EngineApi* engine = nullptr;
    QWidget* view = ViewOf(this, engine);
    if (view == nullptr)
        return;
    const QString text = QString::fromStdString(platform::ToUtf8(strUrl.str()));
    // A plain path is a file on this machine; anything else is an address.
    QUrl url = QFileInfo(text).isAbsolute() ? QUrl::fromLocalFile(text) : QUrl(text, QUrl::TolerantMode);
    // Only pages are shown: a script address (javascript:) would run in the
    // page shown, other kinds are not this window's.
    const QString scheme = url.scheme().toLower();
    if (scheme != "http" && scheme != "https" && scheme != "file" && scheme != "data")
        return;
    engine->setUrl(view, url);
}

CWebBrowser::AddressKind CWebBrowser::KindOfAddress(const CString& strUrl)
{
    CString s = strUrl;
    s.Trim();
    if (s.IsEmpty())
        return AddressKind::Other;
    const QString text = QString::fromStdString(platform::ToUtf8(s.str()));
    if (QFileInfo(text).isAbsolute())
        return AddressKind::LocalFile;
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid())
        return AddressKind::Other;
    const QString scheme = url.scheme().toLower();
    if ((scheme == "http" || scheme == "https") && !url.host().isEmpty())
        return AddressKind::Web;
    // A page carried in the address itself: it has no origin of its own,
    // so it reads nothing of this computer or of another site.
    if (scheme == "data")
        return AddressKind::Web;
    if (scheme == "file")
        return AddressKind::LocalFile;
    return AddressKind::Other;
}

CString CWebBrowser::LocalFileOf(const CString& strUrl)
{
    CString s = strUrl;
    s.Trim();
    const QString text = QString::fromStdString(platform::ToUtf8(s.str()));
    if (QFileInfo(text).isAbsolute())
        return platform::FromUtf8(QFileInfo(text).absoluteFilePath().toStdString());
    const QUrl url(text, QUrl::TolerantMode);
    if (url.scheme().toLower() != "file")
        return CString();
    return platform::FromUtf8(QFileInfo(url.toLocalFile()).absoluteFilePath().toStdString());
}

void CWebBrowser::Refresh()
{
    const platform::web::EngineApi* engine = nullptr;
    if (QWidget* view = ViewOf(this, engine))
        engine->reload(view);
}

CString CWebBrowser::GetLocationURL() const
{
    const platform::web::EngineApi* engine = nullptr;
    QWidget* view = ViewOf(this, engine);
    return view != nullptr ? ToCString(engine->url(view)) : CString();
}

BOOL CWebBrowser::IsBusy() const
{
    const platform::web::EngineApi* engine = nullptr;
    QWidget* view = ViewOf(this, engine);
    return view != nullptr && engine->isLoading(view) ? TRUE : FALSE;
}

BOOL CWebBrowser::IsEngineLoaded()
{
    return platform::web::EngineLoaded() ? TRUE : FALSE;
}

BOOL CWebBrowser::LoadEngine()
{
    return platform::web::LoadEngine() != nullptr ? TRUE : FALSE;
}

void CWebBrowser::LetEngineWork()
{
    if (platform::web::EngineLoaded())
        platform::web::LoadEngine()->work();
}

BOOL CWebBrowser::PreTranslateMessage(MSG* pMsg)
{
    // Escape from the page that has nothing open is the program's: the
    // keyboard goes back to the course, and the key goes on.
    if (pMsg != nullptr && pMsg->hwnd == GetSafeHwnd() && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE)
        OnKeysLeavePage();
    return CWnd::PreTranslateMessage(pMsg);
}

void CWebBrowser::OnKeysLeavePage()
{
    if (::GetFocus() != GetSafeHwnd())
        return;
    if (CWnd* pParent = GetParent())
        pParent->SetFocus();
}
