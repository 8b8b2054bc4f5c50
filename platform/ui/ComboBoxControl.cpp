/*
 * Implements the COMBOBOX window class on top of a QComboBox. CreateComboBox builds the widget
 * from the record's style and size and turns the user's actions into CBN_ notifications;
 * ComboBoxProc then answers the messages sent to that window. Each item carries its text bytes
 * under kTextRole and its data value under kDataRole, and the message code reads those roles, not
 * the displayed string. Changes to the list, the selection or the text made by messages run
 * through Quietly, apart from the user's own actions.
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
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

#include <cstring>

namespace platform::stdctl {

// COMBOBOX

QWidget* CreateComboBox(WindowRecord* rec)
{
    // The low two style bits hold the kind as a number. Every kind but CBS_DROPDOWNLIST gets a
    // line edit, so later code uses lineEdit() as its test for an editable box.
    auto* combo = new QComboBox;
    DWORD kind = rec->style & 0x3;
    combo->setEditable(kind != CBS_DROPDOWNLIST);
    // Without this, pressing Enter in the edit field would add the typed text as a new item; items
    // are meant to come from messages only.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // Must run before the record is shrunk below, since it needs the height of the dropped-down
    // list. At 16 pixels a row, a height of 100 shows 6 rows, and a height of 10 still shows 1.
    combo->setMaxVisibleItems(std::max(1, rec->height() / 16));
    if (combo->lineEdit()) {
        combo->lineEdit()->setText(Q(rec->text));
        combo->lineEdit()->setMaxLength(32767);
    }
    // The window of a drop-down combo box is as high as its selection field;
    // the template's height is the height of the dropped-down list.
    if (kind != CBS_SIMPLE)
        rec->resize(rec->width(), std::min(rec->height(), 21));
    // A notification handler may destroy the window, so the handlers hold a guarded pointer and
    // test it again before the second notification.
    QPointer<WindowRecord> guard(rec);
    // Qt emits activated for a choice by the user, not for setCurrentIndex, so CB_SETCURSEL does
    // not report back to the parent through here.
    QObject::connect(combo, qOverload<int>(&QComboBox::activated), combo, [guard](int) {
        if (guard && guard->alive) {
            Notify(guard, CBN_SELCHANGE);
            if (guard && guard->alive)
                Notify(guard, CBN_SELENDOK);
        }
    });
    if (combo->lineEdit()) {
        // textEdited is likewise emitted for typing and not for setText. CBN_EDITUPDATE goes out
        // before CBN_EDITCHANGE.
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
    // handled must come in as true: this function only ever clears it, to pass a message on. A
    // record without its QComboBox passes everything on.
    auto* combo = qobject_cast<QComboBox*>(rec->inner.data());
    if (!combo) {
        handled = false;
        return 0;
    }
    auto count = [combo] { return combo->count(); };
    auto textAt = [combo](int i) { return ItemText(combo->itemData(i, kTextRole)); };
    auto valid = [combo](int i) { return i >= 0 && i < combo->count(); };
    // In such a list the lParam of an added item is a value to keep, not a string to read.
    bool ownerData = IsOwnerDataList(rec->style, CBS_OWNERDRAWFIXED, CBS_OWNERDRAWVARIABLE, CBS_HASSTRINGS);
    switch (message) {
    case WM_SETTEXT:
        // A drop-down list answers CB_ERR, having no edit field to fill, although the record's
        // text is replaced first.
        rec->text = lParam ? CString(reinterpret_cast<LPCTSTR>(lParam)) : CString();
        if (combo->lineEdit()) {
            Quietly(rec, [&] { combo->lineEdit()->setText(Q(rec->text)); });
            return TRUE;
        }
        return CB_ERR;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        // Only brings the record's text up to date, from the edit field or the selected item, and
        // leaves the answer to whoever handles the message next. With no selection the text is
        // empty.
        rec->text = combo->lineEdit() ? C(combo->lineEdit()->text())
                                      : (combo->currentIndex() >= 0 ? textAt(combo->currentIndex()) : CString());
        handled = false;
        return 0;
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        CString text = ownerData || !lParam ? CString() : CString(reinterpret_cast<LPCTSTR>(lParam));
        int index;
        if (message == CB_INSERTSTRING) {
            // The cast to LONG brings back a negative index. Both -1 and an index beyond the end
            // append the item.
            index = static_cast<int>(static_cast<LONG>(wParam));
            if (index < 0 || index > combo->count())
                index = combo->count();
        } else {
            // CBS_SORT matters to CB_ADDSTRING alone; CB_INSERTSTRING keeps the place it was
            // given, even in a sorted list.
            index = (rec->style & CBS_SORT) && !ownerData ? SortedPosition(text, count, textAt) : combo->count();
        }
        // Kept because inserting the first item can make Qt select it and overwrite what the user
        // typed.
        QString editText = combo->lineEdit() ? combo->lineEdit()->text() : QString();
        Quietly(rec, [&] {
            combo->insertItem(index, Q(text));
            // The original bytes are stored beside the display string, so lengths and copies are
            // taken from them and not from converted text.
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
        // The answer is the number of items left, so 0 means the list is now empty and not an
        // error.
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
            // An index outside the list, -1 included, clears both the selection and the edit text.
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
        // Items without strings hand back their data value, so the caller's buffer must hold a
        // ULONG_PTR, 8 bytes on a 64-bit build.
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
        // A stored value of -1 cannot be told from CB_ERR.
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
        // CB_SELECTSTRING shares the non-exact search with CB_FINDSTRING. When nothing matches,
        // the selection stays as it was.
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
        // Zero asks for the largest limit, 32767, and a request of 40000 is cut to the same value.
        if (combo->lineEdit())
            combo->lineEdit()->setMaxLength(wParam ? std::min<int>(static_cast<int>(wParam), 32767) : 32767);
        return TRUE;
    case CB_SETEDITSEL:
        if (!combo->lineEdit())
            return CB_ERR;
        {
            // The words are read as signed. A start of -1 removes the selection; an end of -1
            // means the end of the text, so 1 and -1 on "hello" select 4 characters from position
            // 1.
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
        // With nothing selected, start and end are both the cursor position.
        int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
        int end = e->hasSelectedText() ? start + static_cast<int>(e->selectedText().size()) : start;
        // Either pointer may be null. The packed answer has 16 bits for each end, which the 32767
        // limit on typed text fits.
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
        // This is a lower bound for the list's width, not a fixed width; the answer simply repeats
        // the request.
        if (combo->view())
            combo->view()->setMinimumWidth(static_cast<int>(wParam));
        return static_cast<LRESULT>(wParam);
    case CB_GETITEMHEIGHT:
        // The same row height that CreateComboBox divides by; change the two together.
        return 16;
    case CB_SETITEMHEIGHT:
        return 0;
    case WM_GETDLGCODE:
        // Claims the arrow keys and characters from the dialog; DLGC_HASSETSEL is added only where
        // there is an edit field to select in.
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (combo->lineEdit() ? DLGC_HASSETSEL : 0);
    default:
        break;
    }
    handled = false;
    return 0;
}

} // namespace platform::stdctl
