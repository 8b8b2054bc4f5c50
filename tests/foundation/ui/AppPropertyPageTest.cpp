/*
 * Checks a property page while the sheet around it is up: the tips on its controls, the colours of
 * its labels, its tiled background and its answer to a help request. The suite installs a resource
 * script holding one page template, and a test builds its page from that template and hands it to
 * WithPage. WithPage runs the sheet modally, and a modal hook calls the test's lambda before it
 * ends the dialog with IDCANCEL. Expectations that need live windows therefore sit inside the
 * lambda, while profile texts and the help path are set before it.
 */
#include "foundation/ui/AppPropertyPage.h"
#include "foundation/ui/AppPropertySheet.h"

#include "foundation/ProfileTexts.h"
#include "foundation/RegistrySettings.h"
#include "platform/core/Modal.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowApi.h"
#include "tests/foundation/ui/SkinTestSupport.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/ScopedOverride.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The numbers repeat those in kScript; if the two drift apart, GetDlgItem finds no control and the
// tip numbers no longer fit.
constexpr UINT kPage = 29101;
constexpr int kEnabledLabel = 1010;
constexpr int kDisabledLabel = 1011;
constexpr int kReadOnlyEdit = 1012;
constexpr int kButton = 1013;

// One template covers both label colours and the read-only edit, which asks its parent for colours
// as a static does without being a label.
const char kScript[] = R"(#include "brevalincoursia.rc"
29101 DIALOGEX 0, 0, 180, 90
STYLE WS_CHILD | WS_DISABLED | WS_CAPTION
CAPTION "Labels"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "Enabled", 1010, 7, 7, 60, 8
    LTEXT           "Disabled", 1011, 7, 20, 60, 8, WS_DISABLED
    EDITTEXT        1012, 7, 35, 100, 12, ES_AUTOHSCROLL | ES_READONLY
    PUSHBUTTON      "Go", 1013, 7, 55, 50, 14
END
)";

class AppPropertyPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { skintest::LoadSkin(kScript); }
    static void TearDownTestSuite() { platform::SetResourceScriptForTesting(std::string()); }
    // The setting is a global that outlasts the test, so it is switched on here and TearDown
    // leaves it at 0.
    void SetUp() override { g_regViewToolTips.SetValue(1); }
    void TearDown() override { g_regViewToolTips.SetValue(0); }

    // Shows the page in a sheet; act sees it once the sheet is up.
    static void WithPage(CAppPropertyPage& page, const std::function<void(CAppPropertyPage&)>& act)
    {
        CAppPropertySheet sheet("Sheet");
        sheet.AddPage(&page);
        // Returning a value ends the modal step, so DoModal comes back without a user. The test of
        // kind and window keeps act from running for some other modal window, which is merely
        // cancelled.
        testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
            if (step.kind == platform::ModalKind::Dialog && step.window == &sheet)
                act(page);
            return IDCANCEL;
        });
        // Blocks until the hook has answered, so whatever act captured by reference is still alive
        // when it runs. The hook is declared after the sheet and so is destroyed before it.
        sheet.DoModal();
    }

    testsupport::IsolatedProfile m_profile;
};

TEST_F(AppPropertyPageTest, EveryControlHasATipNumberedByThePageTemplate)
{
    // Stored before the page is built, so the texts are there whenever the page looks them up.
    for (int id : {kEnabledLabel, kDisabledLabel, kReadOnlyEdit, kButton})
        WriteProfileText(PROFILE_SECTION_TOOLTIPS, MakeToolTipNumber(kPage, static_cast<UINT>(id)), "Tip");
    CAppPropertyPage page(kPage);
    WithPage(page, [](CAppPropertyPage& p) {
        // One tool for each control in the template, the two labels included.
        EXPECT_EQ(p.GetToolWindows().size(), 4u);
        for (int id : {kEnabledLabel, kDisabledLabel, kReadOnlyEdit, kButton}) {
            CString text;
            p.GetToolTipCtrl().GetText(text, p.GetDlgItem(id));
            CString expected;
            // A tip is shown with its number in front: the one formed from page and control id,
            // then a colon and the stored text.
            expected.Format("%u: Tip", MakeToolTipNumber(kPage, static_cast<UINT>(id)));
            EXPECT_EQ(text, expected) << id;
        }
    });
}

TEST_F(AppPropertyPageTest, LabelsAreWhiteOrBlackAndEditBoxesKeepTheirColours)
{
    CAppPropertyPage page(kPage);
    WithPage(page, [](CAppPropertyPage& p) {
        const HBRUSH hNull = static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
        // If answered is false, the page must not return the null brush, and the colours set
        // beforehand must come through unchanged.
        struct Case {
            int id;
            bool answered;
            COLORREF text;
        };
        const Case cases[] = {
            {kEnabledLabel, true, RGB(255, 255, 255)},
            {kDisabledLabel, true, RGB(0, 0, 0)},
            {kReadOnlyEdit, false, RGB(1, 2, 3)},
        };
        for (const Case& c : cases) {
            CDC dc;
            dc.CreateCompatibleDC(nullptr);
            // Neither white nor black, and a mode other than TRANSPARENT: finding these values
            // again shows that OnCtlColor left the DC alone.
            dc.SetTextColor(RGB(1, 2, 3));
            dc.SetBkMode(OPAQUE);
            // The three controls are asked for with the same request kind, so the page has to tell
            // the edit from the labels by its window.
            HBRUSH hBrush = p.OnCtlColor(&dc, p.GetDlgItem(c.id), CTLCOLOR_STATIC);
            EXPECT_EQ(hBrush == hNull, c.answered) << c.id;
            EXPECT_EQ(dc.GetTextColor(), c.text) << c.id;
            EXPECT_EQ(dc.GetBkMode(), c.answered ? TRANSPARENT : OPAQUE) << c.id;
        }
    });
}

TEST_F(AppPropertyPageTest, BackgroundIsThePlainMiddleTileRepeated)
{
    CAppPropertyPage page(kPage);
    WithPage(page, [](CAppPropertyPage& p) {
        BITMAP bm{};
        ASSERT_TRUE(g_bmpSkinMiddle.GetBitmap(&bm));
        CRect rc;
        p.GetClientRect(&rc);
        // The client area must be wider than one tile, or the points in the second tile would lie
        // outside it.
        ASSERT_GT(rc.Width(), bm.bmWidth);
        CBitmap target;
        ASSERT_TRUE(target.CreateBitmap(rc.Width(), rc.Height(), 1, 32, nullptr));
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap* pOld = dc.SelectObject(&target);
        EXPECT_TRUE(p.OnEraseBkgnd(&dc));
        // Two points in the first tile and the same two in the next: with a tile 64 wide, x = 69
        // must show tile column 69 % 64 = 5.
        for (int x : {0, 5, bm.bmWidth, bm.bmWidth + 5})
            EXPECT_EQ(dc.GetPixel(x, 3), skintest::PixelOf(g_bmpSkinMiddle, x % bm.bmWidth, 3)) << x;
        dc.SelectObject(pOld);
    });
}

TEST_F(AppPropertyPageTest, HelpOpensTheApplicationsHelpFileAtItsContents)
{
    std::unique_ptr<CWinApp> app;
    // Made only when there is no application object yet; app then removes it at the end of the
    // test.
    if (!AfxGetApp())
        app = std::make_unique<CWinApp>("Pages");
    CWinApp* pApp = AfxGetApp();
    LPCTSTR previousPath = pApp->m_pszHelpFilePath;
    struct Request {
        CString file;
        UINT command;
        ULONG_PTR data;
    };
    std::vector<Request> requests;
    // Stands in for the help viewer: it keeps each request for the checks below and reports
    // success.
    testsupport::ScopedOverride helpViewer(platform::SetHelpViewerForTesting, [&](const CString& file, UINT command, ULONG_PTR data) {
        requests.push_back({file, command, data});
        return true;
    });
    // The cast gives both elements one type; with a bare nullptr the type of the list could not be
    // deduced.
    for (LPCTSTR path : {"/opt/course/BREVAL.HLP", static_cast<LPCTSTR>(nullptr)}) {
        SCOPED_TRACE(path ? path : "(none)");
        requests.clear();
        pApp->m_pszHelpFilePath = path;
        CAppPropertyPage page(kPage);
        // Neither TRUE nor FALSE, so a message that was never sent cannot pass for an answer.
        LRESULT handled = -1;
        WithPage(page, [&](CAppPropertyPage& p) { handled = p.SendMessage(WM_COMMANDHELP); });
        if (path) {
            EXPECT_EQ(handled, TRUE);
            // Must stop the test on a wrong count, since the next lines index requests[0].
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_EQ(requests[0].file, CString(path));
            EXPECT_EQ(requests[0].command, static_cast<UINT>(HELP_FINDER));
            EXPECT_EQ(requests[0].data, 0u);
        } else {
            EXPECT_EQ(handled, FALSE);
            EXPECT_TRUE(requests.empty());
        }
    }
    // The application object may have been there before the test, so it gets its own path back.
    pApp->m_pszHelpFilePath = previousPath;
}

} // namespace
