/*
 * Connects a tree control to the path and branch functions in the foundation namespace. Those
 * functions see the tree only through the Access adapter, which turns their calls into tree
 * control calls and evens out the different ways of naming the root. Each method builds a
 * short-lived Access on the control and hands it over. CopyBranch is the exception: it walks the
 * children itself and copies each item through CopyItem.
 */
#include "foundation/ui/AppTreeCtrl.h"

#include <cstring>
#include <vector>

// The tree's items as the path walks see them.
class CAppTreeCtrl::Access : public foundation::CTreeItemAccess {
public:
    // The cast lets const methods share this adapter. Insert, Expand and EnsureSelectedVisible are
    // not const, so a const Access offers no way to change the tree.
    explicit Access(const CAppTreeCtrl& tree) : m_tree(const_cast<CAppTreeCtrl&>(tree)) {}

    HTREEITEM GetChild(HTREEITEM h) const override
    {
        // Null and TVI_ROOT both stand for the invisible root, whose first child is the first
        // top-level item.
        return (h == nullptr || h == TVI_ROOT) ? m_tree.GetRootItem() : m_tree.GetChildItem(h);
    }
    HTREEITEM GetNextSibling(HTREEITEM h) const override { return m_tree.GetNextSiblingItem(h); }
    HTREEITEM GetPrevSibling(HTREEITEM h) const override { return m_tree.GetPrevSiblingItem(h); }
    HTREEITEM GetParent(HTREEITEM h) const override
    {
        const HTREEITEM parent = m_tree.GetParentItem(h);
        // Top-level items report null as their parent, so a walk upwards has a single end mark to
        // test.
        return parent == TVI_ROOT ? nullptr : parent;
    }
    CString GetText(HTREEITEM h) const override { return m_tree.GetItemText(h); }
    BOOL GetInfo(HTREEITEM h, foundation::TreeItemInfo& info) const override
    {
        TVITEM item{};
        item.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_PARAM | TVIF_STATE;
        item.hItem = h;
        item.stateMask = TVIS_STATEIMAGEMASK;
        if (!m_tree.GetItem(&item))
            return FALSE;
        // The text is fetched apart because the request above leaves out TVIF_TEXT, which would
        // need a buffer of a fixed size.
        info.text = m_tree.GetItemText(h);
        info.hasImage = true;
        info.image = item.iImage;
        info.selectedImage = item.iSelectedImage;
        info.childrenValid = true;
        info.children = item.cChildren;
        info.data = static_cast<DWORD_PTR>(item.lParam);
        // Only the state image is carried over, not whether the item is selected or expanded.
        info.stateImageBits = item.state & TVIS_STATEIMAGEMASK;
        return TRUE;
    }
    HTREEITEM Insert(HTREEITEM parent, HTREEITEM after, const foundation::TreeItemInfo& info) override
    {
        TVINSERTSTRUCT tvis{};
        // A null parent means top level and a null position means last among the siblings.
        tvis.hParent = parent ? parent : TVI_ROOT;
        tvis.hInsertAfter = after ? after : TVI_LAST;
        CString text(info.text);
        tvis.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
        // The structure wants a writable pointer, so it points into the local copy, which must
        // live until InsertItem returns.
        tvis.item.pszText = text.GetBuffer();
        tvis.item.lParam = static_cast<LPARAM>(info.data);
        tvis.item.state = info.stateImageBits;
        // TVIS_SELECTED is in the mask but not in the state, so the new item starts unselected.
        // State image bits of 0x1000 give a mask of 0xF002; with no such bits the mask is 0x0002
        // alone.
        tvis.item.stateMask = TVIS_SELECTED | (info.stateImageBits ? TVIS_STATEIMAGEMASK : 0);
        // Child count and images are set only when the caller marks them valid; otherwise their
        // mask bits stay off and the control uses its defaults.
        if (info.childrenValid) {
            tvis.item.mask |= TVIF_CHILDREN;
            tvis.item.cChildren = info.children;
        }
        if (info.hasImage) {
            tvis.item.mask |= TVIF_IMAGE | TVIF_SELECTEDIMAGE;
            tvis.item.iImage = info.image;
            tvis.item.iSelectedImage = info.selectedImage;
        }
        return m_tree.InsertItem(&tvis);
    }
    BOOL Expand(HTREEITEM h, BOOL bExpand) override { return m_tree.Expand(h, bExpand ? TVE_EXPAND : TVE_COLLAPSE); }
    BOOL EnsureSelectedVisible() override { return m_tree.EnsureVisible(m_tree.GetSelectedItem()); }

private:
    CAppTreeCtrl& m_tree;
};

CAppTreeCtrl::CAppTreeCtrl() = default;

CAppTreeCtrl::~CAppTreeCtrl() = default;

CString CAppTreeCtrl::GetItemPath(HTREEITEM hItem) const
{
    return foundation::GetItemPath(Access(*this), hItem);
}

CString CAppTreeCtrl::GetItemPathWithSeparator(HTREEITEM hItem, char chSeparator) const
{
    return foundation::GetItemPathWithSeparator(Access(*this), hItem, chSeparator);
}

HTREEITEM CAppTreeCtrl::InsertItemPath(LPCTSTR lpszPath, DWORD_PTR dwData, char chSeparator, int nImage,
                                       int nChildren, HTREEITEM hInsertAfter)
{
    Access access(*this);
    return foundation::InsertItemPath(access, lpszPath, dwData, chSeparator, nImage, nChildren, hInsertAfter,
                                      m_nLastLevel);
}

BOOL CAppTreeCtrl::ExpandAll(HTREEITEM hItem)
{
    Access access(*this);
    return foundation::ExpandAll(access, hItem);
}

BOOL CAppTreeCtrl::CollapseAll(HTREEITEM hItem)
{
    Access access(*this);
    return foundation::CollapseAll(access, hItem);
}

void CAppTreeCtrl::CollapseAllBranches()
{
    Access access(*this);
    foundation::CollapseAllBranches(access);
}

HTREEITEM CAppTreeCtrl::CopyItem(HTREEITEM hItem, HTREEITEM hNewParent, HTREEITEM hInsertAfter)
{
    Access access(*this);
    const HTREEITEM copy = foundation::CopyItem(access, hItem, hNewParent, hInsertAfter);
    // The hook runs after the insertion, when both handles can be used, and is skipped if the copy
    // failed.
    if (copy)
        OnItemCopied(hItem, copy);
    return copy;
}

HTREEITEM CAppTreeCtrl::CopyBranch(HTREEITEM hItem, HTREEITEM hNewParent, HTREEITEM hInsertAfter)
{
    // Children are taken before the copy exists, so a branch copied into
    // itself does not grow while it is walked.
    std::vector<HTREEITEM> children;
    for (HTREEITEM c = GetChildItem(hItem); c; c = GetNextSiblingItem(c))
        children.push_back(c);
    // The item is copied before its children because its new handle is their parent. If this
    // fails, nothing below it is copied.
    const HTREEITEM copy = CopyItem(hItem, hNewParent, hInsertAfter);
    if (!copy)
        return nullptr;
    // hInsertAfter places only the top of the branch. Children are appended one by one, which
    // keeps their order. The result of each call is not checked, so a returned handle proves only
    // that the top item was copied.
    for (HTREEITEM c : children)
        CopyBranch(c, copy, TVI_LAST);
    return copy;
}

HTREEITEM CAppTreeCtrl::GetPrevItem(HTREEITEM hItem) const
{
    return foundation::GetPrevItem(Access(*this), hItem);
}

int CAppTreeCtrl::GetItemLevel(HTREEITEM hItem) const
{
    return foundation::GetItemLevel(Access(*this), hItem);
}

void CAppTreeCtrl::OnItemCopied(HTREEITEM, HTREEITEM) {}
