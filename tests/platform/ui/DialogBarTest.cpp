/*
 * Checks a dialog bar docked in a frame window: its place and size, the route of its commands, the
 * idle enabling of its buttons, and its removal. The fixture installs a test script and creates
 * the frame anew for each test, and the tests attach a HelpBar to it. HelpBar handles one command
 * and BarFrame others, and the handlers append to the shared g_calls, so the recorded order shows
 * who handled what. SetUp clears that list, because it outlives the single test.
 */
#include "platform/resources/EmbeddedFiles.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/DialogBar.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/WindowApi.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// String 300 belongs to the id given to LoadFrame, and 400 is the bar's template. Button 1016 is
// mapped by neither the bar nor the frame, which makes it the case without a handler.
const char* const kScript = R"(
STRINGTABLE
BEGIN
    300 "Test"
END

400 DIALOG 0, 0, 200, 20
STYLE WS_CHILD
FONT 8, "MS Sans Serif"
BEGIN
    PUSHBUTTON      "Help", 936, 4, 4, 40, 12
    PUSHBUTTON      "Next", 1015, 48, 4, 40, 12
    PUSHBUTTON      "Nobody", 1016, 92, 4, 40, 12
    AUTOCHECKBOX    "Auto", 1017, 136, 4, 40, 12
    LTEXT           "Label", 1018, 180, 4, 18, 8
    PUSHBUTTON      "Off", 1019, 4, 4, 10, 10
END
)";

std::vector<std::string> g_calls;

class HelpBar : public CDialogBar {
public:
    HelpBar() { MapCommand(936, &HelpBar::OnHelp); }

private:
    void OnHelp() { g_calls.push_back("bar help"); }
};

class BarFrame : public CFrameWnd {
public:
    // 1019 gets both a command handler and an update handler. The update handler disables it, so
    // having a command handler is not enough to keep a button enabled.
    BarFrame()
    {
        MapCommand(1015, &BarFrame::OnNext);
        MapCommand(1019, &BarFrame::OnOff);
        MapUpdateCommandUI(1019, &BarFrame::OnUpdateOff);
    }

private:
    void OnNext() { g_calls.push_back("frame next"); }
    void OnOff() { g_calls.push_back("frame off"); }
    void OnUpdateOff(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
};

class DialogBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::EnsureApp();
        platform::SetResourceScriptForTesting(kScript);
        g_calls.clear();
        frame = new BarFrame;
        ASSERT_TRUE(frame->LoadFrame(300));
        frame->MoveWindow(0, 0, 500, 300);
        frame->ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        // The frame is ended through DestroyWindow and not with delete, because a CFrameWnd
        // deletes itself once its window is gone. The tests' bars no longer exist at this point:
        // they are locals or were deleted in the test body.
        frame->DestroyWindow();
        RegisterEmbeddedResources();
        platform::SetResourceScriptForTesting("");
    }
    // Goes by way of screen coordinates to the parent's client area. The id must exist in the
    // parent, as the result of GetDlgItem is used without a check.
    CRect ChildRect(CWnd& parent, int id)
    {
        CRect rc;
        parent.GetDlgItem(id)->GetWindowRect(&rc);
        parent.ScreenToClient(&rc);
        return rc;
    }

    BarFrame* frame = nullptr;
};

TEST_F(DialogBarTest, DocksAlongItsEdgeWithTheTemplatesControls)
{
    struct Case {
        UINT style;
        bool horizontal;
    } cases[] = {{CBRS_TOP, true}, {CBRS_BOTTOM, true}, {CBRS_ALIGN_LEFT, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // Local to the round, so the bar is gone before the next is docked. A top bar left in
        // place would take its height away from the left bar, which is expected to fill the full
        // client height.
        HelpBar bar;
        ASSERT_TRUE(bar.Create(frame, 400, WS_CHILD | WS_VISIBLE | c.style, 0xE805));
        EXPECT_EQ(bar.GetDlgCtrlID(), 0xE805);
        EXPECT_EQ(bar.m_sizeDefault, CSize(platform::DialogUnitsToPixelsX(200), platform::DialogUnitsToPixelsY(20)));
        CRect client, rc;
        frame->GetClientRect(&client);
        bar.GetWindowRect(&rc);
        frame->ScreenToClient(&rc);
        if (c.horizontal) {
            EXPECT_EQ(rc.Width(), client.Width());
            EXPECT_EQ(rc.Height(), bar.m_sizeDefault.cy);
            // A top bar is compared by its upper edge with 0, a bottom bar by its lower edge with
            // the client's bottom.
            EXPECT_EQ(c.style == CBRS_TOP ? rc.top : rc.bottom, c.style == CBRS_TOP ? 0 : client.bottom);
        } else {
            EXPECT_EQ(rc.Width(), bar.m_sizeDefault.cx);
            EXPECT_EQ(rc.Height(), client.Height());
            EXPECT_EQ(rc.left, 0);
        }
        // Controls in template order, placed by the dialog-unit rule.
        CWnd* first = bar.GetWindow(GW_CHILD);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetDlgCtrlID(), 936);
        // The template gives position and size, 48, 4, 40, 12, while RECT wants edges: right is 48
        // + 40 = 88 and bottom is 4 + 12 = 16. MapDialogRect then turns these dialog units into
        // pixels in place.
        RECT expected{48, 4, 88, 16};
        platform::MapDialogRect(expected);
        EXPECT_EQ(ChildRect(bar, 1015), CRect(expected));
        CString text;
        bar.GetDlgItem(1018)->GetWindowText(text);
        EXPECT_EQ(text, "Label");
    }
}

TEST_F(DialogBarTest, CommandsReachTheBarThenTheFrame)
{
    HelpBar bar;
    ASSERT_TRUE(bar.Create(frame, 400, WS_CHILD | WS_VISIBLE | CBRS_TOP, 0xE805));
    for (int id : {936, 1015, 1016}) {
        CWnd* button = bar.GetDlgItem(id);
        // Sends the bar the same WM_COMMAND a clicked button sends its parent. 936 stops at the
        // bar, 1015 passes on to the frame, and 1016 leaves no entry, hence two calls for three
        // messages.
        bar.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button->GetSafeHwnd()));
    }
    EXPECT_EQ(g_calls, (std::vector<std::string>{"bar help", "frame next"}));
}

TEST_F(DialogBarTest, IdleUpdateDisablesOnlyCommandButtonsWithoutHandlers)
{
    HelpBar bar;
    ASSERT_TRUE(bar.Create(frame, 400, WS_CHILD | WS_VISIBLE | CBRS_TOP, 0xE805));
    // Called directly, because the test runs no message loop that could become idle.
    frame->OnIdleUpdateCmdUI();
    struct Case {
        int id;
        BOOL enabled;
    } cases[] = {
        {936, TRUE},   // the bar's own handler
        {1015, TRUE},  // the frame's handler
        {1016, FALSE}, // no handler anywhere
        {1017, TRUE},  // a check box that checks itself
        {1018, TRUE},  // a text
        {1019, FALSE}, // the frame's update handler says so
    };
    for (const Case& c : cases)
        EXPECT_EQ(bar.GetDlgItem(c.id)->IsWindowEnabled(), c.enabled) << c.id;
}

TEST_F(DialogBarTest, ADeletedBarLeavesTheLayout)
{
    auto* bar = new HelpBar;
    ASSERT_TRUE(bar->Create(frame, 400, WS_CHILD | WS_VISIBLE | CBRS_TOP, 0xE805));
    EXPECT_EQ(frame->GetControlBar(0xE805), bar);
    delete bar;
    EXPECT_EQ(frame->GetControlBar(0xE805), nullptr);
    // Layout and idle update both work through the frame's bars, so a pointer to the deleted bar
    // left in the frame would be used here.
    frame->RecalcLayout();
    frame->OnIdleUpdateCmdUI();
}

TEST_F(DialogBarTest, MissingTemplateMakesNoBar)
{
    // The script has no template 401, so Create must fail and leave the object without a window.
    CDialogBar bar;
    EXPECT_FALSE(bar.Create(frame, 401, WS_CHILD | WS_VISIBLE | CBRS_TOP, 0xE805));
    EXPECT_EQ(bar.GetSafeHwnd(), nullptr);
}

} // namespace
