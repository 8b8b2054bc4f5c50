// The browser engine module (see WebEngineInternal.h): Qt WebEngine's view
// behind the functions the browser window calls. Built as a module of its
// own and loaded by the platform when the first browser window is made.
#include "platform/web/WebEngineInternal.h"

#include <QDir>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QPointer>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QUrl>
#include <QWebEngineHistory>
#include <QWebEngineHistoryItem>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <QTimer>
#include <QWindow>

namespace {

using platform::web::EngineApi;
using platform::web::EngineEvents;

// A page of this computer's disk may use what lies below its own folder,
// and nothing else: the folder's real path (links resolved), empty when the
// address is not a file of this computer.
QString FolderOfLocalPage(const QUrl& page)
{
    if (!page.isLocalFile())
        return QString();
    return QDir(QFileInfo(page.toLocalFile()).absolutePath()).canonicalPath();
}

// True when the file exists and its real path, links resolved, lies below
// the folder (a real path from FolderOfLocalPage).
bool LiesBelow(const QUrl& file, const QString& folder)
{
    if (folder.isEmpty() || !file.isLocalFile())
        return false;
    const QFileInfo info(file.toLocalFile());
    const QString real = info.canonicalFilePath();
    if (real.isEmpty() || !QFileInfo(real).isFile())
        return false;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return real.startsWith(prefix);
}

bool IsLocalAddress(const QUrl& url)
{
    return url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0;
}

class BrowserPage : public QWebEnginePage {
public:
    BrowserPage(QWebEngineView* view, const EngineEvents& events)
        : QWebEnginePage(view), m_view(view), m_events(events)
    {
    }

    // True while a local page is shown or is being left (its scripts may
    // still run): the address asked for or the document that came in last
    // is a file of this computer.
    bool ShowsLocalPage() const
    {
        return IsLocalAddress(url()) || IsLocalAddress(history()->currentItem().url());
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (!m_view)
            return true;
        // The frames of a local page show nothing: its own files are
        // refused to them (see LocalFileGuard), and a frame of its own
        // making (a data: or srcdoc page) would run scripts the page
        // cannot be kept from.
        if (!isMainFrame)
            return !ShowsLocalPage();
        // A local page goes nowhere but to the pages beside it: a link, a
        // script or a form that led to the network would take what the
        // page read with it. The program's own (an address it is given, a
        // reload) goes to the window as any other.
        if (type != NavigationTypeTyped && type != NavigationTypeReload && ShowsLocalPage()) {
            const QUrl current = IsLocalAddress(this->url()) ? this->url() : history()->currentItem().url();
            if (!LiesBelow(url, FolderOfLocalPage(current)))
                return false;
        }
        return m_events.beforeNavigate(m_view.data(), url);
    }

private:
    QPointer<QWebEngineView> m_view;
    EngineEvents m_events;
};

// What a page of this computer may load: the page itself (shown only when
// the reader agreed) and what it shows - its pictures, films, sounds, style
// sheets, fonts and scripts - from below its own folder, links resolved.
// What a script would read (requests, frames, workers, objects) it is
// refused, and so is every address off this computer: a local page reaches
// no network, so what it read stays here. Web pages are not this guard's.
class LocalFileGuard : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QUrl& target = info.requestUrl();
        // The document behind the request: the top page, and the one that
        // asked (a frame or worker of it).
        const bool fromLocalPage = IsLocalAddress(info.firstPartyUrl()) || IsLocalAddress(info.initiator());
        if (!IsLocalAddress(target)) {
            // What the page made itself (data:, blob:) reaches nothing.
            const QString scheme = target.scheme().toLower();
            if (fromLocalPage && scheme != QLatin1String("data") && scheme != QLatin1String("blob"))
                info.block(true);
            return;
        }
        switch (info.resourceType()) {
        case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
            // Asked for by the program, or by a page going to its
            // neighbours (see BrowserPage).
            return;
        case QWebEngineUrlRequestInfo::ResourceTypeImage:
        case QWebEngineUrlRequestInfo::ResourceTypeMedia:
        case QWebEngineUrlRequestInfo::ResourceTypeStylesheet:
        case QWebEngineUrlRequestInfo::ResourceTypeFontResource:
        case QWebEngineUrlRequestInfo::ResourceTypeScript:
        case QWebEngineUrlRequestInfo::ResourceTypeFavicon:
            if (!LiesBelow(target, FolderOfLocalPage(info.firstPartyUrl())))
                info.block(true);
            return;
        default:
            info.block(true);
            return;
        }
    }
};

// Peer-to-peer connections (WebRTC) go past the request guard straight to
// the network, so a local page has none: this runs in every document of a
// local page before the page's own scripts and takes the connection
// classes out of its window. A frame would bring a window with classes of
// its own, which the engine gives no such run before the page could reach
// into it (an empty frame) or before its own page runs (a javascript:
// address): a local page keeps no frames (they would show nothing of it
// anyway, see LocalFileGuard). They are taken out, and any window left is
// cleared, after every call that puts elements into a document and before
// any of the page's code such a call may run (load and mutation events,
// custom elements).
constexpr const char* kNoPeerConnections = R"JS(
(function() {
  'use strict';
  var apply = Reflect.apply, define = Object.defineProperty, describe = Object.getOwnPropertyDescriptor;
  var names = Object.getOwnPropertyNames, test = RegExp.prototype.test, indexOf = String.prototype.indexOf;
  var mapGet = WeakMap.prototype.get, mapSet = WeakMap.prototype.set;
  var countOf = describe(NodeList.prototype, 'length').get, itemOf = NodeList.prototype.item;
  var selectInDocument = Document.prototype.querySelectorAll;
  var selectInFragment = DocumentFragment.prototype.querySelectorAll;
  var remove = Element.prototype.remove, attachShadow = Element.prototype.attachShadow;
  var shadowOf = describe(Element.prototype, 'shadowRoot').get;
  var rootOf = describe(Document.prototype, 'documentElement').get;
  var frameKinds = 'iframe, frame, object, embed';
  var peerName = /^(webkit)?RTC/;
  function isLocal(w) {
    try {
      if (w.location.protocol === 'file:')
        return true;
      var ancestors = w.location.ancestorOrigins;
      for (var i = 0; ancestors && i < ancestors.length; ++i)
        if (apply(indexOf, String(ancestors[i]), ['file:']) === 0)
          return true;
    } catch (e) {}
    return false;
  }
  if (!isLocal(window))
    return;
  // The document each window had when it was cleared: a window that shows
  // another document since has new classes.
  var cleared = new WeakMap();
  // The shadow trees of the page, which hold elements too.
  var shadowRoots = [];
  var lengthOf = describe(window, 'length').get;
  function wrapMethod(proto, name) {
    var original = proto && proto[name];
    if (typeof original !== 'function')
      return;
    define(proto, name, {value: function() {
      try { return apply(original, this, arguments); } finally { clearAll(); }
    }, writable: true, enumerable: false, configurable: false});
  }
  function wrapSetter(proto, name) {
    var d = proto && describe(proto, name);
    if (!d || !d.set)
      return;
    var set = d.set;
    define(proto, name, {get: d.get, set: function(v) {
      try { apply(set, this, [v]); } finally { clearAll(); }
    }, enumerable: d.enumerable, configurable: false});
  }
  function wrapGetter(proto, name) {
    var d = proto && describe(proto, name);
    if (!d || !d.get)
      return;
    var get = d.get;
    define(proto, name, {get: function() { clearAll(); return apply(get, this, []); },
                         set: d.set, enumerable: d.enumerable, configurable: false});
  }
  function guard(w) {
    var inserting = {
      Node: ['appendChild', 'insertBefore', 'replaceChild'],
      Element: ['append', 'prepend', 'before', 'after', 'replaceWith', 'replaceChildren',
                'insertAdjacentElement', 'insertAdjacentHTML'],
      CharacterData: ['before', 'after', 'replaceWith'],
      DocumentType: ['before', 'after', 'replaceWith'],
      Document: ['append', 'prepend', 'replaceChildren', 'write', 'writeln', 'open', 'execCommand'],
      DocumentFragment: ['append', 'prepend', 'replaceChildren'],
      Range: ['insertNode', 'surroundContents']
    };
    for (var type in inserting)
      for (var i = 0; i < inserting[type].length; ++i)
        wrapMethod(w[type] && w[type].prototype, inserting[type][i]);
    wrapSetter(w.Element && w.Element.prototype, 'innerHTML');
    wrapSetter(w.Element && w.Element.prototype, 'outerHTML');
    wrapSetter(w.ShadowRoot && w.ShadowRoot.prototype, 'innerHTML');
    wrapSetter(w.Document && w.Document.prototype, 'body');
    ['HTMLIFrameElement', 'HTMLFrameElement', 'HTMLObjectElement', 'HTMLEmbedElement'].forEach(function(type) {
      var proto = w[type] && w[type].prototype;
      wrapGetter(proto, 'contentWindow');
      wrapGetter(proto, 'contentDocument');
      wrapMethod(proto, 'getSVGDocument');
    });
    // Events a call that puts elements in may raise before it returns.
    ['load', 'DOMNodeInserted', 'DOMNodeInsertedIntoDocument', 'DOMSubtreeModified', 'focus', 'blur',
     'focusin', 'focusout'].forEach(function(type) {
      // A load event of an element does not reach the window.
      w.addEventListener(type, clearAll, true);
      w.document.addEventListener(type, clearAll, true);
    });
    // Custom elements' callbacks run inside such calls too.
    var registry = w.customElements;
    if (registry) {
      var defineElement = registry.define;
      define(registry, 'define', {value: function(name, constructor, options) {
        var proto = constructor && constructor.prototype;
        ['connectedCallback', 'disconnectedCallback', 'adoptedCallback', 'attributeChangedCallback'].forEach(
          function(callback) {
            var original = proto && proto[callback];
            if (typeof original === 'function')
              proto[callback] = function() { clearAll(); return apply(original, this, arguments); };
          });
        return apply(defineElement, registry, [name, constructor, options]);
      }, writable: true, configurable: false});
    }
    try { new w.MutationObserver(clearAll).observe(w.document, {childList: true, subtree: true}); } catch (e) {}
  }
  function clear(w) {
    try {
      var doc = w.document;
      if (apply(mapGet, cleared, [w]) === doc)
        return;
      apply(mapSet, cleared, [w, doc]);
      var own = names(w);
      for (var i = 0; i < own.length; ++i) {
        if (!apply(test, peerName, [own[i]]))
          continue;
        try { delete w[own[i]]; } catch (e) {}
        try { define(w, own[i], {value: undefined, writable: false, configurable: false}); } catch (e) {}
      }
      guard(w);
    } catch (e) {}
  }
  function clearBelow(w) {
    clear(w);
    var n = 0;
    try { n = apply(lengthOf, w, []); } catch (e) { try { n = w.length; } catch (e2) {} }
    for (var i = 0; i < n; ++i) {
      try { clearBelow(w[i]); } catch (e) {}
    }
  }
  // A local page has no frames: its own files and the network are refused
  // to them, so they would show nothing, but a frame given a javascript:
  // address runs a page of its own at once, before anything of it can be
  // cleared. They go as soon as they are put in.
  function removeAll(found) {
    for (var i = apply(countOf, found, []) - 1; i >= 0; --i)
      apply(remove, apply(itemOf, found, [i]), []);
  }
  function removeFrames() {
    removeAll(apply(selectInDocument, document, [frameKinds]));
    for (var i = 0; i < shadowRoots.length; ++i)
      removeAll(apply(selectInFragment, shadowRoots[i], [frameKinds]));
  }
  // Shadow trees the parser made (declarative ones) are found through their
  // hosts, when they are open.
  function removeFramesEverywhere(root) {
    removeAll(apply(root === document ? selectInDocument : selectInFragment, root, [frameKinds]));
    var all = apply(root === document ? selectInDocument : selectInFragment, root, ['*']);
    for (var i = 0, n = apply(countOf, all, []); i < n; ++i) {
      var inner = apply(shadowOf, apply(itemOf, all, [i]), []);
      if (inner)
        removeFramesEverywhere(inner);
    }
  }
  function clearAll() {
    try {
      removeFrames();
      if (apply(lengthOf, window, []) > 0)
        removeFramesEverywhere(document);
      // A frame hidden where nothing reaches (a closed shadow tree the
      // parser made): the page goes, with it.
      var top = apply(rootOf, document, []);
      if (apply(lengthOf, window, []) > 0 && top)
        apply(remove, top, []);
    } catch (e) {}
    clearBelow(window);
  }
  define(Element.prototype, 'attachShadow', {value: function() {
    var root = apply(attachShadow, this, arguments);
    define(shadowRoots, shadowRoots.length, {value: root, writable: false, enumerable: true, configurable: false});
    return root;
  }, writable: true, enumerable: false, configurable: false});
  clearAll();
})();
)JS";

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
// is on the screen and active.
class SceneWidgetWatch : public QObject {
public:
    explicit SceneWidgetWatch(QWidget* view) : QObject(view), m_view(view) { view->installEventFilter(this); }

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
            if (watched != m_view && watched->inherits("QQuickWidget"))
                WaitIfAway(static_cast<QWidget*>(watched));
            break;
        case QEvent::Expose:
        case QEvent::WindowActivate:
            if ((watched == m_window || watched == m_top) && m_waiting && CanCompose()) {
                // Shown again after the window has handled this event.
                QPointer<QWidget> scene = m_waiting;
                m_waiting = nullptr;
                QTimer::singleShot(0, this, [scene] {
                    if (scene && scene->isVisible()) {
                        scene->hide();
                        scene->show();
                    }
                });
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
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
};

QWidget* CreateView(const EngineEvents& events)
{
    auto* view = new QWebEngineView;
    view->setPage(new BrowserPage(view, events));
    new SceneWidgetWatch(view);
    // A page shown from this machine's disk shows the pictures and the
    // other media beside it (the engine loads no file at all for it
    // without leave to reach local files), but its scripts read no other
    // file and no web address, and no page opens windows of its own.
    QWebEngineSettings* settings = view->page()->settings();
    view->page()->setUrlRequestInterceptor(new LocalFileGuard(view->page()));
    QWebEngineScript noPeers;
    noPeers.setName(QStringLiteral("noPeerConnections"));
    noPeers.setSourceCode(QString::fromLatin1(kNoPeerConnections));
    noPeers.setInjectionPoint(QWebEngineScript::DocumentCreation);
    noPeers.setWorldId(QWebEngineScript::MainWorld);
    noPeers.setRunsOnSubFrames(true);
    view->page()->scripts().insert(noPeers);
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
