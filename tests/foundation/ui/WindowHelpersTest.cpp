// The helpers over a window's children and list views that the question
// windows, their editors and the transfer dialogs lean on.
#include "foundation/ui/WindowHelpers.h"

#include "platform/core/Modal.h"
#include "platform/gdi/GuiInit.h"
#include "platform/ui/ColorDialog.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/ListCtrl.h"
#include "tests/support/ScopedModalHook.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Counts the messages of one kind it receives.
class CountingWnd : public CWnd {
public:
    // Both parameters are summed into one number, so a message sent with 3 and 4 is recorded as 7.
    // It is still passed on to CWnd, so recording changes nothing in how the window reacts.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_USER + 7)
            received.push_back(static_cast<int>(wParam + lParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<int> received;
};

class WindowHelpersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { platform::EnsureGuiApplication(); }

    // The cases below address children by their index in m_children, so they rely on the helpers
    // meeting the siblings in the order they are created here.
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "parent", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr));
        // Six children: two groups of three, each opened by a WS_GROUP control.
        for (int i = 0; i < 6; ++i) {
            auto child = std::make_unique<CountingWnd>();
            // Children 0 and 3 carry WS_GROUP, which makes the groups 0 to 2 and 3 to 5. No
            // control opens a group after 5, so the second one can only end with the last child.
            const DWORD group = (i == 0 || i == 3) ? WS_GROUP : 0;
            ASSERT_TRUE(child->Create(nullptr, "child", WS_CHILD | WS_VISIBLE | group, CRect(0, i * 20, 50, i * 20 + 15),
                                      &m_parent, 100 + i));
            m_children.push_back(std::move(child));
        }
    }
    void TearDown() override
    {
        // The child objects go while their parent window still exists; the other way round they
        // would outlive windows that had been destroyed along with the parent.
        m_children.clear();
        m_parent.DestroyWindow();
    }

    std::vector<bool> Enabled() const
    {
        std::vector<bool> states;
        for (const auto& child : m_children)
            states.push_back(child->IsWindowEnabled() != FALSE);
        return states;
    }
    // Reads the style bit of the child itself. The parent is created without WS_VISIBLE, and
    // IsWindowVisible also takes the parents into account, so it would report false here even for
    // a shown child.
    std::vector<bool> Visible() const
    {
        std::vector<bool> states;
        for (const auto& child : m_children)
            states.push_back((child->GetStyle() & WS_VISIBLE) != 0);
        return states;
    }

    CWnd m_parent;
    std::vector<std::unique_ptr<CountingWnd>> m_children;
};

TEST_F(WindowHelpersTest, AllChildrenAreEnabledShownAndSentTo)
{
    EnableAllChildren(&m_parent, FALSE);
    EXPECT_EQ(Enabled(), std::vector<bool>(6, false));
    EnableAllChildren(&m_parent, TRUE);
    EXPECT_EQ(Enabled(), std::vector<bool>(6, true));
    EnableAllChildren(nullptr, FALSE); // nothing, no crash

    // Only 1 shows; every other value hides.
    for (int flag : {0, 2, -1}) {
        // Showing everything first gives each flag something to hide; without it the passes for 2
        // and -1 would find the children hidden already by the pass for 0.
        ShowAllChildren(&m_parent, 1);
        ShowAllChildren(&m_parent, flag);
        EXPECT_EQ(Visible(), std::vector<bool>(6, false)) << flag;
    }
    ShowAllChildren(&m_parent, 1);
    EXPECT_EQ(Visible(), std::vector<bool>(6, true));
    ShowAllChildren(nullptr, 1);

    SendMessageToChildren(&m_parent, WM_USER + 7, 3, 4);
    // A list of exactly one 7 proves two things: both parameters arrived unchanged in sum, and no
    // child got the message twice.
    for (const auto& child : m_children)
        EXPECT_EQ(child->received, std::vector<int>{7});
    SendMessageToChildren(nullptr, WM_USER + 7, 0, 0);
}

TEST_F(WindowHelpersTest, ControlGroupsStopBeforeTheNextGroup)
{
    const struct {
        const char* name;
        int first;
        // Serves for both helpers: the children left enabled by EnableControlGroup are the ones
        // left visible by ShowControlGroup.
        std::vector<bool> enabledAfter;
    } cases[] = {
        {"first group from its head", 0, {false, false, false, true, true, true}},
        {"first group from its middle", 1, {true, false, false, true, true, true}},
        {"last group runs to the last child", 3, {true, true, true, false, false, false}},
        {"last child alone", 5, {true, true, true, true, true, false}},
    };
    for (const auto& c : cases) {
        // Undoes the previous case, whose disabled children would otherwise still count in this
        // one.
        EnableAllChildren(&m_parent, TRUE);
        // The walk begins at the control passed in, not at the head of its group. From child 1 it
        // takes 1 and 2 and stops before 3, leaving child 0 as it was.
        EnableControlGroup(m_children[static_cast<size_t>(c.first)].get(), FALSE);
        EXPECT_EQ(Enabled(), c.enabledAfter) << c.name;

        ShowAllChildren(&m_parent, 1);
        ShowControlGroup(m_children[static_cast<size_t>(c.first)].get(), SW_HIDE);
        EXPECT_EQ(Visible(), c.enabledAfter) << c.name;
    }
    EnableControlGroup(nullptr, FALSE);
    ShowControlGroup(nullptr, SW_HIDE);
}

TEST_F(WindowHelpersTest, SelectedListItemsAreWalkedByPosition)
{
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &m_parent, 300));
    list.InsertColumn(0, "Name");
    list.InsertColumn(1, "Size");
    for (int i = 0; i < 5; ++i)
        list.InsertItem(i, "item");

    // A position of 0 means that there is no selected item, and the same value ends the walk
    // below.
    EXPECT_EQ(GetFirstSelectedListItem(&list), 0); // nothing selected
    EXPECT_EQ(GetFirstSelectedListItem(nullptr), 0);

    // Items 0 and 2 stay unselected, so the walk has to skip both a leading item and a gap; item 4
    // is the last of the list, so it also has to end there.
    for (int i : {1, 3, 4})
        list.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    std::vector<int> walked;
    // The loop has no step of its own: GetNextSelectedListItem returns the item index and moves
    // pos, taken by reference, on to the next selected item or to 0.
    for (int pos = GetFirstSelectedListItem(&list); pos != 0;)
        walked.push_back(GetNextSelectedListItem(&list, pos));
    EXPECT_EQ(walked, (std::vector<int>{1, 3, 4}));

    // A position other than 0, so the -1 comes from the missing list and not from a walk that is
    // already over.
    int pos = 2;
    EXPECT_EQ(GetNextSelectedListItem(nullptr, pos), -1);

    // All bits are replaced; the previous style comes back.
    SetListViewExtendedStyle(&list, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    EXPECT_EQ(SetListViewExtendedStyle(&list, LVS_EX_CHECKBOXES), static_cast<DWORD>(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES));
    // The two earlier bits are gone, which shows that the new style is not merged into the old
    // one.
    EXPECT_EQ(list.GetExtendedStyle(), static_cast<DWORD>(LVS_EX_CHECKBOXES));
    EXPECT_EQ(SetListViewExtendedStyle(nullptr, 0), 0u);

    // Every column ends at least 25 pixels wide, also an empty one.
    AutoSizeListColumns(&list, 1);
    EXPECT_GE(list.GetColumnWidth(0), 25);
    EXPECT_GE(list.GetColumnWidth(1), 25);
    AutoSizeListColumns(nullptr, 3);
    // Destroyed here, while both the local list object and the parent window still exist.
    list.DestroyWindow();
}

TEST_F(WindowHelpersTest, ChosenColourOnOkInitialOtherwise)
{
    const struct {
        const char* name;
        int answer;
        BOOL allowCustom;
        COLORREF expected;
    } cases[] = {
        {"OK takes the choice", IDOK, FALSE, RGB(1, 2, 3)},
        {"Cancel keeps the initial colour", IDCANCEL, TRUE, RGB(200, 100, 50)},
    };
    for (const auto& c : cases) {
        DWORD flags = 0;
        COLORREF shown = 0;
        // Answers the dialog in place of a user. The lambda writes flags and shown by reference,
        // and they are checked once ChooseColorValue has returned.
        testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
            auto* dlg = static_cast<CColorDialog*>(step.window);
            flags = dlg->m_cc.Flags;
            // Read before the colour is changed below, so it holds what the dialog was opened
            // with.
            shown = dlg->GetColor();
            // Set in both cases, so the Cancel case proves that a colour already picked in the
            // dialog is dropped.
            dlg->SetCurrentColor(RGB(1, 2, 3));
            return c.answer;
        });
        EXPECT_EQ(ChooseColorValue(RGB(200, 100, 50), c.allowCustom), c.expected) << c.name;
        EXPECT_EQ(shown, RGB(200, 100, 50)) << c.name;
        // The flag is the inverse of allowCustom: FALSE must set CC_PREVENTFULLOPEN and TRUE must
        // leave it out.
        EXPECT_EQ((flags & CC_PREVENTFULLOPEN) != 0, !c.allowCustom) << c.name;
        EXPECT_EQ(flags & CC_SHOWHELP, 0u) << c.name;
    }
}

} // namespace
