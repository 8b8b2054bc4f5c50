/*
 * Gives the Win32 tree-view interface on top of a QTreeWidget. A tree handle is the address of a
 * QTreeWidgetItem, and TreeViewWidget keeps the set of live items against which handles are
 * checked before use. User actions arrive as Qt signals and events and go to the parent as TVN_
 * and NM_ notifications; CTreeCtrl's own changes run with m_quiet raised and send what they must
 * by hand. A notification handler may delete items or the whole control, so code that goes on
 * afterwards tests the alive token and looks its item up again. Label editing passes through
 * TreeLabelDelegate to AskBegin and EndEdit.
 */
#include "platform/ui/TreeCtrl.h"

#include "platform/ui/CommonControlsInternal.h"
#include "platform/ui/ImageList.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_set>

namespace platform {

namespace {
// Slots in column 0 of each item: the program's value, the normal image and the image used while
// selected. The constants of the same names further down must keep the same values.
constexpr int kDataRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kSelImageRole = Qt::UserRole + 2;
constexpr int kExtraRole = Qt::UserRole + 3; // bold, cut, drop-highlight bits
} // namespace

class TreeViewWidget;

namespace {
// Ties Qt's in-place editor to the label notifications: the parent may refuse the editor before it
// opens and the new text before it is stored.
class TreeLabelDelegate : public QStyledItemDelegate {
public:
    explicit TreeLabelDelegate(TreeViewWidget* view);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    TreeViewWidget* m_view;
};
} // namespace

// The Qt side of the control: it holds the state CTreeCtrl works on and sends the notifications
// for what the user does.
class TreeViewWidget : public QTreeWidget {
public:
    explicit TreeViewWidget(WindowRecord* rec) : m_rec(rec)
    {
        setHeaderHidden(true);
        setColumnCount(1);
        setUniformRowHeights(true);
        setDragEnabled(false);
        // The delegate is set before the closeEditor connection below, which goes to whatever
        // itemDelegate() returns at that moment.
        setItemDelegate(new TreeLabelDelegate(this));
        ApplyStyle();
        connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now, QTreeWidgetItem* was) {
            // The item left behind may be on its way out: Forget has then taken it from m_items,
            // and it must not be touched.
            if (was && m_items.count(was))
                SetIconOf(was, false);
            if (now)
                SetIconOf(now, true);
            // The icons above are changed even in quiet mode, as a selection made by the program
            // needs the right picture too; just the notifications are held back.
            if (m_quiet)
                return;
            const UINT action = m_byFocus ? TVC_UNKNOWN : m_byMouse ? TVC_BYMOUSE : TVC_BYKEYBOARD;
            SendSelChange(TVN_SELCHANGING, was, now, action);
            SendSelChange(TVN_SELCHANGED, was, now, action);
        });
        connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { UserExpand(item, true); });
        connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { UserExpand(item, false); });
        connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) {
            NMHDR nm{};
            SendNotify(m_rec, NM_DBLCLK, &nm);
        });
        connect(itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
                [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                    // This is the editor given up, as with Escape. After an accepted or refused
                    // text setModelData has already cleared m_editItem, so the parent hears of the
                    // end once.
                    if (hint == QAbstractItemDelegate::RevertModelCache && m_editItem)
                        EndEdit(nullptr);
                });
    }

    WindowRecord* m_rec;
    // The live items. A handle from the program is compared with these addresses and not followed
    // until found here, so each insert and delete must keep the set up to date.
    std::unordered_set<QTreeWidgetItem*> m_items;
    HIMAGELIST m_normal = nullptr;
    HIMAGELIST m_state = nullptr;
    // The item highlighted as drop target, null when there is none.
    QTreeWidgetItem* m_drop = nullptr;
    // Set from AskBegin to EndEdit; not null means a label is being edited.
    QTreeWidgetItem* m_editItem = nullptr;
    // Above 0 while the program changes the tree, which mutes the selection and expansion
    // notifications. It is a count and not a flag so that quiet sections can be nested; raise and
    // lower it in pairs.
    int m_quiet = 0;
    // These two are set just while the base class handles a mouse press or a focus change, and
    // tell the selection signal which cause to report.
    bool m_byMouse = false;
    bool m_byFocus = false;
    // The item and place of the last press, from which mouseMoveEvent decides whether a drag
    // begins. m_dragSent limits it to one notification for each press.
    QTreeWidgetItem* m_pressItem = nullptr;
    QPoint m_pressPos;
    bool m_dragSent = false;

    void ApplyStyle()
    {
        DWORD style = m_rec->style;
        // Top-level items get their branch column just with TVS_LINESATROOT and, besides, buttons
        // or lines.
        setRootIsDecorated((style & TVS_LINESATROOT) && (style & (TVS_HASBUTTONS | TVS_HASLINES)));
        setEditTriggers((style & TVS_EDITLABELS) ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                                                 : QAbstractItemView::NoEditTriggers);
    }

    // Turns a handle back into an item, or null for a handle that is null, stale or made up. The
    // methods of CTreeCtrl rely on this test.
    QTreeWidgetItem* Item(HTREEITEM h) const
    {
        auto* item = reinterpret_cast<QTreeWidgetItem*>(h);
        return item && m_items.count(item) ? item : nullptr;
    }
    static HTREEITEM H(QTreeWidgetItem* item) { return reinterpret_cast<HTREEITEM>(item); }

    // Describes an item for a notification. pszText points into textStore, so the caller must keep
    // that string alive until the notification has returned. A null item leaves hItem null and the
    // rest as it was.
    void FillItem(TVITEM& tv, QTreeWidgetItem* item, CString& textStore)
    {
        tv.hItem = H(item);
        if (!item)
            return;
        tv.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE;
        tv.lParam = static_cast<LPARAM>(item->data(0, kDataRole).toLongLong());
        textStore = FromQ(item->text(0));
        tv.pszText = const_cast<LPSTR>(textStore.GetString());
        tv.cchTextMax = textStore.GetLength() + 1;
        tv.iImage = item->data(0, kImageRole).toInt();
        tv.iSelectedImage = item->data(0, kSelImageRole).toInt();
        tv.state = StateOf(item);
        tv.stateMask = 0xFFFF;
    }

    // Puts the state together from what Qt knows, selected and expanded, and the extra bits kept
    // with the item.
    UINT StateOf(QTreeWidgetItem* item) const
    {
        UINT s = item->data(0, kExtraRole).toUInt();
        if (currentItem() == item)
            s |= TVIS_SELECTED;
        if (item->isExpanded())
            s |= TVIS_EXPANDED;
        // The check state is reported as a state image number, 2 for checked and 1 for not, held
        // from bit 12 up: checked gives 0x2000.
        if (m_rec->style & TVS_CHECKBOXES)
            s |= INDEXTOSTATEIMAGEMASK(item->checkState(0) == Qt::Checked ? 2 : 1);
        return s;
    }

    LRESULT SendSelChange(UINT code, QTreeWidgetItem* was, QTreeWidgetItem* now, UINT action)
    {
        NMTREEVIEW nm{};
        CString a, b;
        nm.action = action;
        // The old item may already be forgotten; it is then reported as none.
        FillItem(nm.itemOld, was && m_items.count(was) ? was : nullptr, a);
        FillItem(nm.itemNew, now, b);
        return SendNotify(m_rec, code, &nm.hdr);
    }

    // Follows Qt's itemExpanded and itemCollapsed, which come after the change. TVN_ITEMEXPANDING
    // therefore goes out with the branch already open or closed, and a refusal sets it back.
    void UserExpand(QTreeWidgetItem* item, bool expanded)
    {
        if (m_quiet)
            return;
        NMTREEVIEW nm{};
        CString t;
        nm.action = expanded ? TVE_EXPAND : TVE_COLLAPSE;
        FillItem(nm.itemNew, item, t);
        // The handler may destroy the control. The token outlives it and tells whether this object
        // may still be used.
        auto alive = m_rec->wnd ? m_rec->wnd->GetAliveToken() : nullptr;
        // TRUE from the parent refuses the change.
        if (SendNotify(m_rec, TVN_ITEMEXPANDING, &nm.hdr)) {
            if (alive && !*alive)
                return;
            if (m_items.count(item)) {
                // Setting the branch back emits the same signal again; quiet mode keeps that from
                // asking the parent a second time.
                ++m_quiet;
                item->setExpanded(!expanded);
                --m_quiet;
            }
            return;
        }
        // The handler may have deleted this item while filling or emptying the branch.
        if ((alive && !*alive) || !m_items.count(item))
            return;
        // An item inserted with a forced button that turns out to have no children loses the
        // button here.
        if (item->childCount() == 0)
            item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
        // Filled again, since the handler may have changed the item's text, images or state.
        FillItem(nm.itemNew, item, t);
        SendNotify(m_rec, TVN_ITEMEXPANDED, &nm.hdr);
    }

    // Shows the selected or the normal picture. An index for which the image list has no picture
    // clears the icon.
    void SetIconOf(QTreeWidgetItem* item, bool selected)
    {
        int image = item->data(0, selected ? kSelImageRole : kImageRole).toInt();
        QImage pic = ImageListPicture(m_normal, image);
        item->setIcon(0, pic.isNull() ? QIcon() : QIcon(QPixmap::fromImage(pic)));
    }

    // Renews the icons of everything below parent, not of parent itself, so the invisible root can
    // be passed for the whole tree.
    void RefreshIcons(QTreeWidgetItem* parent)
    {
        for (int i = 0; i < parent->childCount(); ++i) {
            SetIconOf(parent->child(i), parent->child(i) == currentItem());
            RefreshIcons(parent->child(i));
        }
    }

    // TVN_DELETEITEM for the item and everything under it, children first.
    void NotifyDelete(QTreeWidgetItem* item)
    {
        for (int i = 0; i < item->childCount(); ++i)
            NotifyDelete(item->child(i));
        NMTREEVIEW nm{};
        CString t;
        FillItem(nm.itemOld, item, t);
        SendNotify(m_rec, TVN_DELETEITEM, &nm.hdr);
    }

    // Drops an item and its branch from the live set and from the pointers kept to them. It must
    // run before the delete, while the children can still be walked; otherwise old handles would
    // pass the test in Item.
    void Forget(QTreeWidgetItem* item)
    {
        for (int i = 0; i < item->childCount(); ++i)
            Forget(item->child(i));
        m_items.erase(item);
        if (m_drop == item)
            m_drop = nullptr;
        if (m_pressItem == item)
            m_pressItem = nullptr;
        if (m_editItem == item)
            m_editItem = nullptr;
    }

    bool AskBegin(QTreeWidgetItem* item)
    {
        NMTVDISPINFO nm{};
        CString t;
        FillItem(nm.item, item, t);
        // A nonzero answer from the parent refuses the edit, and m_editItem stays unset.
        if (SendNotify(m_rec, TVN_BEGINLABELEDIT, &nm.hdr))
            return false;
        m_editItem = item;
        return true;
    }

    // Reports the end of an edit, with null text for one given up. True means that the parent
    // accepted a new text, which the caller then stores; this method does not change the label.
    bool EndEdit(const CString* newText)
    {
        QTreeWidgetItem* item = m_editItem;
        // Cleared before the parent is told, so a second end arriving during or after the
        // notification finds nothing to do.
        m_editItem = nullptr;
        if (!item || !m_items.count(item))
            return false;
        NMTVDISPINFO nm{};
        CString t;
        FillItem(nm.item, item, t);
        // The structure takes a writable pointer, so the handler gets this copy and the caller's
        // string stays as it is.
        CString copy = newText ? *newText : CString();
        nm.item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_TEXT;
        nm.item.pszText = newText ? const_cast<LPSTR>(copy.GetString()) : nullptr;
        return SendNotify(m_rec, TVN_ENDLABELEDIT, &nm.hdr) != 0 && newText != nullptr;
    }

    // Points from the program are relative to the control's window; Qt's item lookups want them
    // relative to the viewport.
    QPoint ToView(POINT pt) const { return viewport()->mapFrom(m_rec, QPoint(pt.x, pt.y)); }

protected:
    // A list without a selection selects its first item as it takes the
    // focus, as the platform's does: not the user's choice, so its
    // notification gives no cause (TVC_UNKNOWN).
    void focusInEvent(QFocusEvent* event) override
    {
        m_byFocus = true;
        QTreeWidget::focusInEvent(event);
        m_byFocus = false;
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // Remembered before the base class reacts to the press and sends the selection
        // notifications.
        m_pressItem = itemAt(event->position().toPoint());
        m_pressPos = event->position().toPoint();
        m_dragSent = false;
        m_byMouse = true;
        QTreeWidget::mousePressEvent(event);
        m_byMouse = false;
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        bool left = event->buttons() & Qt::LeftButton;
        bool right = event->buttons() & Qt::RightButton;
        // A drag begins once the pointer has gone startDragDistance from the press, measured as
        // horizontal plus vertical way: with a distance of 10, a move of 6 and 4 is enough. The
        // press must have hit an item, and TVS_DISABLEDRAGDROP must be off.
        if ((left || right) && m_pressItem && !m_dragSent && !(m_rec->style & TVS_DISABLEDRAGDROP) &&
            (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragSent = true;
            NMTREEVIEW nm{};
            CString t;
            nm.action = 0;
            FillItem(nm.itemNew, m_pressItem, t);
            // The parent gets the point of the press, where the item was taken hold of, not the
            // point reached since.
            QPoint p = viewport()->mapTo(m_rec, m_pressPos);
            nm.ptDrag = POINT{p.x(), p.y()};
            SendNotify(m_rec, left ? TVN_BEGINDRAG : TVN_BEGINRDRAG, &nm.hdr);
            return;
        }
        // After a drag was reported Qt gets no more moves of this press, or it would change the
        // selection along the way.
        if (m_dragSent)
            return;
        QTreeWidget::mouseMoveEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Read before it is reset: a release that ends a drag is neither passed to Qt nor reported
        // as a click.
        bool dragged = m_dragSent;
        m_dragSent = false;
        m_pressItem = nullptr;
        if (!dragged)
            QTreeWidget::mouseReleaseEvent(event);
        NMHDR nm{};
        auto alive = m_rec->wnd ? m_rec->wnd->GetAliveToken() : nullptr;
        if (!dragged)
            SendNotify(m_rec, event->button() == Qt::RightButton ? NM_RCLICK : NM_CLICK, &nm);
        (void)alive;
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        NMTVKEYDOWN nm{};
        nm.wVKey = static_cast<WORD>(VirtualKeyFromQt(event->key()));
        // Keys without a virtual key code go straight to Qt, with no notification.
        if (nm.wVKey) {
            auto alive = m_rec->wnd ? m_rec->wnd->GetAliveToken() : nullptr;
            SendNotify(m_rec, TVN_KEYDOWN, &nm.hdr);
            // The handler may have closed the window around the tree, and then the base class must
            // not run on it.
            if (alive && !*alive)
                return;
        }
        QTreeWidget::keyPressEvent(event);
    }
};

namespace {

TreeLabelDelegate::TreeLabelDelegate(TreeViewWidget* view) : QStyledItemDelegate(view), m_view(view) {}

QWidget* TreeLabelDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QTreeWidgetItem* item = m_view->itemFromIndex(index);
    // Returning no editor makes Qt drop the edit, so a refusal by the parent leaves the label as
    // it was.
    if (!item || !m_view->AskBegin(item))
        return nullptr;
    return LabelEditorForWholeText(QStyledItemDelegate::createEditor(parent, option, index), index);
}

void TreeLabelDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    // m_editItem is already null when the edit was ended in another way; the late text is then
    // ignored.
    if (!line || !m_view->m_editItem)
        return;
    CString text = FromQ(line->text());
    // The label changes just when the parent accepts the text with a nonzero answer.
    if (m_view->EndEdit(&text))
        model->setData(index, line->text(), Qt::EditRole);
}

} // namespace

QWidget* CreateTreeViewWidget(WindowRecord* rec)
{
    return new TreeViewWidget(rec);
}

LRESULT TreeViewProc(WindowRecord* rec, UINT message, WPARAM, LPARAM, bool& handled)
{
    handled = false;
    // While a label is typed in place every key is the editor's: Enter and
    // Escape end the editing, not the dialog around the tree.
    if (message == WM_GETDLGCODE)
        if (auto* v = ControlWidget<TreeViewWidget>(rec); v && v->m_editItem) {
            handled = true;
            return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS;
        }
    // ApplyStyle derives the branch column and the edit triggers from the style bits, so they are
    // worked out anew after a change.
    if (message == WM_STYLECHANGED)
        if (auto* v = ControlWidget<TreeViewWidget>(rec))
            v->ApplyStyle();
    return 0;
}

} // namespace platform

using platform::TreeViewWidget;

namespace {

// The same slots as in the platform namespace above, whose unnamed constants are not visible by
// plain name here. Change both sets together.
constexpr int kDataRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kSelImageRole = Qt::UserRole + 2;
constexpr int kExtraRole = Qt::UserRole + 3;

// Gives null while the control has no tree widget, so the methods below test the result before
// using it.
TreeViewWidget* View(const CTreeCtrl* c)
{
    return platform::ControlWidget<TreeViewWidget>(c->GetSafeHwnd());
}

// A null handle and TVI_ROOT both mean the top level. A handle that is not a live item gives null,
// which callers treat as failure.
QTreeWidgetItem* ParentOrRoot(TreeViewWidget* v, HTREEITEM h)
{
    if (!h || h == TVI_ROOT)
        return v->invisibleRootItem();
    return v->Item(h);
}

HTREEITEM H(QTreeWidgetItem* item)
{
    return reinterpret_cast<HTREEITEM>(item);
}

// Items below the root's invisible item report no parent.
QTreeWidgetItem* RealParent(TreeViewWidget* v, QTreeWidgetItem* item)
{
    QTreeWidgetItem* p = item->parent();
    return p && p != v->invisibleRootItem() ? p : nullptr;
}

// The item whose child list holds this one. Unlike RealParent it gives the invisible root for a
// top-level item, so that siblings can be counted on that level too.
QTreeWidgetItem* ContainerOf(TreeViewWidget* v, QTreeWidgetItem* item)
{
    QTreeWidgetItem* p = item->parent();
    return p ? p : v->invisibleRootItem();
}

// The next row down, counting open branches and not whether it is scrolled into view. With A open
// over B and C, and D after A: A gives B, and C, last in its branch, climbs to A and gives D.
// After the last row the result is null.
QTreeWidgetItem* NextVisible(TreeViewWidget* v, QTreeWidgetItem* item)
{
    if (item->isExpanded() && item->childCount() > 0)
        return item->child(0);
    while (item) {
        QTreeWidgetItem* c = ContainerOf(v, item);
        int i = c->indexOfChild(item);
        if (i + 1 < c->childCount())
            return c->child(i + 1);
        item = RealParent(v, item);
    }
    return nullptr;
}

// The row above. A first child gives its parent, or null at the top; otherwise it is the last open
// descendant of the sibling before: with A open over B and C, D gives C and not A.
QTreeWidgetItem* PrevVisible(TreeViewWidget* v, QTreeWidgetItem* item)
{
    QTreeWidgetItem* c = ContainerOf(v, item);
    int i = c->indexOfChild(item);
    if (i == 0)
        return RealParent(v, item);
    QTreeWidgetItem* p = c->child(i - 1);
    while (p->isExpanded() && p->childCount() > 0)
        p = p->child(p->childCount() - 1);
    return p;
}

// Sorts one level quietly; the selection stays on its item.
void SortLevel(TreeViewWidget* v, QTreeWidgetItem* parent,
               const std::function<bool(QTreeWidgetItem*, QTreeWidgetItem*)>& less)
{
    // Taking the children out can move Qt's current item, and putting it back moves it again; the
    // parent should hear of neither.
    ++v->m_quiet;
    QTreeWidgetItem* current = v->currentItem();
    QList<QTreeWidgetItem*> kids = parent->takeChildren();
    // Stable, so items that compare equal keep the order they had.
    std::stable_sort(kids.begin(), kids.end(), less);
    parent->addChildren(kids);
    if (current)
        v->setCurrentItem(current);
    --v->m_quiet;
}

// The item's sibling step places away; none past either end.
HTREEITEM Sibling(const CTreeCtrl* tree, HTREEITEM hItem, int step)
{
    TreeViewWidget* v = View(tree);
    QTreeWidgetItem* item = v ? v->Item(hItem) : nullptr;
    if (!item)
        return nullptr;
    QTreeWidgetItem* c = ContainerOf(v, item);
    int i = c->indexOfChild(item) + step;
    return i >= 0 && i < c->childCount() ? H(c->child(i)) : nullptr;
}

} // namespace

CTreeCtrl::CTreeCtrl()
{
    // The window class must be known before Create names it.
    platform::RegisterCommonControls();
}

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("SysTreeView32", nullptr, dwStyle, rect, pParentWnd, nID);
}

HTREEITEM CTreeCtrl::InsertItem(LPTVINSERTSTRUCT lpInsertStruct)
{
    TreeViewWidget* v = View(this);
    if (!v || !lpInsertStruct)
        return nullptr;
    // An unknown parent handle makes the insert fail instead of putting the item at the top level.
    QTreeWidgetItem* parent = ParentOrRoot(v, lpInsertStruct->hParent);
    if (!parent)
        return nullptr;
    const TVITEM& tv = lpInsertStruct->item;
    // The callback marker is a pointer value and not a string, so it must not be read; such an
    // item starts with empty text.
    CString text = (tv.mask & TVIF_TEXT) && tv.pszText && tv.pszText != LPSTR_TEXTCALLBACK ? CString(tv.pszText) : CString();
    int count = parent->childCount();
    int index = count;
    HTREEITEM after = lpInsertStruct->hInsertAfter;
    if (after == TVI_FIRST) {
        index = 0;
    } else if (after == TVI_SORT) {
        // After the last item that does not sort behind the new one.
        index = 0;
        // Case is ignored and the siblings are expected to be in order already. Inserting "C"
        // among "a", "c", "e" passes "a" and the equal "c" and stops at index 2.
        while (index < count && platform::FromQ(parent->child(index)->text(0)).CompareNoCase(text) <= 0)
            ++index;
    } else if (after && after != TVI_LAST && after != TVI_ROOT) {
        // A handle that is unknown, or belongs to another parent, puts the item at the end.
        QTreeWidgetItem* sibling = v->Item(after);
        int at = sibling ? parent->indexOfChild(sibling) : -1;
        index = at >= 0 ? at + 1 : count;
    }
    auto* item = new QTreeWidgetItem;
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable |
                   ((GetStyle() & TVS_CHECKBOXES) ? Qt::ItemIsUserCheckable : Qt::NoItemFlags));
    item->setText(0, platform::ToQ(text));
    item->setData(0, kDataRole, static_cast<qlonglong>((tv.mask & TVIF_PARAM) ? tv.lParam : 0));
    item->setData(0, kImageRole, (tv.mask & TVIF_IMAGE) ? tv.iImage : 0);
    // Without an image of its own for the selected state the item keeps its normal one: iImage 3
    // alone gives 3 for both.
    item->setData(0, kSelImageRole, (tv.mask & TVIF_SELECTEDIMAGE) ? tv.iSelectedImage : ((tv.mask & TVIF_IMAGE) ? tv.iImage : 0));
    // Shows the expand button before there are children, so that a parent can fill the branch when
    // it is first opened.
    if ((tv.mask & TVIF_CHILDREN) && tv.cChildren != 0)
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    if (GetStyle() & TVS_CHECKBOXES)
        item->setCheckState(0, Qt::Unchecked);
    ++v->m_quiet;
    parent->insertChild(index, item);
    // From here on the handle is valid. It must be in the set before SetItemState below, which
    // looks the item up there.
    v->m_items.insert(item);
    v->SetIconOf(item, false);
    --v->m_quiet;
    // Applied last and outside the quiet section, so an item inserted as selected goes through
    // SelectItem with its notifications.
    if ((tv.mask & TVIF_STATE) && tv.stateMask)
        SetItemState(H(item), tv.state, tv.stateMask);
    return H(item);
}

HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState, UINT nStateMask,
                                LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    TVINSERTSTRUCT tvis{};
    tvis.hParent = hParent;
    tvis.hInsertAfter = hInsertAfter;
    tvis.item.mask = nMask;
    tvis.item.pszText = const_cast<LPSTR>(lpszItem);
    tvis.item.iImage = nImage;
    tvis.item.iSelectedImage = nSelectedImage;
    tvis.item.state = nState;
    tvis.item.stateMask = nStateMask;
    tvis.item.lParam = lParam;
    return InsertItem(&tvis);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszItem, nImage, nSelectedImage, 0, 0, 0, hParent,
                      hInsertAfter);
}

// Tells the parent about the item and its whole branch first, then forgets and deletes them. A
// null handle or TVI_ROOT empties the tree.
BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem)
{
    TreeViewWidget* v = View(this);
    if (!v)
        return FALSE;
    if (!hItem || hItem == TVI_ROOT)
        return DeleteAllItems();
    QTreeWidgetItem* item = v->Item(hItem);
    if (!item)
        return FALSE;
    auto alive = GetAliveToken();
    v->NotifyDelete(item);
    // A TVN_DELETEITEM handler may have destroyed the control or deleted this very item; nothing
    // is left to do then.
    if (!*alive || !View(this) || !v->Item(hItem))
        return TRUE;
    QTreeWidgetItem* before = v->currentItem();
    bool hadSelection = before != nullptr;
    ++v->m_quiet;
    // Forget comes before the delete: Qt reports a moved selection while deleting, and the handler
    // of that signal must find the old item unknown.
    v->Forget(item);
    delete item;
    --v->m_quiet;
    QTreeWidgetItem* after = v->currentItem();
    // The pointer before may be dangling here, so its address is compared and looked up but not
    // followed. The test also catches a selected item that was somewhere below the deleted one.
    if (hadSelection && before != after && !v->m_items.count(before)) {
        // The selection moved off the deleted item.
        v->SendSelChange(TVN_SELCHANGED, nullptr, after, TVC_UNKNOWN);
    }
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems()
{
    TreeViewWidget* v = View(this);
    if (!v)
        return FALSE;
    // Handlers run for each top-level branch, and one of them may destroy the control; the token
    // is tested after each.
    auto alive = GetAliveToken();
    QTreeWidgetItem* root = v->invisibleRootItem();
    for (int i = 0; i < root->childCount(); ++i) {
        v->NotifyDelete(root->child(i));
        if (!*alive || !View(this))
            return TRUE;
    }
    ++v->m_quiet;
    // The set and the kept pointers are emptied before clear, so that signals sent while clearing
    // do not lead to items being deleted.
    v->m_items.clear();
    v->m_drop = v->m_pressItem = v->m_editItem = nullptr;
    v->clear();
    --v->m_quiet;
    return TRUE;
}

HTREEITEM CTreeCtrl::GetRootItem() const
{
    TreeViewWidget* v = View(this);
    return v && v->topLevelItemCount() > 0 ? H(v->topLevelItem(0)) : nullptr;
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM hItem) const
{
    TreeViewWidget* v = View(this);
    // With a null handle or TVI_ROOT this is the first top-level item.
    QTreeWidgetItem* item = v ? ParentOrRoot(v, hItem) : nullptr;
    return item && item->childCount() > 0 ? H(item->child(0)) : nullptr;
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM hItem) const
{
    return Sibling(this, hItem, 1);
}

HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM hItem) const
{
    return Sibling(this, hItem, -1);
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM hItem) const
{
    TreeViewWidget* v = View(this);
    QTreeWidgetItem* item = v ? v->Item(hItem) : nullptr;
    return item ? H(RealParent(v, item)) : nullptr;
}

// Sends each TVGN_ code to the method for it; the codes that need no item ignore hItem, and an
// unknown code gives null.
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const
{
    switch (nCode) {
    case TVGN_ROOT:
        return GetRootItem();
    case TVGN_NEXT:
        return GetNextSiblingItem(hItem);
    case TVGN_PREVIOUS:
        return GetPrevSiblingItem(hItem);
    case TVGN_PARENT:
        return GetParentItem(hItem);
    case TVGN_CHILD:
        return GetChildItem(hItem);
    case TVGN_FIRSTVISIBLE:
        return GetFirstVisibleItem();
    case TVGN_NEXTVISIBLE:
        return GetNextVisibleItem(hItem);
    case TVGN_PREVIOUSVISIBLE:
        return GetPrevVisibleItem(hItem);
    case TVGN_DROPHILITE:
        return GetDropHilightItem();
    case TVGN_CARET:
        return GetSelectedItem();
    default:
        return nullptr;
    }
}

HTREEITEM CTreeCtrl::GetFirstVisibleItem() const
{
    TreeViewWidget* v = View(this);
    if (!v)
        return nullptr;
    // The row at the viewport's top left corner. If there is none the first top-level item stands
    // in, and an empty tree gives null.
    QTreeWidgetItem* item = v->itemAt(1, 1);
    return H(item ? item : (v->topLevelItemCount() ? v->topLevelItem(0) : nullptr));
}

HTREEITEM CTreeCtrl::GetNextVisibleItem(HTREEITEM hItem) const
{
    TreeViewWidget* v = View(this);
    QTreeWidgetItem* item = v ? v->Item(hItem) : nullptr;
    return item ? H(NextVisible(v, item)) : nullptr;
}

HTREEITEM CTreeCtrl::GetPrevVisibleItem(HTREEITEM hItem) const
{
    TreeViewWidget* v = View(this);
    QTreeWidgetItem* item = v ? v->Item(hItem) : nullptr;
    return item ? H(PrevVisible(v, item)) : nullptr;
}

HTREEITEM CTreeCtrl::GetSelectedItem() const
{
    TreeViewWidget* v = View(this);
    QTreeWidgetItem* item = v ? v->currentItem() : nullptr;
    // Checked against the live set, so an item already being removed is not handed out.
    return item && v->m_items.count(item) ? H(item) : nullptr;
}

HTREEITEM CTreeCtrl::GetDropHilightItem() const
{
    TreeViewWidget* v = View(this);
    return v ? H(v->m_drop) : nullptr;
}

// Selects by the program, in the order the parent expects: ask with TVN_SELCHANGING, change
// quietly, then tell with TVN_SELCHANGED. Null takes the selection away. Selecting what is
// selected already succeeds without a notification.
BOOL CTreeCtrl::SelectItem(HTREEITEM hItem)
{
    TreeViewWidget* v = View(this);
    if (!v)
        return FALSE;
    QTreeWidgetItem* item = hItem ? v->Item(hItem) : nullptr;
    if (hItem && !item)
        return FALSE;
    QTreeWidgetItem* was = v->currentItem();
    if (was == item)
        return TRUE;
    auto alive = GetAliveToken();
    // A nonzero answer refuses the change, and nothing has been touched yet.
    if (v->SendSelChange(TVN_SELCHANGING, was, item, TVC_UNKNOWN))
        return FALSE;
    // The handler may have destroyed the control or deleted the item to be selected.
    if (!*alive || !View(this) || (hItem && !v->Item(hItem)))
        return FALSE;
    // Opening branches and moving the current item both emit signals; they are muted because the
    // notifications are sent by hand here.
    ++v->m_quiet;
    // Selecting an item makes its branch open, as the platform does.
    for (QTreeWidgetItem* p = item ? RealParent(v, item) : nullptr; p; p = RealParent(v, p))
        p->setExpanded(true);
    v->setCurrentItem(item);
    if (item)
        v->scrollToItem(item);
    --v->m_quiet;
    v->SendSelChange(TVN_SELCHANGED, was, item, TVC_UNKNOWN);
    return TRUE;
}

// Moves the drop highlight, which one item has at most; null just removes it. The colours are for
// the eye, and the bit in kExtraRole is what StateOf reports. The selection is not touched.
BOOL CTreeCtrl::SelectDropTarget(HTREEITEM hItem)
{
    TreeViewWidget* v = View(this);
    if (!v)
        return FALSE;
    QTreeWidgetItem* item = hItem ? v->Item(hItem) : nullptr;
    if (hItem && !item)
        return FALSE;
    if (v->m_drop) {
        // An empty brush gives the item back its default colours.
        v->m_drop->setBackground(0, QBrush());
        v->m_drop->setForeground(0, QBrush());
        v->m_drop->setData(0, kExtraRole, v->m_drop->data(0, kExtraRole).toUInt() & ~TVIS_DROPHILITED);
    }
    v->m_drop = item;
    if (item) {
        item->setBackground(0, v->palette().highlight());
        item->setForeground(0, v->palette().highlightedText());
        item->setData(0, kExtraRole, item->data(0, kExtraRole).toUInt() | TVIS_DROPHILITED);
    }
    return TRUE;
}

BOOL CTreeCtrl::Select(HTREEITEM hItem, UINT nCode)
{
    if (nCode == TVGN_CARET)
        return SelectItem(hItem);
    if (nCode == TVGN_DROPHILITE)
        return SelectDropTarget(hItem);
    if (nCode == TVGN_FIRSTVISIBLE)
        return SelectSetFirstVisible(hItem);
    return FALSE;
}

BOOL CTreeCtrl::SelectSetFirstVisible(HTREEITEM hItem)
{
    TreeViewWidget* v = View(this);
    QTreeWidgetItem* item = v ? v->Item(hItem) : nullptr;
    if (!item)
        return FALSE;
    v->scrollToItem(item, QAbstractItemView::PositionAtTop);
    return TRUE;
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const
{
    TreeViewWidget* v = View(this);
    QTreeWidgetItem* item = v ? v->Item(hItem) : nullptr;
    return item ? platform::FromQ(item->text(0)) : CString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem)
{
    TreeViewWidget* v = View(this);
    QTreeWidgetItem* item = v ? v->Item(hItem) : nullptr;
    if (!item)
        return FALSE;
    // Null text is taken as an empty label.
    item->setText(0, platform::ToQ(lpszItem ? lpszItem : ""));
    return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const
{
    TreeViewWidget* v = View(this);
    QTreeWidgetItem* item = v ? v->Item(hItem) : nullptr;
    return item ? static_cast<DWORD_PTR>(item->data(0, kDataRole).toLongLong()) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData)
{
    TreeViewWidget* v = View(this);
    QTreeWidgetItem* item = v ? v->Item(hItem) : nullptr;
    if (!item)
        return FALSE;
    item->setData(0, kDataRole, static_cast<qlonglong>(dwData));
    return TRUE;
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const
{
    TreeViewWidget* v = View(this);
    QTreeWidgetItem* item = v ? v->Item(hItem) : nullptr;
    if (!item)
        return FALSE;
    nImage = item->data(0, kImageRole).toInt();
    nSelectedImage = item->data(0, kSelImageRole).toInt();
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage)
{
    TreeViewWidget* v = View(this);
    QTreeWidgetItem* item = v ? v->Item(hItem) : nullptr;
    if (!item)
        return FALSE;
    item->setData(0, kImageRole, nImage);
    item->setData(0, kSelImageRole, nSelectedImage);
    // The new pictures show at once, the selected one if this is the selected item.
    v->SetIconOf(item, v->currentItem() == item);
    return TRUE;
}

UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const
{
    TreeViewWidget* v = View(this);
    QTreeWidgetItem* item = v ? v->Item(hItem) : nullptr;
    return item ? v->StateOf(item) & nStateMask : 0;
}

// Changes the states named in nStateMask and leaves the others. Selection goes through SelectItem
// and so notifies the parent, while expanding here is silent.
BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask)
{
    TreeViewWidget* v = View(this);
    QTreeWidgetItem* item = v ? v->Item(hItem) : nullptr;
    if (!item)
        return FALSE;
    if (nStateMask & TVIS_EXPANDED) {
        ++v->m_quiet;
        item->setExpanded((nState & TVIS_EXPANDED) != 0);
        --v->m_quiet;
    }
    if (nStateMask & TVIS_SELECTED) {
        if (nState & TVIS_SELECTED)
            SelectItem(hItem);
        else if (v->currentItem() == item)
            SelectItem(nullptr);
    }
    if (nStateMask & TVIS_DROPHILITED)
        SelectDropTarget((nState & TVIS_DROPHILITED) ? hItem : nullptr);
    UINT extraMask = nStateMask & (TVIS_BOLD | TVIS_CUT);
    if (extraMask) {
        // The bits in the mask are replaced and the rest kept: setting bold with a mask of bold
        // alone leaves a cut mark and a drop highlight in place.
        UINT extra = (item->data(0, kExtraRole).toUInt() & ~extraMask) | (nState & extraMask);
        item->setData(0, kExtraRole, extra);
        QFont f = item->font(0);
        f.setBold((extra & TVIS_BOLD) != 0);
        item->setFont(0, f);
    }
    // The state image number starts at bit 12: 0x2000 is image 2, checked, and any other number
    // unchecks. Without TVS_CHECKBOXES the bits are ignored.
    if ((nStateMask & TVIS_STATEIMAGEMASK) && (GetStyle() & TVS_CHECKBOXES))
        item->setCheckState(0, ((nState & TVIS_STATEIMAGEMASK) >> 12) == 2 ? Qt::Checked : Qt::Unchecked);
    return TRUE;
}

BOOL CTreeCtrl::GetItem(TVITEM* pItem) const
{
    TreeViewWidget* v = View(this);
    QTreeWidgetItem* item = v && pItem ? v->Item(pItem->hItem) : nullptr;
    if (!item)
        return FALSE;
    if ((pItem->mask & TVIF_TEXT) && pItem->pszText && pItem->cchTextMax > 0) {
        CString t = platform::FromQ(item->text(0));
        // One byte is kept back for the terminating 0: with room for 5, "Folder" comes back as
        // "Fold".
        int n = std::min(t.GetLength(), pItem->cchTextMax - 1);
        std::memcpy(pItem->pszText, t.GetString(), static_cast<size_t>(n));
        pItem->pszText[n] = 0;
    }
    if (pItem->mask & TVIF_IMAGE)
        pItem->iImage = item->data(0, kImageRole).toInt();
    if (pItem->mask & TVIF_SELECTEDIMAGE)
        pItem->iSelectedImage = item->data(0, kSelImageRole).toInt();
    if (pItem->mask & TVIF_PARAM)
        pItem->lParam = static_cast<LPARAM>(item->data(0, kDataRole).toLongLong());
    // A state mask of 0 is taken as a request for the whole state.
    if (pItem->mask & TVIF_STATE)
        pItem->state = v->StateOf(item) & (pItem->stateMask ? pItem->stateMask : 0xFFFF);
    // An item with a forced button counts as having children even while it has none.
    if (pItem->mask & TVIF_CHILDREN)
        pItem->cChildren = item->childCount() > 0 || item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator ? 1 : 0;
    return TRUE;
}

BOOL CTreeCtrl::SetItem(TVITEM* pItem)
{
    TreeViewWidget* v = View(this);
    QTreeWidgetItem* item = v && pItem ? v->Item(pItem->hItem) : nullptr;
    if (!item)
        return FALSE;
    // The callback marker leaves the label as it is, while null text empties it.
    if ((pItem->mask & TVIF_TEXT) && pItem->pszText != LPSTR_TEXTCALLBACK)
        item->setText(0, platform::ToQ(pItem->pszText ? pItem->pszText : ""));
    if (pItem->mask & TVIF_IMAGE)
        item->setData(0, kImageRole, pItem->iImage);
    if (pItem->mask & TVIF_SELECTEDIMAGE)
        item->setData(0, kSelImageRole, pItem->iSelectedImage);
    // Done once, after both image numbers are stored, so the icon is chosen from the new values.
    if (pItem->mask & (TVIF_IMAGE | TVIF_SELECTEDIMAGE))
        v->SetIconOf(item, v->currentItem() == item);
    if (pItem->mask & TVIF_PARAM)
        item->setData(0, kDataRole, static_cast<qlonglong>(pItem->lParam));
    if (pItem->mask & TVIF_CHILDREN)
        item->setChildIndicatorPolicy(pItem->cChildren ? QTreeWidgetItem::ShowIndicator
                                                       : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    if (pItem->mask & TVIF_STATE)
        SetItemState(pItem->hItem, pItem->state, pItem->stateMask);
    return TRUE;
}

// Gives the item's place relative to the control's window, as the full row or, with bTextOnly,
// around its label. An item inside a closed branch has no place, and the result is FALSE.
BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const
{
    TreeViewWidget* v = View(this);
    QTreeWidgetItem* item = v && lpRect ? v->Item(hItem) : nullptr;
    platform::WindowRecord* rec = platform::WindowRecord::FromHandle(m_hWnd);
    if (!item || !rec)
        return FALSE;
    for (QTreeWidgetItem* p = RealParent(v, item); p; p = RealParent(v, p))
        if (!p->isExpanded())
            return FALSE;
    QRect r = v->visualItemRect(item);
    if (bTextOnly) {
        // The icon's width plus a gap of 4, and below 6 more than the text's width. HitTest uses
        // the same numbers to find the label, so change them together.
        int icon = item->icon(0).isNull() ? 0 : v->iconSize().width() + 4;
        r.setLeft(r.left() + icon);
        // setLeft keeps the right edge and setWidth keeps the left one, so the width has to be set
        // second.
        r.setWidth(v->fontMetrics().horizontalAdvance(item->text(0)) + 6);
    } else {
        r.setLeft(0);
        // QRect's right edge is its last pixel inside, hence the 1 less. The RECT made below has
        // its edge outside: left plus width.
        r.setRight(v->viewport()->width() - 1);
    }
    QPoint tl = v->viewport()->mapTo(rec, r.topLeft());
    *lpRect = RECT{tl.x(), tl.y(), tl.x() + r.width(), tl.y() + r.height()};
    return TRUE;
}

BOOL CTreeCtrl::GetCheck(HTREEITEM hItem) const
{
    // State image 2 is the checked one. An unknown item or a tree without check boxes has no state
    // image and gives FALSE.
    return ((GetItemState(hItem, TVIS_STATEIMAGEMASK) >> 12) == 2) ? TRUE : FALSE;
}

BOOL CTreeCtrl::SetCheck(HTREEITEM hItem, BOOL fCheck)
{
    return SetItemState(hItem, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), TVIS_STATEIMAGEMASK);
}

BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode)
{
    TreeViewWidget* v = View(this);
    QTreeWidgetItem* item = v ? v->Item(hItem) : nullptr;
    if (!item)
        return FALSE;
    // The low two bits hold the action, and TVE_COLLAPSERESET lies outside them. A toggle opens a
    // closed branch and closes an open one.
    bool expand = (nCode & 0x3) == TVE_EXPAND || ((nCode & 0x3) == TVE_TOGGLE && !item->isExpanded());
    // Expanding by the program sends no TVN_ITEMEXPANDING or TVN_ITEMEXPANDED, since UserExpand
    // returns at once while quiet.
    ++v->m_quiet;
    item->setExpanded(expand);
    if (!expand && (nCode & TVE_COLLAPSERESET)) {
        // Resetting also deletes the children. Each is forgotten with its branch before the
        // delete, so their handles are refused from then on.
        for (QTreeWidgetItem* child : item->takeChildren()) {
            v->Forget(child);
            delete child;
        }
    }
    --v->m_quiet;
    return TRUE;
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const
{
    TreeViewWidget* v = View(this);
    QTreeWidgetItem* item = v ? v->Item(hItem) : nullptr;
    return item && (item->childCount() > 0 || item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator);
}

UINT CTreeCtrl::GetCount() const
{
    TreeViewWidget* v = View(this);
    // Counts the items of all levels, also those in closed branches.
    return v ? static_cast<UINT>(v->m_items.size()) : 0;
}

UINT CTreeCtrl::GetVisibleCount() const
{
    TreeViewWidget* v = View(this);
    if (!v)
        return 0;
    int row = GetItemHeight();
    // Just whole rows count: a height of 205 with rows of 20 gives 10.
    return row > 0 ? static_cast<UINT>(v->viewport()->height() / row) : 0;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem)
{
    TreeViewWidget* v = View(this);
    QTreeWidgetItem* item = v ? v->Item(hItem) : nullptr;
    if (!item)
        return FALSE;
    // The branches above the item are opened without telling the parent, and the selection stays
    // where it is.
    ++v->m_quiet;
    for (QTreeWidgetItem* p = RealParent(v, item); p; p = RealParent(v, p))
        p->setExpanded(true);
    --v->m_quiet;
    v->scrollToItem(item);
    return TRUE;
}

BOOL CTreeCtrl::SortChildren(HTREEITEM hItem)
{
    TreeViewWidget* v = View(this);
    QTreeWidgetItem* parent = v ? ParentOrRoot(v, hItem) : nullptr;
    if (!parent)
        return FALSE;
    // Compares the labels without regard to case, and sorts the direct children alone; deeper
    // levels keep their order.
    SortLevel(v, parent, [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return platform::FromQ(a->text(0)).CompareNoCase(platform::FromQ(b->text(0))) < 0;
    });
    return TRUE;
}

BOOL CTreeCtrl::SortChildrenCB(LPTVSORTCB pSort)
{
    TreeViewWidget* v = View(this);
    QTreeWidgetItem* parent = v && pSort && pSort->lpfnCompare ? ParentOrRoot(v, pSort->hParent) : nullptr;
    if (!parent)
        return FALSE;
    // The program's function gets the two items' lParam values and not their handles, with
    // pSort->lParam as its third argument. A negative result puts a first.
    SortLevel(v, parent, [pSort](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return pSort->lpfnCompare(static_cast<LPARAM>(a->data(0, kDataRole).toLongLong()),
                                  static_cast<LPARAM>(b->data(0, kDataRole).toLongLong()), pSort->lParam) < 0;
    });
    return TRUE;
}

// Finds the item at a point and names the part of its row that was hit in flags. The point is
// relative to the control's window.
HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* pInfo) const
{
    TreeViewWidget* v = View(this);
    if (!v || !pInfo)
        return nullptr;
    QPoint p = v->ToView(pInfo->pt);
    QRect area = v->viewport()->rect();
    pInfo->hItem = nullptr;
    // Outside the viewport the flags tell the direction, and two can be set together: a point
    // above and to the left gives TVHT_ABOVE and TVHT_TOLEFT.
    if (!area.contains(p)) {
        pInfo->flags = 0;
        if (p.y() < 0)
            pInfo->flags |= TVHT_ABOVE;
        else if (p.y() >= area.height())
            pInfo->flags |= TVHT_BELOW;
        if (p.x() < 0)
            pInfo->flags |= TVHT_TOLEFT;
        else if (p.x() >= area.width())
            pInfo->flags |= TVHT_TORIGHT;
        return nullptr;
    }
    QTreeWidgetItem* item = v->itemAt(p);
    if (!item) {
        pInfo->flags = TVHT_NOWHERE;
        return nullptr;
    }
    pInfo->hItem = H(item);
    QRect r = v->visualItemRect(item);
    int x = p.x();
    int icon = item->icon(0).isNull() ? 0 : v->iconSize().width() + 4;
    int text = v->fontMetrics().horizontalAdvance(item->text(0)) + 6;
    // Left of the item's rectangle lie the indent steps, and just the nearest can hold the button.
    // With an indent of 20 and the item starting at 40, x 20 to 39 is the button of an item with
    // children, and x 10 is indent.
    if (x < r.left()) {
        bool button = x >= r.left() - v->indentation() &&
                      (item->childCount() > 0 || item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator);
        pInfo->flags = button ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
    } else if (x < r.left() + icon) {
        pInfo->flags = TVHT_ONITEMICON;
    } else if (x < r.left() + icon + text) {
        pInfo->flags = TVHT_ONITEMLABEL;
    } else {
        pInfo->flags = TVHT_ONITEMRIGHT;
    }
    return pInfo->hItem;
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    TVHITTESTINFO info{};
    info.pt = pt;
    HTREEITEM h = HitTest(&info);
    // The caller may pass null when the part that was hit is of no interest.
    if (pFlags)
        *pFlags = info.flags;
    return h;
}

CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    TreeViewWidget* v = View(this);
    if (!v)
        return nullptr;
    HIMAGELIST h = pImageList ? pImageList->GetSafeHandle() : nullptr;
    // A reference, so that the assignment below replaces the list kept in the widget after the
    // former one has been read for the return value.
    HIMAGELIST& slot = nImageListType == TVSIL_STATE ? v->m_state : v->m_normal;
    HIMAGELIST old = slot;
    slot = h;
    // Icons are drawn from the normal list, so just a change of that one sets the icon size and
    // renews the pictures of the whole tree.
    if (nImageListType != TVSIL_STATE) {
        int cx = 0, cy = 0;
        if (pImageList && pImageList->GetIconSize(&cx, &cy))
            v->setIconSize(QSize(cx, cy));
        v->RefreshIcons(v->invisibleRootItem());
    }
    return CImageList::FromHandle(old);
}

CImageList* CTreeCtrl::GetImageList(int nImageListType) const
{
    TreeViewWidget* v = View(this);
    return v ? CImageList::FromHandle(nImageListType == TVSIL_STATE ? v->m_state : v->m_normal) : nullptr;
}

UINT CTreeCtrl::GetIndent() const
{
    TreeViewWidget* v = View(this);
    return v ? static_cast<UINT>(v->indentation()) : 0;
}

void CTreeCtrl::SetIndent(UINT nIndent)
{
    if (TreeViewWidget* v = View(this))
        v->setIndentation(static_cast<int>(nIndent));
}

int CTreeCtrl::GetItemHeight() const
{
    TreeViewWidget* v = View(this);
    if (!v)
        return 0;
    // All rows have the same height, so the first item's is measured. An empty tree falls back on
    // an estimate: a font 15 high and icons of 16 give 17.
    if (v->topLevelItemCount() > 0) {
        int h = v->visualItemRect(v->topLevelItem(0)).height();
        if (h > 0)
            return h;
    }
    return std::max(v->fontMetrics().height() + 2, v->iconSize().height());
}

// Starts editing as the user would, so TVN_BEGINLABELEDIT is sent and may refuse it. Qt's line
// edit does the work and there is no CEdit to hand out, so the result is null even when editing
// has begun.
CEdit* CTreeCtrl::EditLabel(HTREEITEM hItem)
{
    TreeViewWidget* v = View(this);
    QTreeWidgetItem* item = v ? v->Item(hItem) : nullptr;
    if (!item)
        return nullptr;
    // Opens the branches above the item and scrolls to it, so that the editor has a visible row to
    // open on.
    EnsureVisible(hItem);
    SetFocus();
    v->editItem(item, 0);
    return nullptr;
}

BOOL CTreeCtrl::EndEditLabelNow(BOOL fCancel)
{
    TreeViewWidget* v = View(this);
    if (!v || !v->m_editItem)
        return FALSE;
    QWidget* editor = v->indexWidget(v->currentIndex());
    if (!editor)
        editor = v->focusWidget();
    auto* line = qobject_cast<QLineEdit*>(editor);
    // Kept aside because EndEdit clears m_editItem.
    QTreeWidgetItem* item = v->m_editItem;
    // Without a line edit to read the text from, the edit ends as if it were given up.
    if (fCancel || !line) {
        v->EndEdit(nullptr);
    } else {
        CString text = platform::FromQ(line->text());
        // The parent's handler may have deleted the item while accepting its text.
        if (v->EndEdit(&text) && v->m_items.count(item))
            item->setText(0, line->text());
    }
    if (v->m_items.count(item))
        v->closePersistentEditor(item, 0);
    v->setFocus();
    return TRUE;
}

// Draws the item's icon and label on a transparent picture and returns it as the one image of a
// new list, which the caller owns. An unknown item gives null.
CImageList* CTreeCtrl::CreateDragImage(HTREEITEM hItem)
{
    TreeViewWidget* v = View(this);
    QTreeWidgetItem* item = v ? v->Item(hItem) : nullptr;
    if (!item)
        return nullptr;
    QFontMetrics fm = v->fontMetrics();
    QImage pic = platform::ImageListPicture(v->m_normal, item->data(0, kImageRole).toInt());
    int iconW = pic.isNull() ? 0 : pic.width() + 2;
    // An icon of 16 takes 18 with its gap, so a text 40 wide makes the picture 62 wide; the text
    // is drawn from x 20.
    int w = iconW + fm.horizontalAdvance(item->text(0)) + 4;
    int h = std::max(fm.height() + 2, pic.isNull() ? 0 : pic.height());
    QImage out(w, h, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is cleared before anything is drawn.
    out.fill(Qt::transparent);
    {
        // The block ends the painter before the image is copied into the list.
        QPainter p(&out);
        if (!pic.isNull())
            p.drawImage(0, (h - pic.height()) / 2, pic);
        p.setFont(v->font());
        p.setPen(v->palette().color(QPalette::Text));
        p.drawText(QRect(iconW + 2, 0, w - iconW - 2, h), Qt::AlignVCenter | Qt::AlignLeft, item->text(0));
    }
    auto* list = new CImageList;
    list->Create(w, h, ILC_COLOR32 | ILC_MASK, 1, 1);
    list->Data()->images.push_back(out);
    return list;
}
