/*
 * Turns simulated pointer, wheel, key, focus, file-drop and menu actions into Qt events or
 * signals, and reads back a painted pixel. A call first looks up the window's WindowRecord, itself
 * a QWidget, and gives up when there is none. SimulateMouseMove, SimulateMouseButton, SimulateKey
 * and SimulateFocusIn address the record's inner widget, or the record if it has none, while the
 * calls ending in At let TopmostAt choose by position. Events are built on the stack and go
 * through QApplication::sendEvent, so their handlers have run by the time the call returns.
 */
#include "platform/ui/SimulatedInput.h"

#include "platform/core/Codepage.h"
#include "platform/ui/WindowRecord.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QMenu>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWheelEvent>

namespace platform {

void SimulateMouseMove(HWND hWnd, POINT client)
{
    WindowRecord* rec = WindowRecord::FromHandle(hWnd);
    if (!rec)
        return;
    // The point goes on unmapped, so the inner widget is taken to start at the record's own
    // origin.
    QWidget* target = rec->inner ? rec->inner.data() : rec;
    const QPointF local(client.x, client.y);
    const QPointF global = rec->mapToGlobal(QPoint(client.x, client.y));
    QMouseEvent move(QEvent::MouseMove, local, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
}

void SimulateMouseLeave(HWND hWnd)
{
    WindowRecord* rec = WindowRecord::FromHandle(hWnd);
    if (!rec)
        return;
    // The pointer is somewhere else now.
    SetLastCursorPos(rec->mapToGlobal(QPoint(-10000, -10000)));
    // Unlike a move, the leave goes to the record even when it has an inner widget. The cursor
    // position is changed before this, so handlers run by the event come after that change.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(rec, &leave);
}

namespace {

// Picks out the three known bits and ignores others, such as the button bits a mouse message also
// carries. MK_SHIFT | kSimulatedAlt gives Shift plus Alt.
Qt::KeyboardModifiers ModifiersOf(UINT modifiers)
{
    Qt::KeyboardModifiers m;
    if (modifiers & MK_SHIFT)
        m |= Qt::ShiftModifier;
    if (modifiers & MK_CONTROL)
        m |= Qt::ControlModifier;
    if (modifiers & kSimulatedAlt)
        m |= Qt::AltModifier;
    return m;
}

// The press, release or double click and the button a mouse message names.
void ButtonOf(UINT message, QEvent::Type& type, Qt::MouseButton& button)
{
    // Writes only what differs from a left press, so the caller must preset type to
    // MouseButtonPress and button to LeftButton. WM_LBUTTONDOWN has no case for that reason, and
    // an unknown message also ends as a left press.
    switch (message) {
    case WM_LBUTTONUP: type = QEvent::MouseButtonRelease; break;
    case WM_LBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; break;
    case WM_RBUTTONDOWN: button = Qt::RightButton; break;
    case WM_RBUTTONUP: button = Qt::RightButton; type = QEvent::MouseButtonRelease; break;
    case WM_RBUTTONDBLCLK: button = Qt::RightButton; type = QEvent::MouseButtonDblClick; break;
    case WM_MBUTTONDOWN: button = Qt::MiddleButton; break;
    case WM_MBUTTONUP: button = Qt::MiddleButton; type = QEvent::MouseButtonRelease; break;
    case WM_MBUTTONDBLCLK: button = Qt::MiddleButton; type = QEvent::MouseButtonDblClick; break;
    default: break;
    }
}

} // namespace

void SimulateMouseButton(HWND hWnd, UINT message, POINT client, UINT modifiers)
{
    WindowRecord* rec = WindowRecord::FromHandle(hWnd);
    if (!rec)
        return;
    QEvent::Type type = QEvent::MouseButtonPress;
    Qt::MouseButton button = Qt::LeftButton;
    ButtonOf(message, type, button);
    // Qt's buttons() is the state after the event, so a release no longer counts its own button,
    // while a press or double click does.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QWidget* target = rec->inner ? rec->inner.data() : rec;
    const QPointF local(client.x, client.y);
    const QPointF global = rec->mapToGlobal(QPoint(client.x, client.y));
    QMouseEvent event(type, local, local, global, button, held, ModifiersOf(modifiers));
    QApplication::sendEvent(target, &event);
    // The desktop's toolkit asks for a context menu on the right press.
    if (type == QEvent::MouseButtonPress && button == Qt::RightButton) {
        // Follows the press whether or not the press was accepted. SimulateMouseButtonAt sends no
        // such event.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, local.toPoint(), global.toPoint(), ModifiersOf(modifiers));
        QApplication::sendEvent(target, &menu);
    }
}

namespace {

// The widget the desktop hands the pointer to at a point of the window: the
// one shown topmost there, and the point in the top level.
QWidget* TopmostAt(WindowRecord* rec, POINT client, QPoint& inTop)
{
    QWidget* top = rec->window();
    // mapTo needs an ancestor of the record or the record itself, which window() provides.
    inTop = rec->mapTo(top, QPoint(client.x, client.y));
    // childAt sees visible children only and searches the whole top level, so a sibling lying over
    // the record is found before it. It gives null where the top level itself is bare.
    QWidget* target = top->childAt(inTop);
    return target ? target : top;
}

} // namespace

void SimulateMouseMoveAt(HWND hWnd, POINT client, UINT buttons)
{
    WindowRecord* rec = WindowRecord::FromHandle(hWnd);
    if (!rec)
        return;
    QPoint inTop;
    QWidget* target = TopmostAt(rec, client, inTop);
    QWidget* top = rec->window();
    // Only the left and right button bits are read. The event's own button stays NoButton, because
    // no button causes a move; held ones go into buttons().
    Qt::MouseButtons held = Qt::NoButton;
    if (buttons & MK_LBUTTON)
        held |= Qt::LeftButton;
    if (buttons & MK_RBUTTON)
        held |= Qt::RightButton;
    // The target may lie anywhere below the top level, so the point is carried over from there and
    // not from the record.
    const QPointF local = target->mapFrom(top, inTop);
    const QPointF global = top->mapToGlobal(inTop);
    QMouseEvent move(QEvent::MouseMove, local, local, global, Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
}

void SimulateMouseButtonAt(HWND hWnd, UINT message, POINT client, UINT modifiers)
{
    WindowRecord* rec = WindowRecord::FromHandle(hWnd);
    if (!rec)
        return;
    QWidget* top = rec->window();
    QPoint inTop;
    QWidget* target = TopmostAt(rec, client, inTop);
    QEvent::Type type = QEvent::MouseButtonPress;
    Qt::MouseButton button = Qt::LeftButton;
    ButtonOf(message, type, button);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    const QPointF local = target->mapFrom(top, inTop);
    const QPointF global = top->mapToGlobal(inTop);
    // Sent through the application, which hands an event the widget leaves
    // to its parents, as the desktop's delivery does.
    QMouseEvent event(type, local, local, global, button, held, ModifiersOf(modifiers));
    // Stamped with the time it comes, as the desktop's input is.
    event.setTimestamp(static_cast<ulong>(QDateTime::currentMSecsSinceEpoch()));
    QApplication::sendEvent(target, &event);
}

void SimulateWheelAt(HWND hWnd, POINT client, int delta)
{
    WindowRecord* rec = WindowRecord::FromHandle(hWnd);
    if (!rec)
        return;
    QPoint inTop;
    QWidget* target = TopmostAt(rec, client, inTop);
    QWidget* top = rec->window();
    const QPointF local = target->mapFrom(top, inTop);
    const QPointF global = top->mapToGlobal(inTop);
    // The turn goes into the angle delta, in eighths of a degree: 120 is 15 degrees, one notch,
    // and -240 is two notches towards the user. The pixel delta stays null, as for a plain wheel.
    QWheelEvent wheel(local, global, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(target, &wheel);
}

namespace {
// Declared ahead because both callers stand before the definition.
void SendKey(QWidget* target, UINT vk, bool down, const char* text, UINT modifiers);
}

void SimulateKey(HWND hWnd, UINT vk, bool down, const char* text, UINT modifiers)
{
    WindowRecord* rec = WindowRecord::FromHandle(hWnd);
    if (!rec)
        return;
    // The key goes to this window's widget whether or not it has the keyboard focus.
    SendKey(rec->inner ? rec->inner.data() : rec, vk, down, text, modifiers);
}

void SimulateKeyToFocus(HWND hWnd, UINT vk, bool down, const char* text, UINT modifiers)
{
    WindowRecord* rec = WindowRecord::FromHandle(hWnd);
    if (!rec)
        return;
    // The application's focus widget counts only if it is in the same top-level window. Otherwise
    // the widget that this top level remembers as its focus is used, and with none there the key
    // is dropped.
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != rec->window())
        target = rec->window()->focusWidget();
    if (target)
        SendKey(target, vk, down, text, modifiers);
}

void SimulateFocusIn(HWND hWnd)
{
    WindowRecord* rec = WindowRecord::FromHandle(hWnd);
    if (!rec)
        return;
    QWidget* target = rec->inner ? rec->inner.data() : rec;
    // Only the event is delivered. QApplication::focusWidget() is not set here, so
    // SimulateKeyToFocus does not follow from this call alone.
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(target, &focus);
}

namespace {

void SendKey(QWidget* target, UINT vk, bool down, const char* text, UINT modifiers)
{
    // The Qt key that the layer reads as this virtual key.
    int key = 0;
    // Runs VirtualKeyFromQt backwards by trying candidates, so both directions share one mapping.
    // If two candidates give the same code, the later one wins.
    for (int k : {int(Qt::Key_Return), int(Qt::Key_Escape), int(Qt::Key_Tab), int(Qt::Key_Backspace),
                  int(Qt::Key_Space), int(Qt::Key_Left), int(Qt::Key_Right), int(Qt::Key_Up), int(Qt::Key_Down),
                  int(Qt::Key_Home), int(Qt::Key_End), int(Qt::Key_PageUp), int(Qt::Key_PageDown),
                  int(Qt::Key_Insert), int(Qt::Key_Delete), int(Qt::Key_Shift), int(Qt::Key_Control),
                  int(Qt::Key_Alt)}) {
        if (VirtualKeyFromQt(k) == vk)
            key = k;
    }
    // Stands after the loop so that it replaces whatever key was found for this code.
    if (vk == VK_RMENU)
        key = Qt::Key_AltGr; // the right-hand Alt of keyboards that have AltGr
    // Letters, digits and F1 to F24 are consecutive in both numberings, so the offset carries
    // over: 'C' is 'A' + 2 and becomes Key_A + 2, which is Key_C. A code that matches nothing
    // leaves key at 0, and the event is still sent.
    if (!key && vk >= 'A' && vk <= 'Z')
        key = Qt::Key_A + static_cast<int>(vk - 'A');
    if (!key && vk >= '0' && vk <= '9')
        key = Qt::Key_0 + static_cast<int>(vk - '0');
    if (!key && vk >= VK_F1 && vk <= VK_F1 + 23)
        key = Qt::Key_F1 + static_cast<int>(vk - VK_F1);
    // fromStdString expects UTF-8, hence the conversion first. A null text counts as empty.
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, key, ModifiersOf(modifiers),
                    QString::fromStdString(ToUtf8(text ? text : "")));
    QApplication::sendEvent(target, &event);
}

} // namespace

BOOL SimulateFileDrop(HWND hWnd, const std::vector<CString>& paths, POINT client)
{
    WindowRecord* rec = WindowRecord::FromHandle(hWnd);
    if (!rec)
        return FALSE;
    QPoint at(client.x, client.y);
    // childAt gives null when the point lies on the record itself.
    QWidget* target = rec->childAt(at);
    if (!target)
        target = rec;
    at = target->mapFrom(rec, at);
    // Climbs to the nearest widget that accepts drops, keeping the point in step: (3, 4) in a
    // child placed at (10, 20) becomes (13, 24) in its parent. The point must be mapped before
    // target moves up. The climb ends after the top-level window.
    while (target && !target->acceptDrops()) {
        at = target->mapToParent(at);
        target = target->isWindow() ? nullptr : target->parentWidget();
    }
    if (!target)
        return FALSE;
    // The events only borrow this object, so it has to outlive both of them, and handlers must not
    // keep the pointer after the call.
    QMimeData data;
    QList<QUrl> urls;
    for (const CString& p : paths)
        urls << QUrl::fromLocalFile(QString::fromStdString(ToUtf8(p.str())));
    data.setUrls(urls);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A target that refuses the enter is never sent the drop.
    if (!enter.isAccepted())
        return FALSE;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted() ? TRUE : FALSE;
}

COLORREF ShownPixel(HWND hWnd, POINT client)
{
    WindowRecord* rec = WindowRecord::FromHandle(hWnd);
    // The rectangle runs from 0 to width - 1 and height - 1, so a point at x == width is already
    // outside.
    if (!rec || !rec->rect().contains(client.x, client.y))
        return CLR_INVALID;
    const QImage img = rec->grab(QRect(client.x, client.y, 1, 1)).toImage();
    if (img.isNull())
        return CLR_INVALID;
    const QRgb c = img.pixel(0, 0);
    // QRgb keeps red in the high colour byte and COLORREF in the lowest, so the channels are
    // repacked: 0xFFFF0000 becomes 0x000000FF.
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

namespace {

// Searches depth first and emits aboutToShow on each menu it enters, so a search runs the fill
// handlers even when it finds nothing.
QAction* FindAction(QMenu* menu, UINT nID)
{
    // Sub-menus are filled when they open.
    emit menu->aboutToShow();
    // The list is read after the signal, so items added by its handlers are included.
    for (QAction* a : menu->actions()) {
        // An entry that opens a sub-menu is never a match itself; only its items are. Separators
        // are passed over, since an action without data reads as id 0.
        if (a->menu()) {
            if (QAction* found = FindAction(a->menu(), nID))
                return found;
        } else if (!a->isSeparator() && a->data().toUInt() == nID) {
            return a;
        }
    }
    return nullptr;
}

} // namespace

BOOL SimulateMenuHover(HWND hWnd, UINT nID)
{
    WindowRecord* rec = WindowRecord::FromHandle(hWnd);
    if (!rec || !rec->menuBar)
        return FALSE;
    for (QAction* top : rec->menuBar->actions()) {
        if (QMenu* menu = top->menu()) {
            if (QAction* a = FindAction(menu, nID)) {
                // Triggers the hovered signal without showing a menu. No aboutToHide follows;
                // SimulateMenuClose emits that.
                a->hover();
                return TRUE;
            }
        }
    }
    return FALSE;
}

BOOL SimulateMenuClose(HWND hWnd, int nPos)
{
    WindowRecord* rec = WindowRecord::FromHandle(hWnd);
    if (!rec || !rec->menuBar || nPos < 0)
        return FALSE;
    const QList<QAction*> tops = rec->menuBar->actions();
    // nPos counts from 0 over the bar's actions, so three entries allow 0 to 2. The size test must
    // come first, as it guards the indexing.
    if (nPos >= tops.size() || !tops[nPos]->menu())
        return FALSE;
    // Only the closing signal is sent, with no aboutToShow before it.
    emit tops[nPos]->menu()->aboutToHide();
    return TRUE;
}

} // namespace platform
