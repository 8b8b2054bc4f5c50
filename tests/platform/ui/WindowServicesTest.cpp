// Dropped files with their paths and drop point, the wait cursor, popup
// menus chosen through the modal hook, and menu editing.
#include "UiTestSupport.h"
#include "platform/core/Modal.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Menu.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/Wnd.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/ScopedOverride.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One drop as the receiving window saw it: the paths in query order, the point in that window's
// own client coordinates, and the answer DragQueryPoint gave for it.
struct Drop {
    std::vector<std::string> paths;
    POINT point;
    BOOL inClient;
};

class DropWnd : public CWnd {
public:
    std::vector<Drop> drops;

protected:
    // Everything is read out of the handle before the base handler gets it, so the record does not
    // depend on what the base does with the handle afterwards.
    void OnDropFiles(HDROP hDrop) override
    {
        Drop d{};
        // The index 0xFFFFFFFF asks for the number of files; no path is copied.
        const UINT count = DragQueryFile(hDrop, 0xFFFFFFFFu, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            char buffer[260];
            // With a null buffer the call returns the length of the path without its terminator.
            // The copying call must return the same number, which holds only while the path fits
            // in 259 characters plus the terminator.
            const UINT length = DragQueryFile(hDrop, i, nullptr, 0);
            EXPECT_EQ(DragQueryFile(hDrop, i, buffer, sizeof buffer), length);
            d.paths.emplace_back(buffer);
        }
        d.inClient = DragQueryPoint(hDrop, &d.point);
        drops.push_back(d);
        CWnd::OnDropFiles(hDrop);
    }
};

class WindowServices : public ::testing::Test {
protected:
    void SetUp() override { uitest::EnsureApp(); }
};

TEST_F(WindowServices, DroppedFilesArriveWithPathsAndClientPoint)
{
    // The same drop is tried in turn with nobody accepting, the top window accepting, the child
    // accepting as well, and both switched off again. The point stays in the top window's client
    // coordinates throughout; what changes is who receives it and in whose coordinates.
    DropWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "Drops", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr, nullptr));
    DropWnd child;
    // The child covers 100..200 by 50..150 of the top window, so the point (120, 70) falls on it
    // and (20, 30) beside it.
    ASSERT_TRUE(child.Create(nullptr, "child", WS_CHILD | WS_VISIBLE, CRect(100, 50, 200, 150), &top, 7));
    top.ShowWindow(SW_SHOW);
    // The second path holds a space and a single byte above ASCII; both must come through
    // unchanged, byte for byte.
    const std::vector<CString> files{"/courses/one.qxc", "/media/clip \xE9.wav"};

    // Not accepted yet: nobody takes the drop.
    EXPECT_FALSE(platform::SimulateFileDrop(top.m_hWnd, files, POINT{20, 30}));
    EXPECT_TRUE(top.drops.empty());

    top.DragAcceptFiles();
    // Acceptance is visible as an extended style bit, which the last switch-off must clear again.
    EXPECT_NE(top.GetExStyle() & WS_EX_ACCEPTFILES, 0u);
    struct Row {
        POINT at;           // in the top window's client area
        POINT expected;     // the point the top window is told
    } rows[] = {
        {{20, 30}, {20, 30}},
        // On a child that takes no files: its parent gets the drop, at the
        // point in its own client coordinates.
        {{120, 70}, {120, 70}},
    };
    for (const Row& r : rows) {
        // Cleared for each row, so that the size check of 1 counts this drop alone and would
        // notice one delivered twice.
        top.drops.clear();
        ASSERT_TRUE(platform::SimulateFileDrop(top.m_hWnd, files, r.at));
        ASSERT_EQ(top.drops.size(), 1u);
        EXPECT_EQ(top.drops[0].paths, (std::vector<std::string>{"/courses/one.qxc", "/media/clip \xE9.wav"}));
        EXPECT_EQ(top.drops[0].point.x, r.expected.x);
        EXPECT_EQ(top.drops[0].point.y, r.expected.y);
        EXPECT_TRUE(top.drops[0].inClient);
        EXPECT_TRUE(child.drops.empty());
    }

    // A child that takes files itself gets them in its coordinates.
    child.DragAcceptFiles();
    top.drops.clear();
    ASSERT_TRUE(platform::SimulateFileDrop(top.m_hWnd, files, POINT{120, 70}));
    ASSERT_EQ(child.drops.size(), 1u);
    // The child's origin (100, 50) is taken off the point: 120 - 100 = 20 and 70 - 50 = 20.
    EXPECT_EQ(child.drops[0].point.x, 20);
    EXPECT_EQ(child.drops[0].point.y, 20);
    EXPECT_TRUE(top.drops.empty());

    // Switched off again (the reader mode does so).
    child.DragAcceptFiles(FALSE);
    top.DragAcceptFiles(FALSE);
    EXPECT_FALSE(platform::SimulateFileDrop(top.m_hWnd, files, POINT{20, 30}));
    EXPECT_TRUE(top.drops.empty());
    EXPECT_EQ(top.GetExStyle() & WS_EX_ACCEPTFILES, 0u);

    // DragQueryFile cuts a path to the buffer and reports what it copied.
    top.DragAcceptFiles();
    // A window that reads with a buffer of 8 bytes. Seven characters and the terminator fit, so
    // "/courses/one.qxc" arrives as "/course" with 7 reported. Index 5 lies past the two files and
    // gives 0.
    struct Cut : CWnd {
        std::string got;
        UINT copied = 0;
        void OnDropFiles(HDROP h) override
        {
            char small[8];
            copied = DragQueryFile(h, 0, small, sizeof small);
            got = small;
            EXPECT_EQ(DragQueryFile(h, 5, small, sizeof small), 0u);
            CWnd::OnDropFiles(h);
        }
    } cut;
    // It covers the top left 10 by 10 pixels, so the drop at (5, 5) goes to it although the top
    // window accepts files too.
    ASSERT_TRUE(cut.Create(nullptr, "cut", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &top, 8));
    cut.DragAcceptFiles();
    ASSERT_TRUE(platform::SimulateFileDrop(top.m_hWnd, files, POINT{5, 5}));
    EXPECT_EQ(cut.got, "/course");
    EXPECT_EQ(cut.copied, 7u);
    cut.DestroyWindow();
    top.DestroyWindow();
}

TEST_F(WindowServices, WaitCursorNestsAndBringsBackTheEarlierCursor)
{
    // The checks below compare handles, so they rely on the standard cursors having one shared
    // handle each, however often they are loaded.
    const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    const HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    SetCursor(arrow);
    {
        CWaitCursor outer;
        EXPECT_EQ(GetCursor(), wait);
        {
            CWaitCursor inner;
            // The inner object finds the hour-glass already set. When it ends, it must leave that
            // in place and not go back to the arrow, which belongs to the outer object.
            EXPECT_EQ(GetCursor(), wait);
        }
        EXPECT_EQ(GetCursor(), wait); // the outer one still runs
        // Something set another cursor (a message box); Restore brings the
        // hour-glass back.
        SetCursor(arrow);
        // Restore sets the cursor again without adding a level: the end of this one scope is still
        // enough to bring back the arrow.
        outer.Restore();
        EXPECT_EQ(GetCursor(), wait);
    }
    EXPECT_EQ(GetCursor(), arrow);

    CCmdTarget target;
    // The same nesting through a pair of calls instead of a scope. The surplus EndWaitCursor must
    // leave the arrow alone.
    target.BeginWaitCursor();
    EXPECT_EQ(GetCursor(), wait);
    target.EndWaitCursor();
    target.EndWaitCursor(); // one too many changes nothing
    EXPECT_EQ(GetCursor(), arrow);
}

constexpr UINT ID_CUT = 100;
constexpr UINT ID_COPY = 101;
constexpr UINT ID_PASTE = 102;
constexpr UINT ID_DEEP = 103;

// The owner of a context menu: Paste is disabled by its update handler.
class MenuOwner : public CWnd {
public:
    std::vector<UINT> commands;
    int initPopups = 0;

protected:
    // Runs inside TrackPopupMenu, before the choice is taken, so greying Paste here is early
    // enough to make choosing it yield nothing. The counter lets the test demand exactly one call
    // for each tracking, with a sub-menu present.
    void OnInitMenuPopup(CMenu* pPopup, UINT, BOOL) override
    {
        ++initPopups;
        pPopup->EnableMenuItem(ID_PASTE, MF_BYCOMMAND | MF_GRAYED);
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The command id is the low word of wParam; the high word carries the notification code.
        commands.push_back(LOWORD(wParam));
        return CWnd::OnCommand(wParam, lParam);
    }
};

TEST_F(WindowServices, PopupMenuChoicesThroughTheHook)
{
    MenuOwner owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "Owner", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr, nullptr));
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, ID_CUT, "Cu&t");
    menu.AppendMenu(MF_STRING, ID_COPY, "&Copy");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_PASTE, "&Paste");
    CMenu sub;
    ASSERT_TRUE(sub.CreatePopupMenu());
    sub.AppendMenu(MF_STRING, ID_DEEP, "&Deep");
    // Detach hands the sub-menu's handle over to the parent menu, which destroys it along with
    // itself. Without it, the destructor of sub would destroy a handle that the parent menu still
    // holds.
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), "&More");

    CString shown;
    int answer = 0;
    // The hook stands in for the user: the number it returns is the chosen item. It captures
    // answer by reference, so each row can set its own choice without installing a new hook.
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        EXPECT_EQ(step.kind, platform::ModalKind::Tracking);
        EXPECT_EQ(step.window, &owner);
        shown = step.text;
        return answer;
    });
    // With TPM_RETURNCMD the call returns the id and the owner gets no command. Without it the
    // call returns TRUE and the command is posted. Greyed Paste shows the difference: 0 with the
    // flag, but TRUE without it, and no command either way.
    struct Row {
        int answer;
        UINT flags;
        BOOL returned;
        std::vector<UINT> commands; // after the posted messages ran
    } rows[] = {
        {ID_COPY, TPM_RETURNCMD, ID_COPY, {}},
        {ID_COPY, 0, TRUE, {ID_COPY}},
        {ID_DEEP, TPM_RETURNCMD, ID_DEEP, {}},     // an item of a sub-menu
        {ID_PASTE, TPM_RETURNCMD, 0, {}},          // greyed by the update
        {ID_PASTE, 0, TRUE, {}},
        {0, TPM_RETURNCMD, 0, {}},                 // dismissed
        {999, TPM_RETURNCMD, 0, {}},               // not in the menu
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.answer);
        owner.commands.clear();
        owner.initPopups = 0;
        answer = r.answer;
        EXPECT_EQ(menu.TrackPopupMenu(TPM_LEFTALIGN | r.flags, 50, 50, &owner), r.returned);
        EXPECT_EQ(owner.initPopups, 1);
        // Where no command is expected this condition holds at once, so the extra rounds after it
        // give a stray command the time to arrive and fail the comparison.
        uitest::PumpUntil([&] { return owner.commands.size() >= r.commands.size(); }, 50);
        uitest::PumpRounds(3);
        EXPECT_EQ(owner.commands, r.commands);
    }
    // Every row overwrites the text, so this is the last row's menu: one line for each item with
    // its ampersand kept, an empty line for the separator, and no entry for what is inside the
    // sub-menu.
    EXPECT_EQ(shown, "Cu&t\n&Copy\n\n&Paste\n&More\n");
    owner.DestroyWindow();
}

// An owner destroyed while its menu is open gets no command, and nothing
// touches it afterwards.
TEST_F(WindowServices, PopupMenuOwnerDeletedWhileTheMenuIsOpen)
{
    // On the heap, so that the hook can delete it while TrackPopupMenu is still running with the
    // pointer it was passed.
    auto* owner = new MenuOwner;
    ASSERT_TRUE(owner->CreateEx(0, nullptr, "Owner", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr, nullptr));
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, ID_COPY, "&Copy");
    testsupport::ScopedModalHook hook([&](platform::ModalStep&) -> std::optional<int> {
        delete owner;
        owner = nullptr;
        // An item is still chosen after the owner has gone, so the menu holds a command with no
        // window left to take it. The call reports TRUE all the same.
        return ID_COPY;
    });
    EXPECT_EQ(menu.TrackPopupMenu(TPM_LEFTALIGN, 50, 50, owner), TRUE);
    EXPECT_EQ(owner, nullptr);
    // A command posted to the dead owner by mistake would be delivered during these rounds.
    uitest::PumpRounds(3);
}

TEST_F(WindowServices, MenuItemsCheckEnableAndDelete)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    // Ids 1 to 4 stand at positions 0 to 3, so the id is the position plus one and a mix-up of the
    // two ways of addressing shows.
    for (UINT id = 1; id <= 4; ++id) {
        CString text;
        text.Format("Item %u", id);
        menu.AppendMenu(MF_STRING, id, text);
    }
    // The previous state comes back from each change.
    EXPECT_EQ(menu.CheckMenuItem(2, MF_BYCOMMAND | MF_CHECKED), static_cast<UINT>(MF_UNCHECKED));
    EXPECT_EQ(menu.CheckMenuItem(2, MF_BYCOMMAND | MF_UNCHECKED), static_cast<UINT>(MF_CHECKED));
    // Position 1 is the second item, id 2; the state read by command in the next line confirms it.
    EXPECT_EQ(menu.CheckMenuItem(1, MF_BYPOSITION | MF_CHECKED), static_cast<UINT>(MF_UNCHECKED));
    EXPECT_NE(menu.GetMenuState(2, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(menu.EnableMenuItem(3, MF_BYCOMMAND | MF_GRAYED), static_cast<UINT>(MF_ENABLED));
    EXPECT_EQ(menu.EnableMenuItem(3, MF_BYCOMMAND | MF_ENABLED), static_cast<UINT>(MF_GRAYED));
    // No item has the id 77. The answer is -1 as an unsigned number, which differs from every
    // earlier state.
    EXPECT_EQ(menu.CheckMenuItem(77, MF_BYCOMMAND | MF_CHECKED), static_cast<UINT>(-1));
    EXPECT_EQ(menu.EnableMenuItem(77, MF_BYCOMMAND | MF_GRAYED), static_cast<UINT>(-1));

    // Marks item 3 and clears the rest of the range 1 to 4. Item 2 was still checked from above,
    // so finding it unchecked proves the clearing.
    ASSERT_TRUE(menu.CheckMenuRadioItem(1, 4, 3, MF_BYCOMMAND));
    std::vector<bool> checked;
    for (UINT id = 1; id <= 4; ++id)
        checked.push_back((menu.GetMenuState(id, MF_BYCOMMAND) & MF_CHECKED) != 0);
    EXPECT_EQ(checked, (std::vector<bool>{false, false, true, false}));

    // Position 0 is id 1. Id 3 goes next, and deleting it again fails, which leaves 2 and 4.
    EXPECT_TRUE(menu.DeleteMenu(0, MF_BYPOSITION));
    EXPECT_TRUE(menu.DeleteMenu(3, MF_BYCOMMAND));
    EXPECT_FALSE(menu.DeleteMenu(3, MF_BYCOMMAND));
    ASSERT_EQ(menu.GetMenuItemCount(), 2);
    EXPECT_EQ(menu.GetMenuItemID(0), 2u);
    EXPECT_EQ(menu.GetMenuItemID(1), 4u);
    // The new item goes in front of the one at position 1, giving 2, 9, 4. ModifyMenu then
    // replaces both id and text in place, so the item is looked up as 10 from there on.
    EXPECT_TRUE(menu.InsertMenu(1, MF_BYPOSITION | MF_STRING, 9, "Nine"));
    EXPECT_EQ(menu.GetMenuItemID(1), 9u);
    EXPECT_TRUE(menu.ModifyMenu(9, MF_BYCOMMAND | MF_STRING, 10, "Ten"));
    CString text;
    menu.GetMenuString(10, text, MF_BYCOMMAND);
    EXPECT_EQ(text, "Ten");
}

// A window that shows its own help for WM_COMMANDHELP.
class HelpfulWnd : public CWnd {
public:
    BOOL ownHelp = FALSE;
    int asked = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Answered before CWnd sees it, so ownHelp alone decides: a nonzero answer ends the
        // search, zero passes the request on to the parent.
        if (message == WM_COMMANDHELP) {
            ++asked;
            return ownHelp;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST_F(WindowServices, HelpCommandsOpenTheHelpFileUnlessAWindowHelpsItself)
{
    CWinApp app("Help");
    app.m_pszHelpFilePath = "/opt/brevalincoursia/brevalincoursia.hlp";
    struct Request {
        std::string file;
        UINT command;
    };
    std::vector<Request> requests;
    bool opens = true;
    // Held in an optional so that the test viewer can be taken away in the middle of the test,
    // before the real WinHelp checks at the end.
    std::optional<testsupport::ScopedOverride> helpViewer;
    helpViewer.emplace(platform::SetHelpViewerForTesting, [&](const CString& file, UINT command, ULONG_PTR) {
        requests.push_back({file.GetString(), command});
        return opens;
    });
    std::vector<CString> boxes;
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        boxes.push_back(step.text);
        return IDOK;
    });

    HelpfulWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "Top", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    HelpfulWnd child;
    ASSERT_TRUE(child.Create(nullptr, "child", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &top, 3));
    app.m_pMainWnd = &top;
    // The search for a window that helps itself starts at the focus, so the child is asked before
    // its parent.
    child.SetFocus();

    // The finder and index commands go straight to the viewer. ID_HELP asks the windows first and
    // opens the contents only when both decline. OnCmdMsg must report the command as handled in
    // each case.
    struct Row {
        UINT command;
        BOOL childHelps;
        BOOL topHelps;
        std::vector<UINT> viewerCommands;
    } rows[] = {
        {ID_HELP_FINDER, FALSE, FALSE, {HELP_FINDER}},
        {ID_HELP_INDEX, FALSE, FALSE, {HELP_INDEX}},
        {ID_HELP, TRUE, FALSE, {}},               // the focused window helped itself
        {ID_HELP, FALSE, TRUE, {}},               // its parent did
        {ID_HELP, FALSE, FALSE, {HELP_CONTENTS}}, // nobody: the contents
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.command);
        requests.clear();
        child.ownHelp = r.childHelps;
        top.ownHelp = r.topHelps;
        EXPECT_TRUE(app.OnCmdMsg(r.command, CN_COMMAND, nullptr, nullptr));
        std::vector<UINT> commands;
        for (const Request& q : requests) {
            commands.push_back(q.command);
            EXPECT_EQ(q.file, "/opt/brevalincoursia/brevalincoursia.hlp");
        }
        EXPECT_EQ(commands, r.viewerCommands);
    }
    EXPECT_TRUE(boxes.empty());

    // A help file that cannot be shown says so.
    opens = false;
    // The viewer now answers false, and the failure has to reach the user as one message box
    // naming the file.
    app.WinHelp(0, HELP_FINDER);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Cannot open the help file \"/opt/brevalincoursia/brevalincoursia.hlp\".");
    // Without a test viewer a missing file is refused before any viewer runs.
    helpViewer.reset();
    EXPECT_FALSE(WinHelp(top.m_hWnd, "/nonexistent/help.hlp", HELP_FINDER, 0));
    // HELP_QUIT opens nothing, so it succeeds with a null path.
    EXPECT_TRUE(WinHelp(top.m_hWnd, nullptr, HELP_QUIT, 0));

    // Cleared before the windows go, so the application object does not keep a pointer to a
    // destroyed main window.
    app.m_pMainWnd = nullptr;
    child.DestroyWindow();
    top.DestroyWindow();
}

TEST_F(WindowServices, CenterWindowCentresOnOwnerParentOrScreen)
{
    CWnd owner;
    // The owner spans 100..500 by 80..380, so its centre is (300, 230) and the popup of 100 by 50
    // belongs at about (250, 205).
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "Owner", WS_POPUP | WS_VISIBLE, 100, 80, 400, 300, nullptr, nullptr));
    CWnd popup;
    // The handle passed for a WS_POPUP window makes it owned, not a child; CenterWindow then uses
    // the owner's rectangle. With no owner, as for lone, it uses the screen.
    ASSERT_TRUE(popup.CreateEx(0, nullptr, "Popup", WS_POPUP | WS_VISIBLE, 0, 0, 100, 50, owner.m_hWnd, nullptr));
    CWnd child;
    ASSERT_TRUE(child.Create(nullptr, "child", WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 20), &owner, 4));
    CWnd lone;
    ASSERT_TRUE(lone.CreateEx(0, nullptr, "Lone", WS_POPUP | WS_VISIBLE, 0, 0, 100, 50, nullptr, nullptr));

    // The halving drops a half pixel for odd sums, hence the tolerance of 1 in the comparisons.
    auto centre = [](const CRect& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); };
    CRect ownerRect, screen;
    owner.GetWindowRect(&ownerRect);
    CWnd::GetDesktopWindow()->GetWindowRect(&screen);
    struct Row {
        CWnd* wnd;
        CRect around;
    } rows[] = {{&popup, ownerRect}, {&child, ownerRect}, {&lone, screen}};
    for (const Row& r : rows) {
        r.wnd->CenterWindow();
        CRect now;
        r.wnd->GetWindowRect(&now);
        const CPoint got = centre(now), want = centre(r.around);
        EXPECT_LE(std::abs(got.x - want.x), 1);
        EXPECT_LE(std::abs(got.y - want.y), 1);
    }
    // Another window to centre on may be named.
    lone.CenterWindow(&owner);
    CRect now;
    lone.GetWindowRect(&now);
    EXPECT_LE(std::abs(centre(now).x - centre(ownerRect).x), 1);
    lone.DestroyWindow();
    // The popup goes before its owner, because destroying an owner also destroys the windows it
    // owns.
    popup.DestroyWindow();
    owner.DestroyWindow();
}

// A dialog centred over a small window at the screen's edge (an element of
// the page) stays on the screen, as the desktop keeps it.
TEST_F(WindowServices, CenterWindowKeepsAWindowOnTheScreen)
{
    CRect screen;
    CWnd::GetDesktopWindow()->GetWindowRect(&screen);
    // Each owner is 40 by 40 and the dialog 400 by 300, so plain centring would leave the screen.
    // At the left edge the centre is 20 pixels in and the dialog would start at 20 - 200 = -180;
    // at the bottom right corner it would end 180 pixels past the right edge.
    struct Row {
        CPoint ownerAt;
        const char* where;
    } rows[] = {{CPoint(screen.left, screen.top + 200), "left edge"},
                {CPoint(screen.left + 200, screen.top), "top edge"},
                {CPoint(screen.right - 40, screen.bottom - 40), "bottom right corner"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.where);
        CWnd owner;
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "Owner", WS_POPUP | WS_VISIBLE, r.ownerAt.x, r.ownerAt.y, 40, 40, nullptr,
                                   nullptr));
        CWnd dialog;
        ASSERT_TRUE(dialog.CreateEx(0, nullptr, "Dialog", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, owner.m_hWnd, nullptr));
        dialog.CenterWindow();
        CRect now;
        dialog.GetWindowRect(&now);
        EXPECT_GE(now.left, screen.left);
        EXPECT_GE(now.top, screen.top);
        EXPECT_LE(now.right, screen.right);
        EXPECT_LE(now.bottom, screen.bottom);
        // The dialog must be moved to fit, not made smaller.
        EXPECT_EQ(now.Size(), CSize(400, 300));
        dialog.DestroyWindow();
        owner.DestroyWindow();
    }
}

} // namespace
