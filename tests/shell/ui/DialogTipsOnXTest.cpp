// Tool tips of dialog and property-page controls as a user meets them: the
// program on an X server of its own under a window manager (openbox), tips
// switched on (View/ToolTips 1), and the real X pointer resting on a control.
// A control with a stored text shows "<number>: <text>"; one without opens
// the Edit Tool Tip dialog, and the text typed there is then the tip.
//
// The program runs in a process of its own (the test program again, on the
// xcb platform).
#include "tests/shell/ui/ShellTestSupport.h"

#include "foundation/ProfileTexts.h"
#include "foundation/RegistrySettings.h"
#include "foundation/ui/EditToolTipDlg.h"
#include "platform/ui/ToolTipCtrl.h"
#include "resources/ids/CourseSettingsDlg.h"
#include "resources/ids/EditToolTipDlg.h"
#include "resources/ids/TocDlg.h"
#include "resources/ids/ViewCommands.h"
#include "shell/CourseSettingsDlg.h"
#include "shell/TocDlg.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/XDesktop.h"

namespace {

using namespace shelltest;

using testsupport::OnAnXServer;

class TipsOnX : public SampleCourseRun {
protected:
    void SetUp() override
    {
        if (!OnAnXServer())
            GTEST_SKIP() << "runs on an X server, from DialogTips.UnderAWindowManager";
        SampleCourseRun::SetUp();
        ASSERT_TRUE(desktop.Connected());
        ASSERT_TRUE(PumpUntil([&] { return desktop.ManagerRunning(); }, 10000));
    }

    // The program with tips on; the modal windows it opens run as they are
    // unless `hands` answers them.
    void StartWithTips(BOOL bWriter)
    {
        Start(bWriter);
        g_regViewToolTips.SetValue(1);
        running->frame()->ShowWindow(SW_SHOW);
    }

    // The window shown and active on the desktop, as the user sees it.
    void ShowAndWait(CWnd& wnd)
    {
        wnd.ShowWindow(SW_SHOW);
        CString caption;
        wnd.GetWindowText(caption);
        xcb_window_t shown = XCB_NONE;
        ASSERT_TRUE(PumpUntil([&] {
            shown = desktop.Client(caption.GetString());
            return shown != XCB_NONE && desktop.Active() == shown;
        }, 10000)) << caption.GetString();
        // The program knows where the manager has put it.
        CPoint origin(0, 0);
        int x = -1, y = -1;
        EXPECT_TRUE(PumpUntil([&] {
            origin = CPoint(0, 0);
            wnd.ClientToScreen(&origin);
            return desktop.Origin(shown, x, y) && origin.x == x && origin.y == y;
        }, 10000)) << "at (" << origin.x << ", " << origin.y << "), on the screen at (" << x << ", " << y << ")";
    }

    // The pointer comes from the window's bare corner and rests in the
    // middle of the control; the text of the tip that shows (empty when
    // none shows within a while).
    CString Hover(CWnd& window, CWnd* pControl, const CString& expected)
    {
        if (!pControl)
            return "(no control)";
        CPoint corner(5, 5);
        window.ClientToScreen(&corner);
        desktop.MovePointer(corner.x, corner.y);
        PumpFor(200);
        CRect rc;
        pControl->GetWindowRect(&rc);
        const CPoint centre = rc.CenterPoint();
        desktop.MovePointer(centre.x - 2, centre.y);
        PumpFor(50);
        desktop.MovePointer(centre.x, centre.y);
        CString shown;
        PumpUntil([&] {
            shown = CToolTipCtrl::GetShownTipText();
            return shown == expected;
        }, 5000);
        return shown;
    }

    testsupport::XDesktop desktop;
};

// Table of Contents: Reload has a stored tip; Cancel has none, so resting on
// it opens the editor, which shows the number and the button's text; the
// text typed there is stored and shown.
TEST_F(TipsOnX, TableOfContentsButtonsShowTheirTipsAndAskForAMissingOne)
{
    StartWithTips(FALSE);
    WriteProfileText(PROFILE_SECTION_TOOLTIPS, MakeToolTipNumber(IDD_TOC, IDC_TOC_RELOAD), "Reads the contents again");
    CString reloadTip, cancelTip, editorNumber, editorText;
    int editors = 0;
    script.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
        if (step.templateId == IDD_EDIT_TOOLTIP) {
            auto& editor = *static_cast<CEditToolTipDlg*>(step.window);
            ++editors;
            editor.GetDlgItemText(IDC_TOOLTIP_NUMBER, editorNumber);
            editor.GetDlgItemText(IDC_TOOLTIP_CURRENT_TEXT, editorText);
            editor.SetDlgItemText(IDC_TOOLTIP_TEXT, "Closes without choosing");
            editor.OnOK();
            return IDOK;
        }
        if (step.templateId != IDD_TOC)
            return std::nullopt;
        auto& toc = *static_cast<CTocDlg*>(step.window);
        ShowAndWait(toc);
        reloadTip = Hover(toc, toc.GetDlgItem(IDC_TOC_RELOAD), "1951078: Reads the contents again");
        cancelTip = Hover(toc, toc.GetDlgItem(IDCANCEL), "1950002: Closes without choosing");
        return IDCANCEL;
    };
    v->OnEditToc();
    script.onDialog = nullptr;
    EXPECT_EQ(reloadTip, "1951078: Reads the contents again");
    EXPECT_EQ(editors, 1);
    EXPECT_EQ(editorNumber, "1950002");
    EXPECT_EQ(editorText, "Cancel");
    EXPECT_EQ(cancelTip, "1950002: Closes without choosing");
    EXPECT_EQ(GetProfileText(PROFILE_SECTION_TOOLTIPS, MakeToolTipNumber(IDD_TOC, IDCANCEL)), "Closes without choosing");
}

// Course Properties: the fields of its pages show the tips numbered by the
// page's template.
TEST_F(TipsOnX, CoursePropertiesFieldsShowTheirPagesTips)
{
    StartWithTips(TRUE);
    WriteProfileText(PROFILE_SECTION_TOOLTIPS, MakeToolTipNumber(IDD_COURSE_MAIN, IDC_COURSE_TITLE),
                     "The title bar text of the reader");
    WriteProfileText(PROFILE_SECTION_TOOLTIPS, MakeToolTipNumber(IDD_COURSE_MAIN, IDC_COURSE_SIZE_800), "A page of 800 by 600");
    CString titleTip, sizeTip;
    script.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
        auto* sheet = dynamic_cast<CCourseSettingsDlg*>(static_cast<CWnd*>(step.window));
        if (!sheet)
            return IDCANCEL; // no other window is asked for
        sheet->SetActivePage(&sheet->m_main);
        ShowAndWait(*sheet);
        titleTip = Hover(*sheet, sheet->m_main.GetDlgItem(IDC_COURSE_TITLE), "36013619: The title bar text of the reader");
        sizeTip = Hover(*sheet, sheet->m_main.GetDlgItem(IDC_COURSE_SIZE_800), "36013611: A page of 800 by 600");
        return IDCANCEL;
    };
    running->frame()->SendMessage(WM_COMMAND, ID_EDIT_COURSE_PROPERTIES, 0);
    script.onDialog = nullptr;
    EXPECT_EQ(titleTip, "36013619: The title bar text of the reader");
    EXPECT_EQ(sizeTip, "36013611: A page of 800 by 600");
}

TEST(DialogTips, UnderAWindowManager)
{
    if (!testsupport::OnPath("Xvfb") || !testsupport::OnPath("openbox"))
        GTEST_SKIP() << "Xvfb or openbox is not installed";
    testsupport::TestDesktop desktop(true);
    ASSERT_TRUE(desktop.Ready());
    EXPECT_EQ(desktop.RunTests("TipsOnX.*"), 0);
}

} // namespace
