/*
 * Implements the "BUTTON" window class on Qt widgets: the type bits of the style choose a check
 * box, radio button, group box or push button, or no widget for an owner-drawn button.
 * CreateButton builds the widget and turns its clicks into BN_CLICKED, while ButtonProc answers
 * the window messages. Owner-drawn buttons run their own press, drag and release in ButtonProc,
 * with the pressed state kept in the kPushed property. When a style change needs another sort of
 * widget, RemakeButtonWidget replaces it while the window record stays.
 */
#include "platform/ui/StandardControlsInternal.h"

#include "platform/core/Codepage.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Surface.h"
#include "platform/resources/Resources.h"
#include "platform/ui/WindowApi.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <cstring>

namespace platform::stdctl {

// ---------------------------------------------------------------------------
// BUTTON

UINT ButtonType(WindowRecord* rec) { return rec->style & BS_TYPEMASK; }

// Used here only for WM_GETDLGCODE; CreateButton and ButtonKind instead take whatever type is left
// over as a push button.
bool IsPushType(UINT t)
{
    return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_USERBUTTON || t == 0xA /* push box */;
}
bool IsCheckType(UINT t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE; }
bool IsRadioType(UINT t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

// Property on the window that holds the pressed state when there is no Qt button to hold it.
// BM_SETSTATE and the mouse messages write it; BM_GETSTATE and painting read it.
const char kPushed[] = "brevalPushed";

// Clears the other automatic radio buttons of rec's group, going by the order of the parent's
// children. With WS_GROUP on children 0 and 2 of four, a click on 1 covers 0 and 1, and a click on
// 3 covers 2 and 3.
void UncheckGroupRadios(WindowRecord* rec)
{
    WindowRecord* parent = rec->parentRec;
    if (!parent)
        return;
    auto& list = parent->children;
    auto it = std::find(list.begin(), list.end(), rec);
    if (it == list.end())
        return;
    // The group runs from the last WS_GROUP control at or before this one
    // to the next WS_GROUP control.
    size_t self = static_cast<size_t>(it - list.begin());
    size_t first = self;
    while (first > 0 && !(list[first]->style & WS_GROUP))
        --first;
    for (size_t i = first; i < list.size(); ++i) {
        WindowRecord* c = list[i];
        // The first control carries WS_GROUP itself, so only a later one ends the group.
        if (i > first && (c->style & WS_GROUP))
            break;
        // Plain BS_RADIOBUTTON controls are passed over: their checks are left to the program.
        if (c == rec || !c->alive || c->className.CompareNoCase("BUTTON") != 0 || ButtonType(c) != BS_AUTORADIOBUTTON)
            continue;
        if (auto* b = qobject_cast<QAbstractButton*>(c->inner.data()))
            b->setChecked(false);
    }
}

QWidget* CreateButton(WindowRecord* rec)
{
    UINT t = ButtonType(rec);
    QString text = Q(rec->text);
    QAbstractButton* button = nullptr;
    // Without a widget the window paints itself; RemakeButtonWidget relies on this null to set up
    // the surface.
    if (t == BS_OWNERDRAW)
        return nullptr;
    if (t == BS_GROUPBOX) {
        auto* g = new QGroupBox(text);
        return g;
    }
    if (IsCheckType(t)) {
        auto* c = new QCheckBox(text);
        c->setTristate(t == BS_3STATE || t == BS_AUTO3STATE);
        button = c;
    } else if (IsRadioType(t)) {
        auto* r = new QRadioButton(text);
        // Qt would group radio buttons by parent widget; grouping here follows WS_GROUP through
        // UncheckGroupRadios.
        r->setAutoExclusive(false);
        button = r;
    } else {
        auto* p = new QPushButton(text);
        p->setDefault(t == BS_DEFPUSHBUTTON);
        p->setAutoDefault(false);
        button = p;
    }
    // The record can be destroyed while the widget still lives, so the handler holds it weakly and
    // tests it before use.
    QPointer<WindowRecord> guard(rec);
    QObject::connect(button, &QAbstractButton::clicked, button, [guard, button](bool checked) {
        if (!guard || !guard->alive)
            return;
        // Read at each click, not captured: BM_SETSTYLE can turn BS_CHECKBOX into BS_AUTOCHECKBOX
        // without making a new widget.
        UINT type = ButtonType(guard);
        if (type == BS_CHECKBOX || type == BS_RADIOBUTTON || type == BS_3STATE) {
            // Buttons that the program checks itself keep their state.
            QSignalBlocker block(button);
            if (auto* c = qobject_cast<QCheckBox*>(button); c && c->isTristate()) {
                // Qt cycled the state already; step it back.
                Qt::CheckState s = c->checkState();
                c->setCheckState(s == Qt::Checked ? Qt::Unchecked : s == Qt::PartiallyChecked ? Qt::Checked : Qt::PartiallyChecked);
            } else {
                button->setChecked(!checked);
            }
        } else if (type == BS_AUTORADIOBUTTON) {
            // With auto-exclusion off, Qt unchecks a checked radio button on a second click; this
            // sets it again.
            button->setChecked(true);
            UncheckGroupRadios(guard);
        }
        // Comes last, so that the program's handler finds the check marks settled and nothing here
        // touches the record after it.
        Notify(guard, BN_CLICKED);
    });
    return button;
}

UINT GetButtonCheck(WindowRecord* rec)
{
    // QCheckBox is tested first because it is a QAbstractButton too, and only it has a third
    // state. A push button, group box or owner-drawn button reads as unchecked.
    if (auto* c = qobject_cast<QCheckBox*>(rec->inner.data()))
        return c->checkState() == Qt::Checked ? BST_CHECKED : c->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE : BST_UNCHECKED;
    if (auto* b = qobject_cast<QAbstractButton*>(rec->inner.data()))
        return b->isCheckable() && b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    return BST_UNCHECKED;
}

// Which widget a button type is drawn with; a change of kind after
// creation makes the button again.
int ButtonKind(UINT t)
{
    if (t == BS_OWNERDRAW)
        return 0;
    if (t == BS_GROUPBOX)
        return 1;
    if (IsCheckType(t))
        return 2;
    if (IsRadioType(t))
        return 3;
    return 4;
}

// Swaps the inner widget for one that fits the new type. rec->style must already hold that type,
// since the type is read from it again here.
void RemakeButtonWidget(WindowRecord* rec)
{
    if (QWidget* old = rec->inner.data()) {
        // The old widget lives on until the event loop deletes it, so its filters go now and its
        // late events no longer reach the record. Deleting at once could destroy a button whose
        // click handler is still running.
        old->removeEventFilter(rec);
        for (QWidget* child : old->findChildren<QWidget*>())
            child->removeEventFilter(rec);
        rec->setFocusProxy(nullptr);
        old->hide();
        old->deleteLater();
        rec->inner = nullptr;
    }
    QWidget* w = rec->classInfo && rec->classInfo->createWidget ? rec->classInfo->createWidget(rec) : nullptr;
    // A group box lets the mouse through, so that it does not take clicks meant for controls in
    // its area.
    rec->setAttribute(Qt::WA_TransparentForMouseEvents, ButtonType(rec) == BS_GROUPBOX);
    if (w) {
        rec->SetInner(w);
        w->setFont(FontFromHandle(rec->hfont));
        w->setEnabled(rec->isEnabled());
        return;
    }
    // Drawn by its owner from now on, through the window's surface (made
    // anew: one made for the widget was see-through).
    rec->setAttribute(Qt::WA_OpaquePaintEvent, !(rec->exStyle & WS_EX_TRANSPARENT));
    rec->surface = Surface();
    rec->GetSurface();
    // Marks the whole window for painting, as the new surface holds nothing of the old picture.
    rec->updateRegion = QRegion(rec->rect());
    rec->eraseNeeded = true;
    rec->update();
}

LRESULT ButtonProc(WindowRecord* rec, UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    UINT t = ButtonType(rec);
    auto* button = qobject_cast<QAbstractButton*>(rec->inner.data());
    switch (message) {
    case WM_SETTEXT:
        rec->text = lParam ? CString(reinterpret_cast<LPCTSTR>(lParam)) : CString();
        if (button)
            button->setText(Q(rec->text));
        else if (auto* g = qobject_cast<QGroupBox*>(rec->inner.data()))
            g->setTitle(Q(rec->text));
        else if (rec->wnd)
            rec->wnd->Invalidate();
        return TRUE;
    case BM_GETCHECK:
        return GetButtonCheck(rec);
    case BM_SETCHECK:
        if (auto* c = qobject_cast<QCheckBox*>(button)) {
            // Signals stay blocked, so a check set by the program raises none. Setting a radio
            // button this way clears no others in its group; only a click does. BST_INDETERMINATE
            // on a two-state box unchecks it.
            QSignalBlocker block(c);
            c->setCheckState(wParam == BST_CHECKED ? Qt::Checked : wParam == BST_INDETERMINATE && c->isTristate() ? Qt::PartiallyChecked : Qt::Unchecked);
        } else if (button && button->isCheckable()) {
            QSignalBlocker block(button);
            button->setChecked(wParam == BST_CHECKED);
        }
        return 0;
    case BM_GETSTATE: {
        UINT s = GetButtonCheck(rec);
        if ((button && button->isDown()) || rec->property(kPushed).toBool())
            s |= BST_PUSHED;
        if (rec->hasFocus() || (rec->inner && rec->inner->hasFocus()))
            s |= BST_FOCUS;
        return s;
    }
    case BM_SETSTATE:
        if (button)
            button->setDown(wParam != 0);
        else {
            rec->setProperty(kPushed, wParam != 0);
            rec->wnd->Invalidate();
        }
        return 0;
    case BM_SETSTYLE: {
        DWORD style = (rec->style & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
        rec->style = style;
        // t still holds the type from before the message, so the two sides compare old and new
        // kind. Moving between BS_PUSHBUTTON and BS_DEFPUSHBUTTON keeps the widget and changes
        // only its default mark.
        if (ButtonKind(style & BS_TYPEMASK) != ButtonKind(t))
            RemakeButtonWidget(rec);
        else if (auto* p = qobject_cast<QPushButton*>(button))
            p->setDefault((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        if (LOWORD(lParam) && rec->wnd)
            rec->wnd->Invalidate();
        return 0;
    }
    case WM_STYLECHANGED:
        if (wParam == static_cast<WPARAM>(-16)) {
            const auto* ss = reinterpret_cast<const STYLESTRUCT*>(lParam);
            // Both types come from the message, because t only tells what rec->style holds now.
            const UINT before = ss->styleOld & BS_TYPEMASK, after = ss->styleNew & BS_TYPEMASK;
            if (ButtonKind(before) != ButtonKind(after))
                RemakeButtonWidget(rec);
            else if (auto* p = qobject_cast<QPushButton*>(button))
                p->setDefault(after == BS_DEFPUSHBUTTON);
        }
        handled = false;
        return 0;
    case BM_CLICK:
        // click() runs the handler connected in CreateButton, so check marks change as with the
        // mouse, and Qt ignores it on a disabled button.
        if (button)
            button->click();
        else
            Notify(rec, BN_CLICKED);
        return 0;
    case WM_GETDLGCODE:
        if (IsPushType(t) || t == BS_OWNERDRAW)
            return DLGC_BUTTON | (t == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
        if (IsRadioType(t))
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (t == BS_GROUPBOX)
            return DLGC_STATIC;
        return DLGC_BUTTON;
    default:
        break;
    }
    if (t == BS_OWNERDRAW && rec->wnd) {
        CWnd* wnd = rec->wnd;
        // Taken before the switch, so each case knows the state from before this message.
        bool pushed = rec->property(kPushed).toBool();
        switch (message) {
        case WM_PAINT: {
            UINT state = 0;
            if (pushed)
                state |= ODS_SELECTED;
            if (!rec->isEnabled())
                state |= ODS_DISABLED;
            if (CWnd::GetFocus() == wnd)
                state |= ODS_FOCUS;
            PaintOwnerDrawn(rec, ODT_BUTTON, state);
            return 0;
        }
        // A double click counts as another press, so quick repeated clicks are not lost.
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            rec->setProperty(kPushed, true);
            wnd->SetCapture();
            if (CWnd::GetFocus() != wnd)
                wnd->SetFocus();
            wnd->Invalidate(FALSE);
            return 0;
        case WM_MOUSEMOVE:
            if (CWnd::GetCapture() == wnd) {
                RECT rc;
                wnd->GetClientRect(&rc);
                int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
                // The right and bottom edges lie outside: in a button 80 wide, x = 79 is inside
                // and 80 is not. Under capture x and y can be negative.
                bool inside = x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
                // Dragging out releases the look and dragging back presses it again; repainting
                // happens only on the change.
                if (inside != pushed) {
                    rec->setProperty(kPushed, inside);
                    wnd->Invalidate(FALSE);
                }
            }
            return 0;
        case WM_LBUTTONUP:
            if (CWnd::GetCapture() == wnd) {
                // Giving up the capture can bring WM_CAPTURECHANGED back into this function, which
                // clears kPushed; the local pushed still tells whether the release was over the
                // button.
                ReleaseCapture();
                rec->setProperty(kPushed, false);
                wnd->Invalidate(FALSE);
                if (pushed)
                    Notify(rec, BN_CLICKED);
            }
            return 0;
        case WM_CAPTURECHANGED:
            // A box that opened took the mouse: the press ends unclicked.
            if (pushed && CWnd::GetCapture() != wnd) {
                rec->setProperty(kPushed, false);
                wnd->Invalidate(FALSE);
            }
            handled = false;
            return 0;
        case WM_KEYUP:
            // Space clicks on release without showing a press; other keys are reported as
            // unhandled.
            if (wParam == VK_SPACE) {
                Notify(rec, BN_CLICKED);
                return 0;
            }
            break;
        case WM_ERASEBKGND:
            // Claims the background as erased, leaving the whole picture to the owner's drawing.
            return 1;
        default:
            break;
        }
    }
    handled = false;
    return 0;
}

} // namespace platform::stdctl
