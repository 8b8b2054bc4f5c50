// The browser engine module (see WebEngineInternal.h): Qt WebEngine's view
// behind the functions the browser window calls. Built as a module of its
// own and loaded by the platform when the first browser window is made.
#include "platform/web/WebEngineInternal.h"
#include "platform/web/LocalPageScheme.h"

#include <QApplication>
#include <QOpenGLContext>
#include <QPointer>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace {

using platform::web::EngineApi;
using platform::web::EngineEvents;
using platform::web::FileAddressOfLocalPage;
using platform::web::IsLocalPageAddress;
using platform::web::NamesFileShownAsPage;

bool IsFileAddress(const QUrl& url)
{
    return url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0;
}

// A view shows web pages in one page of the engine, and pages of this
// computer in another, of the local pages' own profile (see
// LocalPageScheme.h); it changes pages when it goes from one kind to the
// other. The window is told file: addresses for local pages, as it named
// them.
class BrowserPage : public QWebEnginePage {
public:
    BrowserPage(QWebEngineProfile* profile, QWebEngineView* view, const EngineEvents& events, bool local)
        : QWebEnginePage(profile, view), m_local(local), m_view(view), m_events(events)
    {
    }

    // True for the page of local pages.
    const bool m_local;
    // The folder (its host name) of the local page the program last sent
    // this page to.
    QString m_folder;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (m_local) {
            // A local page's frames go nowhere (see LocalPageGuard), nor
            // does the page itself but to the pages of its own
            // folder; the program may send it anywhere in the folder. A
            // link is judged by the file it leads to, as the folder's
            // handler will judge it: one out of the folder (made relative
            // to it, "../page.html", or a symbolic link leading out), not
            // there, or of a kind not shown as a page (a sound, a font; a
            // picture or a text is shown, see LocalPageScheme.h) is
            // refused here, and the page stays, instead of
            // the engine's page of a failed load coming in its place. The
            // window hears of it as of any link (and may refuse it too).
            if (!isMainFrame || !IsLocalPageAddress(url) || url.host() != m_folder)
                return false;
            const bool bAllowed = !m_view || m_events.beforeNavigate(m_view.data(), FileAddressOfLocalPage(url));
            return bAllowed && (type == NavigationTypeTyped || NamesFileShownAsPage(url));
        }
        // A web page reaches no file of this computer, whichever way.
        if (IsFileAddress(url) || IsLocalPageAddress(url))
            return false;
        if (!isMainFrame || !m_view)
            return true;
        return m_events.beforeNavigate(m_view.data(), url);
    }

private:
    QPointer<QWebEngineView> m_view;
    EngineEvents m_events;
};

// A web page is not sent to this computer's files by anything it holds.
class WebPageGuard : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (IsFileAddress(info.requestUrl()) || IsLocalPageAddress(info.requestUrl()))
            info.block(true);
    }
};

// What a view keeps to make its pages: the window's events.
class ViewEvents : public QObject {
public:
    ViewEvents(QWebEngineView* view, const EngineEvents& events) : QObject(view), m_events(events) {}
    const EngineEvents m_events;
};

const EngineEvents* EventsOf(QWebEngineView* view)
{
    for (QObject* child : view->children())
        if (const auto* kept = dynamic_cast<const ViewEvents*>(child))
            return &kept->m_events;
    return nullptr;
}

// A web page: it shows no file of this computer, and opens no windows.
BrowserPage* MakeWebPage(QWebEngineView* view, const EngineEvents& events)
{
    auto* page = new BrowserPage(QWebEngineProfile::defaultProfile(), view, events, false);
    page->setUrlRequestInterceptor(new WebPageGuard(page));
    QWebEngineSettings* settings = page->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    return page;
}

// A local page: the text, pictures, films, sounds, styles and fonts of its
// folder, and nothing else, shown as a mail reader shows a message: its
// scripts do not run (see LocalPageScheme.h).
BrowserPage* MakeLocalPage(QWebEngineView* view, const EngineEvents& events)
{
    auto* page = new BrowserPage(platform::web::LocalPageProfile(), view, events, true);
    QWebEngineSettings* settings = page->settings();
    // Scripts off, in every document of the page (see LocalPageScheme.h):
    // the profile says so too, and the page may not say otherwise.
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    settings->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    settings->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
    settings->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    return page;
}

QWidget* CreateView(const EngineEvents& events)
{
    auto* view = new QWebEngineView;
    new ViewEvents(view, events);
    view->setPage(MakeWebPage(view, events));
    // The browser's own menu would offer Back and Forward; a right click is
    // the program's.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QPointer<QWebEngineView> guard(view);
    const auto contextMenu = events.contextMenu;
    QObject::connect(view, &QWidget::customContextMenuRequested, view, [guard, contextMenu](const QPoint& pos) {
        if (guard)
            contextMenu(guard.data(), pos);
    });
    const auto navigateComplete = events.navigateComplete;
    QObject::connect(view, &QWebEngineView::loadFinished, view, [guard, navigateComplete](bool ok) {
        if (guard)
            navigateComplete(guard.data(), ok);
    });
    return view;
}

QWebEngineView* View(QWidget* widget)
{
    return qobject_cast<QWebEngineView*>(widget);
}

const QWebEngineView* View(const QWidget* widget)
{
    return View(const_cast<QWidget*>(widget));
}

// Shows the page of the other kind in the view; the page it showed goes.
void ShowPage(QWebEngineView* view, BrowserPage* page)
{
    QPointer<QWebEnginePage> old = view->page();
    view->setPage(page);
    if (old && old != page)
        old->deleteLater();
}

void SetUrl(QWidget* widget, const QUrl& url)
{
    QWebEngineView* view = View(widget);
    const EngineEvents* events = view != nullptr ? EventsOf(view) : nullptr;
    if (events == nullptr)
        return;
    auto* shown = dynamic_cast<BrowserPage*>(view->page());
    if (!IsFileAddress(url)) {
        if (shown == nullptr || shown->m_local) {
            shown = MakeWebPage(view, *events);
            ShowPage(view, shown);
        }
        shown->setUrl(url);
        return;
    }
    const QUrl address = platform::web::LocalPageAddress(url);
    if (address.isEmpty()) {
        qWarning("A page of this computer cannot be shown: the browser engine started before its rules were set.");
        return;
    }
    if (shown == nullptr || !shown->m_local) {
        shown = MakeLocalPage(view, *events);
        ShowPage(view, shown);
    }
    shown->m_folder = address.host();
    shown->setUrl(address);
}

void Reload(QWidget* widget)
{
    if (QWebEngineView* view = View(widget))
        view->reload();
}

QUrl Url(const QWidget* widget)
{
    const QWebEngineView* view = View(widget);
    return view != nullptr ? FileAddressOfLocalPage(view->url()) : QUrl();
}

bool IsLoading(const QWidget* widget)
{
    const QWebEngineView* view = View(widget);
    return view != nullptr && view->page() != nullptr && view->page()->isLoading();
}

const EngineApi kApi = {&CreateView, &SetUrl, &Reload, &Url, &IsLoading};

// The views draw through Qt Quick, whose scene graph draws with OpenGL
// unless told otherwise (see ViewsDrawWithOpenGL). This must be chosen
// before the first view, so it is done as the module is loaded. Drawn in
// software, a view paints its picture as any widget paints, in its place
// among the widgets of its window: what stands over it covers it, what lies
// beneath it does not, and a picture of the window holds it. The engine
// then runs without the GPU and hands the scene its pictures as images.
// Drawn with OpenGL where a context can be had, the window the first view
// comes into is composed through OpenGL from then on (made again on the
// screen for it), and a view's picture lies beneath the window's own, seen
// through a hole; where no context can be had (X without GL, a remote
// session) a view drawn so would take the program down at its first paint.
void ChooseSceneGraphDrawing()
{
    const QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    if (!platform::web::ViewsDrawWithOpenGL() || shared == nullptr || !shared->isValid())
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

} // namespace

extern "C" Q_DECL_EXPORT const EngineApi* BrevalWebEngineApi()
{
    // Before the engine starts, which it does with the first view.
    platform::web::RegisterLocalPageScheme();
    static const bool chosen = (ChooseSceneGraphDrawing(), true);
    (void)chosen;
    return &kApi;
}
