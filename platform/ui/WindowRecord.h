// The window record behind an HWND: a QWidget that keeps what the platform
// keeps for a window (id, class name, styles, text, child order, timers,
// update region, retained surface) and turns Qt's events into messages for
// its CWnd. Internal to platform/: only code of the platform library
// includes this header.
#pragma once

#include "platform/gdi/Surface.h"
#include "platform/ui/Wnd.h"

#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QKeyEvent;
class QMenuBar;

namespace platform {

class WindowRecord;

// What a registered window class adds: the Qt widget of a standard control
// and its default message processing (EM_, BM_, LB_, CB_ messages, text).
struct WindowClassInfo {
    // Makes the control's widget; it becomes the record's inner widget.
    std::function<QWidget*(WindowRecord* record)> createWidget;
    // Default processing of a message for this class; set handled to false
    // to fall through to the generic processing.
    using DefProc = std::function<LRESULT(WindowRecord* record, UINT message, WPARAM wParam, LPARAM lParam, bool& handled)>;
    DefProc defProc;
    // The background of windows of this class (COLORREF), or CLR_INVALID for
    // none (the surface is not erased).
    COLORREF background = CLR_INVALID;
    // Makes the window object of a control of this class that a dialog
    // template creates; none: a plain CWnd.
    std::function<CWnd*()> newObject;
    // Whether a key typed while the control's widget has the keyboard is
    // the control's own: it goes to the widget as it is and becomes no
    // message, so no pre-translation, accelerator or handler of the program
    // sees it (as a control that takes keys before the program's
    // accelerators does); should the widget let it pass unused, it goes no
    // further either. None: every key becomes messages first.
    std::function<bool(const QKeyEvent& key)> ownsKey;
};
// Class names are matched without regard to case.
void RegisterWindowClass(const CString& className, WindowClassInfo info);
const WindowClassInfo* FindWindowClass(const CString& className);

class WindowRecord : public QWidget {
public:
    WindowRecord(CWnd* wnd, QWidget* parent);
    ~WindowRecord() override;

    // The live record of a handle, or nullptr for a handle that is not (or
    // no longer) a window.
    static WindowRecord* FromHandle(HWND hWnd);
    // The record that owns a widget (the record itself, its inner widget or
    // anything inside that), or nullptr.
    static WindowRecord* FromWidget(QObject* widget);
    HWND Handle() { return reinterpret_cast<HWND>(this); }

    CWnd* wnd = nullptr;
    bool alive = true;
    bool destroying = false;
    quint64 serial = 0;
    CString className;
    DWORD style = 0;
    DWORD exStyle = 0;
    int id = 0;
    CString text;
    WindowRecord* parentRec = nullptr;
    WindowRecord* ownerRec = nullptr;
    // Child order: creation order, which is also z-order (first = top).
    std::vector<WindowRecord*> children;
    std::vector<WindowRecord*> owned;
    // Top-level windows live in a host window that also carries the menu bar.
    QWidget* host = nullptr;
    QMenuBar* menuBar = nullptr;
    CMenu* menu = nullptr;
    // The Qt widget of a standard control, filling the record.
    QPointer<QWidget> inner;
    const WindowClassInfo* classInfo = nullptr;
    std::map<UINT_PTR, int> timers;  // program id -> Qt timer id
    std::map<int, UINT_PTR> timerIds; // Qt timer id -> program id
    std::map<UINT_PTR, TIMERPROC> timerCallbacks;
    platform::Surface surface;
    // Something has been drawn on the surface since it was made.
    bool surfaceDrawn = false;
    // The part of the window that stayed inside it through every size it
    // had since its surface last followed it (invalid when it has not
    // changed size since).
    std::optional<QRect> surfaceKept;
    // Painted into its top-level window's picture at least once.
    bool painted = false;
    // Shown at once but sent to the screen with its top level's next frame.
    bool flushDeferred = false;
    QSize lastSize{-1, -1};
    QRegion updateRegion;
    // Parts of the update region that children hid when it was painted
    // before the window had a surface: painted once they come into view.
    QRegion coveredRegion;
    bool eraseNeeded = false;
    COLORREF background = CLR_INVALID;
    HCURSOR cursor = nullptr;
    int lockCount = 0;
    // Between BeginShowingChildren and EndShowingChildren: the children
    // shown meanwhile, made visible together when the last one ends.
    int showingChildren = 0;
    std::vector<QPointer<WindowRecord>> childrenToShow;
    bool redrawOff = false;
    bool inPaint = false;
    bool acceptFiles = false;
    // Whether the program's class paints this Qt-backed control itself
    // (its OnPaint does not pass WM_PAINT on); found at the first paint.
    enum class SelfPaint { Unknown, No, Yes } selfPaint = SelfPaint::Unknown;
    bool paintingInner = false;
    // TrackMouseEvent(TME_LEAVE) is waiting for the pointer to leave.
    bool trackLeave = false;
    HFONT hfont = nullptr;
    bool isDesktop = false;
    // The region being painted between BeginPaint and EndPaint.
    QRegion paintRegion;
    std::map<int, std::pair<int, int>> scrollRange; // bar -> min, max
    std::map<int, int> scrollPos;
    // Set while a message translated from a Qt event runs: whether the
    // handler passed it on to the default processing.
    bool* defaultReached = nullptr;

    QWidget* TopWidget() { return host ? host : this; }
    bool IsTopLevel() const { return host != nullptr; }
    // The surface, holding the part of the client area that can be seen
    // (made on first use). Area that comes into it since it was last
    // followed is added to the update region.
    platform::Surface& GetSurface();
    // The part of the client area inside its parents' client areas, up to
    // the top-level window: what the window can show.
    QRect VisibleFrame() const;
    // What the window paints and holds: what it can show, and while a
    // picture of the whole window is made (a render, as printing a window
    // makes one), the part asked for.
    QRect PaintedFrame() const { return renderReach.isEmpty() ? VisibleFrame() : VisibleFrame() | renderReach; }
    QRect renderReach;
    bool PaintsItself() const { return !inner; }
    void SetInner(QWidget* widget);
    // Where the Qt control that is this window's face lies: the whole
    // window, except that a window reaching far beyond what can be seen of
    // it (a control whose record claims 32767 x 32767) gets a face only a
    // little larger than that part, as Qt's styles draw and cache a control
    // whole. The face follows as the window comes into sight.
    QRect InnerGeometry() const;
    void FitInner();
    // The Qt control that is this window's face lies beneath its child
    // windows, as a window's client area does; called after a child is
    // sent to the bottom.
    void KeepInnerBelowChildren();
    // A child window shown before anything was drawn on it shows, as on the
    // platform, what was on the screen beneath it (its parent's picture and
    // the siblings below it) until it paints: its surface starts from that
    // picture, not from a fill.
    void SeedSurfaceFromBeneath();
    // Sends WM_ERASEBKGND and WM_PAINT for the pending update region.
    void PaintPending();
    // Makes the children shown since BeginShowingChildren visible, in one
    // show of this window when it is on the screen.
    void ShowWaitingChildren();
    // A Qt paint event of the inner widget: the program's OnPaint draws on
    // the surface, which is shown instead of the widget's own drawing; true
    // when it did.
    bool PaintInner(QPaintEvent* event);
    // Sends WM_SIZE (and updates the surface) when the size changed.
    void SizeChanged();
    // Shows what is on the surface now (repaint when possible).
    void Flush(bool immediately);

    // Sends a message translated from a Qt event; true when the handler
    // passed it to the default processing.
    bool SendTranslated(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult = nullptr);
    // Mouse, key and focus translation shared by the record and its inner
    // widget; true when the event was consumed.
    bool TranslateInput(QWidget* receiver, QEvent* event);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool focusNextPrevChild(bool next) override;

public:
    // Depth of Qt paint events in progress: no repaint() inside them.
    static int g_paintDepth;

private:
    bool IsPassedMouse(QEvent* e) const;
    // The platform's hit test: where the window answers WM_NCHITTEST with
    // HTTRANSPARENT, the mouse goes to the window beneath it there. True
    // when the event went on to that window.
    bool PassMouseThrough(QMouseEvent* e);
    QEvent* m_passedEvent = nullptr;
    // Mouse events travel up as new event objects: the one passed to the
    // inner widget is known again by its kind, time and place.
    struct PassedMouse {
        QEvent::Type type = QEvent::None;
        quint64 timestamp = 0;
        QPointF global;
    } m_passedMouse;
};

// Posts WM_MOUSELEAVE once when leave tracking is on (and ends it).
// Where the window's visible children that paint every pixel of themselves
// lie, in its client coordinates: windows that draw opaquely and scroll
// bars.
QRegion CoveringChildren(const WindowRecord* record);
void MouseLeft(WindowRecord* record);
// Puts on the screen what windows of this top level were to show at once but
// left for the next frame.
void FlushDeferred(QWidget* top);

// Liveness checks usable from any thread: a handle with its serial number
// names one window even when a later window reuses the address.
bool IsLiveRecord(const WindowRecord* record, quint64 serial);
quint64 LiveSerial(HWND hWnd);

// Mouse capture, focus and cursor state of the user-interface thread.
WindowRecord* CaptureRecord();
void SetCaptureRecord(WindowRecord* record);
WindowRecord* FocusRecord();
void SetFocusRecord(WindowRecord* record);
HWND FocusPartner();
void SetLastCursorPos(QPoint screenPos);
// The modifier keys of the input event whose messages are being handled
// (GetKeyState answers from them, as the platform answers with the state
// of the message being handled); FALSE outside such handling.
bool CurrentInputModifiers(Qt::KeyboardModifiers& modifiers);
QPoint LastCursorPos();
void SetCursorWidget(WindowRecord* record);
void ForgetRecord(WindowRecord* record);

// Input queued for a message loop of the program's own (GetMessage,
// PeekMessage) instead of being dispatched at once.
bool QueueInputActive();
void QueueInput(const MSG& msg, QWidget* receiver, QEvent* event);
// True while a queued event is handed back to its Qt widget.
bool MessageBypassActive();
// Key-downs delivered at once: whether a pre-translation that kept the
// key-down asked for its characters (called TranslateMessage on it), as
// the platform then still delivers them.
void ForgetKeyTranslation();
bool KeyTranslationAsked();
void NoteKeyTranslated();

// Paint context set-up shared by CWnd::BeginPaint and CPaintDC.
bool BeginPaintOn(CWnd* wnd, CDC& dc, PAINTSTRUCT* ps);
void EndPaintOn(CWnd* wnd, const PAINTSTRUCT* ps);
// Number of modal loops running.
int ModalDepth();
// Number of modal loops entered since the program started.
int ModalRunCount();

// Installs the QMessageBox-based message box and the ending of window
// modes as boxes and dialogs open (done by the first window and by the
// application object).
void InstallMessageBox();
// WM_CANCELMODE to the window that holds the mouse and to the one with the
// focus (CancelModes of platform/core/Modal.h).
void CancelWindowModes();

// The record's QWidget for a handle (record or host), for other platform code.
QWidget* WidgetOf(HWND hWnd);
// The CWnd whose record holds widget (or an ancestor of it), or nullptr.
CWnd* WndOfWidget(QObject* widget);
// The application-wide PreTranslateMessage step; installed by CWinApp.
using PreTranslateHook = BOOL (*)(MSG* pMsg);
void SetPreTranslateHook(PreTranslateHook hook);
BOOL RunPreTranslate(MSG* pMsg);
// The main window used by message walks and message box owners.
using MainWindowGetter = CWnd* (*)();
void SetMainWindowGetter(MainWindowGetter getter);
CWnd* CurrentMainWindow();
// The shown, enabled top-level window a disabled top-level window waits for:
// the modal dialog it owns, or the one that dialog's own modal dialog
// blocks it for (the innermost). nullptr when there is none.
WindowRecord* ModalWindowBlocking(WindowRecord* topLevel);
// The window a message box belongs above: the active window of the
// program when it takes input, else the modal window that blocks it or the
// main window; nullptr when the program has no window.
QWidget* MessageBoxOwner();
// Virtual-key code of a Qt key, 0 when none.
UINT VirtualKeyFromQt(int qtKey);
// Mouse and keyboard modifier state as MK_ flags.
UINT CurrentMouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
// The paths and drop point of a WM_DROPFILES handle.
HDROP MakeDrop(const std::vector<CString>& paths, POINT point, bool inClient);

} // namespace platform
