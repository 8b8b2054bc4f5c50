/*
 * Drives the colour dialog as a user would, by sending mouse messages from a modal hook while
 * DoModal runs. The picking state lives in globals as well as in the dialog, so the fixture resets
 * them around each test. A press on the sample starts a pick, a move shows the colour under the
 * cursor in the caption, and the release takes that colour and closes the dialog. The tests keep
 * two results apart: the dialog's own colour and the picked one.
 */
#include "foundation/ui/AppColorDialog.h"

#include "platform/core/Modal.h"
#include "platform/gdi/DC.h"
#include "platform/resources/EmbeddedFiles.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WindowDC.h"
#include "resources/ids/AppColorDialog.h"
#include "tests/support/ScopedModalHook.h"

#include <gtest/gtest.h>

namespace {

class AppColorDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::EnsureGuiApplication();
        RegisterEmbeddedResources();
    }
    void SetUp() override
    {
        // These globals outlive a dialog, so a pick left over from one test would otherwise count
        // as a pick in the next.
        g_bColorPicking = 0;
        g_bColorPicked = 0;
        g_crColorPicked = 0;
    }
    void TearDown() override { g_bColorPicked = 0; }

    // Mouse messages carry client coordinates in two 16-bit halves. A point left of the dialog is
    // negative, and the cast keeps its low bits: -5 travels as 0xFFFB and has to be read back as
    // signed.
    static LPARAM ClientPoint(CWnd& dlg, CPoint screen)
    {
        dlg.ScreenToClient(&screen);
        return MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y));
    }
};

TEST_F(AppColorDialogTest, WithoutAPickTheDialogsOwnColourStands)
{
    CAppColorDialog dlg(RGB(10, 20, 30));
    testsupport::ScopedModalHook hook([](platform::ModalStep& step) -> std::optional<int> {
        EXPECT_EQ(step.templateId, static_cast<UINT>(IDD_APP_COLOR));
        auto* pDlg = static_cast<CWnd*>(step.window);
        EXPECT_TRUE(pDlg->GetDlgItem(IDC_COLOR_PICK_SAMPLE)->GetStyle() & WS_VISIBLE);
        EXPECT_TRUE(pDlg->GetDlgItem(IDC_COLOR_PICK_LABEL)->GetStyle() & WS_VISIBLE);
        // A click beside the sample is the dialog's own.
        pDlg->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
        EXPECT_EQ(g_bColorPicking, 0);
        pDlg->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
        return IDOK;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    COLORREF colour = dlg.GetColor();
    EXPECT_EQ(colour, RGB(10, 20, 30));
    // The variable already holds the dialog's colour, so the next check shows that a refused call
    // leaves its argument alone.
    EXPECT_FALSE(dlg.GetPickedColor(colour));
    EXPECT_EQ(colour, RGB(10, 20, 30));
    EXPECT_EQ(dlg.m_bPicked, 0);
}

TEST_F(AppColorDialogTest, DraggingFromTheSampleShowsAndPicksTheScreenColour)
{
    // A white window at the top left of the screen, left of and above the
    // dialog: its points have negative client coordinates there.
    CWnd white;
    ASSERT_TRUE(white.CreateEx(0, nullptr, "White", WS_POPUP | WS_VISIBLE, 0, 0, 60, 60, nullptr, nullptr));
    auto pump = [] {
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    };
    white.UpdateWindow();
    pump();
    {
        CClientDC dc(&white);
        dc.FillSolidRect(0, 0, 60, 60, RGB(255, 255, 255));
    }
    pump();

    CAppColorDialog dlg(RGB(10, 20, 30));
    CString caption;
    COLORREF underCursor = CLR_INVALID;
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        auto* pDlg = static_cast<CWnd*>(step.window);
        CRect rcSample;
        pDlg->GetDlgItem(IDC_COLOR_PICK_SAMPLE)->GetWindowRect(&rcSample);
        pDlg->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, ClientPoint(*pDlg, rcSample.CenterPoint()));
        EXPECT_EQ(g_bColorPicking, 1);

        const CPoint target(30, 30);
        {
            // A window DC without a window covers the whole screen, so the target is given in
            // screen coordinates here, but in client coordinates to the dialog.
            CWindowDC screen(nullptr);
            underCursor = screen.GetPixel(target);
        }
        pDlg->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, ClientPoint(*pDlg, target));
        pDlg->GetWindowText(caption);
        pDlg->SendMessage(WM_LBUTTONUP, 0, ClientPoint(*pDlg, target));
        return std::nullopt; // the release ended it
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    white.DestroyWindow();

    // Guards the checks below: if something else covered the white window, the expected caption
    // would be wrong.
    ASSERT_EQ(underCursor, RGB(255, 255, 255));
    EXPECT_EQ(caption, "Color (255,255,255)");
    EXPECT_EQ(g_bColorPicking, 0);
    COLORREF colour = dlg.GetColor();
    EXPECT_EQ(colour, RGB(10, 20, 30)); // the chooser's own colour on OK
    ASSERT_TRUE(dlg.GetPickedColor(colour));
    EXPECT_EQ(colour, underCursor);
    EXPECT_EQ(dlg.m_bPicked, 1);
    EXPECT_EQ(dlg.m_crPicked, underCursor);

    // The next dialog, closed without a pick, reports none.
    CAppColorDialog next(RGB(1, 2, 3));
    {
        testsupport::ScopedModalHook closeAtOnce([](platform::ModalStep&) -> std::optional<int> { return IDOK; });
        EXPECT_EQ(next.DoModal(), IDOK);
    }
    colour = next.GetColor();
    EXPECT_FALSE(next.GetPickedColor(colour));
    EXPECT_EQ(colour, RGB(1, 2, 3));
}

} // namespace
