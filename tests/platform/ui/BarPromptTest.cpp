// Command prompts in the status bar and tool tips of tool bar buttons, both
// from the string table's "prompt\ntip" texts.
#include "platform/resources/EmbeddedFiles.h"
#include "platform/resources/Resources.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/Menu.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/WindowApi.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds a frame from a small resource script and watches the first status bar pane while menu and
// tool bar actions are simulated. The menu ids and the string ids match, which is how a hovered
// item or button finds its prompt and tip. The script has to be in place before the frame loads,
// and each bar is taken off the frame before either is destroyed. The last test leaves the bars
// aside and checks the mouse leave tracking itself.
constexpr UINT IDR_TEST = 300;
constexpr UINT ID_OPEN_IT = 40101;
constexpr UINT ID_SAVE_IT = 40102;
constexpr UINT ID_NO_TIP = 40103;
// Appears in neither the menu nor the string table, so it stands for an unknown command.
constexpr UINT ID_NO_TEXT = 40104;

// In a raw string the \n stays a backslash and an n, left for the resource reader to turn into the
// break between prompt and tip. 40103 has no break and so no tip; 57345 is the text shown when
// nothing is pointed at.
const char* const kScript = R"(
300 MENU
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "&Open", 40101
        MENUITEM SEPARATOR
        POPUP "&More"
        BEGIN
            MENUITEM "&Save", 40102
        END
        MENUITEM "Plain", 40103
    END
END

STRINGTABLE
BEGIN
    300 "Test"
    40101 "Open a course\nOpen"
    40102 "Save the course\nSave"
    40103 "Only a prompt"
    57345 "Ready"
END
)";

class BarPromptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::EnsureApp();
        platform::SetResourceScriptForTesting(kScript);
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->LoadFrame(IDR_TEST));
        ASSERT_TRUE(status.Create(frame));
        const UINT panes[] = {ID_SEPARATOR};
        status.SetIndicators(panes, 1);
        frame->ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        // The status bar is a member and outlives the frame, so it is detached before the window
        // goes.
        frame->RemoveControlBar(&status);
        frame->DestroyWindow();
        // Later tests see the program's own script again.
        RegisterEmbeddedResources();
        platform::SetResourceScriptForTesting("");
    }
    CString Prompt() { return status.GetPaneText(0); }

    CFrameWnd* frame = nullptr;
    CStatusBar status;
};

TEST_F(BarPromptTest, MenuItemsShowTheirPromptUntilTheMenuCloses)
{
    struct Case {
        UINT id;
        const char* prompt;
    } cases[] = {
        {ID_OPEN_IT, "Open a course"},
        {ID_SAVE_IT, "Save the course"}, // in a sub-menu
        {ID_NO_TIP, "Only a prompt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(platform::SimulateMenuHover(frame->GetSafeHwnd(), c.id));
        EXPECT_EQ(Prompt(), c.prompt);
    }
    // No menu item has this id, so there is nothing to hover.
    EXPECT_FALSE(platform::SimulateMenuHover(frame->GetSafeHwnd(), ID_NO_TEXT));
    ASSERT_TRUE(platform::SimulateMenuClose(frame->GetSafeHwnd(), 0));
    EXPECT_EQ(Prompt(), "Ready");
}

TEST_F(BarPromptTest, MenuSelectOfAPopupOrUnknownIdClearsThePrompt)
{
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(ID_OPEN_IT, 0), 1);
    EXPECT_EQ(Prompt(), "Open a course");
    // With MF_POPUP the low word is a position in the menu and not a command id, so 2 must not be
    // looked up as a string.
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(2, MF_POPUP), 1);
    EXPECT_EQ(Prompt(), "");
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(ID_NO_TEXT, 0), 1);
    EXPECT_EQ(Prompt(), "");
    // Flags of 0xFFFF with a null menu are how Windows reports that the menu has closed, which
    // brings the idle text back instead of an empty pane.
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_EQ(Prompt(), "Ready");
}

TEST_F(BarPromptTest, ToolBarTipsAndFlyByPrompts)
{
    CToolBar bar;
    ASSERT_TRUE(bar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY));
    const UINT buttons[] = {ID_OPEN_IT, ID_SEPARATOR, ID_SAVE_IT, ID_NO_TIP};
    bar.SetButtons(buttons, 4);
    CToolTipCtrl* tips = bar.GetToolTips();
    ASSERT_NE(tips, nullptr);
    // Four entries but three tools: the separator gets none, while the button without a tip text
    // still counts.
    EXPECT_EQ(tips->GetToolCount(), 3);

    // Each button's tip is the text after the newline; none without one.
    const struct {
        UINT id;
        const char* tip;
    } expected[] = {{ID_OPEN_IT, "Open"}, {ID_SAVE_IT, "Save"}, {ID_NO_TIP, ""}};
    for (const auto& e : expected) {
        CString text;
        tips->GetText(text, &bar, e.id);
        EXPECT_EQ(text, e.tip) << e.id;
    }

    // The pointer resting on a button shows its tip, and the prompt follows it.
    CRect rc;
    // Item positions include the separator, so 2 is the save button: open is 0, the separator 1.
    bar.GetItemRect(2, &rc);
    platform::SimulateMouseMove(bar.GetSafeHwnd(), POINT{rc.CenterPoint().x, rc.CenterPoint().y});
    EXPECT_EQ(Prompt(), "Save the course");
    // The prompt changes during the move itself, but the tip may take a while, so messages are
    // pumped until it shows.
    EXPECT_TRUE(uitest::PumpUntil([&] { return tips->IsTipShown() != FALSE; }));
    bar.GetItemRect(0, &rc);
    platform::SimulateMouseMove(bar.GetSafeHwnd(), POINT{rc.CenterPoint().x, rc.CenterPoint().y});
    EXPECT_EQ(Prompt(), "Open a course");

    // Leaving the bar ends both.
    platform::SimulateMouseLeave(bar.GetSafeHwnd());
    EXPECT_TRUE(uitest::PumpUntil([&] { return Prompt() == "Ready"; }));
    EXPECT_FALSE(tips->IsTipShown());

    // Buttons set again get their tools again.
    const UINT fewer[] = {ID_NO_TIP};
    bar.SetButtons(fewer, 1);
    EXPECT_EQ(tips->GetToolCount(), 1);
    // The bar is local to the test and must leave the frame's list before it goes out of scope.
    frame->RemoveControlBar(&bar);
}

TEST_F(BarPromptTest, ToolBarWithoutTipsOrFlyByLeavesThePromptAlone)
{
    CToolBar bar;
    ASSERT_TRUE(bar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP));
    const UINT buttons[] = {ID_OPEN_IT};
    bar.SetButtons(buttons, 1);
    EXPECT_EQ(bar.GetToolTips(), nullptr);
    // A text that is neither the idle one nor the button's prompt, so either kind of overwriting
    // would show.
    frame->SetMessageText("Busy");
    CRect rc;
    bar.GetItemRect(0, &rc);
    platform::SimulateMouseMove(bar.GetSafeHwnd(), POINT{rc.CenterPoint().x, rc.CenterPoint().y});
    EXPECT_EQ(Prompt(), "Busy");
    frame->RemoveControlBar(&bar);
}

// A window that counts its leave messages.
class LeaveWnd : public CWnd {
public:
    int leaves = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_MOUSELEAVE)
            ++leaves;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The counter is not reset between the steps, so the expected totals run 0, 1, 1, 2.
TEST_F(BarPromptTest, MouseLeaveIsPostedOncePerTracking)
{
    LeaveWnd w;
    ASSERT_TRUE(w.Create(nullptr, "w", WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 40), frame, 7));
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, w.GetSafeHwnd(), 0};

    // Not tracking: no message.
    platform::SimulateMouseMove(w.GetSafeHwnd(), POINT{10, 10});
    platform::SimulateMouseLeave(w.GetSafeHwnd());
    // Absence cannot be waited for, so a fixed number of rounds gives a stray message the chance
    // to arrive.
    uitest::PumpRounds(5);
    EXPECT_EQ(w.leaves, 0);

    // Tracking: one message for one leave, none for the next.
    platform::SimulateMouseMove(w.GetSafeHwnd(), POINT{10, 10});
    ASSERT_TRUE(TrackMouseEvent(&track));
    uitest::PumpRounds(5);
    EXPECT_EQ(w.leaves, 0);
    // The first leave uses up the tracking request, so the second finds none and the count stays
    // at 1.
    platform::SimulateMouseLeave(w.GetSafeHwnd());
    platform::SimulateMouseLeave(w.GetSafeHwnd());
    EXPECT_TRUE(uitest::PumpUntil([&] { return w.leaves == 1; }));
    uitest::PumpRounds(5);
    EXPECT_EQ(w.leaves, 1);

    // Cancelled: none.
    platform::SimulateMouseMove(w.GetSafeHwnd(), POINT{10, 10});
    TrackMouseEvent(&track);
    // TME_CANCEL has to name the same kind of tracking and the same window to withdraw the request
    // made just before.
    TRACKMOUSEEVENT cancel{sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_CANCEL, w.GetSafeHwnd(), 0};
    TrackMouseEvent(&cancel);
    platform::SimulateMouseLeave(w.GetSafeHwnd());
    uitest::PumpRounds(5);
    EXPECT_EQ(w.leaves, 1);

    // Asked while the pointer is elsewhere: the leave comes at once.
    platform::SimulateMouseMove(frame->GetSafeHwnd(), POINT{300, 300});
    platform::SimulateMouseLeave(w.GetSafeHwnd());
    // The pointer is over the frame by now, so no later leave could trigger the message; the
    // request itself has to post it, taking the count from 1 to 2.
    TrackMouseEvent(&track);
    EXPECT_TRUE(uitest::PumpUntil([&] { return w.leaves == 2; }));

    // A bad size or a dead window is refused.
    TRACKMOUSEEVENT bad{0, TME_LEAVE, w.GetSafeHwnd(), 0};
    EXPECT_FALSE(TrackMouseEvent(&bad));
    w.DestroyWindow();
    // track still holds the handle of the window just destroyed, and its size field is right, so
    // only the dead handle can cause the refusal.
    EXPECT_FALSE(TrackMouseEvent(&track));
}

} // namespace
