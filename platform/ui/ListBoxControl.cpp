/*
 * Builds the Qt list widget behind a LISTBOX window and answers the LB_ messages from it.
 * CreateListBox turns the style bits into widget settings and the widget's signals into LBN_
 * notifications; ListBoxProc later finds the widget through the window record. An item keeps its
 * text as bytes in kTextRole and its number in kDataRole, beside the converted text it displays.
 * Handlers that insert, remove or select items work inside Quietly, and the selection signal is
 * not passed on while IsQuiet holds. Tab stops are a property of the record, written by a message
 * and read by the delegate when it measures and paints.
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
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cstring>

namespace platform::stdctl {

// LISTBOX

namespace {

// The property of the window record that holds the stops as a QList<int> in dialog units.
const char* const kTabStops = "brevalTabStops";

// Tab stops in pixels: none set means every 32 dialog units; one means
// every that many; more are the stops themselves, each past the last.
QList<qreal> TabPositions(WindowRecord* rec, qreal width)
{
    QList<int> units;
    const QVariant v = rec->property(kTabStops);
    if (v.isValid())
        units = v.value<QList<int>>();
    // Covers both a list that was never given stops and one whose stops were reset with a count of
    // 0.
    if (units.isEmpty())
        units = {32};
    QList<qreal> out;
    if (units.size() == 1) {
        // A step of at least 1 pixel keeps the loop moving, and 512 stops bound it. If 32 units
        // come to 56 pixels, a width of 200 gives stops at 56, 112 and 168.
        const int step = std::max(1, DialogUnitsToPixelsX(std::max(1, units.front())));
        for (qreal x = step; x < width && out.size() < 512; x += step)
            out.append(x);
        return out;
    }
    qreal last = 0;
    for (int u : units) {
        const qreal x = DialogUnitsToPixelsX(u);
        // Leaves out stops that do not lie past the one before, and any at 0 or below: from 40,
        // 30, 80 the stops of 40 and 80 remain.
        if (x > last)
            out.append(last = x);
    }
    return out;
}

// Draws an item's text with the list's tab stops, so that tabbed columns
// line up as the program laid them out.
class TabbedItemDelegate : public QStyledItemDelegate {
public:
    TabbedItemDelegate(WindowRecord* rec, QObject* parent) : QStyledItemDelegate(parent), m_rec(rec) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // Items without a tab need no stops and take the standard path.
        if (!m_rec || !text.contains(QLatin1Char('\t'))) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // With the text removed, the style draws the item's background, selection and focus;
        // otherwise the text would appear twice, once without the stops.
        opt.text.clear();
        const QWidget* w = opt.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, w);
        QTextOption to(Qt::AlignLeft | Qt::AlignVCenter);
        to.setWrapMode(QTextOption::NoWrap);
        // The stops run 4096 pixels past the cell, so tabs in a line wider than the cell still
        // find one.
        to.setTabArray(TabPositions(m_rec, std::max(r.width(), 1) + 4096.0));
        painter->save();
        // The style no longer picks the text colour, so it is chosen here from the item's enabled
        // and selected state.
        const bool selected = opt.state & QStyle::State_Selected;
        painter->setPen(opt.palette.color(opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
                                          selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(opt.font);
        painter->drawText(QRectF(r), text, to);
        painter->restore();
    }
    // Measures a tabbed item by laying it out as one very wide line with the same stops, so the
    // width takes in the gaps the tabs make. The result is never narrower than the standard hint:
    // a natural width of 150 asks for at least 158.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        if (m_rec && opt.text.contains(QLatin1Char('\t'))) {
            QTextOption to;
            to.setTabArray(TabPositions(m_rec, 65536.0));
            // The width of the laid-out line, tabs included.
            QTextLayout layout(opt.text, opt.font);
            layout.setTextOption(to);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            if (line.isValid())
                line.setLineWidth(65536.0);
            layout.endLayout();
            if (line.isValid())
                s.setWidth(std::max(s.width(), static_cast<int>(line.naturalTextWidth()) + 8));
        }
        return s;
    }

private:
    // Becomes null when the record is destroyed, after which items are drawn and measured the
    // standard way.
    QPointer<WindowRecord> m_rec;
};

} // namespace

QWidget* CreateListBox(WindowRecord* rec)
{
    auto* list = new QListWidget;
    DWORD style = rec->style;
    // The order decides between combined bits: LBS_NOSEL wins over the others, and LBS_EXTENDEDSEL
    // over LBS_MULTIPLESEL.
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
    // The view does not own its delegate, so the list is made its parent and frees it.
    if (style & LBS_USETABSTOPS)
        list->setItemDelegate(new TabbedItemDelegate(rec, list));
    if (style & LBS_MULTICOLUMN) {
        // Items fill a column top to bottom, then the next one to the right;
        // the list scrolls sideways.
        list->setFlow(QListView::TopToBottom);
        list->setWrapping(true);
        list->setResizeMode(QListView::Adjust);
        // Replaces the setting made from WS_VSCROLL above; the sideways bar still depends on
        // WS_HSCROLL.
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // The handlers may run while the window is going away, so they hold a pointer that turns null
    // with the record and check alive as well.
    QPointer<WindowRecord> guard(rec);
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [guard]() {
        if (guard && guard->alive && !IsQuiet(guard) && (guard->style & LBS_NOTIFY))
            Notify(guard, LBN_SELCHANGE);
    });
    // A double click comes from the user's mouse and not from a message handled here, so there is
    // no IsQuiet check.
    QObject::connect(list, &QListWidget::itemDoubleClicked, list, [guard]() {
        if (guard && guard->alive && (guard->style & LBS_NOTIFY))
            Notify(guard, LBN_DBLCLK);
    });
    return list;
}

// Handlers return their result directly. The function only ever sets handled to false, for a
// message it does not know or a missing list widget, so the caller must pass it in as true.
LRESULT ListBoxProc(WindowRecord* rec, UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    auto* list = qobject_cast<QListWidget*>(rec->inner.data());
    if (!list) {
        handled = false;
        return 0;
    }
    auto count = [list] { return list->count(); };
    // Reads the stored bytes and not the displayed text, so the program gets back the characters
    // it gave.
    auto textAt = [list](int i) { return ItemText(list->item(i)->data(kTextRole)); };
    // In such a list lParam is the item's own number and not a string, so it must not be read as a
    // pointer to text.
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
            // The cast to LONG brings back a negative index. Anything outside the list appends:
            // with 3 items, -1 and 9 both give index 3.
            index = static_cast<int>(static_cast<LONG>(wParam));
            if (index < 0 || index > list->count())
                index = list->count();
        } else {
            // LB_ADDSTRING alone honours LBS_SORT; LB_INSERTSTRING puts the item where the program
            // asked.
            index = (rec->style & LBS_SORT) && !ownerData ? SortedPosition(text, count, textAt) : list->count();
        }
        auto* item = new QListWidgetItem(Q(text));
        item->setData(kTextRole, QByteArray(text.GetString(), text.GetLength()));
        // Items with text start with data 0 until LB_SETITEMDATA sets it.
        item->setData(kDataRole, static_cast<qulonglong>(ownerData ? static_cast<ULONG_PTR>(lParam) : 0));
        Quietly(rec, [&] { list->insertItem(index, item); });
        return index;
    }
    case LB_DELETESTRING: {
        int i = static_cast<int>(static_cast<LONG>(wParam));
        if (!valid(i))
            return LB_ERR;
        // takeItem hands the item over to the caller, so it is deleted here. The result is the
        // number of items left.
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
            // Without text the buffer receives the item's number itself, and the result is its
            // size in bytes, 8 in a 64-bit program.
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
        // With multiple selection this is the caret's row, or 0 when there is none. A
        // single-selection list goes by the selected item instead, because the caret can move
        // without selecting.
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
                // Clearing the selection leaves the current row in place, so that is dropped
                // separately. An index of -1 ends here and returns LB_ERR although the selection
                // was cleared.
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
        // The index is in lParam and the flag in wParam; a negative index changes every item.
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
        // LB_SELITEMRANGE carries the flag in wParam and both indexes in lParam, so 1 and
        // 0x00050002 select items 2 to 5. LB_SELITEMRANGEEX carries one index in each parameter.
        int first = message == LB_SELITEMRANGE ? LOWORD(static_cast<DWORD_PTR>(lParam)) : static_cast<int>(wParam);
        int last = message == LB_SELITEMRANGE ? HIWORD(static_cast<DWORD_PTR>(lParam)) : static_cast<int>(lParam);
        // Must be settled before the swap, since for LB_SELITEMRANGEEX the order of the indexes is
        // the flag: 2, 5 selects items 2 to 5, and 5, 2 deselects them.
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
        // Fills in rising order of index and stops at the caller's limit, so the buffer is not
        // overrun; with no buffer the items are still counted up to that limit.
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
        // With multiple selection the match is returned but not selected.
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
        // Probes a point just inside the top left corner of the visible area; with no item there
        // the answer is 0.
        QListWidgetItem* top = list->itemAt(2, 2);
        return top ? list->row(top) : 0;
    }
    case LB_SETHORIZONTALEXTENT:
        rec->setProperty("brevalExtent", static_cast<int>(wParam));
        return 0;
    case LB_GETHORIZONTALEXTENT:
        return rec->property("brevalExtent").toInt();
    case LB_SETTABSTOPS: {
        if (!(rec->style & LBS_USETABSTOPS))
            return FALSE;
        QList<int> stops;
        const int n = static_cast<int>(wParam);
        const auto* in = reinterpret_cast<const int*>(lParam);
        // One stop means a spacing, which needs a value to read. A count of 0 may come without an
        // array and stores an empty list, the default spacing.
        if (n == 1 && !in)
            return FALSE;
        for (int i = 0; in && i < n && i < 256; ++i)
            stops.append(in[i]);
        rec->setProperty(kTabStops, QVariant::fromValue(stops));
        // Item widths depend on the stops, so the items are laid out anew before the repaint.
        list->doItemsLayout();
        list->viewport()->update();
        return TRUE;
    }
    case LB_GETITEMHEIGHT:
        return list->count() ? list->sizeHintForRow(0) : 13;
    case LB_SETITEMHEIGHT:
        return 0;
    case LB_GETITEMRECT: {
        int i = static_cast<int>(wParam);
        if (!valid(i) || !lParam)
            return LB_ERR;
        // The rectangle is relative to the scrolled viewport and is moved into the window's
        // coordinates. QRect's right and bottom are the last pixels inside and RECT's lie one past
        // them, hence the + 1: an item 100 wide at 0 has right() 99 and gives 100.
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
        // NoUpdate moves the caret and leaves the selection as it is.
        Quietly(rec, [&] { list->setCurrentRow(i, QItemSelectionModel::NoUpdate); });
        return 0;
    }
    case LB_GETCARETINDEX:
        return list->currentRow();
    case WM_GETDLGCODE:
        // Asks the dialog to leave arrow keys and typed characters to the list.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default:
        handled = false;
        break;
    }
    return result;
}

} // namespace platform::stdctl
