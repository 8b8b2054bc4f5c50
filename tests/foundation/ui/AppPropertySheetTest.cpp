/*
 * Runs a property sheet with plain pages through DoModal and inspects it from a modal hook, while
 * its windows exist. One test checks that the sheet works with its own tab control and still
 * changes pages when notified, the other looks at the painted background and the label colours.
 * The hook returns IDCANCEL, which becomes the result of DoModal.
 */
#include "foundation/ui/AppPropertySheet.h"

#include "platform/core/Modal.h"
#include "tests/foundation/ui/SkinTestSupport.h"
#include "tests/support/ScopedModalHook.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

const char kScript[] = R"(#include "brevalincoursia.rc"
29201 DIALOGEX 0, 0, 180, 90
STYLE WS_CHILD | WS_DISABLED | WS_CAPTION
CAPTION "One"
FONT 8, "MS Sans Serif"
BEGIN
    EDITTEXT        1001, 7, 7, 100, 14, ES_AUTOHSCROLL
END
29202 DIALOGEX 0, 0, 180, 90
STYLE WS_CHILD | WS_DISABLED | WS_CAPTION
CAPTION "Two"
FONT 8, "MS Sans Serif"
BEGIN
    EDITTEXT        1002, 7, 7, 100, 14, ES_AUTOHSCROLL
END
)";

class AppPropertySheetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { skintest::LoadSkin(kScript); }
    static void TearDownTestSuite() { platform::SetResourceScriptForTesting(std::string()); }
};

TEST_F(AppPropertySheetTest, TakesOverItsTabControlWhichLeavesPageChangesToTheSheet)
{
    CPropertyPage one(29201), two(29202);
    CAppPropertySheet sheet("Sheet");
    sheet.AddPage(&one);
    sheet.AddPage(&two);
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        CAppTabCtrl& tab = sheet.GetAppTabCtrl();
        // Both accessors must lead to the same object, not to two wrappers around one window.
        EXPECT_EQ(sheet.GetTabControl(), &tab);
        EXPECT_TRUE(tab.GetStyle() & TCS_OWNERDRAWFIXED);
        EXPECT_EQ(tab.GetItemCount(), 2);
        EXPECT_EQ(sheet.GetSkinPalette(), g_bmpSkinMiddlePalette.GetPalette());
        EXPECT_TRUE(sheet.GetStyle() & WS_CLIPCHILDREN);

        // Plays a user's click in its order: changing, new selection, changed. Setting the
        // selection in code sends no notification, so both are sent by hand, and the new tab must
        // be selected before TCN_SELCHANGE arrives.
        NMHDR hdr{tab.GetSafeHwnd(), static_cast<UINT_PTR>(tab.GetDlgCtrlID()), TCN_SELCHANGING};
        sheet.SendMessage(WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
        tab.SetCurSel(1);
        hdr.code = TCN_SELCHANGE;
        sheet.SendMessage(WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        EXPECT_EQ(step.window, &sheet);
        return IDCANCEL;
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(sheet.GetAppTabCtrl().GetSafeHwnd(), nullptr); // gone with the sheet
}

TEST_F(AppPropertySheetTest, PaintsTheNinePieceSkinAndWhiteLabels)
{
    CPropertyPage one(29201);
    CAppPropertySheet sheet("Sheet");
    sheet.AddPage(&one);
    testsupport::ScopedModalHook hook([&](platform::ModalStep&) -> std::optional<int> {
        CRect rc;
        sheet.GetClientRect(&rc);
        CBitmap target;
        EXPECT_TRUE(target.CreateBitmap(rc.Width(), rc.Height(), 1, 32, nullptr));
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap* pOld = dc.SelectObject(&target);
        EXPECT_TRUE(sheet.OnEraseBkgnd(&dc));
        // Read while target is still selected, as the DC draws on it only until then. The corner
        // pixel belongs to the upper-left piece, laid from its own origin.
        const COLORREF painted = dc.GetPixel(0, 0);
        dc.SelectObject(pOld);
        EXPECT_EQ(painted, skintest::PixelOf(g_bmpSkinUpperLeft, 0, 0));

        CDC label;
        label.CreateCompatibleDC(nullptr);
        // No control is passed, so white text and the null brush must not depend on looking at
        // one.
        EXPECT_EQ(sheet.OnCtlColor(&label, nullptr, CTLCOLOR_STATIC), static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH)));
        EXPECT_EQ(label.GetTextColor(), RGB(255, 255, 255));
        return IDCANCEL;
    });
    sheet.DoModal();
}

} // namespace
