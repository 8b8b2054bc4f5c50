/*
 * Checks the gradient window through what it paints, what it stores and how its dialog and menu
 * behave. A test sets the window's public fields, has the palette rebuilt, draws into a canvas and
 * compares single pixels with the palette entry expected there. The record tests move the same
 * fields out and back through the window's data chunk. Dialog and menu tests queue their answers
 * in a ModalScript first, because the modal windows open and end inside the call under test.
 */
#include "EffectTestSupport.h"

#include "media/BackgroundDlg.h"
#include "media/GradientWindow.h"
#include "media/PresentationMode.h"
#include "foundation/ui/AppColorDialog.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Messages.h"
#include "resources/ids/AppColorDialog.h"
#include "resources/ids/BackgroundDlg.h"
#include "tests/support/ModalScript.h"

#include <gtest/gtest.h>

using effecttest::Canvas;

namespace {

// Multiplies in 64 bits and cuts the fraction off: 219 * 256 / 220 is 254.8 and gives 254. The
// Win32 MulDiv rounds to nearest and would give 255, so it cannot stand in here.
int MulDivInt(int a, int b, int c) { return static_cast<int>(static_cast<long long>(a) * b / c); }

// A gradient window of w x h (a pop-up of its own, so it has a client area).
struct Gradient {
    // The default height of 220 gives the 220 default bands one pixel row each, so a row number
    // names a band. The palette is built here from the default fields; a test that changes them
    // afterwards has to rebuild it before drawing.
    Gradient(int w = 60, int h = 220)
    {
        window.CreateEx(0, nullptr, "Gradient Palette Window", WS_POPUP, CRect(0, 0, w, h), nullptr, 0);
        window.CreateGradientPalette(1);
    }
    CGradientWindow window;
};

// Sends the click to the button itself, so the button changes its own state and then notifies the
// dialog. nId must name a control of that dialog.
void Click(CDialog* pDlg, int nId)
{
    pDlg->GetDlgItem(nId)->SendMessage(BM_CLICK);
}

} // namespace

TEST(GradientWindow, DefaultsAreABlueGradientFromTheTopInTwoHundredTwentyBands)
{
    Gradient g;
    ASSERT_EQ(g.window.m_Entries.size(), 220u);
    for (int i : {0, 1, 110, 219}) {
        const PALETTEENTRY& e = g.window.m_Entries[static_cast<size_t>(i)];
        EXPECT_EQ(e.peRed, 0);
        EXPECT_EQ(e.peGreen, 0);
        EXPECT_EQ(e.peBlue, MulDivInt(i, 256, 220)) << i;
        EXPECT_EQ(e.peFlags, 0);
    }
    Canvas c(60, 220, RGB(1, 2, 3));
    g.window.Draw(&c.dc);
    EXPECT_EQ(g.window.m_nPaintCount, 1);
    // Direction 1: full blue at the top, black at the bottom, one band a row.
    EXPECT_EQ(c.At(5, 0), RGB(0, 0, MulDivInt(219, 256, 220)));
    EXPECT_EQ(c.At(5, 100), RGB(0, 0, MulDivInt(119, 256, 220)));
    EXPECT_EQ(c.At(59, 219), RGB(0, 0, 0));
}

TEST(GradientWindow, ColourMasksAndDirections)
{
    // Direction 0 runs from entry 0 at the top to 219 at the bottom, 2 does so from left to right
    // and 3 from right to left. Direction 9 is outside these values, and its corner shows entry 0
    // as with 0 and 2.
    struct Case {
        int mask, direction;
        int x, y;        // a probe
        int entry;       // the palette entry it shows
    } cases[] = {{3, 0, 0, 0, 0},     {3, 0, 0, 219, 219}, {5, 2, 0, 10, 0},  {5, 2, 219, 0, 219},
                 {6, 3, 0, 10, 219},  {7, 3, 219, 0, 0},   {1, 9, 0, 0, 0}};
    for (const Case& k : cases) {
        // Square, so that the 220 bands are one pixel wide in the sideways directions too.
        Gradient g(220, 220);
        g.window.m_nColorMask = k.mask;
        g.window.m_nDirection = k.direction;
        g.window.CreateGradientPalette(1);
        Canvas c(220, 220, RGB(1, 2, 3));
        g.window.Draw(&c.dc);
        const int v = MulDivInt(k.entry, 256, 220);
        // In the mask 1 is red, 2 green and 4 blue; a channel left out stays 0. Mask 5 with entry
        // 219 gives RGB(254, 0, 254).
        const COLORREF expect = RGB((k.mask & 1) ? v : 0, (k.mask & 2) ? v : 0, (k.mask & 4) ? v : 0);
        EXPECT_EQ(c.At(k.x, k.y), expect) << "mask " << k.mask << " direction " << k.direction;
    }
}

TEST(GradientWindow, SolidFillsThroughAOneEntryPalette)
{
    Gradient g;
    g.window.m_bSolid = 1;
    g.window.m_crSolid = RGB(10, 200, 30);
    g.window.CreateGradientPalette(1);
    ASSERT_EQ(g.window.m_Entries.size(), 1u);
    Canvas c(60, 220, 0);
    g.window.Draw(&c.dc);
    EXPECT_EQ(c.At(0, 0), RGB(10, 200, 30));
    EXPECT_EQ(c.At(59, 219), RGB(10, 200, 30));
}

TEST(GradientWindow, GridDotsOnlyInWriterMode)
{
    Gradient g;
    g.window.m_bSolid = 1;
    g.window.m_crSolid = RGB(100, 100, 100);
    g.window.CreateGradientPalette(1);
    g.window.m_bGrid = 1;
    Canvas reader(60, 220, 0);
    g.window.Draw(&reader.dc);
    EXPECT_EQ(reader.At(0, 0), RGB(100, 100, 100));

    // The window and its settings stay as they were, so only the mode differs between the two
    // canvases. The old query goes back afterwards, or later tests would run in writer mode.
    WriterModeQuery previous = SetPresentationWriterModeQuery([] { return TRUE; });
    Canvas writer(60, 220, 0);
    g.window.Draw(&writer.dc);
    SetPresentationWriterModeQuery(previous);
    EXPECT_EQ(writer.At(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(writer.At(1, 1), RGB(255, 255, 255));
    EXPECT_EQ(writer.At(2, 2), RGB(100, 100, 100));
}

TEST(GradientWindow, RecordRoundTripRebuildsThePalette)
{
    Gradient g;
    g.window.m_nColorMask = 2;
    g.window.m_nDirection = 3;
    g.window.m_nSteps = 10;
    g.window.m_bSolid = 0;
    g.window.m_crSolid = RGB(1, 2, 3);
    g.window.m_nType = 1;
    g.window.UpdateDataChunk(1);
    CDataChunk saved = g.window.GetRecord();

    // Starts with the 220 default entries, so the size of 10 below shows that loading the record
    // rebuilt the palette.
    Gradient back;
    back.window.GetRecord() = saved;
    back.window.UpdateDataChunk(0);
    EXPECT_EQ(back.window.m_nColorMask, 2);
    EXPECT_EQ(back.window.m_nDirection, 3);
    EXPECT_EQ(back.window.m_nSteps, 10);
    EXPECT_EQ(back.window.m_crSolid, RGB(1, 2, 3));
    EXPECT_EQ(back.window.m_nType, 1);
    ASSERT_EQ(back.window.m_Entries.size(), 10u);
    EXPECT_EQ(back.window.m_Entries[9].peGreen, MulDivInt(9, 256, 10));

    // A damaged step count does not make an empty or a huge palette.
    CDataChunk bad;
    // The window still has 10 entries from the load above, so a size of 220 shows the default
    // count being used and not the old palette being kept.
    bad.SetInt(DC_GRADIENT_STEPS, 0);
    back.window.GetRecord() = bad;
    back.window.UpdateDataChunk(0);
    EXPECT_EQ(back.window.m_Entries.size(), 220u);
}

TEST(GradientWindow, EditMapsMasksToTheDialogAndBack)
{
    // The dialog has the single colours first, masks 1, 2 and 4 at index 0 to 2, then the mixtures
    // 3, 5, 6 and 7 at index 3 to 6. Masks 0 and 9 match none of these, open as blue at index 2,
    // and so OK stores 4.
    struct Case {
        int mask, index, stored;
    } cases[] = {{1, 0, 1}, {2, 1, 2}, {3, 3, 3}, {4, 2, 4}, {5, 4, 5}, {6, 5, 6}, {7, 6, 7}, {0, 2, 4}, {9, 2, 4}};
    for (const Case& c : cases) {
        Gradient g;
        g.window.m_nColorMask = c.mask;
        g.window.m_nDirection = 7;
        testsupport::ModalScript script;
        int shown = -1, direction = -1;
        script.ExpectDialog(IDD_BACKGROUND_COLOR, [&](platform::ModalStep& step) -> std::optional<int> {
            auto* dlg = static_cast<CBackgroundDlg*>(static_cast<CWnd*>(step.window));
            shown = dlg->m_nColorIndex;
            direction = dlg->m_nDirectionIndex;
            dlg->SendMessage(WM_COMMAND, IDOK);
            return IDOK;
        });
        EXPECT_EQ(g.window.Edit(), IDOK);
        EXPECT_EQ(shown, c.index) << c.mask;
        EXPECT_EQ(direction, 0) << "a direction outside 0-3 opens as Top to Bottom";
        EXPECT_EQ(g.window.m_nColorMask, c.stored) << c.mask;
        int stored = 0;
        EXPECT_TRUE(g.window.GetRecord().GetInt(DC_GRADIENT_COLOR, stored));
        EXPECT_EQ(stored, c.stored);
    }
}

TEST(GradientWindow, DialogCommands)
{
    // Solid Color with a chosen colour: solid flag, type 1 and the colour.
    Gradient g;
    testsupport::ModalScript script;
    // Clicking Select opens the colour dialog while this handler is still running, so both answers
    // are queued before Edit.
    script.ExpectDialog(IDD_BACKGROUND_COLOR, [&](platform::ModalStep& step) -> std::optional<int> {
        auto* dlg = static_cast<CBackgroundDlg*>(static_cast<CWnd*>(step.window));
        EXPECT_TRUE(dlg->GetDlgItem(IDC_BKG_RED)->IsWindowEnabled());
        EXPECT_FALSE(dlg->GetDlgItem(IDC_BKG_SELECT)->IsWindowEnabled());
        Click(dlg, IDC_BKG_SOLID);
        EXPECT_FALSE(dlg->GetDlgItem(IDC_BKG_RED)->IsWindowEnabled());
        EXPECT_FALSE(dlg->GetDlgItem(IDC_BKG_TOP_TO_BOTTOM)->IsWindowEnabled());
        EXPECT_TRUE(dlg->GetDlgItem(IDC_BKG_SELECT)->IsWindowEnabled());
        Click(dlg, IDC_BKG_SELECT);
        dlg->SendMessage(WM_COMMAND, IDOK);
        return IDOK;
    });
    // The colour is picked from the screen, which replaces the dialog's own.
    script.ExpectDialog(IDD_APP_COLOR, [](platform::ModalStep&) -> std::optional<int> {
        g_bColorPicked = 1;
        g_crColorPicked = RGB(12, 34, 56);
        return IDOK;
    });
    EXPECT_EQ(g.window.Edit(), IDOK);
    EXPECT_EQ(g.window.m_bSolid, 1);
    EXPECT_EQ(g.window.m_nType, 1);
    // The picked-colour flag is global; it is cleared so that it does not carry over into later
    // colour choices.
    g_bColorPicked = 0;
    EXPECT_EQ(g.window.m_crSolid, RGB(12, 34, 56));
    EXPECT_EQ(g.window.m_bDelete, 0);

    // Delete closes with OK and the delete flag; Cancel changes nothing.
    Gradient d;
    testsupport::ModalScript deleting;
    deleting.ExpectDialog(IDD_BACKGROUND_COLOR, [&](platform::ModalStep& step) -> std::optional<int> {
        auto* dlg = static_cast<CBackgroundDlg*>(static_cast<CWnd*>(step.window));
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BKG_DELETE, BN_CLICKED));
        // No result from the script: the IDOK that Edit returns comes from the delete command.
        return std::nullopt;
    });
    EXPECT_EQ(d.window.Edit(), IDOK);
    EXPECT_EQ(d.window.m_bDelete, 1);

    Gradient c;
    c.window.m_nColorMask = 5;
    testsupport::ModalScript cancel;
    cancel.ExpectDialog(IDD_BACKGROUND_COLOR, [&](platform::ModalStep& step) -> std::optional<int> {
        auto* dlg = static_cast<CBackgroundDlg*>(static_cast<CWnd*>(step.window));
        // Red would store mask 1, so the 5 found after Cancel shows the choice being dropped.
        Click(dlg, IDC_BKG_RED);
        return IDCANCEL;
    });
    EXPECT_EQ(c.window.Edit(), IDCANCEL);
    EXPECT_EQ(c.window.m_nColorMask, 5);
}

TEST(GradientWindow, ContextMenuDeleteAsksFirst)
{
    Gradient g;
    // The menu is the author's.
    WriterModeQuery previous = SetPresentationWriterModeQuery([] { return TRUE; });
    {
        testsupport::ModalScript script;
        // The value returned stands for the menu item picked. Picking Delete then raises the
        // message box, which is why the two are expected in this order.
        script.Expect(platform::ModalKind::Tracking, [](platform::ModalStep&) -> std::optional<int> {
            return ID_BACKGROUND_DELETE;
        });
        script.ExpectMessageBox("Confirm Deletion from Book", IDCANCEL);
        g.window.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(g.window.GetSafeHwnd()), MAKELPARAM(5, 5));
    }
    EXPECT_EQ(g.window.m_bDelete, 0);
    {
        testsupport::ModalScript script;
        script.Expect(platform::ModalKind::Tracking, [](platform::ModalStep&) -> std::optional<int> {
            return ID_BACKGROUND_DELETE;
        });
        script.ExpectMessageBox("Confirm Deletion from Book", IDOK);
        g.window.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(g.window.GetSafeHwnd()), MAKELPARAM(5, 5));
    }
    EXPECT_EQ(g.window.m_bDelete, 1);
    SetPresentationWriterModeQuery(previous);
}
