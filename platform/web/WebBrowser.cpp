#include "platform/web/WebBrowser.h"

#include "platform/core/Codepage.h"
#include "platform/ui/WindowRecord.h"

#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <mutex>
#include <unistd.h>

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

class BrowserPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (!isMainFrame)
            return true;
        CWebBrowser* browser = BrowserOf(parent());
        if (browser == nullptr)
            return true;
        BOOL bCancel = FALSE;
        browser->OnBeforeNavigate(ToCString(url), bCancel);
        return !bCancel;
    }
};

// The engine's processes refuse to start as root inside their sandbox;
// only then is the sandbox switched off.
void PrepareEngine()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    });
}

QWidget* CreateBrowserWidget(platform::WindowRecord* rec)
{
    PrepareEngine();
    auto* view = new QWebEngineView;
    auto* page = new BrowserPage(view);
    view->setPage(page);
    // The browser's own menu would offer Back and Forward; a right click is
    // the program's.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QPointer<QWebEngineView> guard(view);
    QObject::connect(view, &QWidget::customContextMenuRequested, view, [guard](const QPoint& pos) {
        if (!guard)
            return;
        if (CWebBrowser* browser = BrowserOf(guard.data()))
            browser->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(pos.x(), pos.y()));
    });
    QObject::connect(view, &QWebEngineView::loadFinished, view, [guard](bool ok) {
        if (!guard)
            return;
        if (CWebBrowser* browser = BrowserOf(guard.data()))
            browser->OnNavigateComplete(ToCString(guard->url()), ok ? TRUE : FALSE);
    });
    return view;
}

QWebEngineView* ViewOf(const CWebBrowser* browser)
{
    platform::WindowRecord* rec = platform::WindowRecord::FromHandle(browser->GetSafeHwnd());
    return rec != nullptr && rec->alive ? qobject_cast<QWebEngineView*>(rec->inner.data()) : nullptr;
}

void RegisterBrowserClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        platform::WindowClassInfo info;
        info.createWidget = CreateBrowserWidget;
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
    if (ViewOf(this) == nullptr) {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

void CWebBrowser::Navigate(const CString& strUrl)
{
    QWebEngineView* view = ViewOf(this);
    if (view == nullptr)
        return;
    const QString text = QString::fromStdString(platform::ToUtf8(strUrl.str()));
    // A plain path is a file on this machine; anything else is an address.
    QUrl url = QFileInfo(text).isAbsolute() ? QUrl::fromLocalFile(text) : QUrl(text, QUrl::TolerantMode);
    view->setUrl(url);
}

void CWebBrowser::Refresh()
{
    if (QWebEngineView* view = ViewOf(this))
        view->reload();
}

CString CWebBrowser::GetLocationURL() const
{
    QWebEngineView* view = ViewOf(this);
    return view != nullptr ? ToCString(view->url()) : CString();
}

BOOL CWebBrowser::IsBusy() const
{
    QWebEngineView* view = ViewOf(this);
    return view != nullptr && view->page() != nullptr && view->page()->isLoading() ? TRUE : FALSE;
}
