// Tree items addressed by paths of their texts ("Book\Chapter\Page"): the
// path of an item, inserting an item by its path with the missing levels,
// expanding and collapsing branches and copying them. The walks work on any
// tree through CTreeItemAccess; the program's tree control supplies one over
// its own items.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

namespace foundation {

// The platform's special insert positions, with its values.
inline HTREEITEM const kTreeRoot = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x10000));
inline HTREEITEM const kTreeFirst = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFF));
inline HTREEITEM const kTreeLast = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFE));

struct TreeItemInfo {
    CString text;
    bool hasImage = false;
    int image = 0;
    int selectedImage = 0;
    bool childrenValid = false;
    int children = 0;
    DWORD_PTR data = 0;
    UINT stateImageBits = 0; // the state-image part of the item state
};

class CTreeItemAccess {
public:
    virtual ~CTreeItemAccess() = default;
    // First child of an item; for NULL or kTreeRoot the first top-level item.
    virtual HTREEITEM GetChild(HTREEITEM hItem) const = 0;
    virtual HTREEITEM GetNextSibling(HTREEITEM hItem) const = 0;
    virtual HTREEITEM GetPrevSibling(HTREEITEM hItem) const = 0;
    // NULL for a top-level item.
    virtual HTREEITEM GetParent(HTREEITEM hItem) const = 0;
    virtual CString GetText(HTREEITEM hItem) const = 0;
    virtual BOOL GetInfo(HTREEITEM hItem, TreeItemInfo& info) const = 0;
    // Inserts below hParent (NULL or kTreeRoot: top level) after hAfter
    // (kTreeFirst, kTreeLast or a sibling).
    virtual HTREEITEM Insert(HTREEITEM hParent, HTREEITEM hAfter, const TreeItemInfo& info) = 0;
    virtual BOOL Expand(HTREEITEM hItem, BOOL bExpand) = 0;
    // Scrolls the selected item into view; the result of doing so.
    virtual BOOL EnsureSelectedVisible() = 0;
};

// The texts from the top level down to the item, joined with "\".
CString GetItemPath(const CTreeItemAccess& tree, HTREEITEM hItem);
// The same with the given separator (0: none), at most 12 levels.
CString GetItemPathWithSeparator(const CTreeItemAccess& tree, HTREEITEM hItem, char chSeparator);
// Finds or inserts each level of the path and returns the last one's item.
// Runs of separators count as one; an empty path inserts nothing (NULL).
// nImage 0 or more is every new item's image; below 0 a new item takes its
// depth (0 to 3) as image, deeper ones the last image chosen. nLastLevel -1
// reuses an existing item at the last level instead of adding another.
HTREEITEM InsertItemPath(CTreeItemAccess& tree, const char* pszPath, DWORD_PTR dwData, char chSeparator, int nImage,
                         int nChildren, HTREEITEM hInsertAfter, int nLastLevel = 1);
// Expands (collapses) the item and every item below it; kTreeRoot is the
// first top-level item. Returns the result of showing the selected item, 0
// for an empty tree.
BOOL ExpandAll(CTreeItemAccess& tree, HTREEITEM hItem);
BOOL CollapseAll(CTreeItemAccess& tree, HTREEITEM hItem);
// Collapses the branch of every top-level item.
void CollapseAllBranches(CTreeItemAccess& tree);
// The item shown just before: the last item of the previous sibling's
// branch, or the parent.
HTREEITEM GetPrevItem(const CTreeItemAccess& tree, HTREEITEM hItem);
// The number of ancestors (0 for a top-level item).
int GetItemLevel(const CTreeItemAccess& tree, HTREEITEM hItem);
// A copy of the item (text, images, children count, data, state image)
// below hNewParent; CopyBranch copies its children too. NULL on failure.
HTREEITEM CopyItem(CTreeItemAccess& tree, HTREEITEM hItem, HTREEITEM hNewParent, HTREEITEM hAfter);
HTREEITEM CopyBranch(CTreeItemAccess& tree, HTREEITEM hItem, HTREEITEM hNewParent, HTREEITEM hAfter);

} // namespace foundation
