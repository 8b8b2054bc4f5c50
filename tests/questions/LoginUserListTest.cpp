/*
 * Checks the one-record-at-a-time editing of a user list: a new record exists as soon as it is
 * added, so cancelling has to remove it, while cancelling an edit of a stored record must keep it.
 */
#include "questions/LoginUserList.h"

#include <gtest/gtest.h>

namespace {

TEST(LoginUserListTest, CancellingANewRecordLeavesNoEmptyRecord)
{
    CLoginUserList list;
    EXPECT_EQ(list.GetRecordText(), CString("No Records"));
    EXPECT_FALSE(list.CanChange());
    list.Add();
    EXPECT_TRUE(list.IsEditing());
    EXPECT_EQ(list.GetCount(), 1);
    list.CancelEdit(); // the only record, yet it goes
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(list.IsEditing());

    list.Add();
    const CString values[8] = {"Ada", "Lovelace", "", "", "", "", "", ""};
    list.Save(values);
    list.Add();
    list.CancelEdit();
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetCurrent(), 0);
    CString shown[8];
    list.GetValues(shown);
    EXPECT_EQ(shown[1], CString("Lovelace"));
}

TEST(LoginUserListTest, EditCancelKeepsTheStoredValuesAndDeleteShowsTheSamePlace)
{
    CLoginUserList list;
    for (const char* name : {"A", "B", "C"})
        list.m_Users.AddRecord(name, "", "", "", "", "", "", "");
    // The index counts from 0, so this shows C, the last record.
    list.Show(2);
    list.Edit();
    list.CancelEdit();
    EXPECT_EQ(list.GetCount(), 3);
    list.DeleteCurrent();
    // With C gone the position falls back to B, index 1, shown as 2.
    EXPECT_EQ(list.GetRecordText(), CString("2 of 2"));
    EXPECT_FALSE(list.CanGoForward());
    EXPECT_TRUE(list.CanGoBack());
}

} // namespace
