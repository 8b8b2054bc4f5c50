#include "platform/ui/StandardControls.h"

#include "platform/core/Codepage.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Surface.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/Static.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowRecord.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTextBlock>

#include <cstring>
#include <mutex>

namespace platform {

namespace {

QString Q(const CString& s) { return QString::fromStdString(ToUtf8(s.str())); }
CString C(const QString& s) { return FromUtf8(s.toStdString()); }

// "\r\n" in the program's text, "\n" in a Qt multi-line editor.
QString ToEditorText(const CString& s)
{
    CString t = s;
    t.Replace("\r\n", "\n");
    return Q(t);
}
CString FromEditorText(const QString& s)
{
    CString t = C(s);
    t.Replace("\n", "\r\n");
    return t;
}

// A static's text without the mnemonic marks the platform draws as
// underlines ("&&" is a literal ampersand).
QString WithoutPrefix(const CString& s)
{
    std::string out;
    const std::string& in = s.str();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '&') {
            if (i + 1 < in.size() && in[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += in[i];
    }
    return QString::fromStdString(ToUtf8(out));
}

CWnd* ParentWnd(WindowRecord* rec)
{
    return rec && rec->alive && rec->parentRec && rec->parentRec->alive ? rec->parentRec->wnd : nullptr;
}

void Notify(WindowRecord* rec, UINT code)
{
    if (CWnd* parent = ParentWnd(rec))
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(rec->id), static_cast<WORD>(code)),
                            reinterpret_cast<LPARAM>(rec->Handle()));
}

const char kProgrammatic[] = "brevalProgrammatic";

// Runs a change made by a message, so that signals meant for the user's
// changes do not notify.
template <class F>
void Quietly(WindowRecord* rec, F f)
{
    bool was = rec->property(kProgrammatic).toBool();
    rec->setProperty(kProgrammatic, true);
    f();
    rec->setProperty(kProgrammatic, was);
}
bool IsQuiet(WindowRecord* rec) { return rec->property(kProgrammatic).toBool(); }

LRESULT CopyText(const CString& text, WPARAM cch, LPARAM buffer)
{
    if (!buffer)
        return text.GetLength();
    auto* out = reinterpret_cast<char*>(buffer);
    int n = cch ? std::min<int>(text.GetLength(), static_cast<int>(cch) - 1) : text.GetLength();
    std::memcpy(out, text.GetString(), static_cast<size_t>(n));
    out[n] = 0;
    return n;
}

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// The parent's colour hook (WM_CTLCOLOR...): the text colour it sets on a
// device context and the brush it answers become the widget's palette. No
// answer keeps the widget's own colours; the null brush lets the parent's
// drawing show through.
void ApplyParentColors(WindowRecord* rec, QWidget* widget, UINT message)
{
    CWnd* parent = ParentWnd(rec);
    if (!parent || !widget)
        return;
    CDC dc;
    if (!dc.CreateCompatibleDC(nullptr))
        return;
    auto alive = parent->GetAliveToken();
    LRESULT answer = parent->SendMessage(message, reinterpret_cast<WPARAM>(dc.m_hDC), reinterpret_cast<LPARAM>(rec->Handle()));
    if (!*alive || !answer)
        return;
    QPalette pal = widget->palette();
    QColor text = ToQColor(dc.GetTextColor());
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(role, text);
    LOGBRUSH lb{};
    bool fill = false;
    if (::GetObject(reinterpret_cast<HGDIOBJ>(answer), sizeof lb, &lb) == sizeof lb && lb.lbStyle == BS_SOLID) {
        fill = true;
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
            pal.setColor(role, ToQColor(lb.lbColor));
    }
    // Only real changes: setting a palette schedules another paint.
    if (pal != widget->palette())
        widget->setPalette(pal);
    if (widget->autoFillBackground() != fill)
        widget->setAutoFillBackground(fill);
}

// Asks the parent for colours each time the control paints, as the
// platform does.
class ColorHook : public QObject {
public:
    ColorHook(WindowRecord* rec, UINT message, QObject* parent) : QObject(parent), m_rec(rec), m_message(message) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_rec && m_rec->alive && !m_busy) {
            m_busy = true;
            UINT message = m_message;
            // Read-only and disabled edits ask as statics.
            if (message == WM_CTLCOLOREDIT && ((m_rec->style & ES_READONLY) || !m_rec->isEnabled()))
                message = WM_CTLCOLORSTATIC;
            ApplyParentColors(m_rec, qobject_cast<QWidget*>(watched), message);
            m_busy = false;
        }
        return false;
    }

private:
    QPointer<WindowRecord> m_rec;
    UINT m_message;
    bool m_busy = false;
};

QWidget* WithColorHook(WindowRecord* rec, QWidget* widget, UINT message)
{
    if (widget)
        widget->installEventFilter(new ColorHook(rec, message, widget));
    return widget;
}

// Owner-drawn buttons and statics paint through the parent's WM_DRAWITEM.
void PaintOwnerDrawn(WindowRecord* rec, UINT ctlType, UINT state)
{
    CWnd* wnd = rec->wnd;
    PAINTSTRUCT ps;
    wnd->BeginPaint(&ps);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ctlType;
    dis.CtlID = static_cast<UINT>(rec->id);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = state;
    dis.hwndItem = rec->Handle();
    dis.hDC = ps.hdc;
    wnd->GetClientRect(&dis.rcItem);
    if (CWnd* parent = ParentWnd(rec))
        parent->SendMessage(WM_DRAWITEM, static_cast<WPARAM>(rec->id), reinterpret_cast<LPARAM>(&dis));
    wnd->EndPaint(&ps);
}

// ---------------------------------------------------------------------------
// BUTTON

UINT ButtonType(WindowRecord* rec) { return rec->style & BS_TYPEMASK; }

bool IsPushType(UINT t)
{
    return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_USERBUTTON || t == 0xA /* push box */;
}
bool IsCheckType(UINT t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE; }
bool IsRadioType(UINT t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

const char kPushed[] = "brevalPushed";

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
        if (i > first && (c->style & WS_GROUP))
            break;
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
        r->setAutoExclusive(false);
        button = r;
    } else {
        auto* p = new QPushButton(text);
        p->setDefault(t == BS_DEFPUSHBUTTON);
        p->setAutoDefault(false);
        button = p;
    }
    QPointer<WindowRecord> guard(rec);
    QObject::connect(button, &QAbstractButton::clicked, button, [guard, button](bool checked) {
        if (!guard || !guard->alive)
            return;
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
            button->setChecked(true);
            UncheckGroupRadios(guard);
        }
        Notify(guard, BN_CLICKED);
    });
    return button;
}

UINT GetButtonCheck(WindowRecord* rec)
{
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

void RemakeButtonWidget(WindowRecord* rec)
{
    if (QWidget* old = rec->inner.data()) {
        old->removeEventFilter(rec);
        for (QWidget* child : old->findChildren<QWidget*>())
            child->removeEventFilter(rec);
        rec->setFocusProxy(nullptr);
        old->hide();
        old->deleteLater();
        rec->inner = nullptr;
    }
    QWidget* w = rec->classInfo && rec->classInfo->createWidget ? rec->classInfo->createWidget(rec) : nullptr;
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
            const UINT before = ss->styleOld & BS_TYPEMASK, after = ss->styleNew & BS_TYPEMASK;
            if (ButtonKind(before) != ButtonKind(after))
                RemakeButtonWidget(rec);
            else if (auto* p = qobject_cast<QPushButton*>(button))
                p->setDefault(after == BS_DEFPUSHBUTTON);
        }
        handled = false;
        return 0;
    case BM_CLICK:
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
                bool inside = x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
                if (inside != pushed) {
                    rec->setProperty(kPushed, inside);
                    wnd->Invalidate(FALSE);
                }
            }
            return 0;
        case WM_LBUTTONUP:
            if (CWnd::GetCapture() == wnd) {
                ReleaseCapture();
                rec->setProperty(kPushed, false);
                wnd->Invalidate(FALSE);
                if (pushed)
                    Notify(rec, BN_CLICKED);
            }
            return 0;
        case WM_KEYUP:
            if (wParam == VK_SPACE) {
                Notify(rec, BN_CLICKED);
                return 0;
            }
            break;
        case WM_ERASEBKGND:
            return 1;
        default:
            break;
        }
    }
    handled = false;
    return 0;
}

// ---------------------------------------------------------------------------
// EDIT

bool IsMultiLine(WindowRecord* rec) { return (rec->style & ES_MULTILINE) != 0; }

QWidget* CreateEdit(WindowRecord* rec)
{
    QPointer<WindowRecord> guard(rec);
    DWORD style = rec->style;
    Qt::Alignment align = (style & ES_RIGHT) ? Qt::AlignRight : (style & ES_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
    bool framed = (style & WS_BORDER) || (rec->exStyle & WS_EX_CLIENTEDGE);
    if (style & ES_MULTILINE) {
        auto* e = new QPlainTextEdit;
        e->setPlainText(ToEditorText(rec->text));
        e->setReadOnly((style & ES_READONLY) != 0);
        bool wrap = !(style & ES_AUTOHSCROLL) && !(style & WS_HSCROLL);
        e->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        e->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        e->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        if (!framed)
            e->setFrameShape(QFrame::NoFrame);
        e->setTabChangesFocus(true);
        QObject::connect(e, &QPlainTextEdit::textChanged, e, [guard]() {
            // Text set by the program is not reported by a multi-line edit.
            if (guard && guard->alive && !IsQuiet(guard))
                Notify(guard, EN_CHANGE);
        });
        return e;
    }
    auto* e = new QLineEdit(Q(rec->text));
    e->setAlignment(align | Qt::AlignVCenter);
    e->setFrame(framed);
    e->setReadOnly((style & ES_READONLY) != 0);
    if (style & ES_PASSWORD)
        e->setEchoMode(QLineEdit::Password);
    if (style & ES_NUMBER)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
    e->setMaxLength(32767);
    QObject::connect(e, &QLineEdit::textEdited, e, [guard, e](const QString& text) {
        // The limit holds for typing; text set by the program may be longer.
        QVariant limit = guard ? guard->property("brevalLimit") : QVariant();
        if (limit.isValid() && text.size() > limit.toInt()) {
            int pos = std::min<int>(e->cursorPosition(), limit.toInt());
            e->setText(text.left(limit.toInt()));
            e->setCursorPosition(pos);
        }
    });
    QObject::connect(e, &QLineEdit::textChanged, e, [guard, e](const QString& text) {
        if (!guard || !guard->alive)
            return;
        DWORD s = guard->style;
        if ((s & (ES_UPPERCASE | ES_LOWERCASE)) && !IsQuiet(guard)) {
            QString changed = (s & ES_UPPERCASE) ? text.toUpper() : text.toLower();
            if (changed != text) {
                int pos = e->cursorPosition();
                e->setText(changed);
                e->setCursorPosition(pos);
                return;
            }
        }
        // WM_SETTEXT reports its change itself.
        if (!IsQuiet(guard))
            Notify(guard, EN_CHANGE);
    });
    return e;
}

CString EditText(WindowRecord* rec)
{
    if (auto* l = qobject_cast<QLineEdit*>(rec->inner.data()))
        return C(l->text());
    if (auto* p = qobject_cast<QPlainTextEdit*>(rec->inner.data()))
        return FromEditorText(p->toPlainText());
    return rec->text;
}

LRESULT EditProc(WindowRecord* rec, UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    auto* line = qobject_cast<QLineEdit*>(rec->inner.data());
    auto* multi = qobject_cast<QPlainTextEdit*>(rec->inner.data());
    switch (message) {
    case WM_SETTEXT: {
        rec->text = lParam ? CString(reinterpret_cast<LPCTSTR>(lParam)) : CString();
        Quietly(rec, [&] {
            if (line) {
                line->setText(Q(rec->text));
                line->setModified(false);
            } else if (multi) {
                multi->setPlainText(ToEditorText(rec->text));
                multi->document()->setModified(false);
            }
        });
        // A single-line edit reports text set by the program, also the same
        // text again; a multi-line edit does not.
        if (line)
            Notify(rec, EN_CHANGE);
        return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        rec->text = EditText(rec);
        handled = false;
        return 0;
    case EM_SETSEL: {
        int start = static_cast<int>(static_cast<LONG>(wParam));
        int end = static_cast<int>(lParam);
        int len = EditText(rec).GetLength();
        if (start < 0) {
            if (line)
                line->deselect();
            else if (multi) {
                QTextCursor c = multi->textCursor();
                c.clearSelection();
                multi->setTextCursor(c);
            }
            return 0;
        }
        if (end < 0 || end > len)
            end = len;
        start = std::min(start, len);
        if (line) {
            line->setSelection(start, end - start);
        } else if (multi) {
            QTextCursor c = multi->textCursor();
            c.setPosition(start);
            c.setPosition(end, QTextCursor::KeepAnchor);
            multi->setTextCursor(c);
        }
        return 0;
    }
    case EM_GETSEL: {
        int start = 0, end = 0;
        if (line) {
            start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
            end = line->hasSelectedText() ? start + static_cast<int>(line->selectedText().size()) : start;
        } else if (multi) {
            QTextCursor c = multi->textCursor();
            start = c.selectionStart();
            end = c.selectionEnd();
        }
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
        return MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
    }
    case EM_LIMITTEXT: {
        int limit = wParam ? static_cast<int>(wParam) : 0x7FFFFFFE;
        rec->setProperty("brevalLimit", limit);
        return 0;
    }
    case EM_GETLIMITTEXT: {
        QVariant v = rec->property("brevalLimit");
        return v.isValid() ? v.toInt() : (line ? 32767 : 0x7FFFFFFE);
    }
    case EM_SETREADONLY:
        if (line)
            line->setReadOnly(wParam != 0);
        if (multi)
            multi->setReadOnly(wParam != 0);
        rec->style = wParam ? (rec->style | ES_READONLY) : (rec->style & ~ES_READONLY);
        return TRUE;
    case EM_REPLACESEL: {
        QString text = lParam ? (multi ? ToEditorText(reinterpret_cast<LPCTSTR>(lParam)) : Q(reinterpret_cast<LPCTSTR>(lParam))) : QString();
        if (line)
            line->insert(text);
        else if (multi)
            multi->insertPlainText(text);
        return 0;
    }
    case EM_GETMODIFY:
        return line ? line->isModified() : multi ? multi->document()->isModified() : 0;
    case EM_SETMODIFY:
        if (line)
            line->setModified(wParam != 0);
        else if (multi)
            multi->document()->setModified(wParam != 0);
        return 0;
    case EM_GETLINECOUNT:
        return multi ? multi->document()->blockCount() : 1;
    case EM_LINEINDEX: {
        if (!multi)
            return 0;
        int lineNo = static_cast<int>(static_cast<LONG>(wParam));
        if (lineNo < 0)
            lineNo = multi->textCursor().blockNumber();
        QTextBlock b = multi->document()->findBlockByNumber(lineNo);
        if (!b.isValid())
            return -1;
        // Positions count "\r\n" as two bytes.
        return b.position() + lineNo;
    }
    case EM_LINELENGTH: {
        CString text = EditText(rec);
        if (!multi)
            return text.GetLength();
        int pos = static_cast<int>(static_cast<LONG>(wParam));
        int start = pos < 0 ? 0 : pos;
        const std::string& s = text.str();
        size_t lineStart = s.rfind('\n', start > 0 ? static_cast<size_t>(start - 1) : 0);
        lineStart = (start == 0 || lineStart == std::string::npos) ? 0 : lineStart + 1;
        size_t lineEnd = s.find("\r\n", lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = s.size();
        return static_cast<LRESULT>(lineEnd - lineStart);
    }
    case EM_GETLINE: {
        if (!lParam)
            return 0;
        auto* buf = reinterpret_cast<char*>(lParam);
        WORD max = 0;
        std::memcpy(&max, buf, sizeof max);
        QString textLine;
        if (multi) {
            QTextBlock b = multi->document()->findBlockByNumber(static_cast<int>(wParam));
            if (!b.isValid())
                return 0;
            textLine = b.text();
        } else if (line) {
            textLine = line->text();
        }
        CString l = C(textLine);
        int n = std::min<int>(l.GetLength(), max);
        std::memcpy(buf, l.GetString(), static_cast<size_t>(n));
        return n;
    }
    case EM_SETPASSWORDCHAR:
        if (line)
            line->setEchoMode(wParam ? QLineEdit::Password : QLineEdit::Normal);
        return 0;
    case EM_GETPASSWORDCHAR:
        return line && line->echoMode() == QLineEdit::Password ? '*' : 0;
    case EM_CANUNDO:
        return line ? line->isUndoAvailable() : multi ? multi->document()->isUndoAvailable() : 0;
    case EM_UNDO:
    case WM_UNDO:
        if (line)
            line->undo();
        else if (multi)
            multi->undo();
        return TRUE;
    case EM_EMPTYUNDOBUFFER:
        if (multi)
            multi->document()->clearUndoRedoStacks();
        return 0;
    case WM_CUT:
        if (line)
            line->cut();
        else if (multi)
            multi->cut();
        return 0;
    case WM_COPY:
        if (line)
            line->copy();
        else if (multi)
            multi->copy();
        return 0;
    case WM_PASTE:
        if (line)
            line->paste();
        else if (multi)
            multi->paste();
        return 0;
    case WM_CLEAR:
        if (line)
            line->del();
        else if (multi)
            multi->textCursor().removeSelectedText();
        return 0;
    case EM_SCROLLCARET:
        if (multi)
            multi->ensureCursorVisible();
        return TRUE;
    case EM_GETFIRSTVISIBLELINE:
        return multi ? multi->cursorForPosition(QPoint(0, 0)).blockNumber() : 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (IsMultiLine(rec)) {
            const MSG* msg = reinterpret_cast<const MSG*>(lParam);
            bool wantsAll = true;
            if (msg && msg->message == WM_KEYDOWN) {
                if (msg->wParam == VK_RETURN)
                    wantsAll = (rec->style & ES_WANTRETURN) != 0;
                else if (msg->wParam == VK_ESCAPE || msg->wParam == VK_TAB)
                    wantsAll = false;
            }
            if (wantsAll)
                code |= DLGC_WANTALLKEYS;
        }
        return code;
    }
    case WM_SETFOCUS:
        Notify(rec, EN_SETFOCUS);
        break;
    case WM_KILLFOCUS:
        Notify(rec, EN_KILLFOCUS);
        break;
    default:
        break;
    }
    handled = false;
    return 0;
}

// ---------------------------------------------------------------------------
// STATIC

QPixmap ResourcePicture(WindowRecord* rec, const CString& ref, bool icon)
{
    // The template names the picture by number ("#135") or by name.
    LPCTSTR name = ref.GetString();
    UINT number = 0;
    if (ref.GetLength() > 1 && ref[0] == '#')
        number = static_cast<UINT>(std::strtoul(ref.GetString() + 1, nullptr, 10));
    ResourceId id = number ? ResourceId(number) : ResourceId(std::string(name));
    const unsigned char* data = nullptr;
    size_t size = 0;
    if (icon) {
        if (!FindResourceBytes(id, ResourceId(kRtGroupIcon), data, size))
            return QPixmap();
        HICON h = IconFromIcoData(data, size, 32, 32, true);
        if (!h)
            return QPixmap();
        // STM_GETICON answers the icon the template named.
        rec->setProperty("brevalIcon", static_cast<qlonglong>(reinterpret_cast<LPARAM>(h)));
        return QPixmap::fromImage(IconToImage(h));
    }
    // The drawing layer reads the packed DIB of the resource.
    CBitmap bitmap;
    if (!(number ? bitmap.LoadBitmap(number) : bitmap.LoadBitmap(name)))
        return QPixmap();
    return QPixmap::fromImage(BitmapToImage(static_cast<HBITMAP>(bitmap.GetSafeHandle())));
}

QWidget* CreateStatic(WindowRecord* rec)
{
    DWORD type = rec->style & SS_TYPEMASK;
    switch (type) {
    case SS_OWNERDRAW:
        return nullptr;
    case SS_ICON:
    case SS_BITMAP: {
        auto* l = new QLabel;
        l->setAlignment((rec->style & SS_CENTERIMAGE) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
        if (!rec->text.IsEmpty())
            l->setPixmap(ResourcePicture(rec, rec->text, type == SS_ICON));
        return l;
    }
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT: {
        auto* f = new QFrame;
        f->setAutoFillBackground(true);
        QPalette pal = f->palette();
        pal.setColor(QPalette::Window, type == SS_BLACKRECT ? Qt::black : type == SS_GRAYRECT ? Qt::gray : Qt::white);
        f->setPalette(pal);
        return f;
    }
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME: {
        auto* f = new QFrame;
        f->setFrameShape(QFrame::Box);
        return f;
    }
    case SS_ETCHEDHORZ:
    case SS_ETCHEDVERT:
    case SS_ETCHEDFRAME: {
        auto* f = new QFrame;
        f->setFrameShape(type == SS_ETCHEDHORZ ? QFrame::HLine : type == SS_ETCHEDVERT ? QFrame::VLine : QFrame::Box);
        f->setFrameShadow(QFrame::Sunken);
        return f;
    }
    default:
        break;
    }
    auto* l = new QLabel((rec->style & SS_NOPREFIX) ? Q(rec->text) : WithoutPrefix(rec->text));
    l->setTextFormat(Qt::PlainText);
    Qt::Alignment h = type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
    Qt::Alignment v = (rec->style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
    l->setAlignment(h | v);
    l->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
    if (rec->style & SS_SUNKEN)
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Clicks reach the record, which turns them into messages.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

LRESULT StaticProc(WindowRecord* rec, UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    auto* label = qobject_cast<QLabel*>(rec->inner.data());
    switch (message) {
    case WM_SETTEXT:
        rec->text = lParam ? CString(reinterpret_cast<LPCTSTR>(lParam)) : CString();
        if (label && label->pixmap().isNull())
            label->setText((rec->style & SS_NOPREFIX) ? Q(rec->text) : WithoutPrefix(rec->text));
        else if (!label && rec->wnd)
            rec->wnd->Invalidate();
        return TRUE;
    case STM_SETICON:
    case STM_SETIMAGE: {
        bool icon = message == STM_SETICON || wParam == IMAGE_ICON || wParam == IMAGE_CURSOR;
        LPARAM handle = message == STM_SETICON ? static_cast<LPARAM>(wParam) : lParam;
        const char* key = icon ? "brevalIcon" : "brevalBitmap";
        LRESULT old = static_cast<LRESULT>(rec->property(key).toLongLong());
        rec->setProperty(key, static_cast<qlonglong>(handle));
        if (label) {
            QImage img = icon ? IconToImage(reinterpret_cast<HICON>(handle)) : BitmapToImage(reinterpret_cast<HBITMAP>(handle));
            label->setPixmap(QPixmap::fromImage(img));
        }
        return old;
    }
    case STM_GETICON:
        return static_cast<LRESULT>(rec->property("brevalIcon").toLongLong());
    case STM_GETIMAGE:
        return static_cast<LRESULT>(rec->property(wParam == IMAGE_BITMAP ? "brevalBitmap" : "brevalIcon").toLongLong());
    case WM_LBUTTONDOWN:
        if (rec->style & SS_NOTIFY)
            Notify(rec, STN_CLICKED);
        break;
    case WM_LBUTTONDBLCLK:
        if (rec->style & SS_NOTIFY)
            Notify(rec, STN_DBLCLK);
        break;
    case WM_PAINT:
        if ((rec->style & SS_TYPEMASK) == SS_OWNERDRAW && rec->wnd) {
            PaintOwnerDrawn(rec, ODT_STATIC, rec->isEnabled() ? 0 : ODS_DISABLED);
            return 0;
        }
        break;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    default:
        break;
    }
    handled = false;
    return 0;
}

// ---------------------------------------------------------------------------
// LISTBOX and COMBOBOX share their string handling.

constexpr int kTextRole = Qt::UserRole + 1;
constexpr int kDataRole = Qt::UserRole + 2;

CString ItemText(const QVariant& v) { return CString(v.toByteArray().toStdString()); }

// Sorted lists order their strings without regard to case.
template <class Count, class TextAt>
int SortedPosition(const CString& text, Count count, TextAt textAt)
{
    int n = count();
    int lo = 0, hi = n;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (textAt(mid).CompareNoCase(text) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

template <class Count, class TextAt>
int FindString(int start, const CString& text, bool exact, Count count, TextAt textAt)
{
    int n = count();
    if (n == 0)
        return -1;
    int first = (start < 0 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        int i = (first + k) % n;
        CString item = textAt(i);
        if (exact ? item.CompareNoCase(text) == 0 : item.Left(text.GetLength()).CompareNoCase(text) == 0)
            return i;
    }
    return -1;
}

bool IsOwnerDataList(DWORD style, DWORD ownerFixed, DWORD ownerVariable, DWORD hasStrings)
{
    return (style & (ownerFixed | ownerVariable)) && !(style & hasStrings);
}

QWidget* CreateListBox(WindowRecord* rec)
{
    auto* list = new QListWidget;
    DWORD style = rec->style;
    if (style & LBS_NOSEL)
        list->setSelectionMode(QAbstractItemView::NoSelection);
    else if (style & LBS_EXTENDEDSEL)
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    else if (style & LBS_MULTIPLESEL)
        list->setSelectionMode(QAbstractItemView::MultiSelection);
    else
        list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (!(style & WS_BORDER) && !(rec->exStyle & WS_EX_CLIENTEDGE))
        list->setFrameShape(QFrame::NoFrame);
    QPointer<WindowRecord> guard(rec);
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [guard]() {
        if (guard && guard->alive && !IsQuiet(guard) && (guard->style & LBS_NOTIFY))
            Notify(guard, LBN_SELCHANGE);
    });
    QObject::connect(list, &QListWidget::itemDoubleClicked, list, [guard]() {
        if (guard && guard->alive && (guard->style & LBS_NOTIFY))
            Notify(guard, LBN_DBLCLK);
    });
    return list;
}

LRESULT ListBoxProc(WindowRecord* rec, UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    auto* list = qobject_cast<QListWidget*>(rec->inner.data());
    if (!list) {
        handled = false;
        return 0;
    }
    auto count = [list] { return list->count(); };
    auto textAt = [list](int i) { return ItemText(list->item(i)->data(kTextRole)); };
    bool ownerData = IsOwnerDataList(rec->style, LBS_OWNERDRAWFIXED, LBS_OWNERDRAWVARIABLE, LBS_HASSTRINGS);
    bool multi = list->selectionMode() == QAbstractItemView::MultiSelection ||
                 list->selectionMode() == QAbstractItemView::ExtendedSelection;
    auto valid = [list](int i) { return i >= 0 && i < list->count(); };
    LRESULT result = 0;
    switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        CString text = ownerData || !lParam ? CString() : CString(reinterpret_cast<LPCTSTR>(lParam));
        int index;
        if (message == LB_INSERTSTRING) {
            index = static_cast<int>(static_cast<LONG>(wParam));
            if (index < 0 || index > list->count())
                index = list->count();
        } else {
            index = (rec->style & LBS_SORT) && !ownerData ? SortedPosition(text, count, textAt) : list->count();
        }
        auto* item = new QListWidgetItem(Q(text));
        item->setData(kTextRole, QByteArray(text.GetString(), text.GetLength()));
        item->setData(kDataRole, static_cast<qulonglong>(ownerData ? static_cast<ULONG_PTR>(lParam) : 0));
        Quietly(rec, [&] { list->insertItem(index, item); });
        return index;
    }
    case LB_DELETESTRING: {
        int i = static_cast<int>(static_cast<LONG>(wParam));
        if (!valid(i))
            return LB_ERR;
        Quietly(rec, [&] { delete list->takeItem(i); });
        return list->count();
    }
    case LB_RESETCONTENT:
        Quietly(rec, [&] { list->clear(); });
        return 0;
    case LB_GETCOUNT:
        return list->count();
    case LB_GETTEXT: {
        int i = static_cast<int>(static_cast<LONG>(wParam));
        if (!valid(i))
            return LB_ERR;
        if (ownerData) {
            ULONG_PTR d = static_cast<ULONG_PTR>(list->item(i)->data(kDataRole).toULongLong());
            if (lParam)
                std::memcpy(reinterpret_cast<void*>(lParam), &d, sizeof d);
            return sizeof d;
        }
        return CopyText(textAt(i), 0, lParam);
    }
    case LB_GETTEXTLEN: {
        int i = static_cast<int>(static_cast<LONG>(wParam));
        return valid(i) ? textAt(i).GetLength() : LB_ERR;
    }
    case LB_GETITEMDATA: {
        int i = static_cast<int>(static_cast<LONG>(wParam));
        return valid(i) ? static_cast<LRESULT>(list->item(i)->data(kDataRole).toULongLong()) : LB_ERR;
    }
    case LB_SETITEMDATA: {
        int i = static_cast<int>(static_cast<LONG>(wParam));
        if (!valid(i))
            return LB_ERR;
        list->item(i)->setData(kDataRole, static_cast<qulonglong>(static_cast<ULONG_PTR>(lParam)));
        return 0;
    }
    case LB_GETCURSEL:
        if (multi)
            return list->currentRow() >= 0 ? list->currentRow() : 0;
        {
            auto sel = list->selectedItems();
            return sel.isEmpty() ? LB_ERR : list->row(sel.first());
        }
    case LB_SETCURSEL: {
        if (multi)
            return LB_ERR;
        int i = static_cast<int>(static_cast<LONG>(wParam));
        Quietly(rec, [&] {
            if (valid(i)) {
                list->setCurrentRow(i);
                list->scrollToItem(list->item(i));
            } else {
                list->clearSelection();
                list->setCurrentRow(-1);
            }
        });
        return valid(i) ? i : LB_ERR;
    }
    case LB_GETSEL: {
        int i = static_cast<int>(static_cast<LONG>(wParam));
        return valid(i) ? (list->item(i)->isSelected() ? 1 : 0) : LB_ERR;
    }
    case LB_SETSEL: {
        if (!multi)
            return LB_ERR;
        int i = static_cast<int>(lParam);
        Quietly(rec, [&] {
            if (i < 0) {
                for (int k = 0; k < list->count(); ++k)
                    list->item(k)->setSelected(wParam != 0);
            } else if (valid(i)) {
                list->item(i)->setSelected(wParam != 0);
            }
        });
        return i < 0 || valid(i) ? 0 : LB_ERR;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
        if (!multi)
            return LB_ERR;
        int first = message == LB_SELITEMRANGE ? LOWORD(static_cast<DWORD_PTR>(lParam)) : static_cast<int>(wParam);
        int last = message == LB_SELITEMRANGE ? HIWORD(static_cast<DWORD_PTR>(lParam)) : static_cast<int>(lParam);
        bool select = message == LB_SELITEMRANGE ? wParam != 0 : first <= last;
        if (first > last)
            std::swap(first, last);
        Quietly(rec, [&] {
            for (int k = std::max(0, first); k <= last && k < list->count(); ++k)
                list->item(k)->setSelected(select);
        });
        return 0;
    }
    case LB_GETSELCOUNT:
        return multi ? static_cast<LRESULT>(list->selectedItems().size()) : LB_ERR;
    case LB_GETSELITEMS: {
        if (!multi)
            return LB_ERR;
        int n = 0;
        auto* out = reinterpret_cast<int*>(lParam);
        for (int k = 0; k < list->count() && n < static_cast<int>(wParam); ++k) {
            if (list->item(k)->isSelected()) {
                if (out)
                    out[n] = k;
                ++n;
            }
        }
        return n;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: {
        CString text = lParam ? CString(reinterpret_cast<LPCTSTR>(lParam)) : CString();
        int i = FindString(static_cast<int>(static_cast<LONG>(wParam)), text, message == LB_FINDSTRINGEXACT, count, textAt);
        if (i < 0)
            return LB_ERR;
        if (message == LB_SELECTSTRING && !multi)
            Quietly(rec, [&] { list->setCurrentRow(i); });
        return i;
    }
    case LB_SETTOPINDEX: {
        int i = static_cast<int>(wParam);
        if (!valid(i))
            return LB_ERR;
        list->scrollToItem(list->item(i), QAbstractItemView::PositionAtTop);
        return 0;
    }
    case LB_GETTOPINDEX: {
        QListWidgetItem* top = list->itemAt(2, 2);
        return top ? list->row(top) : 0;
    }
    case LB_SETHORIZONTALEXTENT:
        rec->setProperty("brevalExtent", static_cast<int>(wParam));
        return 0;
    case LB_GETHORIZONTALEXTENT:
        return rec->property("brevalExtent").toInt();
    case LB_SETTABSTOPS:
        return TRUE;
    case LB_GETITEMHEIGHT:
        return list->count() ? list->sizeHintForRow(0) : 13;
    case LB_SETITEMHEIGHT:
        return 0;
    case LB_GETITEMRECT: {
        int i = static_cast<int>(wParam);
        if (!valid(i) || !lParam)
            return LB_ERR;
        QRect r = list->visualItemRect(list->item(i));
        QPoint off = list->viewport()->mapTo(rec, QPoint(0, 0));
        r.translate(off);
        *reinterpret_cast<RECT*>(lParam) = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        return 1;
    }
    case LB_SETCARETINDEX: {
        int i = static_cast<int>(wParam);
        if (!valid(i))
            return LB_ERR;
        Quietly(rec, [&] { list->setCurrentRow(i, QItemSelectionModel::NoUpdate); });
        return 0;
    }
    case LB_GETCARETINDEX:
        return list->currentRow();
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default:
        handled = false;
        break;
    }
    return result;
}

QWidget* CreateComboBox(WindowRecord* rec)
{
    auto* combo = new QComboBox;
    DWORD kind = rec->style & 0x3;
    combo->setEditable(kind != CBS_DROPDOWNLIST);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(std::max(1, rec->height() / 16));
    if (combo->lineEdit()) {
        combo->lineEdit()->setText(Q(rec->text));
        combo->lineEdit()->setMaxLength(32767);
    }
    // The window of a drop-down combo box is as high as its selection field;
    // the template's height is the height of the dropped-down list.
    if (kind != CBS_SIMPLE)
        rec->resize(rec->width(), std::min(rec->height(), 21));
    QPointer<WindowRecord> guard(rec);
    QObject::connect(combo, qOverload<int>(&QComboBox::activated), combo, [guard](int) {
        if (guard && guard->alive) {
            Notify(guard, CBN_SELCHANGE);
            if (guard && guard->alive)
                Notify(guard, CBN_SELENDOK);
        }
    });
    if (combo->lineEdit()) {
        QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo, [guard](const QString&) {
            if (guard && guard->alive) {
                Notify(guard, CBN_EDITUPDATE);
                if (guard && guard->alive)
                    Notify(guard, CBN_EDITCHANGE);
            }
        });
    }
    return combo;
}

LRESULT ComboBoxProc(WindowRecord* rec, UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    auto* combo = qobject_cast<QComboBox*>(rec->inner.data());
    if (!combo) {
        handled = false;
        return 0;
    }
    auto count = [combo] { return combo->count(); };
    auto textAt = [combo](int i) { return ItemText(combo->itemData(i, kTextRole)); };
    auto valid = [combo](int i) { return i >= 0 && i < combo->count(); };
    bool ownerData = IsOwnerDataList(rec->style, CBS_OWNERDRAWFIXED, CBS_OWNERDRAWVARIABLE, CBS_HASSTRINGS);
    switch (message) {
    case WM_SETTEXT:
        rec->text = lParam ? CString(reinterpret_cast<LPCTSTR>(lParam)) : CString();
        if (combo->lineEdit()) {
            Quietly(rec, [&] { combo->lineEdit()->setText(Q(rec->text)); });
            return TRUE;
        }
        return CB_ERR;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        rec->text = combo->lineEdit() ? C(combo->lineEdit()->text())
                                      : (combo->currentIndex() >= 0 ? textAt(combo->currentIndex()) : CString());
        handled = false;
        return 0;
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        CString text = ownerData || !lParam ? CString() : CString(reinterpret_cast<LPCTSTR>(lParam));
        int index;
        if (message == CB_INSERTSTRING) {
            index = static_cast<int>(static_cast<LONG>(wParam));
            if (index < 0 || index > combo->count())
                index = combo->count();
        } else {
            index = (rec->style & CBS_SORT) && !ownerData ? SortedPosition(text, count, textAt) : combo->count();
        }
        QString editText = combo->lineEdit() ? combo->lineEdit()->text() : QString();
        Quietly(rec, [&] {
            combo->insertItem(index, Q(text));
            combo->setItemData(index, QByteArray(text.GetString(), text.GetLength()), kTextRole);
            combo->setItemData(index, static_cast<qulonglong>(ownerData ? static_cast<ULONG_PTR>(lParam) : 0), kDataRole);
            // Adding strings selects nothing and leaves the edit text alone.
            if (combo->count() == 1)
                combo->setCurrentIndex(-1);
            if (combo->lineEdit())
                combo->lineEdit()->setText(editText);
        });
        return index;
    }
    case CB_DELETESTRING: {
        int i = static_cast<int>(static_cast<LONG>(wParam));
        if (!valid(i))
            return CB_ERR;
        Quietly(rec, [&] { combo->removeItem(i); });
        return combo->count();
    }
    case CB_RESETCONTENT:
        Quietly(rec, [&] {
            combo->clear();
            if (combo->lineEdit())
                combo->lineEdit()->clear();
        });
        return CB_OKAY;
    case CB_GETCOUNT:
        return combo->count();
    case CB_GETCURSEL:
        return combo->currentIndex() >= 0 ? combo->currentIndex() : CB_ERR;
    case CB_SETCURSEL: {
        int i = static_cast<int>(static_cast<LONG>(wParam));
        Quietly(rec, [&] {
            combo->setCurrentIndex(valid(i) ? i : -1);
            if (combo->lineEdit())
                combo->lineEdit()->setText(valid(i) ? Q(textAt(i)) : QString());
        });
        return valid(i) ? i : CB_ERR;
    }
    case CB_GETLBTEXT: {
        int i = static_cast<int>(static_cast<LONG>(wParam));
        if (!valid(i))
            return CB_ERR;
        if (ownerData) {
            ULONG_PTR d = static_cast<ULONG_PTR>(combo->itemData(i, kDataRole).toULongLong());
            if (lParam)
                std::memcpy(reinterpret_cast<void*>(lParam), &d, sizeof d);
            return sizeof d;
        }
        return CopyText(textAt(i), 0, lParam);
    }
    case CB_GETLBTEXTLEN: {
        int i = static_cast<int>(static_cast<LONG>(wParam));
        return valid(i) ? textAt(i).GetLength() : CB_ERR;
    }
    case CB_GETITEMDATA: {
        int i = static_cast<int>(static_cast<LONG>(wParam));
        return valid(i) ? static_cast<LRESULT>(combo->itemData(i, kDataRole).toULongLong()) : CB_ERR;
    }
    case CB_SETITEMDATA: {
        int i = static_cast<int>(static_cast<LONG>(wParam));
        if (!valid(i))
            return CB_ERR;
        combo->setItemData(i, static_cast<qulonglong>(static_cast<ULONG_PTR>(lParam)), kDataRole);
        return CB_OKAY;
    }
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING: {
        CString text = lParam ? CString(reinterpret_cast<LPCTSTR>(lParam)) : CString();
        int i = FindString(static_cast<int>(static_cast<LONG>(wParam)), text, message == CB_FINDSTRINGEXACT, count, textAt);
        if (i < 0)
            return CB_ERR;
        if (message == CB_SELECTSTRING) {
            Quietly(rec, [&] {
                combo->setCurrentIndex(i);
                if (combo->lineEdit())
                    combo->lineEdit()->setText(Q(textAt(i)));
            });
        }
        return i;
    }
    case CB_LIMITTEXT:
        if (combo->lineEdit())
            combo->lineEdit()->setMaxLength(wParam ? std::min<int>(static_cast<int>(wParam), 32767) : 32767);
        return TRUE;
    case CB_SETEDITSEL:
        if (!combo->lineEdit())
            return CB_ERR;
        {
            int start = static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam)));
            int end = static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lParam)));
            int len = static_cast<int>(combo->lineEdit()->text().size());
            if (start < 0)
                combo->lineEdit()->deselect();
            else
                combo->lineEdit()->setSelection(start, (end < 0 || end > len ? len : end) - start);
        }
        return TRUE;
    case CB_GETEDITSEL: {
        if (!combo->lineEdit())
            return CB_ERR;
        QLineEdit* e = combo->lineEdit();
        int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
        int end = e->hasSelectedText() ? start + static_cast<int>(e->selectedText().size()) : start;
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
        return MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
    }
    case CB_SHOWDROPDOWN:
        if (wParam)
            combo->showPopup();
        else
            combo->hidePopup();
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return combo->view() && combo->view()->isVisible() ? TRUE : FALSE;
    case CB_SETDROPPEDWIDTH:
        if (combo->view())
            combo->view()->setMinimumWidth(static_cast<int>(wParam));
        return static_cast<LRESULT>(wParam);
    case CB_GETITEMHEIGHT:
        return 16;
    case CB_SETITEMHEIGHT:
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (combo->lineEdit() ? DLGC_HASSETSEL : 0);
    default:
        break;
    }
    handled = false;
    return 0;
}

// ---------------------------------------------------------------------------
// SCROLLBAR

QWidget* CreateScrollBar(WindowRecord* rec)
{
    auto* bar = new QScrollBar((rec->style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal);
    bar->setRange(0, 0);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    QPointer<WindowRecord> guard(rec);
    auto send = [guard, bar](UINT code, int pos) {
        CWnd* parent = guard && guard->alive ? ParentWnd(guard) : nullptr;
        if (!parent)
            return;
        UINT msg = bar->orientation() == Qt::Vertical ? WM_VSCROLL : WM_HSCROLL;
        parent->SendMessage(msg, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)),
                            reinterpret_cast<LPARAM>(guard->Handle()));
    };
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [bar, send](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: send(SB_LINEDOWN, 0); break;
        case QAbstractSlider::SliderSingleStepSub: send(SB_LINEUP, 0); break;
        case QAbstractSlider::SliderPageStepAdd: send(SB_PAGEDOWN, 0); break;
        case QAbstractSlider::SliderPageStepSub: send(SB_PAGEUP, 0); break;
        case QAbstractSlider::SliderToMinimum: send(SB_TOP, 0); break;
        case QAbstractSlider::SliderToMaximum: send(SB_BOTTOM, 0); break;
        case QAbstractSlider::SliderMove: send(SB_THUMBTRACK, bar->sliderPosition()); break;
        default: return;
        }
        if (action != QAbstractSlider::SliderMove)
            send(SB_ENDSCROLL, 0);
    });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [bar, send]() {
        send(SB_THUMBPOSITION, bar->sliderPosition());
        send(SB_ENDSCROLL, 0);
    });
    return bar;
}

LRESULT ScrollBarProc(WindowRecord* rec, UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    if (message == WM_GETDLGCODE)
        return DLGC_WANTARROWS;
    auto* bar = qobject_cast<QScrollBar*>(rec->inner.data());
    if (!bar) {
        handled = false;
        return 0;
    }
    // The platform's maximum is the last position plus the page less one.
    int page = rec->property("brevalPage").toInt();
    int rangeMax = rec->property("brevalMax").toInt();
    auto apply = [&](int min, int max, int pg) {
        rec->setProperty("brevalMax", max);
        rec->setProperty("brevalPage", pg);
        QSignalBlocker block(bar);
        bar->setRange(min, std::max(min, max - std::max(pg, 1) + 1));
        bar->setPageStep(std::max(pg, 1));
    };
    switch (message) {
    case SBM_SETPOS: {
        int old = bar->value();
        QSignalBlocker block(bar);
        bar->setValue(static_cast<int>(wParam));
        return old;
    }
    case SBM_GETPOS:
        return bar->value();
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        int old = bar->value();
        apply(static_cast<int>(wParam), static_cast<int>(lParam), page);
        return old;
    }
    case SBM_GETRANGE:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = bar->minimum();
        if (lParam)
            *reinterpret_cast<int*>(lParam) = rangeMax;
        return 0;
    case SBM_SETSCROLLINFO: {
        auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
        if (!si)
            return bar->value();
        int min = (si->fMask & SIF_RANGE) ? si->nMin : bar->minimum();
        int max = (si->fMask & SIF_RANGE) ? si->nMax : rangeMax;
        int pg = (si->fMask & SIF_PAGE) ? static_cast<int>(si->nPage) : page;
        apply(min, max, pg);
        if (si->fMask & SIF_POS) {
            QSignalBlocker block(bar);
            bar->setValue(si->nPos);
        }
        return bar->value();
    }
    case SBM_GETSCROLLINFO: {
        auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
        if (!si)
            return FALSE;
        if (si->fMask & SIF_RANGE) {
            si->nMin = bar->minimum();
            si->nMax = rangeMax;
        }
        if (si->fMask & SIF_PAGE)
            si->nPage = static_cast<UINT>(page);
        if (si->fMask & SIF_POS)
            si->nPos = bar->value();
        if (si->fMask & SIF_TRACKPOS)
            si->nTrackPos = bar->sliderPosition();
        return TRUE;
    }
    case SBM_ENABLE_ARROWS:
        return TRUE;
    default:
        break;
    }
    handled = false;
    return 0;
}

} // namespace

void RegisterStandardControls()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterWindowClass("BUTTON", WindowClassInfo{[](WindowRecord* rec) {
            QWidget* w = CreateButton(rec);
            // Check boxes, radio buttons and group boxes colour as statics.
            return IsPushType(ButtonType(rec)) ? WithColorHook(rec, w, WM_CTLCOLORBTN) : WithColorHook(rec, w, WM_CTLCOLORSTATIC);
        }, ButtonProc, CLR_INVALID, [] { return static_cast<CWnd*>(new CButton); }});
        RegisterWindowClass("EDIT", WindowClassInfo{[](WindowRecord* rec) {
            return WithColorHook(rec, CreateEdit(rec), WM_CTLCOLOREDIT);
        }, EditProc, CLR_INVALID, [] { return static_cast<CWnd*>(new CEdit); }});
        RegisterWindowClass("STATIC", WindowClassInfo{[](WindowRecord* rec) {
            return WithColorHook(rec, CreateStatic(rec), WM_CTLCOLORSTATIC);
        }, StaticProc, CLR_INVALID, [] { return static_cast<CWnd*>(new CStatic); }});
        RegisterWindowClass("LISTBOX", WindowClassInfo{[](WindowRecord* rec) {
            return WithColorHook(rec, CreateListBox(rec), WM_CTLCOLORLISTBOX);
        }, ListBoxProc, CLR_INVALID, [] { return static_cast<CWnd*>(new CListBox); }});
        RegisterWindowClass("COMBOBOX", WindowClassInfo{CreateComboBox, ComboBoxProc, CLR_INVALID, [] { return static_cast<CWnd*>(new CComboBox); }});
        RegisterWindowClass("SCROLLBAR", WindowClassInfo{CreateScrollBar, ScrollBarProc, CLR_INVALID, [] { return static_cast<CWnd*>(new CScrollBar); }});
    });
}

} // namespace platform
