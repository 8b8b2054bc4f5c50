#include "platform/ui/WindowRecord.h"

#include "platform/core/Codepage.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WindowSurfaces.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStyleHints>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>

struct HDROP__ {
    std::vector<CString> paths;
    POINT point;
    bool inClient;
};

namespace platform {

namespace {

std::mutex g_liveMutex;
std::unordered_map<const WindowRecord*, quint64> g_live;
std::atomic<quint64> g_nextSerial{1};
PreTranslateHook g_preTranslate = nullptr;
MainWindowGetter g_mainGetter = nullptr;

std::map<CString, WindowClassInfo>& ClassTable()
{
    static std::map<CString, WindowClassInfo> table;
    return table;
}

CString UpperName(const CString& s)
{
    CString u(s);
    u.MakeUpper();
    return u;
}

} // namespace

void RegisterWindowClass(const CString& className, WindowClassInfo info)
{
    ClassTable()[UpperName(className)] = std::move(info);
}

const WindowClassInfo* FindWindowClass(const CString& className)
{
    auto it = ClassTable().find(UpperName(className));
    return it == ClassTable().end() ? nullptr : &it->second;
}

WindowRecord::WindowRecord(CWnd* owner, QWidget* parent) : QWidget(parent), wnd(owner)
{
    serial = g_nextSerial++;
    {
        std::lock_guard<std::mutex> lock(g_liveMutex);
        g_live[this] = serial;
    }
    setMouseTracking(true);
    setAttribute(Qt::WA_NoMousePropagation);
}

WindowRecord::~WindowRecord()
{
    std::lock_guard<std::mutex> lock(g_liveMutex);
    g_live.erase(this);
}

WindowRecord* WindowRecord::FromHandle(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    auto* rec = reinterpret_cast<WindowRecord*>(hWnd);
    std::lock_guard<std::mutex> lock(g_liveMutex);
    auto it = g_live.find(rec);
    if (it == g_live.end() || !rec->alive)
        return nullptr;
    return rec;
}

bool IsLiveRecord(const WindowRecord* rec, quint64 serial)
{
    std::lock_guard<std::mutex> lock(g_liveMutex);
    auto it = g_live.find(rec);
    return it != g_live.end() && it->second == serial && rec->alive;
}

quint64 LiveSerial(HWND hWnd)
{
    std::lock_guard<std::mutex> lock(g_liveMutex);
    auto it = g_live.find(reinterpret_cast<WindowRecord*>(hWnd));
    if (it == g_live.end() || !it->first->alive)
        return 0;
    return it->second;
}

WindowRecord* WindowRecord::FromWidget(QObject* object)
{
    for (QObject* o = object; o; o = o->parent()) {
        if (auto* rec = dynamic_cast<WindowRecord*>(o))
            return rec->alive ? rec : nullptr;
        // A host window's events belong to the record it carries.
        QVariant v = o->property("breval_record");
        if (v.isValid())
            return static_cast<WindowRecord*>(v.value<void*>());
    }
    return nullptr;
}

int CountWindowSurfaces()
{
    std::lock_guard<std::mutex> lock(g_liveMutex);
    int n = 0;
    for (const auto& [rec, serial] : g_live) {
        const QSize size = rec->surface.Size();
        if (size.width() * size.height() > 1)
            ++n;
    }
    return n;
}

long long WindowSurfacePixels(HWND hWnd)
{
    WindowRecord* rec = WindowRecord::FromHandle(hWnd);
    if (!rec || rec->surface.Image().isNull())
        return 0;
    return static_cast<long long>(rec->surface.Size().width()) * rec->surface.Size().height();
}

long long LargestWindowSurfacePixels()
{
    std::lock_guard<std::mutex> lock(g_liveMutex);
    long long nLargest = 0;
    for (const auto& [rec, serial] : g_live) {
        const QSize size = rec->surface.Size();
        nLargest = std::max(nLargest, static_cast<long long>(size.width()) * size.height());
    }
    return nLargest;
}

QWidget* WidgetOf(HWND hWnd)
{
    return WindowRecord::FromHandle(hWnd);
}

CWnd* WndOfWidget(QObject* widget)
{
    WindowRecord* rec = WindowRecord::FromWidget(widget);
    return rec ? rec->wnd : nullptr;
}

void SetPreTranslateHook(PreTranslateHook hook) { g_preTranslate = hook; }

BOOL RunPreTranslate(MSG* pMsg)
{
    if (g_preTranslate)
        return g_preTranslate(pMsg);
    return CWnd::WalkPreTranslateTree(nullptr, pMsg);
}

void SetMainWindowGetter(MainWindowGetter getter) { g_mainGetter = getter; }
CWnd* CurrentMainWindow() { return g_mainGetter ? g_mainGetter() : nullptr; }

WindowRecord* ModalWindowBlocking(WindowRecord* topLevel)
{
    if (!topLevel || !topLevel->alive)
        return nullptr;
    // The last one made is on top; a disabled one is blocked in turn.
    for (auto it = topLevel->owned.rbegin(); it != topLevel->owned.rend(); ++it) {
        WindowRecord* owned = *it;
        if (!owned || !owned->alive || !owned->host)
            continue;
        // One not shown may still own the modal window that is.
        if (owned->host->isVisible() && owned->host->isEnabled() && !(owned->style & WS_DISABLED))
            return owned;
        if (WindowRecord* inner = ModalWindowBlocking(owned))
            return inner;
    }
    return nullptr;
}

QWidget* MessageBoxOwner()
{
    // A top-level window that a modal one blocks stays enabled to the
    // toolkit (its input is held back instead) but carries WS_DISABLED:
    // the box then belongs to the window that blocks it, never beneath it.
    auto blocked = [](WindowRecord* rec) { return !rec->TopWidget()->isEnabled() || (rec->style & WS_DISABLED); };
    if (QWidget* active = QApplication::activeWindow()) {
        WindowRecord* rec = WindowRecord::FromWidget(active);
        if (rec && rec->alive && rec->IsTopLevel()) {
            if (!blocked(rec))
                return active;
            if (WindowRecord* modal = ModalWindowBlocking(rec))
                return modal->TopWidget();
        }
    }
    CWnd* main = CurrentMainWindow();
    WindowRecord* rec = main ? WindowRecord::FromHandle(main->GetSafeHwnd()) : nullptr;
    if (!rec)
        return nullptr;
    if (blocked(rec))
        if (WindowRecord* modal = ModalWindowBlocking(rec))
            return modal->TopWidget();
    return rec->TopWidget();
}

QRect WindowRecord::VisibleFrame() const
{
    QRect frame = rect();
    QPoint at; // this window's origin in the coordinates of w
    for (const QWidget* w = this; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        at += w->pos();
        frame &= QRect(-at, w->parentWidget()->size());
    }
    return frame;
}

platform::Surface& WindowRecord::GetSurface()
{
    // A window no part of which can be seen keeps one pixel.
    QRect frame = PaintedFrame();
    if (frame.isEmpty())
        frame = QRect(0, 0, 1, 1);
    frame.setSize(platform::Surface::Bounded(frame.size()));
    const QSize extent = size();
    // A Qt-backed control painted by the program shows what lies beneath
    // where its OnPaint leaves the surface untouched.
    bool transparent = (exStyle & WS_EX_TRANSPARENT) != 0 || inner;
    QRgb fill = transparent ? 0u
                : background != CLR_INVALID ? qRgb(GetRValue(background), GetGValue(background), GetBValue(background))
                                            : qRgb(240, 240, 240);
    if (surface.Image().isNull()) {
        surface = platform::Surface(frame, extent, transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32, fill);
        QPointer<WindowRecord> self(this);
        surface.onDrawn = [self](const QRect& r) {
            if (self)
                self->surfaceDrawn = true;
            if (!self || !self->alive || self->lockCount != 0 || self->redrawOff)
                return;
            if (self->inner && self->selfPaint == SelfPaint::Yes) {
                if (!self->paintingInner)
                    self->inner->update(r.translated(-self->inner->pos()));
            } else {
                self->update(r);
            }
        };
    } else if (surface.Frame() != frame || surface.Extent() != extent || surfaceKept) {
        // A size smaller than both ends passed meanwhile: what it cut off
        // comes back as new area.
        const std::optional<QRect> kept = surfaceKept;
        surfaceKept.reset();
        QRect old = surface.Frame();
        if (kept && !kept->contains(old.intersected(frame))) {
            old &= *kept;
            surface.SetFrame(old.isEmpty() ? QRect(old.topLeft(), QSize(1, 1)) : old, extent, fill);
        }
        surface.SetFrame(frame, extent, fill);
        // What comes into sight has not been drawn: the window paints it
        // (one that draws itself; a control's face paints with its widget).
        const QRegion fresh = QRegion(frame) - QRegion(old);
        if (!fresh.isEmpty() && !inner) {
            updateRegion += fresh;
            eraseNeeded = true;
            update(fresh);
        }
    }
    return surface;
}

void WindowRecord::SeedSurfaceFromBeneath()
{
    if (!parentRec || inner || (exStyle & WS_EX_TRANSPARENT) || surfaceDrawn || !alive)
        return;
    const QRect place = geometry();
    if (place.isEmpty())
        return;
    // The siblings below this one that hold a picture where it lies, lowest
    // first (the list runs top-down).
    std::vector<WindowRecord*> below;
    const auto& siblings = parentRec->children;
    auto self = std::find(siblings.begin(), siblings.end(), this);
    if (self == siblings.end())
        return;
    for (auto it = siblings.end(); it != self + 1;) {
        --it;
        WindowRecord* sibling = *it;
        if (sibling->alive && !sibling->inner && (sibling->style & WS_VISIBLE) && !sibling->surface.Image().isNull() &&
            sibling->geometry().intersects(place))
            below.push_back(sibling);
    }
    // Windows that never made a surface have drawn nothing to show (a frame
    // its bars and panes cover): this window makes its own when it draws.
    const bool bParentDrew = !parentRec->surface.Image().isNull();
    if (!bParentDrew && below.empty())
        return;
    platform::Surface& own = GetSurface();
    QPainter p(&own.Image());
    // In this window's coordinates; each surface holds only its frame.
    p.translate(-own.Offset());
    // Surfaces made earlier are brought to their windows' sizes first.
    if (bParentDrew) {
        platform::Surface& parent = parentRec->GetSurface();
        const QRect shown = place.intersected(parent.Frame());
        if (!shown.isEmpty())
            p.drawImage(shown.topLeft() - place.topLeft(), parent.Image(), shown.translated(-parent.Offset()));
    }
    for (WindowRecord* sibling : below) {
        platform::Surface& beneath = sibling->GetSurface();
        const QRect shared =
            sibling->geometry().intersected(place).intersected(beneath.Frame().translated(sibling->pos()));
        if (!shared.isEmpty())
            p.drawImage(shared.topLeft() - place.topLeft(), beneath.Image(),
                        shared.translated(-sibling->pos() - beneath.Offset()));
    }
}

void WindowRecord::SetInner(QWidget* widget)
{
    inner = widget;
    if (!widget)
        return;
    widget->setParent(this);
    widget->setGeometry(InnerGeometry());
    // A control hears the mouse move over it with no button held, as the
    // record itself does: tool tips and hover looks follow those moves.
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        child->setMouseTracking(true);
        child->installEventFilter(this);
    }
    setFocusProxy(widget);
    widget->show();
    KeepInnerBelowChildren();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QRect WindowRecord::InnerGeometry() const
{
    // How far a face may reach beyond what can be seen before it is cut:
    // more than any page's elements do, so that only windows of damaged
    // sizes are cut; and the margin a cut face keeps around what can be
    // seen, so that its cut edges lie out of sight.
    constexpr int kReach = 2048;
    constexpr int kMargin = 32;
    const QRect whole = rect();
    const QRect seen = VisibleFrame();
    if (whole.width() <= kReach && whole.height() <= kReach)
        return whole;
    if (seen.isEmpty())
        return QRect(0, 0, std::min(whole.width(), kMargin), std::min(whole.height(), kMargin));
    if (seen.adjusted(-kReach, -kReach, kReach, kReach).contains(whole))
        return whole;
    return whole.intersected(seen.adjusted(-kMargin, -kMargin, kMargin, kMargin));
}

void WindowRecord::FitInner()
{
    if (!inner)
        return;
    const QRect geometry = InnerGeometry();
    if (inner->geometry() != geometry)
        inner->setGeometry(geometry);
}

void WindowRecord::KeepInnerBelowChildren()
{
    if (inner)
        inner->lower();
}

bool WindowRecord::SendTranslated(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (!alive || !wnd)
        return true;
    bool reached = false;
    bool* saved = defaultReached;
    defaultReached = &reached;
    QPointer<WindowRecord> guard(this);
    LRESULT r = wnd->WindowProc(message, wParam, lParam);
    if (guard)
        defaultReached = saved;
    if (pResult)
        *pResult = r;
    return reached;
}

void WindowRecord::PaintPending()
{
    if (!alive || !wnd || inPaint || inner)
        return;
    if (updateRegion.isEmpty())
        return;
    inPaint = true;
    QPointer<WindowRecord> guard(this);
    wnd->SendMessage(WM_PAINT, 0, 0);
    if (!guard)
        return;
    inPaint = false;
    // A handler that never began painting leaves the area as it is.
    updateRegion = QRegion();
    eraseNeeded = false;
}

namespace {
// Set while a window is hidden for a moment to show its children with it:
// the focus stays where it is.
bool g_keepFocus = false;
} // namespace

bool WindowRecord::focusNextPrevChild(bool next)
{
    if (g_keepFocus)
        return true;
    return QWidget::focusNextPrevChild(next);
}

void WindowRecord::ShowWaitingChildren()
{
    std::vector<QPointer<WindowRecord>> waiting;
    waiting.swap(childrenToShow);
    std::vector<WindowRecord*> shown;
    for (const QPointer<WindowRecord>& child : waiting)
        if (child && child->alive && child->parentWidget() == this && (child->style & WS_VISIBLE) &&
            child->isHidden() && std::find(shown.begin(), shown.end(), child.data()) == shown.end())
            shown.push_back(child.data());
    if (shown.empty())
        return;
    for (WindowRecord* child : shown)
        child->SeedSurfaceFromBeneath();
    // A child shown in a window on the screen asks the X server where the
    // pointer is, each on its own; shown while this window is hidden, they
    // appear with it, and the server is asked once. Only windows drawn by
    // the program take part (not a top level, nor a control's face).
    // Hiding this window hides what it shows already: not done while that
    // includes a window drawn by a scene or a native window of its own (a
    // web page, a film), whose hiding and showing costs more than it saves.
    auto heavy = [](const QWidget* w) {
        return w->inherits("QQuickWidget") || w->inherits("QOpenGLWidget") || w->inherits("QVideoWidget") ||
               w->testAttribute(Qt::WA_NativeWindow);
    };
    bool bHeavyShown = false;
    for (const QWidget* w : findChildren<QWidget*>())
        if (heavy(w) && w->isVisible()) {
            bHeavyShown = true;
            break;
        }
    const bool bTogether = isVisible() && !isWindow() && !inner && shown.size() > 1 && !bHeavyShown;
    if (bTogether) {
        g_keepFocus = true;
        setVisible(false);
    }
    for (WindowRecord* child : shown)
        child->setVisible(true);
    if (bTogether) {
        setVisible(true);
        g_keepFocus = false;
    }
}

bool WindowRecord::PaintInner(QPaintEvent* e)
{
    if (!inner || !alive || !wnd || selfPaint == SelfPaint::No || paintingInner || lockCount > 0 || redrawOff)
        return false;
    // In this window's coordinates (the face may cover only part of it).
    const QPoint at = inner->pos();
    const QRegion region = e->region().translated(at).intersected(rect());
    // The surface is made by the class's first CPaintDC (all transparent);
    // later, what the last paint left in the region goes, as an erase
    // would remove it.
    if (!surface.Image().isNull()) {
        GetSurface();
        QPainter clear(&surface.Image());
        clear.translate(-surface.Offset());
        clear.setCompositionMode(QPainter::CompositionMode_Clear);
        for (const QRect& r : region)
            clear.fillRect(r, Qt::transparent);
    }
    updateRegion += region;
    eraseNeeded = true;
    paintingInner = true;
    QPointer<WindowRecord> guard(this);
    const bool passedOn = SendTranslated(WM_PAINT, 0, 0);
    if (!guard)
        return true;
    paintingInner = false;
    updateRegion = QRegion();
    eraseNeeded = false;
    if (passedOn) {
        // The control's own drawing it is, now and later.
        selfPaint = SelfPaint::No;
        return false;
    }
    selfPaint = SelfPaint::Yes;
    GetSurface();
    QPainter p(inner);
    for (const QRect& r : region)
        p.drawImage(r.topLeft() - at, surface.Image(), r.translated(-surface.Offset()));
    return true;
}

namespace {

// Pixels shown at once reach the screen at most once a frame for each top
// level: a burst of windows painted at once (the elements of a new page)
// goes to the display server with the next flush, instead of one round trip
// each. Each step of an effect paced by frames still shows as it is drawn.
constexpr qint64 kFrameMilliseconds = 10;

bool FlushedWithinAFrame(QWidget* top)
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    const qint64 now = clock.elapsed();
    const QVariant last = top->property("brevalFlushedAt");
    if (last.isValid() && now - last.toLongLong() < kFrameMilliseconds)
        return true;
    top->setProperty("brevalFlushedAt", now);
    return false;
}

std::vector<QPointer<WindowRecord>>& DeferredFlushes()
{
    static std::vector<QPointer<WindowRecord>> records;
    return records;
}

} // namespace

void WindowRecord::Flush(bool immediately)
{
    if (!alive || lockCount > 0 || redrawOff)
        return;
    QWidget* top = window();
    if (immediately && isVisible() && top && top->isVisible() && !g_paintDepth) {
        if (!FlushedWithinAFrame(top)) {
            repaint();
            return;
        }
        if (!flushDeferred) {
            flushDeferred = true;
            DeferredFlushes().emplace_back(this);
        }
    }
    update();
}

void FlushDeferred(QWidget* top)
{
    std::vector<QPointer<WindowRecord>> records;
    records.swap(DeferredFlushes());
    for (const QPointer<WindowRecord>& rec : records) {
        if (!rec || !rec->flushDeferred)
            continue;
        if (rec->window() != top) {
            DeferredFlushes().push_back(rec);
            continue;
        }
        if (rec->alive && rec->isVisible() && !WindowRecord::g_paintDepth)
            rec->repaint();
        if (rec)
            rec->flushDeferred = false;
    }
}

int WindowRecord::g_paintDepth = 0;

void WindowRecord::paintEvent(QPaintEvent* e)
{
    flushDeferred = false;
    // Part of a window whose face covers only what could be seen came
    // into sight: the face moves to cover it.
    if (inner) {
        FitInner();
        return;
    }
    if (!coveredRegion.isEmpty()) {
        const QRegion shown = coveredRegion.intersected(e->region());
        if (!shown.isEmpty()) {
            coveredRegion -= shown;
            updateRegion += shown;
            eraseNeeded = true;
        }
    }
    // A picture of the window asked for more than can be seen (a render):
    // the window paints and holds that part for as long as the picture is
    // made.
    const QRect asked = e->region().boundingRect().intersected(rect());
    struct Reach {
        WindowRecord* rec;
        ~Reach() { rec->renderReach = QRect(); }
    } reach{this};
    if (!VisibleFrame().contains(asked))
        renderReach = asked;
    // Area that came into sight since the surface last followed the
    // window (a page scrolled, a window moved) is painted now.
    if (!surface.Image().isNull())
        GetSurface();
    ++g_paintDepth;
    if (!updateRegion.isEmpty() && lockCount == 0 && !redrawOff)
        PaintPending();
    --g_paintDepth;
    if (!alive)
        return;
    // A window that has drawn nothing shows nothing where its children
    // cover it: no pixels are made for it.
    painted = true;
    if (surface.Image().isNull() && (e->region() - CoveringChildren(this)).isEmpty())
        return;
    platform::Surface& shown = GetSurface();
    const QImage& img = shown.Image();
    QPainter p(this);
    if (exStyle & WS_EX_TRANSPARENT)
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Each rectangle of the region is drawn under a clip of its own: a
    // window whose visible part is not a rectangle (children, siblings
    // above it) would otherwise draw through the painter's slow clipped
    // path, which splits the work among threads.
    for (const QRect& r : e->region()) {
        p.setClipRect(r);
        p.drawImage(r.topLeft(), img, r.translated(-shown.Offset()));
    }
}

void WindowRecord::resizeEvent(QResizeEvent* e)
{
    FitInner();
    SizeChanged();
}

void WindowRecord::SizeChanged()
{
    if (!alive || !wnd || size() == lastSize)
        return;
    lastSize = size();
    if (inner)
        FitInner();
    else {
        // The surface follows the new size when something next draws on it
        // or shows it: a window resized several times while its frame is
        // laid out, or never painted because its children cover it, makes
        // no pixels in between.
        if (!surface.Image().isNull())
            surfaceKept = surfaceKept.value_or(surface.Frame()).intersected(rect());
        updateRegion = QRegion(rect());
        coveredRegion = QRegion();
        eraseNeeded = true;
        update();
    }
    UINT type = SIZE_RESTORED;
    if (host && host->isMaximized())
        type = SIZE_MAXIMIZED;
    else if (host && host->isMinimized())
        type = SIZE_MINIMIZED;
    wnd->SendMessage(WM_SIZE, type, MAKELPARAM(static_cast<WORD>(width()), static_cast<WORD>(height())));
}

void WindowRecord::moveEvent(QMoveEvent* e)
{
    if (!alive || !wnd || host)
        return;
    wnd->SendMessage(WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(x()), static_cast<WORD>(y())));
}

void WindowRecord::timerEvent(QTimerEvent* e)
{
    auto it = timerIds.find(e->timerId());
    if (it == timerIds.end() || !alive || !wnd)
        return;
    UINT_PTR id = it->second;
    auto cb = timerCallbacks.find(id);
    if (cb != timerCallbacks.end() && cb->second) {
        cb->second(Handle(), WM_TIMER, id, static_cast<DWORD>(QDateTime::currentMSecsSinceEpoch()));
        return;
    }
    wnd->SendMessage(WM_TIMER, id, 0);
}

void WindowRecord::dragEnterEvent(QDragEnterEvent* e)
{
    if (acceptFiles && e->mimeData()->hasUrls())
        e->acceptProposedAction();
    else
        e->ignore();
}

void WindowRecord::dragMoveEvent(QDragMoveEvent* e)
{
    if (acceptFiles && e->mimeData()->hasUrls())
        e->acceptProposedAction();
    else
        e->ignore();
}

void WindowRecord::dropEvent(QDropEvent* e)
{
    if (!acceptFiles || !wnd) {
        e->ignore();
        return;
    }
    std::vector<CString> paths;
    for (const QUrl& url : e->mimeData()->urls()) {
        if (url.isLocalFile())
            paths.push_back(FromUtf8(url.toLocalFile().toStdString()));
    }
    if (paths.empty()) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    QPoint p = e->position().toPoint();
    HDROP drop = MakeDrop(paths, POINT{p.x(), p.y()}, true);
    wnd->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
}

HDROP MakeDrop(const std::vector<CString>& paths, POINT point, bool inClient)
{
    return new HDROP__{paths, point, inClient};
}

bool WindowRecord::IsPassedMouse(QEvent* e) const
{
    if (m_passedMouse.type == QEvent::None || e->type() != m_passedMouse.type)
        return false;
    if (auto* me = dynamic_cast<QSinglePointEvent*>(e))
        return me->timestamp() == m_passedMouse.timestamp && me->globalPosition() == m_passedMouse.global;
    if (auto* ce = dynamic_cast<QContextMenuEvent*>(e))
        return ce->timestamp() == m_passedMouse.timestamp && QPointF(ce->globalPos()) == m_passedMouse.global;
    return false;
}

bool WindowRecord::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
        if (e == m_passedEvent || IsPassedMouse(e)) {
            // Came up from the inner widget, which has had its turn.
            m_passedMouse.type = QEvent::None;
            e->accept();
            return true;
        }
        TranslateInput(this, e);
        e->accept();
        return true;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        if (!inner)
            TranslateInput(this, e);
        return QWidget::event(e);
    case QEvent::Leave:
        MouseLeft(this);
        return QWidget::event(e);
    default:
        return QWidget::event(e);
    }
}

void MouseLeft(WindowRecord* record)
{
    if (!record || !record->alive || !record->trackLeave)
        return;
    record->trackLeave = false;
    ::PostMessage(record->Handle(), WM_MOUSELEAVE, 0, 0);
}

bool WindowRecord::eventFilter(QObject* watched, QEvent* e)
{
    if (!inner || !alive)
        return false;
    switch (e->type()) {
    case QEvent::Paint:
        return watched == inner && PaintInner(static_cast<QPaintEvent*>(e));
    case QEvent::ChildAdded:
        if (auto* ce = static_cast<QChildEvent*>(e); ce->child()->isWidgetType()) {
            static_cast<QWidget*>(ce->child())->setMouseTracking(true);
            ce->child()->installEventFilter(this);
        }
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        if (MessageBypassActive())
            return false;
        bool consumed = TranslateInput(static_cast<QWidget*>(watched), e);
        if (!consumed) {
            m_passedEvent = e;
            if (auto* me = dynamic_cast<QSinglePointEvent*>(e))
                m_passedMouse = PassedMouse{e->type(), me->timestamp(), me->globalPosition()};
            else if (auto* ce = dynamic_cast<QContextMenuEvent*>(e))
                m_passedMouse = PassedMouse{e->type(), ce->timestamp(), QPointF(ce->globalPos())};
            QPointer<WindowRecord> guard(this);
            QTimer::singleShot(0, this, [guard]() {
                if (guard) {
                    guard->m_passedEvent = nullptr;
                    guard->m_passedMouse.type = QEvent::None;
                }
            });
        }
        return consumed;
    }
    default:
        return false;
    }
}

UINT CurrentMouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    UINT flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

UINT VirtualKeyFromQt(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<UINT>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<UINT>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Select: return VK_SELECT;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Meta: return VK_LWIN;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return 0xBD;
    case Qt::Key_Comma: return 0xBC;
    case Qt::Key_Period: return 0xBE;
    case Qt::Key_Slash: return 0xBF;
    case Qt::Key_Semicolon: return 0xBA;
    case Qt::Key_Equal: return 0xBB;
    default: return 0;
    }
}

namespace {

std::vector<Qt::KeyboardModifiers> g_inputModifiers;

class InputModifiersScope {
public:
    explicit InputModifiersScope(Qt::KeyboardModifiers m) { g_inputModifiers.push_back(m); }
    ~InputModifiersScope() { g_inputModifiers.pop_back(); }
    InputModifiersScope(const InputModifiersScope&) = delete;
    InputModifiersScope& operator=(const InputModifiersScope&) = delete;
};

} // namespace

bool CurrentInputModifiers(Qt::KeyboardModifiers& modifiers)
{
    if (g_inputModifiers.empty())
        return false;
    modifiers = g_inputModifiers.back();
    return true;
}

namespace {

// The platform's keyboard scan codes (set 1) with the extended-key flag, by
// the Linux input code of the key (the desktop's key code less 8) and by
// virtual key for input that carries no key code.
struct ScanKey {
    unsigned evdev;
    UINT vk;
    unsigned scan;
    bool extended;
};
constexpr ScanKey kScanKeys[] = {
    {1, VK_ESCAPE, 0x01, false},  {14, VK_BACK, 0x0E, false},    {15, VK_TAB, 0x0F, false},
    {28, VK_RETURN, 0x1C, false}, {29, VK_CONTROL, 0x1D, false}, {42, VK_SHIFT, 0x2A, false},
    {54, VK_SHIFT, 0x36, false},  {56, VK_MENU, 0x38, false},    {57, VK_SPACE, 0x39, false},
    {96, VK_RETURN, 0x1C, true},  {97, VK_CONTROL, 0x1D, true},  {100, VK_MENU, 0x38, true},
    {102, VK_HOME, 0x47, true},   {103, VK_UP, 0x48, true},      {104, VK_PRIOR, 0x49, true},
    {105, VK_LEFT, 0x4B, true},   {106, VK_RIGHT, 0x4D, true},   {107, VK_END, 0x4F, true},
    {108, VK_DOWN, 0x50, true},   {109, VK_NEXT, 0x51, true},    {110, VK_INSERT, 0x52, true},
    {111, VK_DELETE, 0x53, true},
};

// Bits 16-24 of a key message: the scan code and the extended-key flag.
LPARAM ScanBits(const QKeyEvent* ke, UINT vk)
{
    const unsigned native = ke->nativeScanCode();
    if (native > 8) {
        const unsigned evdev = native - 8;
        for (const ScanKey& k : kScanKeys)
            if (k.evdev == evdev)
                return static_cast<LPARAM>(k.scan) << 16 | (k.extended ? LPARAM(1) << 24 : 0);
        // Below the keypad the Linux codes are the scan codes themselves.
        if (evdev < 0x59)
            return static_cast<LPARAM>(evdev) << 16;
        return 0;
    }
    // No key code: the right-hand Alt (AltGr) and the common keys by their
    // virtual key.
    if (ke->key() == Qt::Key_AltGr)
        return LPARAM(0x38) << 16 | LPARAM(1) << 24;
    for (const ScanKey& k : kScanKeys)
        if (k.vk == vk)
            return static_cast<LPARAM>(k.scan) << 16 | (k.extended ? LPARAM(1) << 24 : 0);
    return 0;
}

} // namespace

namespace {

// The widget a press went through to, which keeps the mouse until its
// buttons are let go, as the one pressed does.
QPointer<QWidget> g_mouseThrough;

// The widget shown at a global point beneath the record among its
// siblings (the later a child, the higher it stands); null when none.
QWidget* WidgetBeneath(QWidget* record, QPoint global)
{
    QWidget* parent = record->parentWidget();
    if (!parent)
        return nullptr;
    const QObjectList& siblings = parent->children();
    const QPoint inParent = parent->mapFromGlobal(global);
    for (qsizetype i = siblings.indexOf(record) - 1; i >= 0; --i) {
        auto* w = qobject_cast<QWidget*>(siblings[i]);
        if (!w || w->isWindow() || !w->isVisible() || w->testAttribute(Qt::WA_TransparentForMouseEvents) ||
            !w->geometry().contains(inParent))
            continue;
        QWidget* deepest = w->childAt(w->mapFrom(parent, inParent));
        return deepest ? deepest : w;
    }
    return nullptr;
}

// The last press that went through, for the double click it may begin.
struct PressThrough {
    QPointer<QWidget> target;
    Qt::MouseButton button = Qt::NoButton;
    ulong timestamp = 0;
    QPoint global;
};
PressThrough g_lastPressThrough;

void SendMouseTo(QWidget* target, QMouseEvent* e, QEvent::Type type)
{
    const QPointF global = e->globalPosition();
    const QPointF local = target->mapFromGlobal(global);
    QMouseEvent passed(type, local, local, global, e->button(), e->buttons(), e->modifiers());
    QApplication::sendEvent(target, &passed);
}

void SendMouseTo(QWidget* target, QMouseEvent* e)
{
    SendMouseTo(target, e, e->type());
}

// A press that follows one that went through to the same window, soon and
// near enough, is the second press of a double click there. The toolkit
// does not tell it so where the first press's window took the mouse for
// itself (a button the author drags).
QEvent::Type PassedPressType(QWidget* target, QMouseEvent* e)
{
    const PressThrough last = g_lastPressThrough;
    g_lastPressThrough = PressThrough{target, e->button(), e->timestamp(), e->globalPosition().toPoint()};
    if (e->type() != QEvent::MouseButtonPress || !last.target || last.target != target || last.button != e->button())
        return e->type();
    const QStyleHints* hints = QGuiApplication::styleHints();
    const bool soon = e->timestamp() >= last.timestamp &&
                      e->timestamp() - last.timestamp <= static_cast<ulong>(hints->mouseDoubleClickInterval());
    const bool near = (e->globalPosition().toPoint() - last.global).manhattanLength() <= hints->startDragDistance();
    if (!soon || !near)
        return e->type();
    // A third press begins anew.
    g_lastPressThrough = PressThrough{};
    return QEvent::MouseButtonDblClick;
}

} // namespace

bool WindowRecord::PassMouseThrough(QMouseEvent* e)
{
    const QEvent::Type type = e->type();
    if (type == QEvent::MouseButtonPress || (type == QEvent::MouseMove && e->buttons() == Qt::NoButton))
        g_mouseThrough = nullptr;
    if (g_mouseThrough) {
        // The rest of a press that went through.
        QPointer<QWidget> target = g_mouseThrough;
        if (type == QEvent::MouseButtonRelease && e->buttons() == Qt::NoButton)
            g_mouseThrough = nullptr;
        // Where the window that took the press holds the mouse itself
        // (capture), the rest arrives there directly.
        if (!target || target == this || isAncestorOf(target))
            return false;
        SendMouseTo(target, e);
        return true;
    }
    if (!wnd || IsTopLevel() || CaptureRecord())
        return false;
    const QPoint global = e->globalPosition().toPoint();
    if (wnd->SendMessage(WM_NCHITTEST, 0,
                         MAKELPARAM(static_cast<WORD>(static_cast<short>(global.x())),
                                    static_cast<WORD>(static_cast<short>(global.y())))) != HTTRANSPARENT)
        return false;
    QWidget* beneath = WidgetBeneath(this, global);
    if (!beneath)
        return false;
    QPointer<QWidget> target = beneath;
    if (type == QEvent::MouseButtonPress) {
        SendMouseTo(beneath, e, PassedPressType(beneath, e));
    } else {
        // The toolkit's own double click ends the one begun.
        if (type == QEvent::MouseButtonDblClick)
            g_lastPressThrough = PressThrough{};
        SendMouseTo(beneath, e);
    }
    // The window that took the press keeps the rest of it; where the press
    // went on through further windows, the last of them.
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) && !g_mouseThrough)
        g_mouseThrough = target;
    return true;
}

bool WindowRecord::TranslateInput(QWidget* receiver, QEvent* e)
{
    QPointer<WindowRecord> guard(this);
    const bool hasInner = inner != nullptr;
    auto passOn = [&](bool defaulted) {
        // Records without a Qt widget of their own have nothing more to do.
        return hasInner ? !defaulted : true;
    };
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (PassMouseThrough(me))
            return true;
        InputModifiersScope modifierState(me->modifiers());
        WindowRecord* target = this;
        if (WindowRecord* cap = CaptureRecord())
            target = cap;
        QPoint gp = me->globalPosition().toPoint();
        QPoint cp = target->mapFromGlobal(gp);
        UINT message = WM_MOUSEMOVE;
        Qt::MouseButton b = me->button();
        if (e->type() == QEvent::MouseButtonPress)
            message = b == Qt::RightButton ? WM_RBUTTONDOWN : b == Qt::MiddleButton ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
        else if (e->type() == QEvent::MouseButtonRelease)
            message = b == Qt::RightButton ? WM_RBUTTONUP : b == Qt::MiddleButton ? WM_MBUTTONUP : WM_LBUTTONUP;
        else if (e->type() == QEvent::MouseButtonDblClick)
            message = b == Qt::RightButton ? WM_RBUTTONDBLCLK : b == Qt::MiddleButton ? WM_MBUTTONDBLCLK : WM_LBUTTONDBLCLK;
        UINT flags = CurrentMouseFlags(me->buttons(), me->modifiers());
        LPARAM lp = MAKELPARAM(static_cast<WORD>(static_cast<short>(cp.x())), static_cast<WORD>(static_cast<short>(cp.y())));
        SetLastCursorPos(gp);
        if ((message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) && !CaptureRecord()) {
            SetCursorWidget(target);
            if (!QueueInputActive())
                target->SendTranslated(WM_SETCURSOR, reinterpret_cast<WPARAM>(target->Handle()), MAKELPARAM(HTCLIENT, static_cast<WORD>(message)));
            if (!guard || !target->alive)
                return true;
        }
        MSG msg{target->Handle(), message, flags, lp, static_cast<DWORD>(me->timestamp()), POINT{gp.x(), gp.y()}};
        if (QueueInputActive()) {
            QueueInput(msg, hasInner && target == this ? receiver : nullptr, e);
            return true;
        }
        if (RunPreTranslate(&msg))
            return true;
        if (!target->alive)
            return true;
        bool defaulted = target->SendTranslated(msg.message, msg.wParam, msg.lParam);
        // The platform asks for a context menu when a right-button release
        // reaches default processing (the toolkit asks on the press).
        if (message == WM_RBUTTONUP && defaulted && !target->inner && guard && target->alive)
            target->SendTranslated(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(target->Handle()),
                                   MAKELPARAM(static_cast<WORD>(gp.x()), static_cast<WORD>(gp.y())));
        if (target != this)
            return true;
        return passOn(defaulted);
    }
    case QEvent::Wheel: {
        auto* we = static_cast<QWheelEvent*>(e);
        QPoint gp = we->globalPosition().toPoint();
        int delta = we->angleDelta().y();
        UINT flags = CurrentMouseFlags(we->buttons(), we->modifiers());
        MSG msg{Handle(), WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(flags), static_cast<WORD>(static_cast<short>(delta))),
                MAKELPARAM(static_cast<WORD>(gp.x()), static_cast<WORD>(gp.y())), 0, POINT{gp.x(), gp.y()}};
        if (QueueInputActive()) {
            QueueInput(msg, hasInner ? receiver : nullptr, e);
            return true;
        }
        if (RunPreTranslate(&msg))
            return true;
        return passOn(SendTranslated(msg.message, msg.wParam, msg.lParam));
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(e);
        // A key of the control's own goes on to its widget; back up here
        // (unused by the widget), it is dropped.
        if (hasInner && classInfo && classInfo->ownsKey && classInfo->ownsKey(*ke))
            return receiver == this;
        // Back-tab is Shift+Tab.
        InputModifiersScope modifierState(ke->key() == Qt::Key_Backtab ? ke->modifiers() | Qt::ShiftModifier
                                                                       : ke->modifiers());
        UINT vk = VirtualKeyFromQt(ke->key());
        bool alt = (ke->modifiers() & Qt::AltModifier) != 0;
        bool down = e->type() == QEvent::KeyPress;
        UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
        LPARAM lp = 1 | ScanBits(ke, vk);
        if (alt)
            lp |= 1 << 29;
        if (!down)
            lp |= (1 << 30) | (static_cast<LPARAM>(1) << 31);
        else if (ke->isAutoRepeat())
            lp |= 1 << 30;
        std::vector<MSG> messages;
        if (vk)
            messages.push_back(MSG{Handle(), message, vk, lp, static_cast<DWORD>(ke->timestamp()), POINT{0, 0}});
        if (down) {
            std::string bytes;
            if (!ke->text().isEmpty())
                bytes = FromUtf8(ke->text().toStdString()).str();
            else if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
                bytes = "\r";
            else if (ke->key() == Qt::Key_Escape)
                bytes = "\x1b";
            else if (ke->key() == Qt::Key_Backspace)
                bytes = "\b";
            else if (ke->key() == Qt::Key_Tab)
                bytes = "\t";
            if ((ke->modifiers() & Qt::ControlModifier) && ke->key() >= Qt::Key_A && ke->key() <= Qt::Key_Z)
                bytes = std::string(1, static_cast<char>(ke->key() - Qt::Key_A + 1));
            for (char c : bytes)
                messages.push_back(MSG{Handle(), alt ? WM_SYSCHAR : WM_CHAR, static_cast<unsigned char>(c), lp, 0, POINT{0, 0}});
        }
        if (messages.empty())
            return !hasInner;
        if (QueueInputActive()) {
            for (size_t i = 0; i < messages.size(); ++i)
                QueueInput(messages[i], i == 0 && hasInner ? receiver : nullptr, i == 0 ? e : nullptr);
            return true;
        }
        bool allDefaulted = true;
        for (MSG& msg : messages) {
            if (!guard || !alive)
                return true;
            const bool keyDown = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
            if (keyDown)
                ForgetKeyTranslation();
            if (RunPreTranslate(&msg)) {
                // A key taken before dispatch types nothing, unless the one
                // who took it translated it (an in-place editor that ends
                // on Return or Escape hears them as characters).
                if (keyDown && KeyTranslationAsked()) {
                    allDefaulted = false;
                    continue;
                }
                return true;
            }
            if (!guard || !alive)
                return true;
            if (!SendTranslated(msg.message, msg.wParam, msg.lParam))
                allDefaulted = false;
        }
        return passOn(allDefaulted);
    }
    case QEvent::ContextMenu: {
        auto* ce = static_cast<QContextMenuEvent*>(e);
        // From the mouse, the program's own windows ask after the release
        // (above); the menu key asks here.
        if (!hasInner && ce->reason() == QContextMenuEvent::Mouse)
            return true;
        QPoint gp = ce->globalPos();
        LPARAM lp = ce->reason() == QContextMenuEvent::Keyboard
                        ? static_cast<LPARAM>(-1)
                        : MAKELPARAM(static_cast<WORD>(gp.x()), static_cast<WORD>(gp.y()));
        return passOn(SendTranslated(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Handle()), lp));
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        // SetFocus already sent these messages when it moved the focus.
        if (e->type() == QEvent::FocusIn) {
            WindowRecord* before = FocusRecord();
            if (before == this)
                return false;
            SetFocusRecord(this);
            if (before && before->alive)
                before->SendTranslated(WM_KILLFOCUS, reinterpret_cast<WPARAM>(Handle()), 0);
            if (guard && alive)
                SendTranslated(WM_SETFOCUS, reinterpret_cast<WPARAM>(before ? before->Handle() : nullptr), 0);
        } else {
            if (FocusRecord() != this)
                return false;
            QWidget* fw = QApplication::focusWidget();
            WindowRecord* next = fw ? WindowRecord::FromWidget(fw) : nullptr;
            if (next == this)
                return false;
            // The new focus window's focus-in sends our kill-focus; a focus
            // leaving the application is sent here.
            if (!next) {
                SetFocusRecord(nullptr);
                SendTranslated(WM_KILLFOCUS, 0, 0);
            }
        }
        return false;
    }
    default:
        return false;
    }
}

} // namespace platform

UINT DragQueryFile(HDROP hDrop, UINT iFile, LPTSTR lpszFile, UINT cch)
{
    if (!hDrop)
        return 0;
    if (iFile == 0xFFFFFFFFu)
        return static_cast<UINT>(hDrop->paths.size());
    if (iFile >= hDrop->paths.size())
        return 0;
    const CString& path = hDrop->paths[iFile];
    UINT len = static_cast<UINT>(path.GetLength());
    if (!lpszFile)
        return len;
    if (cch == 0)
        return 0;
    UINT n = len < cch - 1 ? len : cch - 1;
    std::memcpy(lpszFile, path.GetString(), n);
    lpszFile[n] = '\0';
    return n;
}

BOOL DragQueryPoint(HDROP hDrop, LPPOINT lppt)
{
    if (!hDrop || !lppt)
        return FALSE;
    *lppt = hDrop->point;
    return hDrop->inClient ? TRUE : FALSE;
}

void DragFinish(HDROP hDrop)
{
    delete hDrop;
}
