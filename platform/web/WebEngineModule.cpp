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
#include <QTimer>
#include <QWindow>

namespace {

using platform::web::EngineApi;
using platform::web::EngineEvents;
using platform::web::FileAddressOfLocalPage;
using platform::web::IsLocalPageAddress;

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
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        if (m_local) {
            // A local page's frames go nowhere (see LocalPageGuard), nor
            // does the page itself but to the pages of its own folder; the
            // program may send it anywhere in the folder.
            if (!isMainFrame || !IsLocalPageAddress(url) || url.host() != m_folder)
                return false;
            return !m_view || m_events.beforeNavigate(m_view.data(), FileAddressOfLocalPage(url));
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

// A view draws its page in a scene widget, whose pictures the top-level
// window composes with the rest of its drawing. The widget sets up its
// drawing as it is shown, and a widget shown while its window is not on
// the screen, or not the active window, sets it up so that the window never
// composes it: the screen keeps what lies beneath (the element's
// placeholder) for as long as the widget stays shown. Both happen as a
// course is read: on the first page of a run the first view makes Qt make
// the program's window again (for such composing) and is shown before the
// new window is on the screen; a page of this computer is shown just after
// the reader's answer to the box that asked, before the window is active
// again. A scene widget shown so is therefore shown again once its window
// is on the screen and active. (The program's main window now composes so
// from the start, see PrepareWindowForBrowsers, and is not made again.)
//
// A scene widget shown with the page that holds it (the first page of a
// run, whose page area is shown once its elements are made) shows the
// first document it is given, but not the next: once the page goes on,
// whether by a link or by a refused link the page stays after, the window
// composes the scene no more and the element turns to its grey
// placeholder, while the widget, the engine's page and the window all
// stay shown. A scene widget shown again after a document has loaded
// shows the next one, but on a busy machine the first document's pictures
// may come after its load has finished, and the widget then fails on the
// next document all the same: the scene widget is shown again after every
// load, keeping the keyboard where it was.
class SceneWidgetWatch : public QObject {
public:
    explicit SceneWidgetWatch(QWidget* view) : QObject(view), m_view(view) { view->installEventFilter(this); }

    // The page in the view has loaded (or failed to).
    void PageLoaded()
    {
        QPointer<QWidget> scene = m_scene;
        if (scene && scene->isVisible() && scene != m_waiting)
            ShowAgain(scene);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
            // Still being made: what kind of widget it is shows when it is
            // shown.
            if (watched == m_view && static_cast<QChildEvent*>(event)->child()->isWidgetType())
                static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
            break;
        case QEvent::Show:
            if (watched != m_view && watched->inherits("QQuickWidget") && !m_showingAgain) {
                m_scene = static_cast<QWidget*>(watched);
                WaitIfAway(static_cast<QWidget*>(watched));
            }
            break;
        case QEvent::Expose:
        case QEvent::WindowActivate:
            if ((watched == m_window || watched == m_top) && m_waiting && CanCompose()) {
                // Shown again after the window has handled this event.
                QPointer<QWidget> scene = m_waiting;
                m_waiting = nullptr;
                QTimer::singleShot(0, this, [this, scene] {
                    if (scene && scene->isVisible())
                        ShowAgain(scene);
                });
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void ShowAgain(QWidget* scene)
    {
        m_showingAgain = true;
        // Hiding the widget would move the keyboard to the next one (the
        // page, where keys turn pages): it comes back.
        QPointer<QWidget> focused = QApplication::focusWidget();
        const bool bHadFocus = focused != nullptr && (focused == scene || scene->isAncestorOf(focused));
        scene->hide();
        scene->show();
        if (bHadFocus && focused != nullptr && focused->isVisible())
            focused->setFocus(Qt::OtherFocusReason);
        m_showingAgain = false;
    }

    bool CanCompose() const
    {
        const QWindow* window = m_view->window()->windowHandle();
        return window != nullptr && window->isExposed() && m_view->window()->isActiveWindow();
    }

    void WaitIfAway(QWidget* scene)
    {
        QWidget* top = m_view->window();
        QWindow* window = top->windowHandle();
        if (window == nullptr || CanCompose())
            return;
        m_waiting = scene;
        // The window is exposed to its native window, activated as a widget.
        if (m_window != window) {
            if (m_window)
                m_window->removeEventFilter(this);
            m_window = window;
            window->installEventFilter(this);
        }
        if (m_top != top) {
            if (m_top)
                m_top->removeEventFilter(this);
            m_top = top;
            top->installEventFilter(this);
        }
    }

    QWidget* m_view;
    QPointer<QWidget> m_top;
    QPointer<QWindow> m_window;
    QPointer<QWidget> m_waiting;
    // The scene widget shown last.
    QPointer<QWidget> m_scene;
    bool m_showingAgain = false;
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
    auto* watch = new SceneWidgetWatch(view);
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
    QObject::connect(view, &QWebEngineView::loadFinished, watch, &SceneWidgetWatch::PageLoaded);
    QObject::connect(view, &QWebEngineView::loadFinished, view, [guard, navigateComplete](bool ok) {
        if (guard)
            navigateComplete(guard.data(), ok);
    });
    return view;
}

const QWebEngineView* View(const QWidget* widget)
{
    return qobject_cast<const QWebEngineView*>(widget);
}

QWebEngineView* View(QWidget* widget)
{
    return qobject_cast<QWebEngineView*>(widget);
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
// unless told otherwise. Where OpenGL contexts cannot be made (X without GL,
// a remote session) the platform loader's shared context did not come up,
// and a view drawn with OpenGL would take the whole program down with it at
// its first paint: there the scene graph draws in software, and the engine,
// which then runs without the GPU, hands it its pictures as images. This
// must be chosen before the first view, so it is done as the module is
// loaded.
void ChooseSceneGraphDrawing()
{
    const QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    if (shared == nullptr || !shared->isValid())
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
