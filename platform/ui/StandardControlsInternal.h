// What the standard control classes share: text conversions, the parent's
// notifications and colours, owner drawing, the list string handling, and
// each class's creator and message procedure. Private to the platform.
#pragma once

#include "platform/core/String.h"
#include "platform/richtext/TextLetters.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/WindowRecord.h"

#include <QColor>
#include <QString>
#include <QVariant>

class CWnd;
class QWidget;

namespace platform::stdctl {

QString Q(const CString& s);
CString C(const QString& s);
// "\r\n" in the program's text, "\n" in a Qt multi-line editor.
QString ToEditorText(const CString& s);
CString FromEditorText(const QString& s);
// A static's text without the mnemonic marks the platform draws as
// underlines ("&&" is a literal ampersand).
QString WithoutPrefix(const CString& s);

CWnd* ParentWnd(WindowRecord* rec);
void Notify(WindowRecord* rec, UINT code);

inline const char kProgrammatic[] = "brevalProgrammatic";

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
bool IsQuiet(WindowRecord* rec);

LRESULT CopyText(const CString& text, WPARAM cch, LPARAM buffer);
QColor ToQColor(COLORREF c);
// The parent's colour hook (WM_CTLCOLOR...) applied to the widget.
void ApplyParentColors(WindowRecord* rec, QWidget* widget, UINT message);
// Asks the parent for colours each time the widget paints.
QWidget* WithColorHook(WindowRecord* rec, QWidget* widget, UINT message);
// Owner-drawn buttons and statics paint through the parent's WM_DRAWITEM.
void PaintOwnerDrawn(WindowRecord* rec, UINT ctlType, UINT state);

// ---------------------------------------------------------------------------
// LISTBOX and COMBOBOX share their string handling.

inline constexpr int kTextRole = Qt::UserRole + 1;
inline constexpr int kDataRole = Qt::UserRole + 2;

inline CString ItemText(const QVariant& v) { return CString(v.toByteArray().toStdString()); }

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
        // Letter case is ignored in every script, also in characters held
        // as escapes ("курс" finds "Курс").
        if (exact ? item.CompareNoCase(text) == 0 : platform::StartsWithNoCase(item.str(), text.str()))
            return i;
    }
    return -1;
}

inline bool IsOwnerDataList(DWORD style, DWORD ownerFixed, DWORD ownerVariable, DWORD hasStrings)
{
    return (style & (ownerFixed | ownerVariable)) && !(style & hasStrings);
}

// The classes.
UINT ButtonType(WindowRecord* rec);
bool IsPushType(UINT t);
QWidget* CreateButton(WindowRecord* rec);
LRESULT ButtonProc(WindowRecord* rec, UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
QWidget* CreateEdit(WindowRecord* rec);
LRESULT EditProc(WindowRecord* rec, UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
QWidget* CreateStatic(WindowRecord* rec);
LRESULT StaticProc(WindowRecord* rec, UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
QWidget* CreateListBox(WindowRecord* rec);
LRESULT ListBoxProc(WindowRecord* rec, UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
QWidget* CreateComboBox(WindowRecord* rec);
LRESULT ComboBoxProc(WindowRecord* rec, UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
QWidget* CreateScrollBar(WindowRecord* rec);
LRESULT ScrollBarProc(WindowRecord* rec, UINT message, WPARAM wParam, LPARAM lParam, bool& handled);

} // namespace platform::stdctl
