#include "platform/ui/StandardControls.h"

#include "platform/core/Codepage.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Surface.h"
#include "platform/resources/Resources.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/StandardControlsInternal.h"
#include "platform/ui/Static.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <cstring>
#include <mutex>

namespace platform {

namespace stdctl {

namespace {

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

} // namespace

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
    // Each answer is applied to the widget's own colours, not on top of the
    // last answer: an edit that was disabled (drawn hollow) and is enabled
    // again gets its field back.
    static const char* const kOwnPalette = "brevalOwnPalette";
    static const char* const kOwnFill = "brevalOwnFill";
    if (!widget->property(kOwnPalette).isValid()) {
        widget->setProperty(kOwnPalette, QVariant::fromValue(widget->palette()));
        widget->setProperty(kOwnFill, widget->autoFillBackground());
    }
    const QPalette own = widget->property(kOwnPalette).value<QPalette>();
    const bool ownFill = widget->property(kOwnFill).toBool();
    auto alive = parent->GetAliveToken();
    LRESULT answer = parent->SendMessage(message, reinterpret_cast<WPARAM>(dc.m_hDC), reinterpret_cast<LPARAM>(rec->Handle()));
    if (!*alive)
        return;
    if (!answer) {
        if (own != widget->palette())
            widget->setPalette(own);
        if (widget->autoFillBackground() != ownFill)
            widget->setAutoFillBackground(ownFill);
        return;
    }
    QPalette pal = own;
    QColor text = ToQColor(dc.GetTextColor());
    // A check box's or radio button's box and mark are drawn in the control's
    // own colours (the text and base roles): the hook colours its label and
    // what lies behind it, so that a checked choice can still be seen.
    const bool bMarked = widget->inherits("QCheckBox") || widget->inherits("QRadioButton");
    // A disabled check box or radio button draws its label in the system's
    // grey text whatever the hook asks, as the platform does, so that a
    // dimmed choice still reads on a dark skin.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        if (bMarked && role == QPalette::Text)
            continue;
        if (bMarked) {
            pal.setColor(QPalette::Active, role, text);
            pal.setColor(QPalette::Inactive, role, text);
        } else {
            pal.setColor(role, text);
        }
    }
    LOGBRUSH lb{};
    bool fill = ownFill;
    const bool bBrush = ::GetObject(reinterpret_cast<HGDIOBJ>(answer), sizeof lb, &lb) == sizeof lb;
    if (bBrush && lb.lbStyle == BS_SOLID) {
        fill = true;
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
            if (!(bMarked && role == QPalette::Base))
                pal.setColor(role, ToQColor(lb.lbColor));
    } else if (bBrush && lb.lbStyle == BS_NULL && widget->inherits("QLineEdit")) {
        // A hollow brush paints no field: a read-only or disabled edit
        // shows its text on what lies behind it, as labels do.
        for (auto role : {QPalette::Window, QPalette::Base})
            pal.setColor(role, Qt::transparent);
    }
    // Only real changes: setting a palette schedules another paint.
    if (pal != widget->palette())
        widget->setPalette(pal);
    if (widget->autoFillBackground() != fill)
        widget->setAutoFillBackground(fill);
}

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

} // namespace stdctl

void RegisterStandardControls()
{
    using namespace stdctl;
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
