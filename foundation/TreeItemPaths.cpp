/*
 * Works on trees purely through CTreeItemAccess and keeps no state between calls. Paths are read
 * by climbing from an item to its parents, and inserted by descending from the top one level at a
 * time. Expanding and copying recurse through children and their siblings. Null and the root
 * marker are not items, so functions that need a real one test for both first.
 */
#include "foundation/TreeItemPaths.h"

#include <string>
#include <vector>

namespace foundation {

namespace {

bool IsRealItem(HTREEITEM hItem)
{
    return hItem != nullptr && hItem != kTreeRoot;
}

} // namespace

CString GetItemPath(const CTreeItemAccess& tree, HTREEITEM hItem)
{
    CString path;
    // Climbing puts each parent in front: "Page", then "Chapter\Page", then "Book\Chapter\Page".
    for (HTREEITEM item = hItem; IsRealItem(item); item = tree.GetParent(item)) {
        if (path.IsEmpty())
            path = tree.GetText(item);
        else
            path = tree.GetText(item) + "\\" + path;
    }
    return path;
}

CString GetItemPathWithSeparator(const CTreeItemAccess& tree, HTREEITEM hItem, char chSeparator)
{
    if (!IsRealItem(hItem))
        return CString();
    const HTREEITEM first = tree.GetChild(kTreeRoot);
    std::vector<CString> texts;
    // The climb starts at the item, so the limit drops the top levels: of a path 14 levels deep,
    // the lowest 12 remain.
    for (HTREEITEM item = hItem; IsRealItem(item) && texts.size() < 12; item = tree.GetParent(item)) {
        texts.push_back(tree.GetText(item));
        if (item == first)
            break;
    }
    CString path;
    for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
        // With separator 0 the texts run together: "Book" and "Page" give "BookPage".
        if (!path.IsEmpty() && chSeparator != 0)
            path += chSeparator;
        path += *it;
    }
    return path;
}

HTREEITEM InsertItemPath(CTreeItemAccess& tree, const char* pszPath, DWORD_PTR dwData, char chSeparator, int nImage,
                         int nChildren, HTREEITEM hInsertAfter, int nLastLevel)
{
    if (!hInsertAfter)
        hInsertAfter = kTreeLast;
    // No fixed buffers here: any length and any depth are taken whole.
    std::vector<CString> parts;
    CString current;
    // Empty parts are dropped: with "\" as separator, "\Book\\Page\" gives "Book" and "Page". With
    // separator 0 the whole text is one part.
    for (const char* p = pszPath ? pszPath : ""; *p; ++p) {
        if (chSeparator != 0 && *p == chSeparator) {
            if (!current.IsEmpty())
                parts.push_back(current);
            current.Empty();
        } else {
            current += *p;
        }
    }
    if (!current.IsEmpty())
        parts.push_back(current);
    if (parts.empty())
        return nullptr;

    HTREEITEM parent = nullptr;
    // These two matter from depth 4 on when nImage is negative. Six new levels get the images 0,
    // 1, 2, 3, 3, 3; if the first four levels already exist, a new fifth one gets no image.
    bool imageChosen = false;
    int lastImage = 0;
    for (size_t depth = 0; depth < parts.size(); ++depth) {
        const bool last = depth + 1 == parts.size();
        HTREEITEM found = nullptr;
        for (HTREEITEM item = tree.GetChild(parent ? parent : kTreeRoot); item; item = tree.GetNextSibling(item)) {
            if (tree.GetText(item) == parts[depth]) {
                found = item;
                break;
            }
        }
        // Upper levels are reused when their text matches, but the last is added again unless
        // nLastLevel is -1. Inserting "Book\Page" twice with the default gives one "Book" holding
        // two "Page" items.
        if (!found || (last && nLastLevel != -1)) {
            TreeItemInfo info;
            info.text = parts[depth];
            // Levels created on the way get the same data and children count as the last one.
            info.data = dwData;
            info.children = nChildren;
            // Only a count of exactly 1 is marked as valid; other values are passed on unmarked.
            info.childrenValid = nChildren == 1;
            if (nImage >= 0) {
                info.hasImage = true;
                info.image = nImage;
            } else if (depth <= 3) {
                info.hasImage = true;
                info.image = static_cast<int>(depth);
            } else if (imageChosen) {
                info.hasImage = true;
                info.image = lastImage;
            }
            if (info.hasImage) {
                info.selectedImage = info.image;
                imageChosen = true;
                lastImage = info.image;
            }
            found = tree.Insert(parent ? parent : kTreeRoot, hInsertAfter, info);
            // Levels inserted before the failure stay in the tree.
            if (!found)
                return nullptr;
        }
        parent = found;
    }
    return parent;
}

namespace {

// An item without children is left alone. A parent is changed before its children, and the
// recursion goes as deep as the branch.
void WalkExpand(CTreeItemAccess& tree, HTREEITEM hItem, BOOL bExpand)
{
    const HTREEITEM child = tree.GetChild(hItem);
    if (!child)
        return;
    tree.Expand(hItem, bExpand);
    for (HTREEITEM c = child; c; c = tree.GetNextSibling(c))
        WalkExpand(tree, c, bExpand);
}

// The branch under hItem (no item or the root: under the first top item)
// expanded or collapsed, then the selection scrolled into view.
BOOL ExpandBranch(CTreeItemAccess& tree, HTREEITEM hItem, BOOL bExpand)
{
    if (!hItem || hItem == kTreeRoot)
        hItem = tree.GetChild(kTreeRoot);
    if (!hItem)
        return FALSE;
    WalkExpand(tree, hItem, bExpand);
    return tree.EnsureSelectedVisible();
}

} // namespace

BOOL ExpandAll(CTreeItemAccess& tree, HTREEITEM hItem)
{
    return ExpandBranch(tree, hItem, TRUE);
}

BOOL CollapseAll(CTreeItemAccess& tree, HTREEITEM hItem)
{
    return ExpandBranch(tree, hItem, FALSE);
}

// Unlike CollapseAll, this takes each top-level item in turn and does not scroll to the selection.
void CollapseAllBranches(CTreeItemAccess& tree)
{
    for (HTREEITEM item = tree.GetChild(kTreeRoot); item; item = tree.GetNextSibling(item))
        WalkExpand(tree, item, FALSE);
}

HTREEITEM GetPrevItem(const CTreeItemAccess& tree, HTREEITEM hItem)
{
    if (!IsRealItem(hItem))
        return nullptr;
    HTREEITEM prev = tree.GetPrevSibling(hItem);
    // The very first top-level item has neither a previous sibling nor a parent, so the result is
    // null.
    if (!prev)
        return tree.GetParent(hItem);
    // Down through the last children of the previous sibling's branch.
    for (HTREEITEM child = tree.GetChild(prev); child; child = tree.GetChild(prev)) {
        // The interface offers no call for the last child, so the siblings are walked to their
        // end.
        HTREEITEM lastChild = child;
        for (HTREEITEM next = tree.GetNextSibling(child); next; next = tree.GetNextSibling(next))
            lastChild = next;
        prev = lastChild;
    }
    return prev;
}

int GetItemLevel(const CTreeItemAccess& tree, HTREEITEM hItem)
{
    int level = 0;
    // Null and the root marker give 0, the same as a top-level item.
    if (!IsRealItem(hItem))
        return 0;
    for (HTREEITEM parent = tree.GetParent(hItem); parent; parent = tree.GetParent(parent))
        ++level;
    return level;
}

HTREEITEM CopyItem(CTreeItemAccess& tree, HTREEITEM hItem, HTREEITEM hNewParent, HTREEITEM hAfter)
{
    TreeItemInfo info;
    if (!IsRealItem(hItem) || !tree.GetInfo(hItem, info))
        return nullptr;
    return tree.Insert(hNewParent ? hNewParent : kTreeRoot, hAfter ? hAfter : kTreeLast, info);
}

HTREEITEM CopyBranch(CTreeItemAccess& tree, HTREEITEM hItem, HTREEITEM hNewParent, HTREEITEM hAfter)
{
    // A branch copied into itself would grow while it is walked: the
    // children are taken before anything is inserted.
    std::vector<HTREEITEM> children;
    for (HTREEITEM c = tree.GetChild(hItem); IsRealItem(hItem) && c; c = tree.GetNextSibling(c))
        children.push_back(c);
    const HTREEITEM copy = CopyItem(tree, hItem, hNewParent, hAfter);
    if (!copy)
        return nullptr;
    // Children go in at the end one after another, which keeps their order; hAfter places only the
    // top copy. Copying A, with child B, into A itself lists B alone, so the new copy of A is not
    // copied again.
    for (HTREEITEM c : children)
        CopyBranch(tree, c, copy, kTreeLast);
    return copy;
}

} // namespace foundation
