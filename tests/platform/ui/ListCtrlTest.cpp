/*
 * Checks a report list through its wrapper class: texts, sub-items and item data, selection, check
 * boxes, searching, sorting and the geometry of rows and cells. The fixture gives most tests a
 * list of two columns under a parent that records the notifications it gets, and tests clear that
 * record before the step whose notifications they examine. Fill gives each row values derived from
 * its index, so that a row can still be recognised after others were inserted, deleted or sorted
 * around it. The last test builds its own list from a window class name.
 */
#include "platform/ui/ListCtrl.h"

#include "CommonControlsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The column widths of 120 and 60 are part of the contract with the tests: the scrolling test
// computes its cell positions from them.
class ListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.Make());
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &parent, 100));
        list.InsertColumn(0, "Name", LVCFMT_LEFT, 120);
        list.InsertColumn(1, "Size", LVCFMT_RIGHT, 60);
    }
    void TearDown() override
    {
        list.DestroyWindow();
        parent.DestroyWindow();
    }
    // Appends the names. The row at index i gets the size i * 10 and the data 1000 + i: in an
    // empty list the third name has "20" and 1002. Both stay with the row when its index changes
    // later.
    void Fill(std::initializer_list<const char*> names)
    {
        for (const char* n : names) {
            int i = list.InsertItem(list.GetItemCount(), n);
            CString size;
            size.Format("%d", i * 10);
            list.SetItemText(i, 1, size);
            list.SetItemData(i, static_cast<DWORD_PTR>(1000 + i));
        }
    }

    cctest::NotifyParent parent;
    CListCtrl list;
};

TEST_F(ListCtrlTest, ItemsSubItemsAndDataFollowInsertionAndDeletion)
{
    Fill({"alpha", "beta", "gamma"});
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetColumnCount(), 2);
    EXPECT_EQ(list.GetItemText(1, 0), "beta");
    EXPECT_EQ(list.GetItemText(2, 1), "20");
    EXPECT_EQ(list.GetItemData(2), 1002u);

    // Inserting at the front shifts the others down with their sub-items.
    EXPECT_EQ(list.InsertItem(0, "first"), 0);
    // "alpha" moved from 0 to 1 and "gamma" from 2 to 3, the latter with its "20" and 1002. The
    // new row has no size of its own, so its second column reads empty.
    EXPECT_EQ(list.GetItemText(1, 0), "alpha");
    EXPECT_EQ(list.GetItemText(3, 1), "20");
    EXPECT_EQ(list.GetItemData(3), 1002u);
    EXPECT_EQ(list.GetItemText(0, 1), "");

    // Index 1 is "alpha" since the insertion at the front, which leaves "first", "beta" and
    // "gamma".
    EXPECT_TRUE(list.DeleteItem(1));
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetItemText(1, 0), "beta");
    EXPECT_EQ(parent.Count(LVN_DELETEITEM), 1);
    // With three rows and two columns, row 7 and column 5 are both out of range, and the calls
    // must report failure.
    EXPECT_FALSE(list.DeleteItem(7));
    EXPECT_FALSE(list.SetItemText(7, 0, "x"));
    EXPECT_FALSE(list.SetItemText(0, 5, "no such column"));

    // Four bytes hold three characters and the terminator: "beta" is cut to "bet", and the
    // returned length of 3 leaves out the terminator.
    char buffer[4];
    EXPECT_EQ(list.GetItemText(1, 0, buffer, sizeof(buffer)), 3);
    EXPECT_STREQ(buffer, "bet");

    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(ListCtrlTest, SelectionWalkAndChangeNotifications)
{
    Fill({"a", "b", "c", "d", "e"});
    // Forgets what filling the list reported, so that the loop below sees only the selection
    // changes.
    parent.notices.clear();
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);

    // GetNextSelectedItem returns the item at pos and moves pos on; pos becomes null after the
    // last selected item, which ends the loop.
    std::vector<int> walked;
    POSITION pos = list.GetFirstSelectedItemPosition();
    while (pos)
        walked.push_back(list.GetNextSelectedItem(pos));
    EXPECT_EQ(walked, (std::vector<int>{1, 3}));
    EXPECT_EQ(list.GetSelectedCount(), 2u);
    // The search begins after the given index, so -1 includes item 0, and passing the last hit
    // continues the walk. After item 3 nothing is selected, hence -1.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_EQ(list.GetNextItem(1, LVNI_SELECTED), 3);
    EXPECT_EQ(list.GetNextItem(3, LVNI_SELECTED), -1);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 3);
    EXPECT_EQ(list.GetItemState(3, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(list.GetItemState(2, LVIS_SELECTED), 0u);

    // Each item whose state changed was reported with its new state.
    bool saw1 = false, saw3 = false;
    for (const cctest::Notice& n : parent.notices) {
        if (n.code != LVN_ITEMCHANGED)
            continue;
        saw1 |= n.item == 1 && (n.newState & LVIS_SELECTED);
        saw3 |= n.item == 3 && (n.newState & LVIS_SELECTED);
    }
    EXPECT_TRUE(saw1);
    EXPECT_TRUE(saw3);

    // Deselecting everything.
    list.SetItemState(-1, 0, LVIS_SELECTED);
    // The index -1 addressed all items, and the mask limited the change to the selection bit.
    EXPECT_EQ(list.GetFirstSelectedItemPosition(), nullptr);
    EXPECT_EQ(list.GetSelectedCount(), 0u);
}

TEST_F(ListCtrlTest, SingleSelectionKeepsOneItem)
{
    // Set before any row is selected. From then on, selecting row 2 has to take the selection away
    // from row 0.
    list.ModifyStyle(0, LVS_SINGLESEL);
    Fill({"a", "b", "c"});
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(list.GetSelectedCount(), 1u);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
}

TEST_F(ListCtrlTest, CheckBoxesAndSortedInsertion)
{
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES);
    EXPECT_EQ(list.GetExtendedStyle(), LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES);
    Fill({"one", "two"});
    EXPECT_FALSE(list.GetCheck(1));
    parent.notices.clear();
    EXPECT_TRUE(list.SetCheck(1));
    EXPECT_TRUE(list.GetCheck(1));
    EXPECT_FALSE(list.GetCheck(0));
    // The record was cleared just before SetCheck, so this one change is the check mark's.
    EXPECT_EQ(parent.Count(LVN_ITEMCHANGED), 1);

    // Each text is inserted at index 0, which without the sort style would give "banana", "melon",
    // "Apple", "pear". The style makes the list choose the place itself.
    CListCtrl sorted;
    ASSERT_TRUE(sorted.Create(WS_CHILD | LVS_REPORT | LVS_SORTASCENDING, CRect(0, 0, 100, 100), &parent, 101));
    for (const char* s : {"pear", "Apple", "melon", "banana"})
        sorted.InsertItem(0, s);
    std::vector<CString> order;
    for (int i = 0; i < sorted.GetItemCount(); ++i)
        order.push_back(sorted.GetItemText(i, 0));
    EXPECT_EQ(order, (std::vector<CString>{"Apple", "banana", "melon", "pear"}));
}

TEST_F(ListCtrlTest, FindAndSortByData)
{
    // The data follow the insertion order, not the alphabet: "c" has 1000, "a" 1001 and "b" 1002.
    Fill({"c", "a", "b"});
    LVFINDINFO find{};
    find.flags = LVFI_PARAM;
    find.lParam = 1001;
    EXPECT_EQ(list.FindItem(&find), 1);
    find.flags = LVFI_STRING;
    // The uppercase "B" has to find "b": the text search ignores case.
    find.psz = "B";
    EXPECT_EQ(list.FindItem(&find), 2);

    // The callback gets the items' data, not their indexes. It returns 1 when a is smaller, which
    // puts larger data first: 1002, 1001, 1000, or "b", "a", "c". The size "20" must travel with
    // "b" to row 0.
    list.SortItems([](LPARAM a, LPARAM b, LPARAM) { return a < b ? 1 : a > b ? -1 : 0; }, 0);
    EXPECT_EQ(list.GetItemText(0, 0), "b");
    EXPECT_EQ(list.GetItemText(2, 0), "c");
    EXPECT_EQ(list.GetItemText(0, 1), "20");
}

TEST_F(ListCtrlTest, RowRectanglesSpanAllColumnsAndFollowScrolling)
{
    list.InsertColumn(2, "Asked", LVCFMT_LEFT, 200);
    list.InsertColumn(3, "Order", LVCFMT_LEFT, 200);
    for (int i = 0; i < 30; ++i) {
        CString name;
        name.Format("row %d", i);
        list.InsertItem(i, name);
    }
    parent.ShowWindow(SW_SHOW);
    CRect row;
    ASSERT_TRUE(list.GetItemRect(1, &row, LVIR_BOUNDS));
    const int origin = row.left; // the inside edge of the list's frame
    EXPECT_LE(std::abs(origin), 2);
    EXPECT_EQ(row.Width(), 120 + 60 + 200 + 200); // every column, also those out of sight
    const int rowHeight = row.Height();
    ASSERT_GT(rowHeight, 0);
    CRect cell;
    ASSERT_TRUE(list.GetSubItemRect(1, 2, LVIR_BOUNDS, cell));
    // The third column starts behind the first two: 120 + 60 = 180.
    EXPECT_EQ(cell.left, origin + 180);
    EXPECT_EQ(cell.Width(), 200);
    EXPECT_EQ(cell.top, row.top);

    // A point in the third column of the second row.
    LVHITTESTINFO hit{};
    // Ten pixels into the third column, at half the row's height, so that the point stays clear of
    // the borders between cells.
    hit.pt = POINT{origin + 190, row.top + rowHeight / 2};
    EXPECT_EQ(list.SubItemHitTest(&hit), 1);
    EXPECT_EQ(hit.iSubItem, 2);

    // Scrolled 100 pixels to the right: everything moves left by 100.
    ASSERT_TRUE(list.Scroll(CSize(100, 0)));
    // Read again because row still holds the rectangle from before the scrolling.
    list.GetItemRect(1, &row, LVIR_BOUNDS);
    EXPECT_EQ(row.left, origin - 100);
    list.GetSubItemRect(1, 3, LVIR_BOUNDS, cell);
    // The fourth column starts at 120 + 60 + 200 = 380, less the 100 scrolled: 280. The point
    // tested next lies ten pixels inside it.
    EXPECT_EQ(cell.left, origin + 280);
    hit.pt = POINT{origin + 290, row.top + rowHeight / 2};
    EXPECT_EQ(list.SubItemHitTest(&hit), 1);
    EXPECT_EQ(hit.iSubItem, 3);

    // Vertically by whole rows, to the nearest.
    ASSERT_TRUE(list.Scroll(CSize(0, 3 * rowHeight + rowHeight / 3)));
    // The distance was three and a third rows, which rounds to three, so row 3 is at the top.
    EXPECT_EQ(list.GetTopIndex(), 3);
    CRect top;
    list.GetItemRect(3, &top, LVIR_BOUNDS);
    list.GetItemRect(4, &row, LVIR_BOUNDS);
    EXPECT_EQ(row.top, top.top + rowHeight);
    // Row 29 is the last of the 30. Bringing it into sight must move the top row on beyond 3 and
    // leave the row's lower edge inside the client area.
    ASSERT_TRUE(list.EnsureVisible(29, FALSE));
    list.GetItemRect(29, &row, LVIR_BOUNDS);
    CRect client;
    list.GetClientRect(&client);
    EXPECT_LE(row.bottom, client.bottom);
    EXPECT_GT(list.GetTopIndex(), 3);
}

TEST(ListCtrlClass, TemplateClassNameMakesAListView)
{
    cctest::NotifyParent parent;
    ASSERT_TRUE(parent.Make());
    // A control made by class name (as a dialog template does) works once a
    // program class is attached to it.
    CWnd* plain = new CWnd;
    ASSERT_TRUE(plain->Create("SysListView32", nullptr, WS_CHILD | LVS_REPORT, CRect(0, 0, 50, 50), &parent, 7));
    // The test never deletes plain itself and relies on this setting for its release.
    plain->SetAutoDelete(true);
    CListCtrl list;
    // Finds the control by its ID, 7, among the parent's children, so the ID must match the one
    // given to Create.
    ASSERT_TRUE(list.SubclassDlgItem(7, &parent));
    list.InsertColumn(0, "x");
    EXPECT_EQ(list.InsertItem(0, "row"), 0);
    EXPECT_EQ(list.GetItemText(0, 0), "row");
    list.DestroyWindow();
    parent.DestroyWindow();
}

} // namespace
