/*
 * Checks how the grid collects the buttons of an owner window and lays them out in cells over its
 * client area. A test adds buttons to a 200 x 100 owner, sets m_pOwner and calls CollectButtons,
 * then Arrange with a number of buttons and of columns. The order counts, because Arrange places
 * what was collected before. Results are read from the windows themselves, in owner coordinates.
 */
#include "foundation/ui/ButtonGridLayout.h"

#include "platform/gdi/GuiInit.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class ButtonGridLayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { platform::EnsureGuiApplication(); }
    void SetUp() override
    {
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
    }
    void TearDown() override
    {
        // Goes first, so that no CButton still holds a window which the owner's destruction has
        // taken away.
        buttons.clear();
        owner.DestroyWindow();
    }
    CButton* AddButton(UINT nID, DWORD dwStyle = BS_PUSHBUTTON)
    {
        auto button = std::make_unique<CButton>();
        // The width grows with the id, so a button that kept its own size can be told by it:
        // number 6 is 46 wide.
        EXPECT_TRUE(button->Create("b", WS_CHILD | WS_VISIBLE | dwStyle, CRect(0, 0, 40 + nID, 20), &owner, nID));
        buttons.push_back(std::move(button));
        return buttons.back().get();
    }
    CRect Placed(CWnd* w) const
    {
        CRect rc;
        w->GetWindowRect(&rc);
        owner.ScreenToClient(&rc);
        return rc;
    }

    CWnd owner;
    std::vector<std::unique_ptr<CButton>> buttons;
    CButtonGridLayout grid;
};

TEST_F(ButtonGridLayoutTest, FiveButtonsInTwoColumnsFillTheClientAreaRowByRow)
{
    for (UINT id = 1; id <= 6; ++id)
        AddButton(id);
    grid.m_pOwner = &owner;
    grid.CollectButtons();
    ASSERT_EQ(grid.GetButtonCount(), 6);
    // Five buttons in two columns need three rows: (200 - 5) / 2 = 97.5 wide and (100 - 2 x 5) / 3
    // = 30 high. The second column starts at 102.5, cut to 102, and with the width cut to 97 ends
    // at 199.
    grid.Arrange(5, 2);
    // Cells of 97.5 x 30, 5 apart; positions truncated only when moved.
    const CRect expected[] = {CRect(0, 0, 97, 30), CRect(102, 0, 199, 30), CRect(0, 35, 97, 65),
                              CRect(102, 35, 199, 65), CRect(0, 70, 97, 100)};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const CRect rc = Placed(buttons[i].get());
        EXPECT_TRUE(rc == expected[i]) << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom;
        EXPECT_NE(buttons[i]->GetStyle() & WS_VISIBLE, 0u);
        EXPECT_EQ(grid.GetCell(i).Width(), 97);
        EXPECT_EQ(grid.GetCell(i).Height(), 30);
    }
    // The sixth is hidden, moved aside in its own size.
    EXPECT_EQ(buttons[5]->GetStyle() & WS_VISIBLE, 0u);
    // From (10, 10), 46 wide and 20 high, gives right 56 and bottom 30.
    EXPECT_TRUE(Placed(buttons[5].get()) == CRect(10, 10, 56, 30));
}

TEST_F(ButtonGridLayoutTest, OutOfRangeCountsAreClampedAndMissingButtonsSkipped)
{
    for (UINT id = 1; id <= 3; ++id)
        AddButton(id);
    grid.m_pOwner = &owner;
    grid.CollectButtons();
    // More buttons asked for than exist: the three are placed, none hidden.
    grid.Arrange(5, 0); // 0 columns: one column of five rows
    // The single column takes the full width of 200, and the row height is worked out for the five
    // buttons asked for, not the three there are.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(buttons[i]->GetStyle() & WS_VISIBLE, 0u);
        EXPECT_EQ(Placed(buttons[i].get()).left, 0);
        EXPECT_EQ(Placed(buttons[i].get()).Width(), 200);
    }
    EXPECT_EQ(Placed(buttons[1].get()).top, 21); // (100 - 4 x 5) / 5 = 16, + 5
    grid.Arrange(30, 30);                        // 24 columns of one row
    // 23 gaps of 5 leave 85 for 24 columns, about 3.54 each; the second starts at 3.54 + 5 = 8.54,
    // which is cut to 8.
    EXPECT_EQ(Placed(buttons[1].get()).left, static_cast<int>((200 - 23 * 5.0) / 24 + 5.0));
}

TEST_F(ButtonGridLayoutTest, OnlyTheFirst24ButtonsWithAnIdAreCollected)
{
    std::unique_ptr<CEdit> edit = std::make_unique<CEdit>();
    // A child with an id that is no button; it must not take a place in the grid.
    ASSERT_TRUE(edit->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &owner, 500));
    AddButton(0); // no control id: left alone
    AddButton(1, BS_AUTOCHECKBOX);
    AddButton(2, BS_AUTORADIOBUTTON);
    // Makes 31 buttons with the one without an id in front, so grid index i is buttons[i + 1], and
    // ids 25 to 30 are over the limit.
    for (UINT id = 3; id <= 30; ++id)
        AddButton(id);
    grid.m_pOwner = &owner;
    grid.CollectButtons();
    EXPECT_EQ(grid.GetButtonCount(), 24);
    EXPECT_EQ(grid.GetButton(0), buttons[1].get()); // the check box
    EXPECT_EQ(grid.GetButton(1), buttons[2].get()); // the radio button
    EXPECT_EQ(grid.GetButton(23), buttons[24].get());
    // One past the last index gives null.
    EXPECT_EQ(grid.GetButton(24), nullptr);
    edit->DestroyWindow();
}

} // namespace
