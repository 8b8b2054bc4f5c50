/*
 * Drives a tree control through inserting, sorting, deleting, selecting, hit testing and dragging,
 * and checks both the state it reports and the notices its parent receives. The fixture makes a
 * parent that records notices and can answer them through a function, then puts the tree inside
 * it. Handles returned by InsertItem are the link between the steps: they name parents, positions
 * and the items to look up later. Children turns one level of the tree into a list of texts so
 * that the order can be compared at once.
 */
#include "platform/ui/TreeCtrl.h"

#include "platform/ui/ImageList.h"
#include "platform/ui/MessageLoop.h"

#include "CommonControlsTestSupport.h"

#include <gtest/gtest.h>

namespace {

class TreeCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.Make());
        ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                                CRect(0, 0, 300, 250), &parent, 200));
    }
    void TearDown() override
    {
        // The tree is a child window of the parent, so it is destroyed first, while its parent
        // still exists.
        tree.DestroyWindow();
        parent.DestroyWindow();
    }
    // Follows the sibling links from the first child until a null handle. It reads one level only
    // and gives an empty list for an item without children.
    std::vector<CString> Children(HTREEITEM parentItem)
    {
        std::vector<CString> out;
        for (HTREEITEM h = tree.GetChildItem(parentItem); h; h = tree.GetNextSiblingItem(h))
            out.push_back(tree.GetItemText(h));
        return out;
    }

    cctest::NotifyParent parent;
    CTreeCtrl tree;
};

TEST_F(TreeCtrlTest, InsertPositionsAndWalk)
{
    HTREEITEM b = tree.InsertItem("b");
    HTREEITEM a = tree.InsertItem("a", TVI_ROOT, TVI_FIRST);
    HTREEITEM d = tree.InsertItem("d", TVI_ROOT, TVI_LAST);
    tree.InsertItem("c", TVI_ROOT, b); // after b
    EXPECT_EQ(Children(TVI_ROOT), (std::vector<CString>{"a", "b", "c", "d"}));
    EXPECT_EQ(tree.GetRootItem(), a);
    EXPECT_EQ(tree.GetNextItem(a, TVGN_NEXT), b);
    EXPECT_EQ(tree.GetPrevSiblingItem(b), a);
    EXPECT_EQ(tree.GetNextSiblingItem(d), nullptr);

    HTREEITEM x = tree.InsertItem("x", 1, 2, d);
    // The mask names just text and data, so 77 is stored and the zeros for images and state are
    // not taken as settings.
    HTREEITEM y = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "y", 0, 0, 0, 0, 77, x, TVI_LAST);
    EXPECT_EQ(tree.GetParentItem(y), x);
    EXPECT_EQ(tree.GetParentItem(x), d);
    // An item at the top level has a null parent, not TVI_ROOT, though TVI_ROOT is what names that
    // level when inserting.
    EXPECT_EQ(tree.GetParentItem(d), nullptr);
    EXPECT_EQ(tree.GetChildItem(d), x);
    EXPECT_EQ(tree.GetItemData(y), 77u);
    int image = 0, selected = 0;
    EXPECT_TRUE(tree.GetItemImage(x, image, selected));
    EXPECT_EQ(image, 1);
    EXPECT_EQ(selected, 2);
    EXPECT_TRUE(tree.ItemHasChildren(d));
    EXPECT_FALSE(tree.ItemHasChildren(y));
    // Four items at the top plus x and y make 6; items in closed branches count too.
    EXPECT_EQ(tree.GetCount(), 6u);

    // Next-visible walks only into expanded branches.
    EXPECT_EQ(tree.GetNextVisibleItem(d), nullptr);
    tree.Expand(d, TVE_EXPAND);
    EXPECT_EQ(tree.GetNextVisibleItem(d), x);
    EXPECT_EQ(tree.GetItemState(d, TVIS_EXPANDED), TVIS_EXPANDED);
    tree.Expand(d, TVE_TOGGLE);
    EXPECT_EQ(tree.GetItemState(d, TVIS_EXPANDED), 0u);
    // Programmatic expansion notifies nobody.
    EXPECT_EQ(parent.Count(TVN_ITEMEXPANDING), 0);
}

TEST_F(TreeCtrlTest, SortedInsertionAndSortChildren)
{
    // TVI_SORT finds the place of each item as it is inserted, ignoring case. "Apple" stays before
    // "apple" because it came first.
    for (const char* s : {"pear", "Apple", "melon", "banana", "apple"})
        tree.InsertItem(s, TVI_ROOT, TVI_SORT);
    EXPECT_EQ(Children(TVI_ROOT), (std::vector<CString>{"Apple", "apple", "banana", "melon", "pear"}));

    HTREEITEM folder = tree.InsertItem("folder");
    for (const char* s : {"z", "b", "m"})
        tree.InsertItem(s, folder);
    tree.SortChildren(folder);
    EXPECT_EQ(Children(folder), (std::vector<CString>{"b", "m", "z"}));

    TVSORTCB sort{};
    sort.hParent = folder;
    // The callback is given the items' data, not their texts. It returns a negative number when
    // the first value is the larger, which puts high values in front.
    sort.lpfnCompare = [](LPARAM a, LPARAM b, LPARAM) { return a > b ? -1 : a < b ? 1 : 0; };
    int n = 0;
    // Numbers the children in their present order, so b, m and z get 1, 2 and 3, and sorting
    // downwards turns them into z, m, b.
    for (HTREEITEM h = tree.GetChildItem(folder); h; h = tree.GetNextSiblingItem(h))
        tree.SetItemData(h, static_cast<DWORD_PTR>(++n));
    tree.SortChildrenCB(&sort);
    EXPECT_EQ(Children(folder), (std::vector<CString>{"z", "m", "b"}));
}

TEST_F(TreeCtrlTest, DeletingABranchInvalidatesItsHandles)
{
    HTREEITEM top = tree.InsertItem("top");
    HTREEITEM child = tree.InsertItem("child", top);
    tree.InsertItem("grandchild", child);
    HTREEITEM other = tree.InsertItem("other");
    EXPECT_EQ(tree.GetCount(), 4u);
    EXPECT_TRUE(tree.DeleteItem(top));
    EXPECT_EQ(tree.GetCount(), 1u);
    // One notice for each item removed: top, child and grandchild.
    EXPECT_EQ(parent.Count(TVN_DELETEITEM), 3);
    // The handle now names a deleted item. Calls with it must fail quietly, with empty text, FALSE
    // or null, so the control may not simply follow it as a pointer.
    EXPECT_EQ(tree.GetItemText(child), "");
    EXPECT_FALSE(tree.SetItemText(child, "stale"));
    EXPECT_EQ(tree.GetChildItem(child), nullptr);
    EXPECT_EQ(tree.GetRootItem(), other);
    EXPECT_TRUE(tree.DeleteAllItems());
    EXPECT_EQ(tree.GetCount(), 0u);
    EXPECT_EQ(tree.GetRootItem(), nullptr);
}

TEST_F(TreeCtrlTest, SelectionNotifiesAndOpensTheBranch)
{
    HTREEITEM top = tree.InsertItem("top");
    HTREEITEM leaf = tree.InsertItem("leaf", top);
    parent.notices.clear();
    // Selecting an item in a closed branch opens that branch, so top becomes expanded without a
    // call to Expand.
    EXPECT_TRUE(tree.SelectItem(leaf));
    EXPECT_EQ(tree.GetSelectedItem(), leaf);
    EXPECT_EQ(tree.GetItemState(top, TVIS_EXPANDED), TVIS_EXPANDED);
    ASSERT_EQ(parent.Count(TVN_SELCHANGED), 1);
    for (const cctest::Notice& n : parent.notices)
        if (n.code == TVN_SELCHANGED) {
            EXPECT_EQ(n.treeNew, leaf);
        }

    // The parent may refuse a change.
    parent.answer = [](NMHDR* hdr) -> LRESULT { return hdr->code == TVN_SELCHANGING ? TRUE : 0; };
    EXPECT_FALSE(tree.SelectItem(top));
    EXPECT_EQ(tree.GetSelectedItem(), leaf);
    parent.answer = nullptr;

    // The drop highlight is kept apart from the selection, and passing null removes it.
    EXPECT_TRUE(tree.SelectDropTarget(top));
    EXPECT_EQ(tree.GetDropHilightItem(), top);
    EXPECT_EQ(tree.GetItemState(top, TVIS_DROPHILITED), TVIS_DROPHILITED);
    EXPECT_TRUE(tree.SelectDropTarget(nullptr));
    EXPECT_EQ(tree.GetDropHilightItem(), nullptr);
}

TEST_F(TreeCtrlTest, HitTestFindsItemsByPosition)
{
    parent.ShowWindow(SW_SHOW);
    HTREEITEM first = tree.InsertItem("first item");
    HTREEITEM second = tree.InsertItem("second item");
    // Lets the pending messages run so that the rows are laid out before their positions are read.
    AfxPumpPendingMessages();

    RECT label{};
    // TRUE asks for the rectangle of the text alone, FALSE further down for that of the whole row.
    ASSERT_TRUE(tree.GetItemRect(second, &label, TRUE));
    UINT flags = 0;
    CPoint mid((label.left + label.right) / 2, (label.top + label.bottom) / 2);
    EXPECT_EQ(tree.HitTest(mid, &flags), second);
    EXPECT_TRUE(flags & TVHT_ONITEMLABEL);

    RECT row{};
    ASSERT_TRUE(tree.GetItemRect(first, &row, FALSE));
    // 40 pixels past the text, but at the height of the first row: the item is still found, with
    // the flag for the space to its right.
    EXPECT_EQ(tree.HitTest(CPoint(label.right + 40, (row.top + row.bottom) / 2), &flags), first);
    EXPECT_TRUE(flags & TVHT_ONITEMRIGHT);

    // The control is 250 pixels high. At 240 the point is inside it but under the two rows, which
    // counts as nowhere; at 400 it is outside and counts as below.
    EXPECT_EQ(tree.HitTest(CPoint(10, 240), &flags), nullptr);
    EXPECT_TRUE(flags & TVHT_NOWHERE);
    EXPECT_EQ(tree.HitTest(CPoint(10, 400), &flags), nullptr);
    EXPECT_TRUE(flags & TVHT_BELOW);
}

TEST_F(TreeCtrlTest, DragImageOfAnItem)
{
    HTREEITEM item = tree.InsertItem("drag me");
    // CreateDragImage hands over a new image list that belongs to the caller, so it is deleted at
    // the end, after EndDrag has finished with it.
    CImageList* image = tree.CreateDragImage(item);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetImageCount(), 1);
    EXPECT_TRUE(image->BeginDrag(0, CPoint(0, 0)));
    EXPECT_TRUE(CImageList::DragEnter(&tree, CPoint(5, 5)));
    EXPECT_TRUE(CImageList::DragMove(CPoint(8, 9)));
    EXPECT_TRUE(CImageList::DragLeave(&tree));
    CImageList::EndDrag();
    delete image;
}

} // namespace
