/*
 * Runs property sheets and wizards through their modal loop and checks which page is active, which
 * buttons answer and what DoModal returns. A test adds pages built on the templates in kPages,
 * then hands Run a callback that acts on the open sheet. The pages write the calls they get to
 * g_log, and the test compares that log with the expected order once the sheet has closed. The
 * templates are installed once for the suite, while the log is cleared before each test, so a test
 * that runs several sheets must clear it between runs.
 */
#include "platform/ui/PropertySheet.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowApi.h"

#include "platform/resources/EmbeddedFiles.h"
#include "platform/resources/Resources.h"

#include "CommonControlsTestSupport.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/ScopedOverride.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The ids 9101 to 9103 are the ones the tests pass to their pages. The second template is larger
// than the other two, so the pages of one sheet differ in size.
const char kPages[] = R"(#include "brevalincoursia.rc"
9101 DIALOGEX 0, 0, 180, 90
STYLE WS_CHILD | WS_DISABLED | WS_CAPTION
CAPTION "First"
FONT 8, "MS Sans Serif"
BEGIN
    EDITTEXT        1001, 7, 7, 100, 14, ES_AUTOHSCROLL
END
9102 DIALOGEX 0, 0, 200, 100
STYLE WS_CHILD | WS_DISABLED | WS_CAPTION
CAPTION "Second"
FONT 8, "MS Sans Serif"
BEGIN
    EDITTEXT        1002, 7, 7, 100, 14, ES_AUTOHSCROLL
END
9103 DIALOGEX 0, 0, 180, 90
STYLE WS_CHILD | WS_DISABLED | WS_CAPTION
CAPTION "Third"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "Done", -1, 7, 7, 100, 8
END
)";

// One log for all pages, so entries of different pages stand in the order the calls came.
std::vector<std::string> g_log;

class LoggingPage : public CPropertyPage {
public:
    LoggingPage(UINT id, const char* name) : CPropertyPage(id), m_name(name) {}

    // In a wizard the page picks its buttons by position: index 0 asks for Next alone, index 1 for
    // Back and Next. This needs the sheet to report the new index before it calls here.
    // finishOnActive is tested first and replaces Next with Finish.
    BOOL OnSetActive() override
    {
        g_log.push_back(m_name + ":active");
        if (finishOnActive && GetSheet())
            GetSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
        else if (GetSheet() && GetSheet()->IsWizard())
            GetSheet()->SetWizardButtons((GetSheet()->GetActiveIndex() > 0 ? PSWIZB_BACK : 0) | PSWIZB_NEXT);
        return CPropertyPage::OnSetActive();
    }
    // The entry is written even when the page refuses, so ":kill" in the log means the page was
    // asked, not that it was left.
    BOOL OnKillActive() override
    {
        g_log.push_back(m_name + ":kill");
        return refuseLeave ? FALSE : CPropertyPage::OnKillActive();
    }
    // -1 keeps the wizard on this page; the base class's answer lets it move on.
    LRESULT OnWizardNext() override
    {
        g_log.push_back(m_name + ":next");
        return blockNext ? -1 : CPropertyPage::OnWizardNext();
    }
    BOOL OnWizardFinish() override
    {
        g_log.push_back(m_name + ":finish");
        return TRUE;
    }
    BOOL OnApply() override
    {
        g_log.push_back(m_name + ":apply");
        return CPropertyPage::OnApply();
    }

    // The pages read these switches at each call, so a test can change them while the sheet is
    // open.
    bool finishOnActive = false;
    bool blockNext = false;
    bool refuseLeave = false;

private:
    std::string m_name;
};

class PropertySheetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::EnsureGuiApplication();
        RegisterEmbeddedResources();
        platform::SetResourceScriptForTesting(kPages);
    }
    static void TearDownTestSuite() { platform::SetResourceScriptForTesting(std::string()); }
    void SetUp() override { g_log.clear(); }

    // Calls act from inside DoModal, with the sheet open. If act returns a value, the sheet ends
    // with it as the result; with nullopt the loop goes on, so act must already have closed the
    // sheet by pressing a button.
    static INT_PTR Run(CPropertySheet& sheet, const std::function<std::optional<int>(CPropertySheet&)>& act)
    {
        testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
            // Only a dialog step is passed on, because the cast below holds for the sheet's window
            // alone. Other kinds are answered at once, so they cannot hold up the test.
            if (step.kind != platform::ModalKind::Dialog)
                return IDOK;
            return act(*static_cast<CPropertySheet*>(step.window));
        });
        return sheet.DoModal();
    }
};

TEST_F(PropertySheetTest, WizardGoesBackNextAndFinishes)
{
    LoggingPage one(9101, "one"), two(9102, "two"), three(9103, "three");
    three.finishOnActive = true;
    CPropertySheet sheet("Wizard");
    sheet.AddPage(&one);
    sheet.AddPage(&two);
    sheet.AddPage(&three);
    // Must come before the run, since the pages ask IsWizard when they become active.
    sheet.SetWizardMode();

    std::vector<int> indexes;
    INT_PTR result = Run(sheet, [&](CPropertySheet& s) -> std::optional<int> {
        indexes.push_back(s.GetActiveIndex());
        EXPECT_FALSE(s.PressButton(PSBTN_BACK)); // disabled on the first page
        s.PressButton(PSBTN_NEXT);
        indexes.push_back(s.GetActiveIndex());
        s.PressButton(PSBTN_BACK);
        indexes.push_back(s.GetActiveIndex());
        s.PressButton(PSBTN_NEXT);
        two.blockNext = true; // the page refuses to be left
        s.PressButton(PSBTN_NEXT);
        // Still 1, because the page answered -1. The next press, with the block lifted, gives the
        // final 2.
        indexes.push_back(s.GetActiveIndex());
        two.blockNext = false;
        s.PressButton(PSBTN_NEXT);
        indexes.push_back(s.GetActiveIndex());
        EXPECT_EQ(s.GetActivePage(), &three);
        s.PressButton(PSBTN_FINISH);
        return std::nullopt;
    });
    // A finished wizard returns its own code, not IDOK.
    EXPECT_EQ(result, static_cast<INT_PTR>(ID_WIZFINISH));
    EXPECT_EQ(indexes, (std::vector<int>{0, 1, 0, 1, 2}));
    EXPECT_EQ(g_log.front(), "one:active");
    EXPECT_EQ(g_log.back(), "three:finish");
    EXPECT_EQ(sheet.GetSafeHwnd(), nullptr);
}

TEST_F(PropertySheetTest, OkAppliesEveryShownPageAndCancelAppliesNone)
{
    LoggingPage one(9101, "one"), two(9102, "two"), three(9103, "three");
    CPropertySheet sheet("Settings");
    sheet.AddPage(&one);
    sheet.AddPage(&two);
    sheet.AddPage(&three);
    EXPECT_EQ(sheet.GetPageCount(), 3);

    INT_PTR result = Run(sheet, [&](CPropertySheet& s) -> std::optional<int> {
        EXPECT_NE(s.GetTabControl(), nullptr);
        EXPECT_EQ(s.GetTabControl()->GetItemCount(), 3);
        CWnd* apply = s.GetDlgItem(ID_APPLY_NOW);
        EXPECT_NE(apply, nullptr);
        if (apply) {
            // Apply starts disabled and is enabled by SetModified on a page.
            EXPECT_FALSE(apply->IsWindowEnabled());
        }
        // Showing the second page also counts it among those that OK asks to apply.
        EXPECT_TRUE(s.SetActivePage(1));
        two.SetModified();
        if (apply) {
            EXPECT_TRUE(apply->IsWindowEnabled());
        }
        // A page that refuses to be left keeps the sheet on it.
        two.refuseLeave = true;
        EXPECT_FALSE(s.SetActivePage(0));
        EXPECT_EQ(s.GetActiveIndex(), 1);
        two.refuseLeave = false;
        s.PressButton(PSBTN_OK);
        return std::nullopt;
    });
    EXPECT_EQ(result, IDOK);
    // Pages never shown (three) are not asked to apply.
    std::vector<std::string> applied;
    for (const std::string& e : g_log)
        if (e.find(":apply") != std::string::npos)
            applied.push_back(e);
    EXPECT_EQ(applied, (std::vector<std::string>{"one:apply", "two:apply"}));

    // The same sheet and pages run a second time. Without this, the apply entries of the first run
    // would fail the check for Cancel.
    g_log.clear();
    result = Run(sheet, [](CPropertySheet& s) -> std::optional<int> {
        s.PressButton(PSBTN_CANCEL);
        return std::nullopt;
    });
    EXPECT_EQ(result, IDCANCEL);
    for (const std::string& e : g_log)
        EXPECT_EQ(e.find(":apply"), std::string::npos) << e;
}

TEST_F(PropertySheetTest, HookAnswerEndsTheSheetAndStartPageIsUsed)
{
    LoggingPage one(9101, "one"), two(9102, "two");
    // The last argument is the index of the start page, given before any page has been added.
    CPropertySheet sheet("Start", nullptr, 1);
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    sheet.AddPage(&one);
    sheet.AddPage(&two);
    INT_PTR result = Run(sheet, [](CPropertySheet& s) -> std::optional<int> {
        EXPECT_EQ(s.GetActiveIndex(), 1);
        EXPECT_EQ(s.GetDlgItem(ID_APPLY_NOW), nullptr);
        // No button is pressed: this value alone closes the sheet and becomes the result of
        // DoModal.
        return IDCANCEL;
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(g_log.front(), "two:active");
}

// A program class that takes the sheet's tab control over.
class TakenTab : public CTabCtrl {
};

class TakingSheet : public CPropertySheet {
public:
    using CPropertySheet::CPropertySheet;
    BOOL OnInitDialog() override
    {
        // The base class goes first, as the tab control has to exist before it can be subclassed.
        CPropertySheet::OnInitDialog();
        return GetTabControl() && taken.SubclassWindow(GetTabControl()->GetSafeHwnd());
    }
    TakenTab taken;
};

TEST_F(PropertySheetTest, SheetKeepsWorkingWithATabControlTakenOver)
{
    LoggingPage one(9101, "one"), two(9102, "two");
    TakingSheet sheet("Taken");
    sheet.AddPage(&one);
    sheet.AddPage(&two);
    Run(sheet, [&](CPropertySheet& s) -> std::optional<int> {
        EXPECT_EQ(s.GetTabControl(), &sheet.taken);
        // SetCurSel sends no notifications, so the test sends both itself, in the order of a
        // user's click: TCN_SELCHANGING, the new selection, then TCN_SELCHANGE. The selection must
        // move before the last one, which makes the sheet switch to the selected page.
        NMHDR hdr{sheet.taken.GetSafeHwnd(), AFX_IDC_TAB_CONTROL, TCN_SELCHANGING};
        s.SendMessage(WM_NOTIFY, AFX_IDC_TAB_CONTROL, reinterpret_cast<LPARAM>(&hdr));
        sheet.taken.SetCurSel(1);
        hdr.code = TCN_SELCHANGE;
        s.SendMessage(WM_NOTIFY, AFX_IDC_TAB_CONTROL, reinterpret_cast<LPARAM>(&hdr));
        EXPECT_EQ(s.GetActiveIndex(), 1);
        // The other direction: a page set by code must move the selection of the taken control
        // too.
        s.SetActivePage(0);
        EXPECT_EQ(sheet.taken.GetCurSel(), 0);
        return IDOK;
    });
    // The whole log is compared, so it also shows that ending the sheet with IDOK from the hook,
    // unlike pressing OK, applies no page.
    EXPECT_EQ(g_log, (std::vector<std::string>{"one:active", "one:kill", "two:active", "two:kill", "one:active"}));
}

// A page that shows its own help for WM_COMMANDHELP.
class HelpPage : public LoggingPage {
public:
    using LoggingPage::LoggingPage;
    // TRUE ends the help request at the page; FALSE leaves it to the help file.
    BOOL helps = TRUE;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMANDHELP) {
            g_log.push_back("page help");
            return helps;
        }
        return LoggingPage::WindowProc(message, wParam, lParam);
    }
};

TEST_F(PropertySheetTest, HelpButtonAsksTheActivePageThenTheHelpFile)
{
    CWinApp app("Sheets");
    app.m_pszHelpFilePath = "/opt/app/app.hlp";
    std::vector<UINT> viewer;
    // Records the help commands in place of opening a viewer, for both rounds of the loop.
    testsupport::ScopedOverride helpViewer(platform::SetHelpViewerForTesting, [&](const CString&, UINT command, ULONG_PTR) {
        viewer.push_back(command);
        return true;
    });
    for (BOOL pageHelps : {TRUE, FALSE}) {
        SCOPED_TRACE(pageHelps);
        g_log.clear();
        viewer.clear();
        HelpPage first(9101, "first"), second(9102, "second");
        // The first page keeps TRUE. If the sheet asked it instead of the active page, the FALSE
        // round would leave viewer empty and fail.
        second.helps = pageHelps;
        CPropertySheet sheet("Help");
        sheet.m_psh.dwFlags |= PSH_HASHELP;
        sheet.AddPage(&first);
        sheet.AddPage(&second);
        Run(sheet, [&](CPropertySheet& s) -> std::optional<int> {
            s.SetActivePage(1);
            CWnd* help = s.GetDlgItem(IDHELP);
            EXPECT_NE(help, nullptr);
            if (help) {
                // The focus is on the sheet's own button, outside the page, when help is asked
                // for.
                help->SetFocus();
                help->SendMessage(BM_CLICK);
            }
            return IDCANCEL;
        });
        // The page is asked in both rounds; only its answer decides whether the viewer gets
        // HELP_CONTENTS.
        EXPECT_NE(std::find(g_log.begin(), g_log.end(), "page help"), g_log.end());
        EXPECT_EQ(viewer, pageHelps ? std::vector<UINT>{} : std::vector<UINT>{HELP_CONTENTS});
    }
}

} // namespace
