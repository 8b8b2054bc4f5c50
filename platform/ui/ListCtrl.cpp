/*
 * Puts the CListCtrl interface on top of a Qt tree widget used as a flat list, one top-level item
 * per row. CListCtrl methods look the widget up by window handle through View and work on its
 * items, whose column 0 carries the application value, image index and last reported state in
 * custom roles. User actions arrive as Qt signals, and SyncStates and SyncCheck compare the live
 * state with the stored one and send the differences through SendNotify. Code that changes items
 * raises m_quiet meanwhile, so half-made changes are not reported. Label editing runs from the
 * delegate through AskBegin and EndEdit, where the parent can refuse it.
 */
#include "platform/ui/ListCtrl.h"

#include "platform/ui/CommonControlsInternal.h"
#include "platform/ui/ImageList.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>

namespace platform {

class ListViewWidget;

namespace {

constexpr int kDataRole = Qt::UserRole;      // LPARAM
constexpr int kImageRole = Qt::UserRole + 1; // image index
// SyncStates and SyncCheck report the difference between this value and StateOf, and SortItems
// restores the selection from it, so it must be updated together with each report.
constexpr int kStateRole = Qt::UserRole + 2; // last notified state bits
constexpr int kExtraRole = Qt::UserRole + 3; // other state bits (cut, drop)

// Ties Qt's in-place editor to the notifications of the list: creating an editor asks the parent
// through AskBegin, and committing it goes through EndEdit before the model is touched.
class LabelDelegate : public QStyledItemDelegate {
public:
    explicit LabelDelegate(ListViewWidget* view);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    // What a cell lays out, for its size and its painting: no more of its
    // text than a line on any screen holds. The item keeps the text whole
    // (an answer list is the edit box of its answers), and a text of
    // hundreds of thousands of characters costs what its shown part costs.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    ListViewWidget* m_view;
};

// More characters than the widest screen shows on one line.
constexpr qsizetype kLaidOutChars = 4096;

} // namespace

// The Qt side of the control. It turns signals into notifications and keeps the state that the
// CListCtrl methods read and write directly, so its members are public.
class ListViewWidget : public QTreeWidget {
public:
    ListViewWidget(WindowRecord* rec) : QTreeWidget(nullptr), m_rec(rec)
    {
        setRootIsDecorated(false);
        // Qt then takes one height for all rows. GetCountPerPage and Scroll rely on the same rule
        // when they measure row 0 and use its height for the rest.
        setUniformRowHeights(true);
        setAllColumnsShowFocus(true);
        setItemsExpandable(false);
        setColumnCount(1);
        // A view does not own its delegate; passing this makes the view its QObject parent, which
        // deletes it together with the view.
        setItemDelegate(new LabelDelegate(this));
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        ApplyStyle();
        // Selection and current item change through separate signals, and one click can raise
        // both. Both lead to the same comparison, so the second finds nothing new to report.
        connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { SyncStates(); });
        connect(this, &QTreeWidget::currentItemChanged, this, [this] { SyncStates(); });
        // itemChanged fires for a change of text, icon or custom data as well; SyncCheck sorts out
        // the calls where the check box really changed.
        connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
            if (column == 0)
                SyncCheck(item);
        });
        connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
            SendActivate(NM_CLICK, item, column);
        });
        connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int column) {
            SendActivate(NM_DBLCLK, item, column);
        });
        // A column click belongs to no row, so iItem is -1 and the column travels in iSubItem.
        connect(header(), &QHeaderView::sectionClicked, this, [this](int section) {
            NMLISTVIEW nm{};
            nm.iItem = -1;
            nm.iSubItem = section;
            SendNotify(m_rec, LVN_COLUMNCLICK, &nm.hdr);
        });
        connect(itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
                [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                    // A cancelled edit never reaches setModelData, so it is reported from here.
                    // After a commit EndEdit has already set m_editItem to -1, which keeps the
                    // same edit from being reported twice.
                    if (hint == QAbstractItemDelegate::RevertModelCache && m_editItem >= 0)
                        EndEdit(nullptr);
                });
    }

    WindowRecord* m_rec;
    DWORD m_exStyle = 0;
    HIMAGELIST m_small = nullptr;
    HIMAGELIST m_normal = nullptr;
    HIMAGELIST m_state = nullptr;
    // A count, not a flag, because uses nest: SetItemState for all items raises it and then calls
    // itself per row, which raises it again. Reports stay off until the outermost user lowers it,
    // so each raise needs its matching decrement.
    int m_quiet = 0;
    // Row whose label is being edited, or -1. AskBegin sets it, EndEdit clears it, and
    // ListViewProc reads it to decide who gets the keys.
    int m_editItem = -1;
    // Set by SetItemState when it selects a row and by SetSelectionMark. DeleteItem resets it to
    // -1 when it would point past the last row.
    int m_selectionMark = -1;
    COLORREF m_bk = CLR_NONE;

    // Translates the window style and m_exStyle into Qt settings. It sets each option both ways,
    // so it can be run again after any style change: the constructor, WM_STYLECHANGED and
    // SetExtendedStyle all use it.
    void ApplyStyle()
    {
        DWORD style = m_rec->style;
        // The view type is a number in a two-bit field, not a flag. LVS_LIST is 3 and LVS_REPORT
        // is 1, so testing the LVS_REPORT bit alone would take a list view for a report view.
        bool report = (style & LVS_TYPEMASK) == LVS_REPORT;
        setHeaderHidden(!report || (style & LVS_NOCOLUMNHEADER));
        header()->setSectionsClickable(!(style & LVS_NOSORTHEADER));
        setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                 : QAbstractItemView::ExtendedSelection);
        // Items carry the editable flag whatever the style says; these triggers decide whether the
        // user can start an edit. BeginEditOf calls editItem directly and does not depend on them.
        setEditTriggers((style & LVS_EDITLABELS) ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                                                 : QAbstractItemView::NoEditTriggers);
        if (m_exStyle & LVS_EX_GRIDLINES)
            setStyleSheet("QTreeView::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }");
        else
            setStyleSheet(QString());
    }

    // Bounds-checked lookup: an index below 0 or past the end gives null, which callers use as
    // their test for a bad row number.
    QTreeWidgetItem* Item(int i) const { return i >= 0 && i < topLevelItemCount() ? topLevelItem(i) : nullptr; }

    // Builds the state bits from what Qt holds now, while kStateRole holds what was last reported.
    // Selection and focus come from the view, cut, drop and overlay bits from kExtraRole, and the
    // check mark becomes a state image.
    UINT StateOf(QTreeWidgetItem* item) const
    {
        UINT s = 0;
        if (item->isSelected())
            s |= LVIS_SELECTED;
        if (currentItem() == item)
            s |= LVIS_FOCUSED;
        s |= item->data(0, kExtraRole).toUInt();
        if (m_exStyle & LVS_EX_CHECKBOXES)
            s |= INDEXTOSTATEIMAGEMASK(item->checkState(0) == Qt::Checked ? 2 : 1);
        return s;
    }

    void NotifyChanged(int index, UINT oldState, UINT newState)
    {
        QTreeWidgetItem* item = Item(index);
        NMLISTVIEW nm{};
        nm.iItem = index;
        nm.uChanged = LVIF_STATE;
        nm.uOldState = oldState;
        nm.uNewState = newState;
        // The row is looked up afresh by index, since an earlier handler may have removed it; in
        // that case the parent gets 0 as the value.
        nm.lParam = item ? static_cast<LPARAM>(item->data(0, kDataRole).toLongLong()) : 0;
        SendNotify(m_rec, LVN_ITEMCHANGED, &nm.hdr);
    }

    // Compares every item's selection and focus with what the parent was
    // told last and reports the differences.
    void SyncStates()
    {
        if (m_quiet)
            return;
        // Changes are gathered first and sent afterwards. Handlers may insert, delete or select
        // rows, which would upset a loop still walking the items.
        std::vector<std::tuple<int, UINT, UINT>> changes;
        for (int i = 0; i < topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = topLevelItem(i);
            UINT now = StateOf(item);
            UINT was = item->data(0, kStateRole).toUInt();
            if ((now & (LVIS_SELECTED | LVIS_FOCUSED)) != (was & (LVIS_SELECTED | LVIS_FOCUSED))) {
                // The new bits are stored before anything is sent, so a handler that triggers
                // SyncStates again does not see the same change twice. Check bits are left alone,
                // as they belong to SyncCheck.
                item->setData(0, kStateRole, (was & ~(LVIS_SELECTED | LVIS_FOCUSED)) | (now & (LVIS_SELECTED | LVIS_FOCUSED)));
                changes.emplace_back(i, was, now);
            }
        }
        // Items losing their state are reported before those gaining it.
        std::stable_sort(changes.begin(), changes.end(), [](const auto& a, const auto& b) {
            // With the selection moving from row 3 to row 1, the loop collects row 1 (gaining)
            // before row 3 (losing). The keys are LVIS_SELECTED and 0, so row 3 is sent first; the
            // stable sort keeps row order within each group.
            return (std::get<2>(a) & LVIS_SELECTED) < (std::get<2>(b) & LVIS_SELECTED);
        });
        // A handler may destroy the window and this widget with it. The token outlives both, so it
        // can be tested after each notification before any member is touched.
        auto alive = m_rec->wnd ? m_rec->wnd->GetAliveToken() : nullptr;
        for (auto& [i, was, now] : changes) {
            NotifyChanged(i, was, now);
            if (alive && !*alive)
                return;
        }
    }

    // Reports a check box change, comparing only the state image bits with those last reported.
    // With row was = 0x1000 and the box now checked, nowCheck is 0x2000, so the new value is
    // stored and sent.
    void SyncCheck(QTreeWidgetItem* item)
    {
        if (m_quiet || !(m_exStyle & LVS_EX_CHECKBOXES))
            return;
        UINT was = item->data(0, kStateRole).toUInt();
        UINT nowCheck = INDEXTOSTATEIMAGEMASK(item->checkState(0) == Qt::Checked ? 2 : 1);
        if ((was & LVIS_STATEIMAGEMASK) == nowCheck)
            return;
        // Stored before notifying, because setData itself raises itemChanged and leads back into
        // this method; the nested call then finds equal bits and returns.
        item->setData(0, kStateRole, (was & ~LVIS_STATEIMAGEMASK) | nowCheck);
        NotifyChanged(indexOfTopLevelItem(item), was, (was & ~LVIS_STATEIMAGEMASK) | nowCheck);
    }

    void SendActivate(UINT code, QTreeWidgetItem* item, int column)
    {
        NMITEMACTIVATE nm{};
        nm.iItem = item ? indexOfTopLevelItem(item) : -1;
        nm.iSubItem = column;
        // The Qt click signals carry no position, so the cursor is read at this moment and
        // converted to the coordinates of the control window, which is what ptAction holds.
        QPoint p = viewport()->mapTo(m_rec, viewport()->mapFromGlobal(QCursor::pos()));
        nm.ptAction = POINT{p.x(), p.y()};
        if (item)
            nm.lParam = static_cast<LPARAM>(item->data(0, kDataRole).toLongLong());
        SendNotify(m_rec, code, &nm.hdr);
    }

    // Draws from the small image list when one is set and otherwise from the normal one. An index
    // that yields no picture clears the icon.
    void SetIconOf(QTreeWidgetItem* item)
    {
        int image = item->data(0, kImageRole).toInt();
        HIMAGELIST list = m_small ? m_small : m_normal;
        QImage pic = ImageListPicture(list, image);
        item->setIcon(0, pic.isNull() ? QIcon() : QIcon(QPixmap::fromImage(pic)));
        // The icon size belongs to the whole view, not to a row, so the last picture applied
        // decides it. GetItemRect and HitTest use this size to tell icon from label.
        if (!pic.isNull())
            setIconSize(pic.size());
    }

    void RefreshIcons()
    {
        for (int i = 0; i < topLevelItemCount(); ++i)
            SetIconOf(topLevelItem(i));
    }

    // Opens the editor from code. editItem leads to the delegate's createEditor and from there to
    // AskBegin, so the parent is asked here just as for an edit the user starts.
    void BeginEditOf(int index)
    {
        QTreeWidgetItem* item = Item(index);
        if (!item)
            return;
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        scrollToItem(item);
        editItem(item, 0);
    }

    // LVN_BEGINLABELEDIT: TRUE from the parent forbids editing.
    bool AskBegin(int index)
    {
        QTreeWidgetItem* item = Item(index);
        if (!item)
            return false;
        // The text is lent to the parent for the duration of the call: pszText points into the
        // local string, which goes away when this method returns.
        NMLVDISPINFO nm{};
        CString text = FromQ(item->text(0));
        nm.item.mask = LVIF_TEXT | LVIF_PARAM;
        nm.item.iItem = index;
        nm.item.pszText = const_cast<LPSTR>(text.GetString());
        nm.item.lParam = static_cast<LPARAM>(item->data(0, kDataRole).toLongLong());
        if (SendNotify(m_rec, LVN_BEGINLABELEDIT, &nm.hdr))
            return false;
        // Set once the parent has agreed. From here until EndEdit the control claims all keys for
        // the editor.
        m_editItem = index;
        return true;
    }

    // LVN_ENDLABELEDIT: a NULL text reports a cancelled edit; TRUE from the
    // parent keeps the new text.
    bool EndEdit(const CString* newText)
    {
        int index = m_editItem;
        // Cleared before the parent is told, so anything the handler sets off, such as the editor
        // closing, no longer counts as an open edit and sends no second LVN_ENDLABELEDIT.
        m_editItem = -1;
        QTreeWidgetItem* item = Item(index);
        NMLVDISPINFO nm{};
        nm.item.mask = LVIF_TEXT | LVIF_PARAM;
        nm.item.iItem = index;
        CString copy = newText ? *newText : CString();
        nm.item.pszText = newText ? const_cast<LPSTR>(copy.GetString()) : nullptr;
        nm.item.lParam = item ? static_cast<LPARAM>(item->data(0, kDataRole).toLongLong()) : 0;
        // Both conditions are needed: the parent's TRUE has no meaning for a cancelled edit, where
        // there is no text to keep.
        return SendNotify(m_rec, LVN_ENDLABELEDIT, &nm.hdr) != 0 && newText != nullptr;
    }

protected:
    // The parent hears of the key before the list acts on it. Keys without a virtual key code skip
    // the notification and go straight to Qt.
    void keyPressEvent(QKeyEvent* event) override
    {
        NMLVKEYDOWN nm{};
        nm.wVKey = static_cast<WORD>(VirtualKeyFromQt(event->key()));
        if (nm.wVKey) {
            // The handler may close the window on a key, and passing the event on to the base
            // class would then use a deleted widget.
            auto alive = m_rec->wnd ? m_rec->wnd->GetAliveToken() : nullptr;
            SendNotify(m_rec, LVN_KEYDOWN, &nm.hdr);
            if (alive && !*alive)
                return;
        }
        QTreeWidget::keyPressEvent(event);
    }
};

namespace {

LabelDelegate::LabelDelegate(ListViewWidget* view) : QStyledItemDelegate(view), m_view(view) {}

QWidget* LabelDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Labels are the text of column 0, so other columns get no editor. The column is tested first,
    // which keeps the parent from being asked about an edit that cannot happen. A null editor
    // tells Qt not to edit.
    if (index.column() != 0 || !m_view->AskBegin(index.row()))
        return nullptr;
    return LabelEditorForWholeText(QStyledItemDelegate::createEditor(parent, option, index), index);
}

void LabelDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->text.size() > kLaidOutChars) {
        qsizetype nCut = kLaidOutChars;
        // Characters outside the basic plane take two QChars. If the one at index 4095 is the
        // first half of such a pair, the cut moves to 4095 characters, so no half character is
        // laid out.
        if (option->text.at(nCut - 1).isHighSurrogate())
            --nCut;
        option->text.truncate(nCut);
    }
}

void LabelDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    // With no edit open, the commit has already been reported, and a second pass must not notify
    // the parent again.
    if (!line || m_view->m_editItem < 0)
        return;
    CString text = FromQ(line->text());
    // The model is written only when the parent accepts the new text; otherwise the item keeps its
    // old label.
    if (m_view->EndEdit(&text))
        model->setData(index, line->text(), Qt::EditRole);
}

} // namespace

QWidget* CreateListViewWidget(WindowRecord* rec)
{
    return new ListViewWidget(rec);
}

// Answers the dialog code query during a label edit and refreshes the Qt settings after a style
// change. The style change leaves handled at false, so it is acted upon without being claimed.
LRESULT ListViewProc(WindowRecord* rec, UINT message, WPARAM, LPARAM, bool& handled)
{
    handled = false;
    // While a label is typed in place every key is the editor's: Enter and
    // Escape end the editing, not the dialog around the list.
    if (message == WM_GETDLGCODE)
        if (auto* v = ControlWidget<ListViewWidget>(rec); v && v->m_editItem >= 0) {
            handled = true;
            return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS;
        }
    if (message == WM_STYLECHANGED)
        if (auto* v = ControlWidget<ListViewWidget>(rec))
            v->ApplyStyle();
    return 0;
}

} // namespace platform

using platform::ListViewWidget;
using platform::kDataRole;
using platform::kImageRole;
using platform::kStateRole;
using platform::kExtraRole;

namespace {
// Finds the Qt widget behind a control. The result is null when there is none, for instance before
// Create, and the methods below test for that and return their failure value.
ListViewWidget* View(const CListCtrl* c)
{
    return platform::ControlWidget<ListViewWidget>(c->GetSafeHwnd());
}
} // namespace

CListCtrl::CListCtrl()
{
    platform::RegisterCommonControls();
}

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("SysListView32", nullptr, dwStyle, rect, pParentWnd, nID);
}

int CListCtrl::InsertColumn(int nCol, const LVCOLUMN* pColumn)
{
    ListViewWidget* v = View(this);
    if (!v || !pColumn)
        return -1;
    QTreeWidgetItem* header = v->headerItem();
    // The number of columns the application inserted is kept as a widget property, because the
    // tree itself has one column from the start and columnCount cannot tell zero from one. An
    // unset property reads as 0.
    int existing = v->property("brevalColumns").toInt();
    // Positions out of range are moved to the nearest valid one, so the column may land elsewhere
    // than asked; the return value tells where.
    nCol = std::clamp(nCol, 0, existing);
    int columns = existing + 1;
    // Shift the texts of the items and of the header one column right.
    if (existing > 0) {
        v->setColumnCount(columns);
        // Runs from right to left so each column is copied before it is overwritten. Inserting at
        // 0 with two columns present copies 1 to 2, then 0 to 1. Only texts move; icon, check box
        // and custom data stay in column 0, where all code expects them.
        for (int c = columns - 1; c > nCol; --c) {
            header->setText(c, header->text(c - 1));
            header->setTextAlignment(c, Qt::Alignment(header->textAlignment(c - 1)));
            v->setColumnWidth(c, v->columnWidth(c - 1));
            for (int i = 0; i < v->topLevelItemCount(); ++i)
                v->topLevelItem(i)->setText(c, v->topLevelItem(i)->text(c - 1));
        }
        if (nCol == 0)
            for (int i = 0; i < v->topLevelItemCount(); ++i)
                v->topLevelItem(i)->setText(0, QString());
    }
    v->setProperty("brevalColumns", columns);
    header->setText(nCol, (pColumn->mask & LVCF_TEXT) && pColumn->pszText ? platform::ToQ(pColumn->pszText) : QString());
    int fmt = (pColumn->mask & LVCF_FMT) ? pColumn->fmt & LVCFMT_JUSTIFYMASK : LVCFMT_LEFT;
    Qt::Alignment align = fmt == LVCFMT_RIGHT ? Qt::AlignRight : fmt == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
    header->setTextAlignment(nCol, align | Qt::AlignVCenter);
    // Without a width, or with a negative one, the column keeps the width the view gives it.
    if ((pColumn->mask & LVCF_WIDTH) && pColumn->cx >= 0)
        v->setColumnWidth(nCol, pColumn->cx);
    return nCol;
}

int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem)
{
    LVCOLUMN col{};
    col.mask = LVCF_TEXT | LVCF_FMT;
    col.pszText = const_cast<LPSTR>(lpszColumnHeading);
    col.fmt = nFormat;
    // A negative width or sub-item means not given: the mask bit stays clear, so the other
    // overload ignores the field.
    if (nWidth >= 0) {
        col.mask |= LVCF_WIDTH;
        col.cx = nWidth;
    }
    if (nSubItem >= 0) {
        col.mask |= LVCF_SUBITEM;
        col.iSubItem = nSubItem;
    }
    return InsertColumn(nCol, &col);
}

BOOL CListCtrl::DeleteColumn(int nCol)
{
    ListViewWidget* v = View(this);
    int columns = v ? v->property("brevalColumns").toInt() : 0;
    if (!v || nCol < 0 || nCol >= columns)
        return FALSE;
    QTreeWidgetItem* header = v->headerItem();
    // Runs from left to right, each column taking over from its right neighbour. Deleting column 1
    // of 3 copies column 2 into 1, and the lower column count then drops the old column 2.
    for (int c = nCol; c + 1 < columns; ++c) {
        header->setText(c, header->text(c + 1));
        v->setColumnWidth(c, v->columnWidth(c + 1));
        for (int i = 0; i < v->topLevelItemCount(); ++i)
            v->topLevelItem(i)->setText(c, v->topLevelItem(i)->text(c + 1));
    }
    v->setProperty("brevalColumns", columns - 1);
    // The tree keeps at least one column because the items and their custom data live in column 0.
    // The property can still go down to 0, and the next InsertColumn then reuses that column.
    v->setColumnCount(std::max(1, columns - 1));
    return TRUE;
}

int CListCtrl::GetColumnCount() const
{
    ListViewWidget* v = View(this);
    return v ? v->property("brevalColumns").toInt() : 0;
}

int CListCtrl::GetColumnWidth(int nCol) const
{
    ListViewWidget* v = View(this);
    // Checked against the tree's own column count, so column 0 has a width even before the first
    // InsertColumn.
    return v && nCol >= 0 && nCol < v->columnCount() ? v->columnWidth(nCol) : 0;
}

BOOL CListCtrl::SetColumnWidth(int nCol, int cx)
{
    ListViewWidget* v = View(this);
    if (!v || nCol < 0 || nCol >= v->columnCount())
        return FALSE;
    // The two autosize values are negative constants, not pixel widths, so they have to be caught
    // before the width is passed on. Both are served by the same Qt call.
    if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER)
        v->resizeColumnToContents(nCol);
    else
        v->setColumnWidth(nCol, cx);
    return TRUE;
}

// Fills only the fields named in the mask, which the caller must set before the call.
BOOL CListCtrl::GetColumn(int nCol, LVCOLUMN* pColumn) const
{
    ListViewWidget* v = View(this);
    if (!v || !pColumn || nCol < 0 || nCol >= GetColumnCount())
        return FALSE;
    if (pColumn->mask & LVCF_WIDTH)
        pColumn->cx = v->columnWidth(nCol);
    if (pColumn->mask & LVCF_SUBITEM)
        pColumn->iSubItem = nCol;
    if (pColumn->mask & LVCF_FMT) {
        int a = v->headerItem()->textAlignment(nCol);
        pColumn->fmt = (a & Qt::AlignRight) ? LVCFMT_RIGHT : (a & Qt::AlignHCenter) ? LVCFMT_CENTER : LVCFMT_LEFT;
    }
    if ((pColumn->mask & LVCF_TEXT) && pColumn->pszText && pColumn->cchTextMax > 0) {
        CString t = platform::FromQ(v->headerItem()->text(nCol));
        // One byte of the buffer is kept for the terminator: with cchTextMax 8, at most 7 bytes
        // are copied and the zero is written after them.
        int n = std::min(t.GetLength(), pColumn->cchTextMax - 1);
        std::memcpy(pColumn->pszText, t.GetString(), static_cast<size_t>(n));
        pColumn->pszText[n] = 0;
    }
    return TRUE;
}

BOOL CListCtrl::SetColumn(int nCol, const LVCOLUMN* pColumn)
{
    ListViewWidget* v = View(this);
    if (!v || !pColumn || nCol < 0 || nCol >= GetColumnCount())
        return FALSE;
    if ((pColumn->mask & LVCF_TEXT) && pColumn->pszText)
        v->headerItem()->setText(nCol, platform::ToQ(pColumn->pszText));
    if (pColumn->mask & LVCF_WIDTH)
        v->setColumnWidth(nCol, pColumn->cx);
    return TRUE;
}

// Adds a row and returns where it landed. Callers need that result, since clamping or a sort style
// can place the row elsewhere than iItem says. Sub-items cannot be inserted, only set on an
// existing row.
int CListCtrl::InsertItem(const LVITEM* pItem)
{
    ListViewWidget* v = View(this);
    if (!v || !pItem || pItem->iSubItem != 0)
        return -1;
    // LPSTR_TEXTCALLBACK is a marker value and not the address of a string, so it must not be
    // read; such a row starts with an empty text.
    CString text = (pItem->mask & LVIF_TEXT) && pItem->pszText && pItem->pszText != LPSTR_TEXTCALLBACK
                       ? CString(pItem->pszText) : CString();
    int count = v->topLevelItemCount();
    int index = std::clamp(pItem->iItem, 0, count);
    DWORD style = GetStyle();
    if (style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
        bool descending = (style & LVS_SORTDESCENDING) != 0;
        index = 0;
        while (index < count) {
            int cmp = platform::FromQ(v->topLevelItem(index)->text(0)).CompareNoCase(text);
            // Stops at the first row that belongs after the new text. Ascending with "a" and "c"
            // present, "B" passes "a", stops at "c" and gets index 1. An equal text compares as 0
            // and is passed, so the new row goes behind its equals.
            if (descending ? cmp < 0 : cmp > 0)
                break;
            ++index;
        }
    }
    auto* item = new QTreeWidgetItem;
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable |
                   ((v->m_exStyle & LVS_EX_CHECKBOXES) ? Qt::ItemIsUserCheckable : Qt::NoItemFlags));
    ++v->m_quiet;
    item->setText(0, platform::ToQ(text));
    item->setData(0, kDataRole, static_cast<qlonglong>((pItem->mask & LVIF_PARAM) ? pItem->lParam : 0));
    item->setData(0, kImageRole, (pItem->mask & LVIF_IMAGE) ? pItem->iImage : 0);
    item->setData(0, kStateRole, 0u);
    if (v->m_exStyle & LVS_EX_CHECKBOXES) {
        item->setCheckState(0, Qt::Unchecked);
        // The unchecked image is recorded as already reported; otherwise the first itemChanged
        // would look like a change from no image to unchecked and notify the parent.
        item->setData(0, kStateRole, INDEXTOSTATEIMAGEMASK(1));
    }
    v->insertTopLevelItem(index, item);
    v->SetIconOf(item);
    --v->m_quiet;
    // The initial state is applied after the row is in place and m_quiet is lowered, so selecting
    // or focusing it on insertion is reported like any later change.
    if ((pItem->mask & LVIF_STATE) && pItem->stateMask)
        SetItemState(index, pItem->state, pItem->stateMask);
    return index;
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem)
{
    return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0);
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage)
{
    return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, lpszItem, 0, 0, nImage, 0);
}

int CListCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage, LPARAM lParam)
{
    LVITEM item{};
    item.mask = nMask;
    item.iItem = nItem;
    item.pszText = const_cast<LPSTR>(lpszItem);
    item.state = nState;
    item.stateMask = nStateMask;
    item.iImage = nImage;
    item.lParam = lParam;
    return InsertItem(&item);
}

BOOL CListCtrl::DeleteItem(int nItem)
{
    ListViewWidget* v = View(this);
    QTreeWidgetItem* item = v ? v->Item(nItem) : nullptr;
    if (!item)
        return FALSE;
    NMLISTVIEW nm{};
    nm.iItem = nItem;
    nm.lParam = static_cast<LPARAM>(item->data(0, kDataRole).toLongLong());
    // LVN_DELETEITEM goes out while the row still exists, so the parent can read it and release
    // what its value refers to.
    auto alive = GetAliveToken();
    platform::SendNotify(platform::WindowRecord::FromHandle(m_hWnd), LVN_DELETEITEM, &nm.hdr);
    // The token is tested first because the handler may have destroyed this object, and View reads
    // it. The second test covers an object that lives on after its window is gone.
    if (!*alive || !View(this))
        return TRUE;
    ++v->m_quiet;
    // takeTopLevelItem hands ownership to the caller, so the item has to be deleted here.
    delete v->takeTopLevelItem(nItem);
    --v->m_quiet;
    // With 5 rows and the mark on 4, removing a row leaves 4, and a mark of 4 is past the end, so
    // it becomes -1.
    if (v->m_selectionMark >= v->topLevelItemCount())
        v->m_selectionMark = -1;
    // Removing a row can make Qt move the current item to another one. Reports were off during the
    // removal, so the shift is reported now.
    v->SyncStates();
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems()
{
    ListViewWidget* v = View(this);
    if (!v)
        return FALSE;
    NMLISTVIEW nm{};
    nm.iItem = -1;
    auto alive = GetAliveToken();
    // A TRUE answer asks for no LVN_DELETEITEM per item.
    bool perItem = platform::SendNotify(platform::WindowRecord::FromHandle(m_hWnd), LVN_DELETEALLITEMS, &nm.hdr) == 0;
    if (!*alive || !View(this))
        return TRUE;
    if (perItem) {
        for (int i = 0; i < v->topLevelItemCount(); ++i) {
            NMLISTVIEW one{};
            one.iItem = i;
            one.lParam = static_cast<LPARAM>(v->topLevelItem(i)->data(0, kDataRole).toLongLong());
            platform::SendNotify(platform::WindowRecord::FromHandle(m_hWnd), LVN_DELETEITEM, &one.hdr);
            // Checked after every row, since any of these handlers may destroy the window. The
            // loop also reads the row count afresh on each pass.
            if (!*alive || !View(this))
                return TRUE;
        }
    }
    ++v->m_quiet;
    // Done under m_quiet so the rows do not report losing selection and focus one by one while the
    // tree is emptied.
    v->clear();
    --v->m_quiet;
    v->m_selectionMark = -1;
    return TRUE;
}

int CListCtrl::GetItemCount() const
{
    ListViewWidget* v = View(this);
    return v ? v->topLevelItemCount() : 0;
}

// Fills the fields named in the mask. Text follows iSubItem, while image, value and state are
// those of the row, whichever sub-item is asked for.
BOOL CListCtrl::GetItem(LVITEM* pItem) const
{
    ListViewWidget* v = View(this);
    QTreeWidgetItem* item = v && pItem ? v->Item(pItem->iItem) : nullptr;
    if (!item)
        return FALSE;
    if ((pItem->mask & LVIF_TEXT) && pItem->pszText && pItem->cchTextMax > 0)
        GetItemText(pItem->iItem, pItem->iSubItem, pItem->pszText, pItem->cchTextMax);
    if (pItem->mask & LVIF_IMAGE)
        pItem->iImage = item->data(0, kImageRole).toInt();
    if (pItem->mask & LVIF_PARAM)
        pItem->lParam = static_cast<LPARAM>(item->data(0, kDataRole).toLongLong());
    if (pItem->mask & LVIF_STATE)
        pItem->state = v->StateOf(item) & pItem->stateMask;
    return TRUE;
}

BOOL CListCtrl::SetItem(const LVITEM* pItem)
{
    ListViewWidget* v = View(this);
    QTreeWidgetItem* item = v && pItem ? v->Item(pItem->iItem) : nullptr;
    if (!item)
        return FALSE;
    // The callback marker leaves the text as it is, whereas a null pointer is passed on and
    // SetItemText turns it into an empty text.
    if ((pItem->mask & LVIF_TEXT) && pItem->pszText != LPSTR_TEXTCALLBACK)
        SetItemText(pItem->iItem, pItem->iSubItem, pItem->pszText);
    if (pItem->mask & LVIF_IMAGE) {
        item->setData(0, kImageRole, pItem->iImage);
        v->SetIconOf(item);
    }
    if (pItem->mask & LVIF_PARAM)
        item->setData(0, kDataRole, static_cast<qlonglong>(pItem->lParam));
    if (pItem->mask & LVIF_STATE)
        SetItemState(pItem->iItem, pItem->state, pItem->stateMask);
    return TRUE;
}

BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
                        LPARAM lParam)
{
    LVITEM item{};
    item.mask = nMask;
    item.iItem = nItem;
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPSTR>(lpszItem);
    item.iImage = nImage;
    item.state = nState;
    item.stateMask = nStateMask;
    item.lParam = lParam;
    return SetItem(&item);
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText)
{
    ListViewWidget* v = View(this);
    QTreeWidgetItem* item = v ? v->Item(nItem) : nullptr;
    // At least column 0 is accepted, so rows can be given text before any column has been
    // inserted.
    if (!item || nSubItem < 0 || nSubItem >= std::max(1, GetColumnCount()))
        return FALSE;
    ++v->m_quiet;
    item->setText(nSubItem, platform::ToQ(lpszText ? lpszText : ""));
    --v->m_quiet;
    return TRUE;
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    ListViewWidget* v = View(this);
    QTreeWidgetItem* item = v ? v->Item(nItem) : nullptr;
    if (!item || nSubItem < 0)
        return CString();
    return platform::FromQ(item->text(nSubItem));
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const
{
    if (!lpszText || nLen <= 0)
        return 0;
    CString t = GetItemText(nItem, nSubItem);
    // nLen counts the terminator. For "abcdef" and nLen 4, three bytes and a zero are written and
    // 3 is returned, the length without the terminator.
    int n = std::min(t.GetLength(), nLen - 1);
    std::memcpy(lpszText, t.GetString(), static_cast<size_t>(n));
    lpszText[n] = 0;
    return n;
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    ListViewWidget* v = View(this);
    QTreeWidgetItem* item = v ? v->Item(nItem) : nullptr;
    if (!item)
        return FALSE;
    item->setData(0, kDataRole, static_cast<qlonglong>(dwData));
    return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    ListViewWidget* v = View(this);
    QTreeWidgetItem* item = v ? v->Item(nItem) : nullptr;
    return item ? static_cast<DWORD_PTR>(item->data(0, kDataRole).toLongLong()) : 0;
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    ListViewWidget* v = View(this);
    if (!v)
        return FALSE;
    // Applies the state to each row with reports held back, then compares all rows once. The
    // SyncStates at the end of each inner call returns at once, which avoids a full scan per row.
    if (nItem == -1) {
        // All items.
        ++v->m_quiet;
        for (int i = 0; i < v->topLevelItemCount(); ++i)
            SetItemState(i, nState, nMask);
        --v->m_quiet;
        v->SyncStates();
        return TRUE;
    }
    QTreeWidgetItem* item = v->Item(nItem);
    if (!item)
        return FALSE;
    ++v->m_quiet;
    if (nMask & LVIS_SELECTED) {
        // A single-selection list drops the old selection first, so at most one row is selected
        // when SyncStates compares. Clearing and setting both happen under m_quiet and show up as
        // one set of changes.
        if ((nState & LVIS_SELECTED) && (GetStyle() & LVS_SINGLESEL))
            v->clearSelection();
        item->setSelected((nState & LVIS_SELECTED) != 0);
        if (nState & LVIS_SELECTED)
            v->m_selectionMark = nItem;
    }
    if (nMask & LVIS_FOCUSED) {
        // Moving the current item in Qt normally selects it as well. NoUpdate keeps focus and
        // selection apart, as callers can set either bit without the other.
        if (nState & LVIS_FOCUSED)
            v->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        else if (v->currentItem() == item)
            v->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
    }
    UINT extraMask = nMask & (LVIS_CUT | LVIS_DROPHILITED | LVIS_OVERLAYMASK);
    if (extraMask) {
        // Replaces just the bits in the mask. With cut (4) and drop highlight (8) stored, a mask
        // of 8 and a state of 0 leave 4.
        UINT extra = (item->data(0, kExtraRole).toUInt() & ~extraMask) | (nState & extraMask);
        item->setData(0, kExtraRole, extra);
        item->setBackground(0, (extra & LVIS_DROPHILITED) ? v->palette().highlight() : QBrush());
    }
    if ((nMask & LVIS_STATEIMAGEMASK) && (v->m_exStyle & LVS_EX_CHECKBOXES))
        item->setCheckState(0, ((nState & LVIS_STATEIMAGEMASK) >> 12) == 2 ? Qt::Checked : Qt::Unchecked);
    --v->m_quiet;
    // Called after m_quiet is lowered, since both sync methods do nothing while it is raised.
    if (nMask & LVIS_STATEIMAGEMASK)
        v->SyncCheck(item);
    v->SyncStates();
    return TRUE;
}

BOOL CListCtrl::SetItemState(int nItem, LVITEM* pItem)
{
    return pItem ? SetItemState(nItem, pItem->state, pItem->stateMask) : FALSE;
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const
{
    ListViewWidget* v = View(this);
    QTreeWidgetItem* item = v ? v->Item(nItem) : nullptr;
    return item ? v->StateOf(item) & nMask : 0;
}

BOOL CListCtrl::SetItemImage(int nItem, int nImage)
{
    return SetItem(nItem, 0, LVIF_IMAGE, nullptr, nImage, 0, 0, 0);
}

// Searches downward from the row after nItem, so -1 starts at row 0 and nItem itself is not
// considered. The result is -1 when no row is left.
int CListCtrl::GetNextItem(int nItem, int nFlags) const
{
    ListViewWidget* v = View(this);
    if (!v)
        return -1;
    int count = v->topLevelItemCount();
    // The two neighbour flags answer by position alone; state flags given along with them are not
    // looked at.
    if (nFlags & LVNI_ABOVE)
        return nItem > 0 && nItem < count ? nItem - 1 : -1;
    if (nFlags & LVNI_BELOW)
        return nItem >= 0 && nItem + 1 < count ? nItem + 1 : -1;
    UINT want = 0;
    if (nFlags & LVNI_SELECTED)
        want |= LVIS_SELECTED;
    if (nFlags & LVNI_FOCUSED)
        want |= LVIS_FOCUSED;
    if (nFlags & LVNI_CUT)
        want |= LVIS_CUT;
    if (nFlags & LVNI_DROPHILITED)
        want |= LVIS_DROPHILITED;
    // A row must have every wanted bit. With no state flag given, want is 0 and the next row
    // matches whatever its state.
    for (int i = std::max(0, nItem + 1); i < count; ++i)
        if ((v->StateOf(v->topLevelItem(i)) & want) == want)
            return i;
    return -1;
}

UINT CListCtrl::GetSelectedCount() const
{
    ListViewWidget* v = View(this);
    return v ? static_cast<UINT>(v->selectedItems().size()) : 0;
}

int CListCtrl::GetSelectionMark() const
{
    ListViewWidget* v = View(this);
    return v ? v->m_selectionMark : -1;
}

int CListCtrl::SetSelectionMark(int iIndex)
{
    ListViewWidget* v = View(this);
    if (!v)
        return -1;
    int old = v->m_selectionMark;
    v->m_selectionMark = iIndex;
    return old;
}

// A position is the selected item's index plus one.
POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    int first = GetNextItem(-1, LVNI_SELECTED);
    // The offset of one keeps row 0 apart from the null that ends the iteration: row 0 becomes
    // position 1.
    return first < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<intptr_t>(first + 1));
}

int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    int index = static_cast<int>(reinterpret_cast<intptr_t>(pos)) - 1;
    // The following selected row is looked up before this one is returned, so the caller may
    // deselect the returned row without losing its place. Deleting rows shifts the indexes that a
    // position stands for.
    int next = GetNextItem(index, LVNI_SELECTED);
    pos = next < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<intptr_t>(next + 1));
    return index;
}

int CListCtrl::FindItem(LVFINDINFO* pFindInfo, int nStart) const
{
    ListViewWidget* v = View(this);
    if (!v || !pFindInfo)
        return -1;
    // nStart itself is skipped, so passing the last hit continues the search and -1 covers the
    // whole list. There is no wrapping round to the top.
    for (int i = std::max(0, nStart + 1); i < v->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = v->topLevelItem(i);
        if (pFindInfo->flags & LVFI_PARAM) {
            if (static_cast<LPARAM>(item->data(0, kDataRole).toLongLong()) == pFindInfo->lParam)
                return i;
        } else if (pFindInfo->flags & (LVFI_STRING | LVFI_PARTIAL)) {
            CString text = platform::FromQ(item->text(0));
            CString want = pFindInfo->psz ? pFindInfo->psz : "";
            // LVFI_PARTIAL compares as many leading characters as the wanted text has, so "ab"
            // finds "Abc"; otherwise the whole text must match. Case is ignored both ways.
            if ((pFindInfo->flags & LVFI_PARTIAL) ? text.Left(want.GetLength()).CompareNoCase(want) == 0
                                                  : text.CompareNoCase(want) == 0)
                return i;
        }
    }
    return -1;
}

// Orders the rows by the application's callback, which receives the two row values and dwData, not
// row indexes. The list is empty while the callback runs, so it has to decide from those values
// alone. Rows that compare equal keep their order.
BOOL CListCtrl::SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData)
{
    ListViewWidget* v = View(this);
    if (!v || !pfnCompare)
        return FALSE;
    ++v->m_quiet;
    std::vector<QTreeWidgetItem*> items;
    while (v->topLevelItemCount() > 0)
        items.push_back(v->takeTopLevelItem(0));
    std::stable_sort(items.begin(), items.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return pfnCompare(static_cast<LPARAM>(a->data(0, kDataRole).toLongLong()),
                          static_cast<LPARAM>(b->data(0, kDataRole).toLongLong()), static_cast<LPARAM>(dwData)) < 0;
    });
    for (QTreeWidgetItem* item : items) {
        // Taking an item out of the tree loses its selection, so it is restored from the last
        // reported state. That value does not change here, and a selected row therefore is not
        // reported as newly selected.
        bool selected = item->data(0, kStateRole).toUInt() & LVIS_SELECTED;
        v->addTopLevelItem(item);
        item->setSelected(selected);
    }
    --v->m_quiet;
    return TRUE;
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL)
{
    ListViewWidget* v = View(this);
    QTreeWidgetItem* item = v ? v->Item(nItem) : nullptr;
    if (!item)
        return FALSE;
    v->scrollToItem(item);
    return TRUE;
}

int CListCtrl::GetTopIndex() const
{
    ListViewWidget* v = View(this);
    QTreeWidgetItem* item = v ? v->itemAt(0, 0) : nullptr;
    return item ? v->indexOfTopLevelItem(item) : 0;
}

int CListCtrl::GetCountPerPage() const
{
    ListViewWidget* v = View(this);
    if (!v)
        return 0;
    // Row 0 stands for all rows because heights are uniform. An empty list has nothing to measure,
    // so the font height plus 4 is used instead.
    int row = v->topLevelItemCount() > 0 ? v->visualItemRect(v->topLevelItem(0)).height() : 0;
    if (row <= 0)
        row = v->fontMetrics().height() + 4;
    // Integer division counts fully visible rows: a height of 200 with rows of 18 gives 11. The
    // lower bound of 1 spares callers that divide or page by this number.
    return std::max(1, v->viewport()->height() / row);
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const
{
    ListViewWidget* v = View(this);
    QTreeWidgetItem* item = v && lpRect ? v->Item(nItem) : nullptr;
    platform::WindowRecord* rec = platform::WindowRecord::FromHandle(m_hWnd);
    if (!item || !rec)
        return FALSE;
    QRect r = v->visualItemRect(item);
    if (nCode == static_cast<UINT>(LVIR_BOUNDS) || nCode == static_cast<UINT>(LVIR_SELECTBOUNDS)) {
        // The whole row, every column, moved by the horizontal scrolling.
        if (v->header() && v->columnCount() > 0) {
            // Setting the left edge also changes the width of a QRect, so the width is set after
            // it.
            r.setLeft(-v->header()->offset());
            r.setWidth(v->header()->length());
        }
    } else if (nCode == LVIR_LABEL) {
        // The label starts after the icon: with a column 0 of 100 pixels and icons of 16, it
        // begins 16 pixels in and is 84 wide. Without an icon it fills the column.
        r.setLeft(r.left() + (item->icon(0).isNull() ? 0 : v->iconSize().width()));
        r.setWidth(v->columnWidth(0) - (item->icon(0).isNull() ? 0 : v->iconSize().width()));
    } else if (nCode == LVIR_ICON) {
        r.setWidth(item->icon(0).isNull() ? 0 : v->iconSize().width());
    }
    // Qt measures rows inside the viewport, which begins below the header; callers expect
    // coordinates of the control window. Right and bottom are left plus width and top plus height,
    // one past the last pixel.
    QPoint tl = v->viewport()->mapTo(rec, r.topLeft());
    *lpRect = RECT{tl.x(), tl.y(), tl.x() + r.width(), tl.y() + r.height()};
    return TRUE;
}

BOOL CListCtrl::GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const
{
    ListViewWidget* v = View(this);
    QTreeWidgetItem* item = v ? v->Item(iItem) : nullptr;
    platform::WindowRecord* rec = platform::WindowRecord::FromHandle(m_hWnd);
    if (!item || !rec || iSubItem < 0 || iSubItem >= v->columnCount())
        return FALSE;
    if (iSubItem == 0) {
        // The platform answers the whole row for the first column.
        RECT row;
        if (!GetItemRect(iItem, &row, nArea == LVIR_ICON || nArea == LVIR_LABEL ? static_cast<UINT>(nArea) : LVIR_BOUNDS))
            return FALSE;
        ref = row;
        return TRUE;
    }
    QRect r = v->visualItemRect(item);
    // The section position already includes horizontal scrolling, so it can be negative for a
    // column partly scrolled out.
    r.setLeft(v->header()->sectionViewportPosition(iSubItem));
    r.setWidth(v->columnWidth(iSubItem));
    QPoint tl = v->viewport()->mapTo(rec, r.topLeft());
    ref = CRect(tl.x(), tl.y(), tl.x() + r.width(), tl.y() + r.height());
    return TRUE;
}

BOOL CListCtrl::Scroll(CSize size)
{
    ListViewWidget* v = View(this);
    if (!v)
        return FALSE;
    if (size.cx)
        v->horizontalScrollBar()->setValue(v->horizontalScrollBar()->value() + size.cx);
    if (size.cy) {
        if (v->verticalScrollMode() == QAbstractItemView::ScrollPerItem) {
            // Report view scrolls by whole rows, the nearest to the pixels.
            int row = v->topLevelItemCount() > 0 ? v->visualItemRect(v->topLevelItem(0)).height() : 0;
            if (row <= 0)
                row = v->fontMetrics().height() + 4;
            // Adding half a row with the sign of the distance rounds to the nearest row, as
            // integer division cuts toward zero. With rows of 18, 30 pixels give 39 / 18 = 2, -30
            // give -2, and 8 give 0.
            const int lines = (size.cy + (size.cy >= 0 ? row / 2 : -row / 2)) / row;
            // In per-item mode the scroll bar counts rows, so it must be given lines and not
            // pixels.
            v->verticalScrollBar()->setValue(v->verticalScrollBar()->value() + lines);
        } else {
            v->verticalScrollBar()->setValue(v->verticalScrollBar()->value() + size.cy);
        }
    }
    return TRUE;
}

int CListCtrl::HitTest(LVHITTESTINFO* pInfo) const
{
    ListViewWidget* v = View(this);
    platform::WindowRecord* rec = platform::WindowRecord::FromHandle(m_hWnd);
    if (!v || !pInfo || !rec)
        return -1;
    // The caller's point is in window coordinates. After the conversion the header lies at
    // negative y, which is why a point on it is answered with LVHT_ABOVE below.
    QPoint p = v->viewport()->mapFrom(rec, QPoint(pInfo->pt.x, pInfo->pt.y));
    QTreeWidgetItem* item = v->itemAt(p);
    pInfo->iItem = item ? v->indexOfTopLevelItem(item) : -1;
    pInfo->iSubItem = item ? v->columnAt(p.x()) : 0;
    if (!item) {
        pInfo->flags = p.y() < 0 ? LVHT_ABOVE : p.y() >= v->viewport()->height() ? LVHT_BELOW : LVHT_NOWHERE;
        return -1;
    }
    // Measured from the left edge of the row, so a scrolled list still gives the right answer. A
    // row without an icon reports its label everywhere.
    bool onIcon = !item->icon(0).isNull() && p.x() - v->visualItemRect(item).left() < v->iconSize().width();
    pInfo->flags = onIcon ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
    return pInfo->iItem;
}

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    LVHITTESTINFO info{};
    info.pt = pt;
    int r = HitTest(&info);
    if (pFlags)
        *pFlags = info.flags;
    return r;
}

int CListCtrl::SubItemHitTest(LVHITTESTINFO* pInfo)
{
    // HitTest is evaluated first and returns -1 for a null pInfo, so the pointer is read only when
    // it is valid.
    return HitTest(pInfo) < 0 ? -1 : pInfo->iItem;
}

BOOL CListCtrl::RedrawItems(int, int)
{
    if (ListViewWidget* v = View(this))
        v->viewport()->update();
    return TRUE;
}

BOOL CListCtrl::Update(int nItem)
{
    return RedrawItems(nItem, nItem);
}

CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    ListViewWidget* v = View(this);
    if (!v)
        return nullptr;
    HIMAGELIST h = pImageList ? pImageList->GetSafeHandle() : nullptr;
    // Any type other than small or state goes to the normal list.
    HIMAGELIST* slot = nImageListType == LVSIL_SMALL ? &v->m_small : nImageListType == LVSIL_STATE ? &v->m_state : &v->m_normal;
    HIMAGELIST old = *slot;
    *slot = h;
    // Icons are stored in the items as finished pictures, so a new list shows only after each
    // row's icon has been built again.
    v->RefreshIcons();
    return CImageList::FromHandle(old);
}

CImageList* CListCtrl::GetImageList(int nImageListType) const
{
    ListViewWidget* v = View(this);
    if (!v)
        return nullptr;
    return CImageList::FromHandle(nImageListType == LVSIL_SMALL ? v->m_small
                                  : nImageListType == LVSIL_STATE ? v->m_state : v->m_normal);
}

DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle)
{
    ListViewWidget* v = View(this);
    if (!v)
        return 0;
    DWORD old = v->m_exStyle;
    v->m_exStyle = dwNewStyle;
    // The exclusive or picks out a real change of the check box style. Setting the same style
    // again must not run the loop, as that would uncheck every row.
    if ((old ^ dwNewStyle) & LVS_EX_CHECKBOXES) {
        ++v->m_quiet;
        bool checks = (dwNewStyle & LVS_EX_CHECKBOXES) != 0;
        for (int i = 0; i < v->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = v->topLevelItem(i);
            if (checks) {
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(0, Qt::Unchecked);
                // Recorded as already reported, so switching check boxes on does not look like a
                // change made to each row.
                item->setData(0, kStateRole, (item->data(0, kStateRole).toUInt() & ~LVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(1));
            } else {
                item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
                // Clearing the flag only stops the user from toggling. Qt draws a box as long as
                // check state data exists, so the data is removed too.
                item->setData(0, Qt::CheckStateRole, QVariant());
            }
        }
        --v->m_quiet;
    }
    v->ApplyStyle();
    return old;
}

DWORD CListCtrl::GetExtendedStyle() const
{
    ListViewWidget* v = View(this);
    return v ? v->m_exStyle : 0;
}

BOOL CListCtrl::GetCheck(int nItem) const
{
    ListViewWidget* v = View(this);
    QTreeWidgetItem* item = v ? v->Item(nItem) : nullptr;
    return item && (v->m_exStyle & LVS_EX_CHECKBOXES) && item->checkState(0) == Qt::Checked;
}

BOOL CListCtrl::SetCheck(int nItem, BOOL fCheck)
{
    // Goes through SetItemState, so a check set by code is reported to the parent like one set by
    // a click.
    return SetItemState(nItem, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), LVIS_STATEIMAGEMASK);
}

BOOL CListCtrl::SetBkColor(COLORREF cr)
{
    ListViewWidget* v = View(this);
    if (!v)
        return FALSE;
    v->m_bk = cr;
    QPalette pal = v->palette();
    // CLR_NONE is no colour to take apart into red, green and blue, so the palette keeps the base
    // colour it has.
    if (cr != CLR_NONE)
        pal.setColor(QPalette::Base, QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr)));
    v->setPalette(pal);
    return TRUE;
}

COLORREF CListCtrl::GetBkColor() const
{
    ListViewWidget* v = View(this);
    if (!v)
        return CLR_NONE;
    // Read from the palette, so the control also answers with its inherited colour when none has
    // been set.
    QColor c = v->palette().color(QPalette::Base);
    return RGB(c.red(), c.green(), c.blue());
}

BOOL CListCtrl::SetTextColor(COLORREF cr)
{
    ListViewWidget* v = View(this);
    if (!v)
        return FALSE;
    QPalette pal = v->palette();
    pal.setColor(QPalette::Text, QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr)));
    v->setPalette(pal);
    return TRUE;
}

BOOL CListCtrl::SetTextBkColor(COLORREF)
{
    return View(this) != nullptr;
}

CEdit* CListCtrl::EditLabel(int nItem)
{
    ListViewWidget* v = View(this);
    if (!v || !v->Item(nItem))
        return nullptr;
    SetFocus();
    v->BeginEditOf(nItem);
    return nullptr;
}
