// Tool bars from the program's TOOLBAR resources and a status bar with
// indicator panes: their buttons and panes, clicks that become commands,
// and the update handlers that set pane texts.
#include "UiTestSupport.h"
#include "platform/resources/EmbeddedFiles.h"
#include "platform/resources/Resources.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowApi.h"
#include "resources/ids/MainFrame.h"
#include "resources/ids/ViewCommands.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// One id serves both as the pane's id in the status bar and as the key of its update handler,
// which is how the idle pass finds the text for that pane.
constexpr UINT ID_PANE_POSITION = 59394;

// Frame whose handlers log each command they get, while its public fields feed the update
// handlers. A test changes a field and then calls OnIdleUpdateCmdUI, because the bars show the new
// state only after such a pass.
class BarFrame : public CFrameWnd {
public:
    BarFrame()
    {
        MapCommand(ID_FILE_OPEN, &BarFrame::OnOpen);
        MapCommand(ID_NEXT_PAGE, &BarFrame::OnNext);
        MapUpdateCommandUI(ID_PANE_POSITION, &BarFrame::OnUpdatePosition);
        MapUpdateCommandUI(ID_NEXT_PAGE, &BarFrame::OnUpdateNext);
    }
    std::vector<UINT> commands;
    CString position = "10, 20";
    BOOL nextEnabled = TRUE;
    BOOL nextChecked = FALSE;

private:
    void OnOpen() { commands.push_back(ID_FILE_OPEN); }
    void OnNext() { commands.push_back(ID_NEXT_PAGE); }
    void OnUpdatePosition(CCmdUI* pCmdUI)
    {
        pCmdUI->Enable(TRUE);
        pCmdUI->SetText(position);
    }
    void OnUpdateNext(CCmdUI* pCmdUI)
    {
        pCmdUI->Enable(nextEnabled);
        pCmdUI->SetCheck(nextChecked);
    }
};

class Bars : public ::testing::Test {
protected:
    // The order matters: the embedded resources are registered before LoadToolBar reads from them,
    // and the frame exists before the bars, which take it as their parent.
    void SetUp() override
    {
        uitest::EnsureApp();
        RegisterEmbeddedResources();
        platform::SetResourceScriptForTesting(std::string());
        // Nothing here deletes the frame. As is usual for MFC frame windows, it is made with new
        // and goes away through DestroyWindow in TearDown.
        frame = new BarFrame;
        ASSERT_TRUE(frame->Create(nullptr, "Bars", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 300)));
        ASSERT_TRUE(tools.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, 59408));
        ASSERT_TRUE(tools.LoadToolBar(IDR_MENTORATYPE));
        ASSERT_TRUE(status.Create(frame));
        // The position in this array becomes the pane index: 0 for the message pane, 1 for the
        // position, 2 for the caps indicator. The status pane test counts on these numbers.
        const UINT panes[] = {ID_SEPARATOR, ID_PANE_POSITION, ID_INDICATOR_CAPS};
        ASSERT_TRUE(status.SetIndicators(panes, 3));
        frame->ShowWindow(SW_SHOW);
        // Lays the bars out within the frame, so that the item rectangles the tests read, click
        // and sample are the final ones.
        frame->RecalcLayout();
    }
    // The bars are members of the fixture and outlive the frame's window, so they are first taken
    // off the frame's list, then destroyed, and the frame goes last.
    void TearDown() override
    {
        frame->RemoveControlBar(&tools);
        frame->RemoveControlBar(&status);
        tools.DestroyWindow();
        status.DestroyWindow();
        frame->DestroyWindow();
    }

    BarFrame* frame = nullptr;
    CToolBar tools;
    CStatusBar status;
};

TEST_F(Bars, ToolBarTakesTheButtonsOfItsResource)
{
    // The reader's commands are all on the main bar: the menu is gone when
    // a course is named on the command line.
    const std::vector<UINT> expected{ID_FILE_OPEN,   ID_FILE_SAVE,     ID_SEPARATOR,  ID_EDIT_TOC,  ID_EDIT_TEMPLATE,
                                     ID_FIND_WORD,   ID_BUILD_INDEX,   ID_BOOKMARKS,  ID_SEPARATOR, ID_READER_MODE,
                                     ID_PAGE_FIRST,  ID_PREV_PAGE,     ID_NEXT_PAGE,  ID_PAGE_LAST};
    std::vector<UINT> ids;
    for (int i = 0; i < tools.GetCount(); ++i)
        ids.push_back(tools.GetItemID(i));
    EXPECT_EQ(ids, expected);
    // Separators take an index too: with those at 2 and 8 counted, the next page button is at 12.
    // An id that is on no button gives -1.
    EXPECT_EQ(tools.CommandToIndex(ID_NEXT_PAGE), 12);
    EXPECT_EQ(tools.CommandToIndex(12345), -1);
    EXPECT_NE(tools.GetButtonStyle(2) & TBBS_SEPARATOR, 0u);
    // Each button shows its picture from the tool bar's bitmap: more than
    // the face colour and a border.
    tools.UpdateWindow();
    for (int index = 0; index < tools.GetCount(); ++index) {
        if (tools.GetButtonStyle(index) & TBBS_SEPARATOR)
            continue;
        // The outer two pixels on each side are left out so that the border does not count towards
        // the colours. At least three different ones must remain inside.
        CRect button;
        tools.GetItemRect(index, &button);
        std::set<COLORREF> colours;
        for (int y = button.top + 2; y < button.bottom - 2; ++y)
            for (int x = button.left + 2; x < button.right - 2; ++x)
                colours.insert(platform::ShownPixel(tools.m_hWnd, POINT{x, y}));
        EXPECT_GE(colours.size(), 3u) << index;
    }
    // Buttons lie left to right without overlapping.
    CRect previous, rc;
    tools.GetItemRect(0, &previous);
    // Separators are compared as well. The right edge of a CRect lies just outside it, so buttons
    // that touch have equal values and still pass.
    for (int i = 1; i < tools.GetCount(); ++i) {
        tools.GetItemRect(i, &rc);
        EXPECT_GE(rc.left, previous.right) << i;
        previous = rc;
    }
}

TEST_F(Bars, ClickedButtonsSendTheirCommandsUnlessDisabled)
{
    // Each row holds the button to click, the value for nextEnabled and the commands expected in
    // the log. Only OnUpdateNext reads nextEnabled, so the value makes no difference to the other
    // buttons.
    struct Row {
        UINT id;
        BOOL enabled;
        std::vector<UINT> commands;
    } rows[] = {
        {ID_FILE_OPEN, TRUE, {ID_FILE_OPEN}},
        {ID_NEXT_PAGE, TRUE, {ID_NEXT_PAGE}},
        {ID_NEXT_PAGE, FALSE, {}},
        {ID_EDIT_TOC, TRUE, {}}, // no handler: disabled on idle
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        frame->commands.clear();
        frame->nextEnabled = r.enabled;
        // The pass carries nextEnabled over to the button before the click. In the third row it is
        // FALSE, so the button is disabled, the click sends nothing and the log stays empty.
        frame->OnIdleUpdateCmdUI();
        CRect rc;
        tools.GetItemRect(tools.CommandToIndex(r.id), &rc);
        const POINT centre{rc.CenterPoint().x, rc.CenterPoint().y};
        platform::SimulateMouseButton(tools.m_hWnd, WM_LBUTTONDOWN, centre);
        platform::SimulateMouseButton(tools.m_hWnd, WM_LBUTTONUP, centre);
        // Messages are pumped before the check, so that a command still waiting in the queue is
        // logged under its own row and not under the next.
        uitest::PumpRounds(3);
        EXPECT_EQ(frame->commands, r.commands);
    }
    // A press released away from the button sends nothing.
    frame->commands.clear();
    frame->nextEnabled = TRUE;
    frame->OnIdleUpdateCmdUI();
    CRect open, save;
    // Items 0 and 1 are the open and save buttons. The press lands on open, which has a handler
    // that would log it, and the release on save.
    tools.GetItemRect(0, &open);
    tools.GetItemRect(1, &save);
    platform::SimulateMouseButton(tools.m_hWnd, WM_LBUTTONDOWN, POINT{open.CenterPoint().x, open.CenterPoint().y});
    platform::SimulateMouseButton(tools.m_hWnd, WM_LBUTTONUP, POINT{save.CenterPoint().x, save.CenterPoint().y});
    uitest::PumpRounds(3);
    EXPECT_TRUE(frame->commands.empty());

    // The check mark takes the same way as the enabled state: OnUpdateNext passes it to SetCheck,
    // and the tool bar keeps it as a style bit of the button.
    frame->nextChecked = TRUE;
    frame->OnIdleUpdateCmdUI();
    EXPECT_NE(tools.GetButtonStyle(tools.CommandToIndex(ID_NEXT_PAGE)) & TBBS_CHECKED, 0u);
}

TEST_F(Bars, StatusPanesFollowTheirUpdateHandlers)
{
    EXPECT_EQ(status.CommandToIndex(ID_PANE_POSITION), 1);
    EXPECT_EQ(status.GetItemID(2), ID_INDICATOR_CAPS);
    frame->OnIdleUpdateCmdUI();
    EXPECT_EQ(status.GetPaneText(1), "10, 20");
    // Changing the field alone does not touch the pane; the second pass calls OnUpdatePosition
    // again, which copies the new text.
    frame->position = "11, 22";
    frame->OnIdleUpdateCmdUI();
    EXPECT_EQ(status.GetPaneText(1), "11, 22");
    // The first pane carries the prompts.
    frame->SetMessageText(ID_FILE_OPEN);
    CString prompt;
    prompt.LoadString(ID_FILE_OPEN);
    ASSERT_FALSE(prompt.IsEmpty());
    // A command's string may hold the prompt, a newline and then the tool tip. Only the part
    // before the newline belongs in the pane; without a newline, Find gives -1 and the whole
    // string is expected.
    const int nl = prompt.Find('\n');
    EXPECT_EQ(status.GetPaneText(0), nl >= 0 ? prompt.Left(nl) : prompt);
}

// Records every command that reaches it.
class KeyFrame : public CFrameWnd {
public:
    // One handler covers the whole range and receives the id as its argument, so a command sent by
    // a wrong key shows up in the log as well.
    KeyFrame() { MapCommandRange(0x8000, 0xFFFF, &KeyFrame::OnAny); }
    std::vector<UINT> commands;

private:
    void OnAny(UINT id) { commands.push_back(id); }
};

TEST(Accelerators, KeysOfTheDocumentResourceSendTheirCommands)
{
    uitest::EnsureApp();
    RegisterEmbeddedResources();
    platform::SetResourceScriptForTesting(std::string());
    CWinApp app("Keys");
    auto* frame = new KeyFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Keys", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
    ASSERT_TRUE(frame->LoadAccelTable(IDR_MENTORATYPE));
    // The keys go to the child view, yet the accelerator table belongs to the frame. Making the
    // frame the main window links the two.
    app.m_pMainWnd = frame;
    CWnd view;
    ASSERT_TRUE(view.Create(nullptr, "view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), frame, AFX_IDW_PANE_FIRST));
    frame->ShowWindow(SW_SHOW);
    view.SetFocus();
    // The text is what the key would type along with its code. Ctrl and a letter give the letter's
    // place in the alphabet: N is the 14th, hence 0x0E, and S the 19th, hence 0x13.
    struct Row {
        UINT vk;
        const char* text;
        UINT modifiers;
        std::vector<UINT> commands;
    } rows[] = {
        {'N', "\x0e", MK_CONTROL, {ID_FILE_NEW}},
        {'S', "\x13", MK_CONTROL, {ID_FILE_SAVE}},
        {'O', "\x0f", MK_CONTROL | MK_SHIFT, {ID_FILE_SEND_OUTBOX}},
        {'N', "n", 0, {}}, // a plain letter is typing, not a command
        {VK_BACK, "\b", platform::kSimulatedAlt, {ID_EDIT_UNDO}},
        {VK_DELETE, "", MK_SHIFT, {ID_EDIT_CUT}},
        {VK_INSERT, "", MK_CONTROL, {ID_EDIT_COPY}},
        {VK_INSERT, "", MK_SHIFT, {ID_EDIT_PASTE}},
        {VK_F6, "", 0, {ID_NEXT_PANE}},
        {VK_F6, "", MK_SHIFT, {ID_PREV_PANE}},
        {VK_F1, "", MK_SHIFT, {ID_CONTEXT_HELP}},
        {VK_ESCAPE, "\x1b", 0, {ID_ESCAPE_KEY}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.vk) + " " + std::to_string(r.modifiers));
        frame->commands.clear();
        platform::SimulateKey(view.m_hWnd, r.vk, true, r.text, r.modifiers);
        EXPECT_EQ(frame->commands, r.commands);
    }
    // The view goes before its parent, and the application's pointer is cleared before the frame
    // is destroyed, so that it is not left pointing at a dead window.
    view.DestroyWindow();
    app.m_pMainWnd = nullptr;
    frame->DestroyWindow();
}

} // namespace
