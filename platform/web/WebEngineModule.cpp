// The browser engine module (see WebEngineInternal.h): Qt WebEngine's view
// behind the functions the browser window calls. Built as a module of its
// own and loaded by the platform when the first browser window is made.
#include "platform/web/WebEngineInternal.h"

#include <QOpenGLContext>
#include <QPointer>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace {

using platform::web::EngineApi;
using platform::web::EngineEvents;

class BrowserPage : public QWebEnginePage {
public:
    BrowserPage(QWebEngineView* view, const EngineEvents& events)
        : QWebEnginePage(view), m_view(view), m_events(events)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        if (!isMainFrame || !m_view)
            return true;
        return m_events.beforeNavigate(m_view.data(), url);
    }

private:
    QPointer<QWebEngineView> m_view;
    EngineEvents m_events;
};

// What a page may take of this machine's files: the page itself (shown
// only when the reader agreed) and what it shows - its pictures, films,
// sounds, style sheets, fonts and scripts. What a script would read
// (requests, frames, workers, objects) it is refused.
class LocalFileGuard : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (!info.requestUrl().isLocalFile())
            return;
        switch (info.resourceType()) {
        case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
        case QWebEngineUrlRequestInfo::ResourceTypeImage:
        case QWebEngineUrlRequestInfo::ResourceTypeMedia:
        case QWebEngineUrlRequestInfo::ResourceTypeStylesheet:
        case QWebEngineUrlRequestInfo::ResourceTypeFontResource:
        case QWebEngineUrlRequestInfo::ResourceTypeScript:
        case QWebEngineUrlRequestInfo::ResourceTypeFavicon:
            return;
        default:
            info.block(true);
            return;
        }
    }
};

QWidget* CreateView(const EngineEvents& events)
{
    auto* view = new QWebEngineView;
    view->setPage(new BrowserPage(view, events));
    // A page shown from this machine's disk shows the pictures and the
    // other media beside it (the engine loads no file at all for it
    // without leave to reach local files), but its scripts read no other
    // file and no web address, and no page opens windows of its own.
    QWebEngineSettings* settings = view->page()->settings();
    view->page()->setUrlRequestInterceptor(new LocalFileGuard(view->page()));
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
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

const QWebEngineView* View(const QWidget* widget)
{
    return qobject_cast<const QWebEngineView*>(widget);
}

QWebEngineView* View(QWidget* widget)
{
    return qobject_cast<QWebEngineView*>(widget);
}

void SetUrl(QWidget* widget, const QUrl& url)
{
    if (QWebEngineView* view = View(widget))
        view->setUrl(url);
}

void Reload(QWidget* widget)
{
    if (QWebEngineView* view = View(widget))
        view->reload();
}

QUrl Url(const QWidget* widget)
{
    const QWebEngineView* view = View(widget);
    return view != nullptr ? view->url() : QUrl();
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
    static const bool chosen = (ChooseSceneGraphDrawing(), true);
    (void)chosen;
    return &kApi;
}
