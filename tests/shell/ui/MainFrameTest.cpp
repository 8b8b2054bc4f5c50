// The main frame: the saved placement and its round trip through the next
// start, the size a course fixes, full-screen mode and back, the bars the
// View menu shows and hides, the menus and bars of each mode and the help
// commands.
#include "tests/shell/ui/ShellTestSupport.h"

#include "platform/profile/Profile.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Menu.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/WindowApi.h"
#include "resources/ids/MainFrame.h"
#include "text/FunctionButton.h"
#include "text/FunctionButtonElement.h"

#include <sstream>

namespace {

using namespace shelltest;

// Records what a command's update handler does to the item it is given. Without a handler's call,
// enabled stays TRUE and check stays -1; since the tests compare check with 0 or 1, a handler that
// sets no check mark fails them instead of passing by luck.
struct Probe : CCmdUI {
    BOOL enabled = TRUE;
    int check = -1;
    void Enable(BOOL bOn) override { enabled = bOn; }
    void SetCheck(int n) override { check = n; }
};

// Reads whitespace-separated integers until the first text that is not one, so "2 3 0" gives three
// numbers and the "*" default of a missing profile entry gives an empty list. The type is long
// long because saved coordinates can be unsigned 32-bit values such as 4294967288, which a 32-bit
// signed type can't hold.
std::vector<long long> Numbers(const CString& text)
{
    std::istringstream in(text.GetString());
    std::vector<long long> out;
    long long n = 0;
    while (in >> n)
        out.push_back(n);
    return out;
}

// Looks at the bar's own style bit, so the answer doesn't depend on whether its parent windows are
// shown. A bar without a window counts as hidden, and that test must come first because GetStyle
// needs a window.
bool Visible(CWnd& bar)
{
    return bar.m_hWnd && (bar.GetStyle() & WS_VISIBLE) != 0;
}

// Each test calls Start itself, with the mode and course it needs. The application must go before
// the mode it runs under: TearDown does this explicitly, and the order of the members gives the
// same order on destruction.
class MainFrame : public ::testing::Test {
protected:
    void Start(BOOL bWriter, bool withCourse)
    {
        // The mode has to be in force before RunningApp is built, since the application starts up
        // inside that constructor.
        mode = std::make_unique<ScopedMode>(bWriter);
        std::vector<std::string> args;
        if (withCourse) {
            const std::string path = user.file("Sample.QXC");
            ASSERT_TRUE(samplecourse::MakeCourse(path, samplecourse::SampleSpec()));
            args.push_back(path);
        }
        running = std::make_unique<RunningApp>(args);
        ASSERT_TRUE(running->started);
        frame = running->frame();
        ASSERT_NE(frame, nullptr);
        if (withCourse) {
            ASSERT_TRUE(running->WaitForFirstPage());
        }
        // The course may have fixed the size; these tests start resizable.
        frame->SetFixedSize(0, 0, FALSE);
    }
    // SendMessage returns after the handler has run, but messages the handler posted are still
    // queued; pumping them lets a test check the settled windows straight away.
    void Command(UINT nID)
    {
        frame->SendMessage(WM_COMMAND, nID, 0);
        AfxPumpPendingMessages();
    }
    // Sends the probe down the same command route that a menu item's update takes, and returns
    // what was recorded. An untouched probe comes back enabled, so enabled alone doesn't prove
    // that a handler ran; check does.
    Probe Update(UINT nID)
    {
        Probe ui;
        ui.m_nID = nID;
        frame->OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui;
    }
    void TearDown() override
    {
        running.reset();
        mode.reset();
    }

    IsolatedUser user;
    ModalScript script;
    std::unique_ptr<ScopedMode> mode;
    std::unique_ptr<RunningApp> running;
    // Not owned: the window belongs to the running application, so this pointer is stale after
    // running.reset() until Start sets it again.
    CMainFrame* frame = nullptr;
};

TEST_F(MainFrame, ThePlacementIsSavedAndTheNextStartTakesItsShowCommand)
{
    Start(FALSE, false);
    frame->MoveWindow(30, 40, 700, 500);
    AfxPumpPendingMessages();
    WINDOWPLACEMENT wp{};
    wp.length = sizeof(wp);
    ASSERT_TRUE(frame->GetWindowPlacement(&wp));
    // What closing the frame writes (closing here would end the test
    // program's application).
    platform::WriteProfileString("CurrentFrameState", "OLD", "left over");
    frame->SaveFrameState();
    // The default "gone" comes back only if the entry no longer exists, which shows that saving
    // removes entries left over in the section and doesn't just overwrite FRAME.
    EXPECT_EQ(platform::GetProfileString("CurrentFrameState", "OLD", "gone"), "gone");

    const std::vector<long long> n = Numbers(platform::GetProfileString("CurrentFrameState", "FRAME", "*"));
    // The order is flags, show command, four numbers not compared here, then left, top, right and
    // bottom of the normal position at indexes 6 to 9.
    ASSERT_EQ(n.size(), 10u);
    EXPECT_EQ(n[0], wp.flags);
    EXPECT_EQ(n[1], wp.showCmd);
    EXPECT_EQ(n[6], wp.rcNormalPosition.left);
    EXPECT_EQ(n[7], wp.rcNormalPosition.top);
    EXPECT_EQ(n[8], wp.rcNormalPosition.right);
    EXPECT_EQ(n[9], wp.rcNormalPosition.bottom);

    // The next start takes the saved show command, nothing else.
    running.reset();
    // Written once the first application is gone, so that nothing it does while shutting down can
    // replace the value. The second number, 3, is SW_SHOWMAXIMIZED, which the new application must
    // pick up.
    platform::WriteProfileString("CurrentFrameState", "FRAME", "2 3 0 0 0 0 1 2 3 4");
    running = std::make_unique<RunningApp>(std::vector<std::string>{});
    EXPECT_EQ(running->app->m_nCmdShow, SW_SHOWMAXIMIZED);
}

TEST_F(MainFrame, AMaximisedWindowIsSavedWithShowCommand3AndFlags2)
{
    WINDOWPLACEMENT wp{};
    wp.length = sizeof(wp);
    wp.showCmd = SW_SHOWNORMAL;
    wp.rcNormalPosition = CRect(-8, 10, 800, 600);
    // The second argument decides the first two numbers: TRUE gives "2 3" although wp itself says
    // SW_SHOWNORMAL with flags 0. Negative coordinates are written as unsigned 32-bit values, so
    // -8 becomes 4294967296 - 8 = 4294967288.
    EXPECT_EQ(CMainFrame::FormatFrameState(wp, TRUE), "2 3 0 0 0 0 4294967288 10 800 600");
    EXPECT_EQ(CMainFrame::FormatFrameState(wp, FALSE), "0 1 0 0 0 0 4294967288 10 800 600");
}

TEST_F(MainFrame, AFixedSizeHoldsTheWindowToTheCoursesSize)
{
    Start(FALSE, false);
    frame->SetFixedSize(640, 480, TRUE);
    EXPECT_EQ(frame->GetStyle() & WS_THICKFRAME, 0u);
    // Both ways of growing the window are tried, a plain move and maximising; each must leave it
    // at 640 by 480.
    frame->MoveWindow(0, 0, 1000, 900);
    AfxPumpPendingMessages();
    CRect rc;
    frame->GetWindowRect(&rc);
    EXPECT_EQ(rc.Size(), CSize(640, 480));
    frame->ShowWindow(SW_SHOWMAXIMIZED);
    AfxPumpPendingMessages();
    frame->GetWindowRect(&rc);
    EXPECT_EQ(rc.Size(), CSize(640, 480));

    // The same size with FALSE lifts the limit, so it is the flag and not the numbers that holds
    // the window. It is shown normally again before the move, because it was last asked to
    // maximise.
    frame->SetFixedSize(640, 480, FALSE);
    EXPECT_NE(frame->GetStyle() & WS_THICKFRAME, 0u);
    frame->ShowWindow(SW_SHOWNORMAL);
    frame->MoveWindow(0, 0, 900, 700);
    AfxPumpPendingMessages();
    frame->GetWindowRect(&rc);
    EXPECT_EQ(rc.Size(), CSize(900, 700));
}

TEST_F(MainFrame, FullScreenAndBackRestoresTheWindowAndItsBars)
{
    Start(TRUE, false);
    frame->MoveWindow(20, 30, 800, 600);
    // One bar is hidden beforehand so that the test can tell restoring the bars from simply
    // showing them all: it must stay hidden in full-screen mode and after it.
    frame->ShowControlBar(&frame->m_wndQuestionBar, FALSE, FALSE);
    AfxPumpPendingMessages();
    CRect before;
    frame->GetWindowRect(&before);
    WINDOWPLACEMENT wpBefore{};
    frame->GetWindowPlacement(&wpBefore);
    const bool mainBar = Visible(frame->m_wndToolBar), textBar = Visible(frame->m_wndTextBar),
               insertBar = Visible(frame->m_wndInsertBar);
    ASSERT_TRUE(Visible(frame->m_wndStatusBar));
    ASSERT_FALSE(Visible(frame->m_wndFullScreenBar));
    EXPECT_EQ(Update(ID_VIEW_FULLSCREEN).check, 0);

    Command(ID_VIEW_FULLSCREEN);
    EXPECT_TRUE(frame->IsInFullScreen());
    EXPECT_TRUE(frame->IsFullScreen());
    EXPECT_FALSE(Visible(frame->m_wndStatusBar));
    EXPECT_TRUE(Visible(frame->m_wndFullScreenBar));
    EXPECT_EQ(Visible(frame->m_wndToolBar), mainBar);
    EXPECT_EQ(Visible(frame->m_wndInsertBar), insertBar);
    EXPECT_FALSE(Visible(frame->m_wndQuestionBar));
    const Probe on = Update(ID_VIEW_FULLSCREEN);
    EXPECT_TRUE(on.enabled);
    EXPECT_EQ(on.check, 1);

    Command(ID_VIEW_FULLSCREEN);
    EXPECT_FALSE(frame->IsInFullScreen());
    CRect after;
    frame->GetWindowRect(&after);
    WINDOWPLACEMENT wpAfter{};
    frame->GetWindowPlacement(&wpAfter);
    // The normal position and the actual rectangle are compared separately, since a window can
    // return to the right place on screen and still remember a wrong normal position.
    EXPECT_TRUE(CRect(wpAfter.rcNormalPosition) == wpBefore.rcNormalPosition);
    EXPECT_TRUE(after == before) << after.left << "," << after.top << "," << after.right << "," << after.bottom;
    EXPECT_TRUE(Visible(frame->m_wndStatusBar));
    EXPECT_FALSE(Visible(frame->m_wndFullScreenBar));
    EXPECT_EQ(Visible(frame->m_wndToolBar), mainBar);
    EXPECT_EQ(Visible(frame->m_wndTextBar), textBar);
    EXPECT_EQ(Visible(frame->m_wndInsertBar), insertBar);
    EXPECT_FALSE(Visible(frame->m_wndQuestionBar));
}

TEST_F(MainFrame, TheViewMenuShowsAndHidesEachBarWithItsCheckMark)
{
    Start(TRUE, false);
    struct Row {
        UINT nID;
        CControlBar* bar;
    };
    const Row rows[] = {{ID_VIEW_TEXT_BAR, &frame->m_wndTextBar},
                        {ID_VIEW_QUESTION_BAR, &frame->m_wndQuestionBar},
                        {ID_VIEW_INSERT_BAR, &frame->m_wndInsertBar},
                        {ID_VIEW_TOOLBAR, &frame->m_wndToolBar},
                        {ID_VIEW_STATUS_BAR, &frame->m_wndStatusBar}};
    // Each bar goes from shown to hidden and back, so every row leaves the frame as it found it
    // for the next one.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.nID);
        ASSERT_TRUE(Visible(*row.bar));
        EXPECT_EQ(Update(row.nID).check, 1);
        Command(row.nID);
        EXPECT_FALSE(Visible(*row.bar));
        EXPECT_EQ(Update(row.nID).check, 0);
        Command(row.nID);
        EXPECT_TRUE(Visible(*row.bar));
    }
    // "Toolbars" stands for the items below it and does nothing itself.
    EXPECT_TRUE(Update(ID_VIEW_TOOLBARS).enabled);
    Command(ID_VIEW_TOOLBARS);
}

TEST_F(MainFrame, AnAuthorGetsTheFullMenuAndTheAuthorsBarsAReaderTheShortOnes)
{
    Start(TRUE, false);
    ASSERT_NE(frame->GetMenu(), nullptr);
    EXPECT_GT(frame->GetMenu()->GetMenuItemCount(), 3);
    EXPECT_TRUE(Visible(frame->m_wndTextBar));
    EXPECT_TRUE(Visible(frame->m_wndInsertBar));

    // Switches the bars and menu of the running frame without a restart. The menu is fetched again
    // afterwards, as the one obtained before may have been replaced.
    frame->ShowModeBars(FALSE);
    EXPECT_EQ(frame->GetMenu()->GetMenuItemCount(), 3); // File, View, Help
    EXPECT_FALSE(Visible(frame->m_wndTextBar));
    EXPECT_FALSE(Visible(frame->m_wndQuestionBar));
    EXPECT_FALSE(Visible(frame->m_wndInsertBar));
    EXPECT_TRUE(Visible(frame->m_wndToolBar));
}

TEST_F(MainFrame, HelpCommandsOpenTheHelpFile)
{
    Start(FALSE, false);
    running->app->m_pszHelpFilePath = "/usr/share/doc/brevalincoursia/help.html";
    std::vector<UINT> commands;
    auto previous = platform::SetHelpViewerForTesting([&](const CString&, UINT nCommand, ULONG_PTR) {
        commands.push_back(nCommand);
        return true;
    });
    Command(ID_HELP);
    Command(ID_CONTEXT_HELP);
    Command(ID_HELP_FINDER);
    platform::SetHelpViewerForTesting(previous);
    EXPECT_EQ(commands, (std::vector<UINT>{HELP_CONTENTS, HELP_CONTENTS, HELP_INDEX}));
}

} // namespace

namespace {

// A window smaller than the course's page shows it in a pane that scrolls:
// scroll bars appear, and clicks on them bring every part of the page into
// sight, so that the page's lowest buttons can be clicked, in both modes.
TEST_F(MainFrame, APageLargerThanTheWindowScrollsIntoSight)
{
    struct Row {
        const char* name;
        BOOL bWriter;
        CSize frameSize;
    };
    const Row rows[] = {
        {"reader, small window", FALSE, CSize(500, 400)},
        {"author, small window", TRUE, CSize(600, 450)},
        {"reader, wide but low window", FALSE, CSize(1000, 400)},
    };
    // Built before any course is started and kept through all the rows, since each row looks for
    // function buttons on the page.
    CElementKindRegistration buttonKind{CFunctionButtonElement::Kind()};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Both are cleared before Start, application first. Start's assignments would otherwise
        // build the new object before destroying the old one, and two modes or two applications
        // would overlap.
        running.reset();
        mode.reset();
        Start(r.bWriter, true);
        CMentoraView* view = running->view();
        ASSERT_NE(view, nullptr);
        // The size is given with FALSE, so the window can still be made smaller than the 800 by
        // 600 page.
        frame->SetFixedSize(800, 600, FALSE);
        frame->MoveWindow(0, 0, r.frameSize.cx, r.frameSize.cy);
        AfxPumpPendingMessages();
        CPageScroller& pane = frame->m_wndPageScroller;
        const CSize shown = pane.GetShownSize();
        ASSERT_LT(shown.cy, 600);
        // The page keeps its own size and coordinates.
        CRect rcView;
        // The qualified call asks for the window's real client area, whatever the view's own class
        // may define under that name. The width is only a minimum, because a wide window can show
        // more than 800.
        view->CWnd::GetClientRect(&rcView);
        EXPECT_EQ(rcView.Height(), 600);
        EXPECT_GE(rcView.Width(), 800);
        EXPECT_EQ(pane.IsScrollBarShown(SB_HORZ) != FALSE, shown.cx < 800);
        ASSERT_TRUE(pane.IsScrollBarShown(SB_VERT));
        // The square between two bars is a window of its own, so that the
        // pane under the page never needs pixels.
        const bool bBoth = pane.IsScrollBarShown(SB_HORZ) && pane.IsScrollBarShown(SB_VERT);
        EXPECT_EQ(Visible(*pane.GetCorner()), bBoth);
        if (bBoth) {
            CRect rcCorner, rcPane;
            pane.GetCorner()->GetWindowRect(&rcCorner);
            pane.ScreenToClient(&rcCorner);
            pane.GetClientRect(&rcPane);
            // The corner fills what the two bars leave over: with 484 by 384 shown in a 500 by 400
            // pane, it would run from (484, 384) to (500, 400).
            EXPECT_EQ(rcCorner, CRect(CPoint(shown.cx, shown.cy), rcPane.BottomRight()));
        }

        // The page's bottom right corner is out of sight, until the author
        // clicks the bars' tracks near their ends.
        auto inSight = [&](POINT pagePoint) {
            // The page moves beneath the viewport, so the point and the shown area are both turned
            // into screen coordinates before they are compared. They are worked out afresh on each
            // call, so the answer follows scrolling.
            CPoint screen = pagePoint;
            view->ClientToScreen(&screen);
            CRect rcShown(CPoint(0, 0), pane.GetShownSize());
            pane.GetViewport()->ClientToScreen(&rcShown);
            return rcShown.PtInRect(screen) != FALSE;
        };
        const POINT corner{790, 590};
        EXPECT_FALSE(inSight(corner));
        for (int nBar : {SB_HORZ, SB_VERT}) {
            if (!pane.IsScrollBarShown(nBar))
                continue;
            // The pane's child windows are found by id: 2 is the horizontal bar and 3 the vertical
            // one.
            CWnd* bar = pane.GetDlgItem(nBar == SB_HORZ ? 2 : 3);
            ASSERT_NE(bar, nullptr);
            CRect rcBar;
            bar->GetClientRect(&rcBar);
            // Short of the arrow at the far end.
            const POINT nearEnd = nBar == SB_HORZ ? POINT{rcBar.right - 24, rcBar.Height() / 2}
                                                  : POINT{rcBar.Width() / 2, rcBar.bottom - 24};
            // More clicks than the distance should need; the extra ones must leave the page at its
            // end, which the exact position check after the loop confirms.
            for (int i = 0; i < 20; ++i) {
                platform::SimulateMouseButton(bar->GetSafeHwnd(), WM_LBUTTONDOWN, nearEnd);
                platform::SimulateMouseButton(bar->GetSafeHwnd(), WM_LBUTTONUP, nearEnd);
            }
            AfxPumpPendingMessages();
            // The bar shows where the page is.
            EXPECT_EQ(static_cast<int>(bar->SendMessage(SBM_GETPOS)),
                      nBar == SB_HORZ ? pane.GetScrollPosition().x : pane.GetScrollPosition().y);
        }
        EXPECT_TRUE(inSight(corner));
        // The furthest scroll is the page's height less the height shown: with 384 shown, 600 -
        // 384 = 216.
        EXPECT_EQ(pane.GetScrollPosition().y, 600 - shown.cy);

        // The page's Next button, low on the page, is whole in sight and
        // takes a click.
        CWnd* next = nullptr;
        // Takes the button with the greatest top and, among equals, the greatest left: of (10,
        // 500), (600, 560) and (700, 560) it picks the last. Children that aren't function buttons
        // are passed over.
        for (CWnd* child = view->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
            auto* button = dynamic_cast<CFunctionButton*>(child);
            CRect rcChild;
            if (button)
                child->GetWindowRect(&rcChild);
            CRect rcNextSoFar;
            if (next)
                next->GetWindowRect(&rcNextSoFar);
            // The rightmost of the lowest buttons.
            if (button && (!next || rcChild.top > rcNextSoFar.top ||
                           (rcChild.top == rcNextSoFar.top && rcChild.left > rcNextSoFar.left)))
                next = child;
        }
        ASSERT_NE(next, nullptr);
        CRect rcNext;
        next->GetWindowRect(&rcNext);
        view->ScreenToClient(&rcNext);
        EXPECT_TRUE(inSight(rcNext.TopLeft()));
        // A rectangle's right and bottom edges lie just outside it, so the last pixel of the
        // button is one less in each direction.
        EXPECT_TRUE(inSight(CPoint(rcNext.right - 1, rcNext.bottom - 1)));
        if (!r.bWriter) {
            // Any change of page index counts as the click having worked; PumpUntil allows for the
            // page turning after the click has been handled.
            const int before = view->GetShownPageIndex();
            CRect rcClick;
            next->GetClientRect(&rcClick);
            platform::SimulateMouseButton(next->GetSafeHwnd(), WM_LBUTTONDOWN, rcClick.CenterPoint());
            platform::SimulateMouseButton(next->GetSafeHwnd(), WM_LBUTTONUP, rcClick.CenterPoint());
            AfxPumpPendingMessages();
            EXPECT_TRUE(PumpUntil([&] { return view->GetShownPageIndex() != before; }));
        }

        // A window that holds the page again shows it whole, without bars.
        frame->MoveWindow(0, 0, 1100, 900);
        AfxPumpPendingMessages();
        EXPECT_FALSE(pane.IsScrollBarShown(SB_HORZ));
        EXPECT_FALSE(pane.IsScrollBarShown(SB_VERT));
        EXPECT_FALSE(Visible(*pane.GetCorner()));
        EXPECT_EQ(pane.GetScrollPosition(), CPoint(0, 0));
        EXPECT_TRUE(inSight(corner));
    }
}

} // namespace
