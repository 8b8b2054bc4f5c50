// CAppTreeCtrl: the tree control of the program's dialogs. It treats an
// item's place in the tree as a path of item texts (see TreeItemPaths.h):
// the path of an item, inserting an item by its path, expanding, collapsing
// and copying whole branches.
#pragma once

#include "foundation/TreeItemPaths.h"
#include "platform/ui/TreeCtrl.h"

class CAppTreeCtrl : public CTreeCtrl {
public:
    CAppTreeCtrl();
    ~CAppTreeCtrl() override;

    CString GetItemPath(HTREEITEM hItem) const;
    CString GetItemPathWithSeparator(HTREEITEM hItem, char chSeparator) const;
    HTREEITEM InsertItemPath(LPCTSTR lpszPath, DWORD_PTR dwData, char chSeparator = '\\', int nImage = -1,
                             int nChildren = 0, HTREEITEM hInsertAfter = TVI_LAST);
    BOOL ExpandAll(HTREEITEM hItem = TVI_ROOT);
    BOOL CollapseAll(HTREEITEM hItem = TVI_ROOT);
    void CollapseAllBranches();
    HTREEITEM CopyBranch(HTREEITEM hItem, HTREEITEM hNewParent, HTREEITEM hInsertAfter = TVI_LAST);
    HTREEITEM CopyItem(HTREEITEM hItem, HTREEITEM hNewParent, HTREEITEM hInsertAfter = TVI_LAST);
    HTREEITEM GetPrevItem(HTREEITEM hItem) const;
    int GetItemLevel(HTREEITEM hItem) const;

    // Called for every item a copy makes; nothing here.
    virtual void OnItemCopied(HTREEITEM hSource, HTREEITEM hCopy);

    // -1: InsertItemPath reuses an existing item at the last level.
    int m_nLastLevel = 1;

private:
    class Access;
    friend class Access;
};
