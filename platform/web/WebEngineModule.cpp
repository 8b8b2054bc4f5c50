// The browser engine module (see WebEngineInternal.h): Qt WebEngine's view
// behind the functions the browser window calls. Built as a module of its
// own and loaded by the platform when the first browser window is made.
#include "platform/web/WebEngineInternal.h"
#include "platform/web/LocalPageScheme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QOpenGLContext>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <list>
#include <memory>
#include <set>
#include <utility>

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

// The pictures of the pages the program's browsers showed in this run, by
// the address the program sent them to; the latest few.
class PagePictures {
public:
    static void Keep(const QString& address, const QImage& picture)
    {
        auto& all = List();
        for (auto it = all.begin(); it != all.end(); ++it)
            if (it->first == address) {
                all.erase(it);
                break;
            }
        all.emplace_front(address, picture);
        while (all.size() > kKept)
            all.pop_back();
    }
    static QImage Find(const QString& address)
    {
        for (const auto& kept : List())
            if (kept.first == address)
                return kept.second;
        return QImage();
    }

private:
    static constexpr size_t kKept = 16;
    static std::list<std::pair<QString, QImage>>& List()
    {
        static std::list<std::pair<QString, QImage>> all;
        return all;
    }
};

class BrowserView;
// The views whose first page is on its way (see BrowserView::Requested).
std::set<BrowserView*>& WaitingViews()
{
    static std::set<BrowserView*> waiting;
    return waiting;
}

// What stands in a view's place until the engine has drawn its first page:
// the picture of that page from this run, or nothing, so that what lies
// beneath the view (the page of the course) shows, never the engine's white.
class StandInPicture : public QWidget {
public:
    explicit StandInPicture(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    QImage m_picture;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_picture.isNull())
            return;
        QPainter p(this);
        p.drawImage(rect(), m_picture);
    }
};

// The engine's view of a browser window. It keeps the keyboard in its page
// until the person moves it (as a browser does, whose own bar is not in the
// turn): Tab past the page's last field starts again at its first, Shift+Tab
// before its first at its last, and only a page with nothing to take the
// keys gives them back. Until it has drawn its first page, it shows what
// StandInPicture shows.
class BrowserView : public QWebEngineView {
public:
    // A view stands in for its page from the start: until the program
    // sends it anywhere (a page of this computer waits for the reader's
    // word), nothing of it is drawn.
    explicit BrowserView(const EngineEvents& events) : m_events(events)
    {
        m_standIn = new StandInPicture(this);
        m_holdTimer.setSingleShot(true);
        connect(&m_holdTimer, &QTimer::timeout, this, [this] { LetHeldKeysGo(); });
        m_drawnTimer.setInterval(kLookAgain);
        connect(&m_drawnTimer, &QTimer::timeout, this, [this] { StandDownOnceDrawn(); });
        connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
            m_loadedOk = ok;
            m_loadedUrl = url();
            if (m_standingIn) {
                m_lookedSinceLoad = 0;
                m_drawnTimer.start();
            }
        });
    }
    ~BrowserView() override { WaitingViews().erase(this); }

    const EngineEvents m_events;

    // The program sends the view to an address (the engine's own form of
    // it): a view that has shown nothing yet stands in for its page.
    void Requested(const QUrl& address)
    {
        m_address = address.toString();
        if (m_drawnOnce)
            return;
        m_standIn->m_picture = PagePictures::Find(m_address);
        m_standIn->setGeometry(rect());
        m_standIn->raise();
        m_standIn->setVisible(!m_standIn->m_picture.isNull());
        WaitingViews().insert(this);
        for (QWidget* face : Faces())
            Hold(face);
        // A page that is slow to finish still comes, as it is drawn.
        StandDownSoon(kLongest);
    }

private:
    void KeepPicture()
    {
        if (m_standingIn || !m_drawnOnce || m_address.isEmpty() || !m_loadedOk || url() != m_loadedUrl || width() <= 0 || height() <= 0)
            return;
        const QImage picture = grab().toImage();
        if (!picture.isNull())
            PagePictures::Keep(m_address, picture);
    }

protected:
    bool focusNextPrevChild(bool next) override
    {
        QWidget* face = focusProxy();
        if (!m_tabbed || face == nullptr) {
            // Not a Tab of the page's: a face of the page went (another
            // document's came). The keyboard stays with the page.
            QPointer<BrowserView> self(this);
            QTimer::singleShot(0, this, [self] {
                QWidget* now = self ? self->focusProxy() : nullptr;
                QWidget* focus = QApplication::focusWidget();
                if (now != nullptr && now->isVisible() && (focus == nullptr || !focus->isVisible()))
                    now->setFocus(Qt::OtherFocusReason);
            });
            return true;
        }
        m_tabbed = false;
        QPointer<BrowserView> self(this);
        if (m_tabAgain) {
            // Tab again from the page's start found nothing either: the
            // keys held meanwhile go where the keyboard goes.
            m_tabAgain = false;
            QTimer::singleShot(0, this, [self] {
                if (!self)
                    return;
                self->m_events.keysLeave(self);
                self->LetHeldKeysGo();
            });
            return true;
        }
        // The engine has left no field of the page focused: the same key
        // again starts at the page's first (or last) field, before the keys
        // typed after it.
        m_tabAgain = true;
        QPointer<QWidget> target(face);
        QTimer::singleShot(0, this, [self, target] {
            if (!self)
                return;
            if (!target || QApplication::focusWidget() != target) {
                self->LetHeldKeysGo();
                return;
            }
            const KeptKey key = self->m_lastTab;
            self->m_resending = true;
            QKeyEvent press(QEvent::KeyPress, key.key, key.modifiers, key.scanCode, key.virtualKey,
                            key.nativeModifiers, key.text);
            QCoreApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, key.key, key.modifiers, key.scanCode, key.virtualKey,
                              key.nativeModifiers, key.text);
            QCoreApplication::sendEvent(target, &release);
            if (self)
                self->m_resending = false;
        });
        (void)next;
        return true;
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto* ke = static_cast<const QKeyEvent*>(e);
            if (watched == parentWidget()) {
                // A key the page did not use came back: the release of a
                // Tab whose turn is done lets the keys held behind it go.
                if (e->type() == QEvent::KeyRelease && IsTab(*ke) && m_holding)
                    m_holdTimer.start(kAfterTabsRelease);
                // A Tab the page did not use at all: it has nothing to take
                // the keys (no field, no link), and gives them back.
                if (e->type() == QEvent::KeyPress && IsTab(*ke)) {
                    m_tabbed = false;
                    m_tabAgain = false;
                    QPointer<BrowserView> self(this);
                    QTimer::singleShot(0, this, [self] {
                        if (!self)
                            return;
                        self->m_events.keysLeave(self);
                        self->LetHeldKeysGo();
                    });
                }
                break;
            }
            if (m_resending) {
                if (e->type() == QEvent::KeyPress) {
                    m_tabbed = true;
                    m_holdTimer.start(kLongestHold);
                }
                break;
            }
            // While a Tab's turn is undecided, the keys after it wait, so
            // that they reach the field the turn ends in.
            if (m_holding && !(e->type() == QEvent::KeyRelease && IsTab(*ke) && !m_tabReleased)) {
                m_held.emplace_back(std::make_unique<QKeyEvent>(ke->type(), ke->key(), ke->modifiers(),
                                                                ke->nativeScanCode(), ke->nativeVirtualKey(),
                                                                ke->nativeModifiers(), ke->text(),
                                                                ke->isAutoRepeat(), ke->count()));
                return true;
            }
            if (e->type() == QEvent::KeyRelease) {
                if (IsTab(*ke))
                    m_tabReleased = true;
                break;
            }
            m_tabbed = IsTab(*ke);
            m_tabAgain = false;
            if (m_tabbed) {
                m_lastTab = KeptKey{ke->key(), ke->modifiers(), ke->nativeScanCode(), ke->nativeVirtualKey(),
                                    ke->nativeModifiers(), ke->text()};
                m_holding = true;
                m_tabReleased = false;
                m_holdTimer.start(kLongestHold);
            }
            break;
        }
        case QEvent::MouseButtonPress:
            m_tabbed = false;
            m_tabAgain = false;
            break;
        case QEvent::Paint:
            // Standing in: nothing of the engine's is drawn, and what lies
            // beneath shows (see Hold).
            if (m_standingIn && !m_lookingAtFace && watched->isWidgetType() &&
                static_cast<QWidget*>(watched)->parentWidget() == this)
                return true;
            break;
        default:
            break;
        }
        return QWebEngineView::eventFilter(watched, e);
    }

    bool event(QEvent* e) override
    {
        // The keys the page does not use go back to the window holding the
        // view; the view hears of them there.
        if (e->type() == QEvent::ParentChange && parentWidget() != nullptr)
            parentWidget()->installEventFilter(this);
        return QWebEngineView::event(e);
    }

    void childEvent(QChildEvent* e) override
    {
        QWebEngineView::childEvent(e);
        // The stand-in itself is added while it is made.
        if (e->type() != QEvent::ChildAdded || !e->child()->isWidgetType() || m_standIn == nullptr ||
            e->child() == m_standIn)
            return;
        auto* face = static_cast<QWidget*>(e->child());
        face->installEventFilter(this);
        if (m_standingIn) {
            Hold(face);
            m_standIn->raise();
        }
    }

    void resizeEvent(QResizeEvent* e) override
    {
        QWebEngineView::resizeEvent(e);
        m_standIn->setGeometry(rect());
    }

    // The page is left (or hidden): its picture is kept for the next time
    // a view is sent to its address.
    void hideEvent(QHideEvent* e) override
    {
        KeepPicture();
        QWebEngineView::hideEvent(e);
    }

    // How long the keys after a Tab wait at most for its turn to be
    // decided, and how long after the engine gave its release back: the
    // engine's word that the Tab left the page may come a little after.
    static constexpr int kLongestHold = 500;
    static constexpr int kAfterTabsRelease = 120;
    // After the load has finished, the engine's picture of the page is
    // looked at this often until it holds more than the engine's white (a
    // page that is white itself comes after kLongestWhite), and the view
    // stands in for at most kLongest in all.
    static constexpr int kLookAgain = 40;
    static constexpr int kLongestWhite = 1500;
    static constexpr int kLongest = 5000;

    struct KeptKey {
        int key = Qt::Key_Tab;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode = 0;
        quint32 virtualKey = 0;
        quint32 nativeModifiers = 0;
        QString text;
    };

    static bool IsTab(const QKeyEvent& key)
    {
        return (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) &&
               !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    }

    // The keys held behind a Tab go on, in their order, to whatever has
    // the keyboard now.
    void LetHeldKeysGo()
    {
        m_holding = false;
        m_holdTimer.stop();
        std::vector<std::unique_ptr<QKeyEvent>> held;
        held.swap(m_held);
        QPointer<BrowserView> self(this);
        for (const auto& key : held) {
            QWidget* to = QApplication::focusWidget();
            if (to == nullptr)
                break;
            QCoreApplication::sendEvent(to, key.get());
            if (!self)
                return;
        }
    }

    std::vector<QWidget*> Faces() const
    {
        std::vector<QWidget*> faces;
        for (QObject* child : children())
            if (child->isWidgetType() && child != m_standIn)
                faces.push_back(static_cast<QWidget*>(child));
        return faces;
    }

    // A face drawn over nothing lets the page beneath it show while its
    // drawing is held back.
    void Hold(QWidget* face)
    {
        if (face->testAttribute(Qt::WA_OpaquePaintEvent)) {
            face->setAttribute(Qt::WA_OpaquePaintEvent, false);
            m_madeClear.push_back(face);
        }
        face->update();
    }

    // Whether the engine's face of the page shows more than white: the
    // page has been drawn.
    bool FaceIsDrawn()
    {
        QWidget* face = focusProxy();
        if (face == nullptr || face == m_standIn || face->width() <= 0 || face->height() <= 0)
            return true;
        // Only what the face draws itself (no background of the widget's).
        QImage picture(face->size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        m_lookingAtFace = true;
        face->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        m_lookingAtFace = false;
        for (int gy = 1; gy < 8; ++gy)
            for (int gx = 1; gx < 8; ++gx) {
                const QRgb px = picture.pixel(picture.width() * gx / 8, picture.height() * gy / 8);
                if (qAlpha(px) == 255 && (qRed(px) < 250 || qGreen(px) < 250 || qBlue(px) < 250))
                    return true;
            }
        return false;
    }

    void StandDownOnceDrawn()
    {
        if (!m_standingIn) {
            m_drawnTimer.stop();
            return;
        }
        m_lookedSinceLoad += kLookAgain;
        if (FaceIsDrawn() || m_lookedSinceLoad >= kLongestWhite)
            StandDown();
    }

    void StandDownSoon(int ms)
    {
        if (!m_standingIn)
            return;
        QPointer<BrowserView> self(this);
        QTimer::singleShot(ms, this, [self] {
            if (self)
                self->StandDown();
        });
    }

    void StandDown()
    {
        if (!m_standingIn)
            return;
        m_standingIn = false;
        m_drawnOnce = true;
        m_drawnTimer.stop();
        WaitingViews().erase(this);
        for (const QPointer<QWidget>& face : m_madeClear)
            if (face)
                face->setAttribute(Qt::WA_OpaquePaintEvent, true);
        m_madeClear.clear();
        m_standIn->hide();
        m_standIn->m_picture = QImage();
        for (QWidget* face : Faces())
            face->update();
    }

    StandInPicture* m_standIn = nullptr;
    QTimer m_drawnTimer;
    int m_lookedSinceLoad = 0;
    bool m_lookingAtFace = false;
    std::vector<QPointer<QWidget>> m_madeClear;
    QString m_address;
    QUrl m_loadedUrl;
    bool m_loadedOk = false;
    bool m_standingIn = true;
    bool m_drawnOnce = false;
    // The last key pressed in the page was Tab or Shift+Tab.
    bool m_tabbed = false;
    // That key was sent again after the page let it go.
    bool m_tabAgain = false;
    bool m_resending = false;
    KeptKey m_lastTab;
    // Keys typed after a Tab wait for its turn (see eventFilter).
    bool m_holding = false;
    bool m_tabReleased = false;
    std::vector<std::unique_ptr<QKeyEvent>> m_held;
    QTimer m_holdTimer;
};

const EngineEvents* EventsOf(QWebEngineView* view)
{
    auto* browser = dynamic_cast<BrowserView*>(view);
    return browser != nullptr ? &browser->m_events : nullptr;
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
    auto* view = new BrowserView(events);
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
        if (auto* browser = dynamic_cast<BrowserView*>(view))
            browser->Requested(url);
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
    if (auto* browser = dynamic_cast<BrowserView*>(view))
        browser->Requested(address);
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

// The engine's work on the program's thread comes as events posted to its
// scheduler, which it marks as timer events of no timer; only those are
// delivered here, so none of the program's own messages, timers or input
// runs in the middle of its drawing.
void Work()
{
    if (!WaitingViews().empty())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::Timer);
}

bool HasPopup(const QWidget* widget)
{
    if (widget == nullptr)
        return false;
    for (QWidget* open : {QApplication::activePopupWidget(), QApplication::activeModalWidget()})
        for (QWidget* w = open; w != nullptr; w = w->parentWidget())
            if (w == widget)
                return true;
    return false;
}

const EngineApi kApi = {&CreateView, &SetUrl, &Reload, &Url, &IsLoading, &Work, &HasPopup};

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
