/*
 * Carries window messages over Qt's event system and lets program code run its own message loops.
 * Posted messages travel as Qt events to one dispatcher object, while mouse and key input waits in
 * a queue whenever such a loop is pumping events. A loop takes a message with GetMessage or
 * PeekMessage and hands it to DispatchMessage, which replays the original Qt event if the window
 * leaves the message to default handling. Capture, focus and quit state are shared globals here,
 * so a window record must be passed to ForgetRecord before it goes away.
 */
#include "platform/ui/MessageLoop.h"

#include "platform/ui/GuiApplication.h"

#include "platform/core/Modal.h"
#include "platform/ui/WindowRecord.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>

#include <deque>
#include <memory>

namespace platform {

namespace {

// Qt leaves the numbers from QEvent::User (1000) upward to applications; this one is 1000 + 1441 =
// 2441.
const QEvent::Type kPostedType = static_cast<QEvent::Type>(QEvent::User + 0x5A1);

// Keeps the serial taken at posting time beside the handle, because the handle is only a record's
// address and says nothing about whether that record still exists.
class PostedMessageEvent : public QEvent {
public:
    PostedMessageEvent(HWND h, quint64 s, UINT m, WPARAM w, LPARAM l)
        : QEvent(kPostedType), hwnd(h), serial(s), message(m), wParam(w), lParam(l)
    {
    }
    HWND hwnd;
    quint64 serial;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class PostDispatcher : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() != kPostedType)
            return QObject::event(e);
        auto* pe = static_cast<PostedMessageEvent*>(e);
        // The cast alone reads no memory. IsLiveRecord has to come first in the test below, before
        // rec->wnd is touched.
        auto* rec = reinterpret_cast<WindowRecord*>(pe->hwnd);
        if (!IsLiveRecord(rec, pe->serial) || !rec->wnd)
            return true; // the window is gone: dropped
        // Time and position are zero, so a handler learns neither from a posted message.
        MSG msg{pe->hwnd, pe->message, pe->wParam, pe->lParam, 0, POINT{0, 0}};
        // Posted messages go through the pre-translation walk like input.
        if (RunPreTranslate(&msg))
            return true;
        // Pre-translation runs program code that may have destroyed the window, so the record is
        // checked a second time.
        if (IsLiveRecord(rec, pe->serial) && rec->wnd)
            rec->wnd->SendMessage(msg.message, msg.wParam, msg.lParam);
        return true;
    }
};

PostDispatcher* Dispatcher()
{
    // The first PostMessage may come from a worker thread. Qt delivers posted events on the
    // receiver's thread, so the new object is moved to the application's thread.
    static PostDispatcher* dispatcher = [] {
        auto* d = new PostDispatcher;
        if (QCoreApplication::instance() && d->thread() != QCoreApplication::instance()->thread())
            d->moveToThread(QCoreApplication::instance()->thread());
        return d;
    }();
    return dispatcher;
}

// Input as a message together with a clone of the Qt event it came from. The QPointer turns null
// if the widget dies while the input waits; the shared pointer lets copies share one clone.
struct QueuedInput {
    MSG msg;
    QPointer<QWidget> receiver;
    std::shared_ptr<QEvent> event;
};

std::deque<QueuedInput> g_queue;
// A count rather than a flag, because a handler run from one pumping loop may start another.
int g_queueDepth = 0;
// True only while DispatchMessage replays an original event, which must reach its widget instead
// of being queued again.
bool g_bypass = false;
// The last input removed from the queue, kept so that DispatchMessage can find the Qt event behind
// a plain MSG.
QueuedInput g_lastRetrieved{};
bool g_quitPosted = false;
int g_quitCode = 0;

WindowRecord* g_capture = nullptr;
WindowRecord* g_focus = nullptr;
QPoint g_cursorPos;
QPointer<WindowRecord> g_cursorWidget;

// A null hWnd accepts every window, and 0,0 accepts every message. Otherwise both bounds are
// included: 0x0200 to 0x0202 accepts WM_LBUTTONUP (0x0202) but not WM_LBUTTONDBLCLK (0x0203).
bool Matches(const MSG& m, HWND hWnd, UINT lo, UINT hi)
{
    if (hWnd && m.hwnd != hWnd)
        return false;
    if (lo == 0 && hi == 0)
        return true;
    return m.message >= lo && m.message <= hi;
}

struct QueueScope {
    QueueScope() { ++g_queueDepth; }
    ~QueueScope() { --g_queueDepth; }
};

// Takes the oldest match and leaves skipped entries in their order. With a null lpMsg and remove
// false it only tests whether a match is waiting.
bool TakeQueued(LPMSG lpMsg, HWND hWnd, UINT lo, UINT hi, bool remove)
{
    for (auto it = g_queue.begin(); it != g_queue.end(); ++it) {
        if (!Matches(it->msg, hWnd, lo, hi))
            continue;
        if (lpMsg)
            *lpMsg = it->msg;
        if (remove) {
            // Copied before the erase, which destroys the entry.
            g_lastRetrieved = *it;
            g_queue.erase(it);
        }
        return true;
    }
    return false;
}

} // namespace

bool QueueInputActive() { return g_queueDepth > 0 && !g_bypass; }

void QueueInput(const MSG& msg, QWidget* receiver, QEvent* event)
{
    QueuedInput q;
    q.msg = msg;
    q.receiver = receiver;
    // Qt's event belongs to the caller, so a clone is kept. Without a receiver there is nothing to
    // replay to, and the entry stays a bare message.
    if (receiver && event)
        q.event.reset(event->clone());
    g_queue.push_back(std::move(q));
}

bool MessageBypassActive() { return g_bypass; }

WindowRecord* CaptureRecord()
{
    if (g_capture && !g_capture->alive)
        g_capture = nullptr;
    return g_capture;
}

void SetCaptureRecord(WindowRecord* record) { g_capture = record; }

WindowRecord* FocusRecord()
{
    if (g_focus && !g_focus->alive)
        g_focus = nullptr;
    return g_focus;
}

void SetFocusRecord(WindowRecord* record) { g_focus = record; }

HWND FocusPartner()
{
    QWidget* w = QApplication::focusWidget();
    WindowRecord* now = w ? WindowRecord::FromWidget(w) : nullptr;
    WindowRecord* before = FocusRecord();
    // During a focus-in the partner is the window that had it; during a
    // focus-out Qt already names the new focus widget.
    WindowRecord* partner = now && now != before ? now : before;
    return partner ? partner->Handle() : nullptr;
}

void SetLastCursorPos(QPoint screenPos) { g_cursorPos = screenPos; }
QPoint LastCursorPos() { return g_cursorPos; }
void SetCursorWidget(WindowRecord* record) { g_cursorWidget = record; }
WindowRecord* CursorWidget() { return g_cursorWidget; }

// Needs a record that is still valid, since it calls Handle() and releaseMouse() on it. It also
// drops queued input for the window, so no loop retrieves a message for a dead handle.
void ForgetRecord(WindowRecord* record)
{
    if (g_capture == record) {
        g_capture = nullptr;
        record->releaseMouse();
    }
    if (g_focus == record)
        g_focus = nullptr;
    for (auto it = g_queue.begin(); it != g_queue.end();) {
        if (it->msg.hwnd == record->Handle())
            it = g_queue.erase(it);
        else
            ++it;
    }
    if (g_lastRetrieved.msg.hwnd == record->Handle())
        g_lastRetrieved = QueuedInput{};
}

bool QuitPosted() { return g_quitPosted; }
// Clearing the flag also disarms an exit call that PostQuitMessage has queued but that has not run
// yet.
void ResetQuit()
{
    g_quitPosted = false;
    g_quitCode = 0;
}
int QuitCode() { return g_quitCode; }

namespace {
bool g_keyTranslated = false;
} // namespace

void ForgetKeyTranslation() { g_keyTranslated = false; }
bool KeyTranslationAsked() { return g_keyTranslated; }
void NoteKeyTranslated() { g_keyTranslated = true; }

} // namespace platform

using namespace platform;

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* rec = WindowRecord::FromHandle(hWnd);
    if (!rec || !rec->wnd)
        return 0;
    return rec->wnd->SendMessage(message, wParam, lParam);
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    quint64 serial = LiveSerial(hWnd);
    if (!serial)
        return FALSE;
    // Qt takes ownership of the event, and postEvent may be called from any thread.
    QCoreApplication::postEvent(Dispatcher(), new PostedMessageEvent(hWnd, serial, message, wParam, lParam));
    return TRUE;
}

// Queued input comes before a posted quit, and events are processed only when neither is there.
// The queue is then searched once more for input that arrived meanwhile.
BOOL PeekMessage(LPMSG lpMsg, HWND hWnd, UINT lo, UINT hi, UINT wRemoveMsg)
{
    bool remove = (wRemoveMsg & PM_REMOVE) != 0;
    if (TakeQueued(lpMsg, hWnd, lo, hi, remove))
        return TRUE;
    if (g_quitPosted) {
        if (lpMsg)
            *lpMsg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(g_quitCode), 0, 0, POINT{0, 0}};
        return TRUE;
    }
    {
        QueueScope scope;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return TakeQueued(lpMsg, hWnd, lo, hi, remove) ? TRUE : FALSE;
}

BOOL GetMessage(LPMSG lpMsg, HWND hWnd, UINT lo, UINT hi)
{
    for (;;) {
        if (TakeQueued(lpMsg, hWnd, lo, hi, true))
            return lpMsg->message != WM_QUIT;
        if (g_quitPosted) {
            *lpMsg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(g_quitCode), 0, 0, POINT{0, 0}};
            return FALSE;
        }
        if (WindowRecord* cap = CaptureRecord()) {
            ModalStep step;
            step.kind = ModalKind::Tracking;
            step.window = cap->wnd;
            if (auto answer = AskModalHook(step)) {
                // The release message carries client coordinates in lParam, while pt stays in
                // screen coordinates. Client (10, 20) packs to 0x0014000A; the WORD casts keep
                // negative positions as 16-bit values, so -3 becomes 0xFFFD.
                QPoint cp = cap->mapFromGlobal(g_cursorPos);
                if (*answer == IDCANCEL)
                    *lpMsg = MSG{cap->Handle(), WM_KEYDOWN, VK_ESCAPE, 1, 0, POINT{g_cursorPos.x(), g_cursorPos.y()}};
                else
                    *lpMsg = MSG{cap->Handle(), WM_LBUTTONUP, 0,
                                 MAKELPARAM(static_cast<WORD>(cp.x()), static_cast<WORD>(cp.y())), 0,
                                 POINT{g_cursorPos.x(), g_cursorPos.y()}};
                // This message has no Qt event behind it; an older entry left here could be
                // replayed in its place.
                g_lastRetrieved = QueuedInput{};
                return TRUE;
            }
        }
        // Read again because the hook may have changed the capture.
        WindowRecord* held = CaptureRecord();
        {
            QueueScope scope;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        // The window lost the mouse meanwhile (a box opened and ended its
        // mode): the loop hears it now rather than at the next input.
        if (held && CaptureRecord() != held && !TakeQueued(nullptr, hWnd, lo, hi, false)) {
            *lpMsg = MSG{nullptr, WM_NULL, 0, 0, 0, POINT{g_cursorPos.x(), g_cursorPos.y()}};
            g_lastRetrieved = QueuedInput{};
            return TRUE;
        }
    }
}

BOOL TranslateMessage(const MSG* lpMsg)
{
    // Characters are queued with their key already; a key delivered at once
    // learns here that its characters are still wanted.
    const bool key = lpMsg && (lpMsg->message == WM_KEYDOWN || lpMsg->message == WM_SYSKEYDOWN);
    if (key)
        platform::NoteKeyTranslated();
    return key;
}

LRESULT DispatchMessage(const MSG* lpMsg)
{
    if (!lpMsg)
        return 0;
    WindowRecord* rec = WindowRecord::FromHandle(lpMsg->hwnd);
    if (!rec || !rec->wnd)
        return 0;
    QueuedInput original;
    const MSG& last = g_lastRetrieved.msg;
    // All four fields must agree. A message that the program altered or made up is still sent, but
    // no original event is replayed for it.
    if (last.hwnd == lpMsg->hwnd && last.message == lpMsg->message && last.wParam == lpMsg->wParam &&
        last.lParam == lpMsg->lParam)
        original = g_lastRetrieved;
    // Cleared before sending, because the handler may run a loop of its own and retrieve other
    // input.
    g_lastRetrieved = QueuedInput{};
    LRESULT result = 0;
    bool defaulted = rec->SendTranslated(lpMsg->message, lpMsg->wParam, lpMsg->lParam, &result);
    if (defaulted && original.receiver && original.event) {
        g_bypass = true;
        QCoreApplication::sendEvent(original.receiver, original.event.get());
        g_bypass = false;
    }
    return result;
}

void PostQuitMessage(int nExitCode)
{
    g_quitPosted = true;
    g_quitCode = nExitCode;
    if (QCoreApplication::instance()) {
        // The queued connection delays the exit until control is back in the event loop, after the
        // running handler has returned.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [nExitCode] {
                // A quit forgotten meanwhile (a new run started) ends nothing.
                // Without the application's loop there is nothing to end, and
                // Qt would end every later loop at once, modal loops included.
                if (g_quitPosted && GuiEventLoopRunning())
                    QCoreApplication::exit(nExitCode);
            },
            Qt::QueuedConnection);
    }
}

BOOL AfxPumpMessage()
{
    MSG msg;
    // Handles at most one queued message per call, and waits for new events only when the queue is
    // empty and no quit is posted.
    if (TakeQueued(&msg, nullptr, 0, 0, true)) {
        if (!RunPreTranslate(&msg))
            DispatchMessage(&msg);
        return msg.message != WM_QUIT;
    }
    if (g_quitPosted)
        return FALSE;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return !g_quitPosted;
}

void AfxPumpPendingMessages()
{
    MSG msg;
    while (TakeQueued(&msg, nullptr, 0, 0, true)) {
        if (!RunPreTranslate(&msg))
            DispatchMessage(&msg);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

namespace platform {

bool InNestedLoop()
{
    // loopLevel() is 1 inside the application's own loop and 2 inside a dialog's loop started from
    // it.
    return ModalDepth() > 0 || QThread::currentThread()->loopLevel() > 1;
}

} // namespace platform
