/*
 * Implements the edit control over Qt: CreateEdit builds a QPlainTextEdit for ES_MULTILINE and a
 * QLineEdit otherwise, and EditProc translates edit messages into calls on whichever of the two
 * the record holds. Changes in the widget come back through its signals as EN_CHANGE. The live
 * text is in the widget, and the record's text is a copy refreshed when asked for. Both sides
 * share the record's style and its "brevalLimit" property, and text set inside Quietly raises no
 * notification from the signals.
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
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTextBlock>

#include <algorithm>
#include <cstring>

namespace platform::stdctl {

// ---------------------------------------------------------------------------
// EDIT

bool IsMultiLine(WindowRecord* rec) { return (rec->style & ES_MULTILINE) != 0; }

QWidget* CreateEdit(WindowRecord* rec)
{
    // The signal handlers hold the record through a QPointer, which turns null if the record is
    // destroyed before the widget.
    QPointer<WindowRecord> guard(rec);
    DWORD style = rec->style;
    Qt::Alignment align = (style & ES_RIGHT) ? Qt::AlignRight : (style & ES_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
    bool framed = (style & WS_BORDER) || (rec->exStyle & WS_EX_CLIENTEDGE);
    if (style & ES_MULTILINE) {
        auto* e = new QPlainTextEdit;
        e->setPlainText(ToEditorText(rec->text));
        e->setReadOnly((style & ES_READONLY) != 0);
        // Lines wrap at the widget's width unless the style asks for horizontal scrolling in
        // either form.
        bool wrap = !(style & ES_AUTOHSCROLL) && !(style & WS_HSCROLL);
        e->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        e->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        e->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        if (!framed)
            e->setFrameShape(QFrame::NoFrame);
        // Tab moves the focus on instead of being typed into the text, in keeping with the
        // WM_GETDLGCODE answer below.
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
    // The pattern also matches empty text, so the last digit can be deleted.
    if (style & ES_NUMBER)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
    // The same number EM_GETLIMITTEXT reports while no limit has been set.
    e->setMaxLength(32767);
    QObject::connect(e, &QLineEdit::textEdited, e, [guard, e](const QString& text) {
        // The limit holds for typing; text set by the program may be longer.
        QVariant limit = guard ? guard->property("brevalLimit") : QVariant();
        // Text past the limit is dropped from the end, wherever the typing happened. With a limit
        // of 5, typing X after "abc" in "abcde" gives "abcXde", which is cut to "abcXd". The caret
        // goes back to 4, since setText would leave it at the end.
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
        // Setting the changed text runs this handler again, and that inner pass finds nothing left
        // to change and sends EN_CHANGE. The return keeps the outer pass from sending a second
        // one: "ab" under ES_UPPERCASE becomes "AB" with one notification. Uppercase wins if both
        // styles are set.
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

// Reads the text from the widget, where typing lands first. The record's own copy answers while
// there is no widget.
CString EditText(WindowRecord* rec)
{
    if (auto* l = qobject_cast<QLineEdit*>(rec->inner.data()))
        return C(l->text());
    if (auto* p = qobject_cast<QPlainTextEdit*>(rec->inner.data()))
        return FromEditorText(p->toPlainText());
    return rec->text;
}

// Answers a message for the edit. A case that leaves handled alone has dealt with the message; one
// that clears it passes the message on. At most one of line and multi is set, and both are null
// without a widget, so the cases test them before use.
LRESULT EditProc(WindowRecord* rec, UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    auto* line = qobject_cast<QLineEdit*>(rec->inner.data());
    auto* multi = qobject_cast<QPlainTextEdit*>(rec->inner.data());
    switch (message) {
    case WM_SETTEXT: {
        rec->text = lParam ? CString(reinterpret_cast<LPCTSTR>(lParam)) : CString();
        // Quiet, so that the widget's signals neither notify nor change the case of the program's
        // text. The single-line notification is sent once, after the block.
        Quietly(rec, [&] {
            if (line) {
                // Text the program sets stays whole, however long (a name a
                // course gives); typing adds no more than the usual limit.
                const QString text = Q(rec->text);
                const QVariant limit = rec->property("brevalLimit");
                const int nTyped = limit.isValid() ? std::max(32767, limit.toInt()) : 32767;
                // The maximum is set before the text because QLineEdit cuts what it is given to
                // its maximum. With a limit of 10 and a text of 40000 characters the maximum
                // becomes 40000; a later short text brings it back to 32767.
                line->setMaxLength(std::max<int>(nTyped, static_cast<int>(text.size())));
                line->setText(text);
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
        // Typing does not touch the record's copy, so it is brought up to date before the message
        // is passed on.
        rec->text = EditText(rec);
        handled = false;
        return 0;
    case EM_SETSEL: {
        // Through LONG, a start of -1 sent as an unsigned WPARAM is negative again; it asks to
        // drop the selection.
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
        // A negative end means the end of the text. With 5 characters, 0 and -1 select 0 to 5,
        // while 9 and 20 both come down to 5 and just place the caret there.
        if (end < 0 || end > len)
            end = len;
        start = std::min(start, len);
        if (line) {
            line->setSelection(start, end - start);
        } else if (multi) {
            // textCursor() returns a copy, so the new selection takes effect once setTextCursor
            // hands it back.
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
            // QLineEdit gives -1 as the selection start when nothing is selected, so the caret
            // position serves as both ends.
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
        // The packed result keeps the low 16 bits of each end: 70000 comes back as 4464. The
        // optional DWORDs above carry the whole position.
        return MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
    }
    case EM_LIMITTEXT: {
        // Zero asks for no practical limit. The number is kept on the record, where the typing
        // handler and WM_SETTEXT look it up.
        int limit = wParam ? static_cast<int>(wParam) : 0x7FFFFFFE;
        rec->setProperty("brevalLimit", limit);
        // A limit past the box's usual length lets typing and pasting
        // reach it (below that, typed text is cut to the limit as it comes).
        if (line && limit > line->maxLength())
            line->setMaxLength(limit);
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
        // The record's style follows the widget, so code that reads the style sees the current
        // state.
        rec->style = wParam ? (rec->style | ES_READONLY) : (rec->style & ~ES_READONLY);
        return TRUE;
    case EM_REPLACESEL: {
        // A null text deletes the selection. This is not done quietly, so a change is reported by
        // the widget's textChanged signal.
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
        // Lines are text blocks, those ended by a line break; a long line that wraps on screen
        // counts once, and an empty text has one line.
        return multi ? multi->document()->blockCount() : 1;
    case EM_LINEINDEX: {
        if (!multi)
            return 0;
        int lineNo = static_cast<int>(static_cast<LONG>(wParam));
        // A negative number means the line that holds the caret.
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
        // The search for the previous break starts one before the position, so that a position on
        // a '\n' still belongs to the line it ends. In "ab\r\ncde", position 5 finds the '\n' at
        // 3; the line starts at 4, runs to the end at 7 and has length 3.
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
        // The buffer arrives with its capacity in its first two bytes, which must be read before
        // the text overwrites them.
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
        // A longer line is cut to the capacity and no null is added: "abcdef" into a capacity of 4
        // stores "abcd" and returns 4.
        int n = std::min<int>(l.GetLength(), max);
        std::memcpy(buf, l.GetString(), static_cast<size_t>(n));
        return n;
    }
    case EM_SETPASSWORDCHAR:
        // Any nonzero character turns on Qt's own masking. The character itself is not kept, which
        // is why EM_GETPASSWORDCHAR answers with '*'.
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
    // Removing text through the copied cursor edits the document itself, so the cursor need not be
    // handed back.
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
        // The block at the viewport's top left corner, counted in text blocks as in
        // EM_GETLINECOUNT.
        return multi ? multi->cursorForPosition(QPoint(0, 0)).blockNumber() : 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // A multi-line edit claims all keys except those the dialog needs: Escape, Tab, and Return
        // unless ES_WANTRETURN is set. Without a message to judge by, it claims them all.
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
    // The focus messages notify and then fall out of the switch with handled cleared, so their
    // further handling still takes place.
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

} // namespace platform::stdctl
