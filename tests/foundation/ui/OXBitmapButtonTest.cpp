/*
 * Drives the button through its methods and through window messages, covering caption and tip
 * text, caption editing, resize notices, looks and image lists. The fixture gives a test a fresh
 * parent window, and MakeButton creates a push button there and subclasses it, so the class starts
 * from the text and style of an existing window. Modal hooks play the user in the caption editor.
 * The image tests check which index a state selects, then draw images into a memory bitmap and
 * compare the colours found there.
 */
#include "foundation/ui/OXBitmapButton.h"

#include "foundation/ProfileTexts.h"
#include "foundation/ui/EditToolTipDlg.h"
#include "platform/core/Modal.h"
#include "platform/core/Position.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/WindowApi.h"
#include "resources/ids/EditToolTipDlg.h"
#include "resources/ids/Splash.h"
#include "resources/ids/MainFrame.h"
#include "resources/ids/NewFeaturesDlg.h"
#include "tests/foundation/ui/AppTestSupport.h"
#include "tests/support/ScopedModalHook.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

// Records the WM_COPYDATA messages it receives.
class CopyDataRecorder : public CWnd {
public:
    // Plain values copied out of the message, because the COPYDATASTRUCT may be read only while
    // the message is being handled.
    struct Seen {
        WPARAM from;
        ULONG_PTR data;
        DWORD size;
    };
    std::vector<Seen> seen;

protected:
    BOOL OnCopyData(CWnd*, COPYDATASTRUCT* pCds) override
    {
        // The sender's handle is taken from wParam, so a test can compare it directly with the
        // button's handle. A null structure is recorded as all ones, which keeps it apart from a
        // message that carries zero.
        const MSG* msg = GetCurrentMessage();
        seen.push_back({msg ? msg->wParam : 0, pCds ? pCds->dwData : ~ULONG_PTR(0), pCds ? pCds->cbData : 0});
        return TRUE;
    }
};

class OXBitmapButtonTest : public apptest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // A popup created without WS_VISIBLE, so the tests put no window on the screen.
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "dialog", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr));
    }
    void TearDown() override
    {
        m_parent.DestroyWindow();
        if (m_app)
            m_app->m_pMainWnd = nullptr;
    }
    // A template push button, then bound to the class as data exchange does.
    void MakeButton(COXBitmapButton& button, const char* text, UINT nId, DWORD style = BS_PUSHBUTTON)
    {
        CButton* plain = new CButton;
        // A failed ASSERT leaves only this helper; the calling test carries on with an unbound
        // button.
        ASSERT_TRUE(plain->Create(text, WS_CHILD | WS_VISIBLE | style, CRect(10, 10, 110, 40), &m_parent, nId));
        // Detach takes the handle away from the wrapper, so deleting the wrapper leaves the window
        // alive for SubclassWindow.
        HWND h = plain->Detach();
        delete plain;
        ASSERT_TRUE(button.SubclassWindow(h));
    }

    CWnd m_parent;
};

// Fields count from 0 and are split at newlines. A field past the last one is empty, and a leading
// newline makes field 0 empty: "\nOnly tip" gives "" for field 0 and "Only tip" for field 1.
TEST(OXBitmapButtonText, FieldsOfANewlineSeparatedText)
{
    const struct {
        const char* text;
        int field;
        const char* expected;
    } cases[] = {
        {"Caption", 0, "Caption"}, {"Caption", 1, ""},       {"Caption\nTip", 0, "Caption"},
        {"Caption\nTip", 1, "Tip"}, {"A\nB\nC", 1, "B"},     {"A\nB\nC", 2, "C"},
        {"", 0, ""},               {"\nOnly tip", 0, ""},    {"\nOnly tip", 1, "Only tip"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(COXBitmapButton::GetTextField(c.text, c.field), CString(c.expected)) << c.text << " " << c.field;
}

// The stored entry for number 1234 replaces field 0 of the window text only; the tip still comes
// from field 1, and the third field is not used. Number 1235 has no entry and keeps its own text.
TEST_F(OXBitmapButtonTest, CaptionComesFromTheProfileByControlNumberAndKeepsTheTip)
{
    WriteProfileText("ButtonText", 1234, "From profile");
    COXBitmapButton withEntry, without;
    MakeButton(withEntry, "Template\nThe tip\nignored", 1234);
    MakeButton(without, "Plain", 1235);

    EXPECT_TRUE(withEntry.IsCaptionFromProfile());
    EXPECT_EQ(withEntry.GetCaption(), CString("From profile"));
    EXPECT_EQ(withEntry.GetTipText(), CString("The tip"));
    EXPECT_FALSE(without.IsCaptionFromProfile());
    EXPECT_EQ(without.GetCaption(), CString("Plain"));
    EXPECT_EQ(without.GetTipText(), CString());

    // The tip is kept in the window text behind a newline. Clearing it must remove the newline
    // too, so "Plain\nTip now" goes back to "Plain".
    without.SetTipText("Tip now");
    CString text;
    without.GetWindowText(text);
    EXPECT_EQ(text, CString("Plain\nTip now"));
    without.SetTipText("");
    without.GetWindowText(text);
    EXPECT_EQ(text, CString("Plain"));
}

TEST_F(OXBitmapButtonTest, RightClickEditsTheCaptionEvenWhenDisabled)
{
    COXBitmapButton button;
    MakeButton(button, "Old", 1300);
    button.EnableWindow(FALSE);
    // Filled inside the hook and checked after the click; it stays empty if no dialog opened,
    // which fails the title check.
    CString title;
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind != platform::ModalKind::Dialog)
            return IDOK;
        auto* dlg = static_cast<CEditToolTipDlg*>(step.window);
        dlg->GetWindowText(title);
        EXPECT_EQ(dlg->GetSection(), CString("ButtonText"));
        CString field;
        dlg->GetDlgItemText(IDC_TOOLTIP_TEXT, field);
        EXPECT_TRUE(field.IsEmpty()); // the editor starts empty
        dlg->GetDlgItemText(IDC_TOOLTIP_CURRENT_TEXT, field);
        EXPECT_TRUE(field.IsEmpty()); // no stored caption yet, whatever the button shows
        dlg->SetDlgItemText(IDC_TOOLTIP_TEXT, "New caption");
        // Runs the dialog's own accept handler on the typed text before the hook reports IDOK.
        dlg->OnOK();
        return IDOK;
    });
    // Sent straight to the button, since the system does not deliver mouse input to a disabled
    // window. SendMessage returns after the dialog has ended, so the results can be checked at
    // once.
    button.SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(title, CString("Edit Button Text"));
    EXPECT_EQ(GetButtonText(1300), CString("New caption"));
    EXPECT_EQ(button.GetCaption(), CString("New caption"));
    EXPECT_TRUE(button.IsCaptionFromProfile());

    // Cancel changes nothing.
    testsupport::ScopedModalHook cancelHook([&](platform::ModalStep& step) -> std::optional<int> {
        // Text is typed before cancelling, so the unchanged caption shows that it was dropped.
        if (step.kind == platform::ModalKind::Dialog)
            static_cast<CEditToolTipDlg*>(step.window)->SetDlgItemText(IDC_TOOLTIP_TEXT, "Dropped");
        return IDCANCEL;
    });
    button.SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(button.GetCaption(), CString("New caption"));
}

// The three recorders form a chain from main to child to grandchild. The notice must reach both
// lower levels, and not the main window itself.
TEST_F(OXBitmapButtonTest, ResizingTellsTheMainWindowsDescendants)
{
    ASSERT_NE(AfxGetApp(), nullptr);
    CopyDataRecorder main, child, grandchild;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
    ASSERT_TRUE(child.Create(nullptr, "child", WS_CHILD, CRect(0, 0, 100, 100), &main, 1));
    ASSERT_TRUE(grandchild.Create(nullptr, "grandchild", WS_CHILD, CRect(0, 0, 50, 50), &child, 2));
    // The recorders are locals, so the application's pointer to one of them is put back before
    // they go out of scope.
    CWnd* previousMain = AfxGetApp()->m_pMainWnd;
    AfxGetApp()->m_pMainWnd = &main;

    COXBitmapButton button;
    MakeButton(button, "Go", 1400);
    // MakeButton made the button 100 by 30, so this changes the width alone. The flags make the
    // call ignore the zero position and the null window to insert after.
    EXPECT_TRUE(button.SetWindowPos(nullptr, 0, 0, 80, 30, SWP_NOMOVE | SWP_NOZORDER));
    // The button sits under m_parent, not under main, so the notice finds its receivers through
    // the application's main window. The ASSERTs guard the indexing that follows.
    ASSERT_EQ(child.seen.size(), 1u);
    ASSERT_EQ(grandchild.seen.size(), 1u);
    EXPECT_EQ(child.seen[0].data, COXBitmapButton::COPYDATA_BUTTON_RESIZED);
    // The notice carries no data block; the button is identified by the handle in wParam.
    EXPECT_EQ(child.seen[0].size, 0u);
    EXPECT_EQ(child.seen[0].from, reinterpret_cast<WPARAM>(button.GetSafeHwnd()));
    EXPECT_TRUE(main.seen.empty());
    CRect rc;
    button.GetWindowRect(&rc);
    EXPECT_EQ(rc.Width(), 80);

    // A z-order change is no resize: nobody hears of it.
    button.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(child.seen.size(), 1u);

    AfxGetApp()->m_pMainWnd = previousMain;
    main.DestroyWindow();
}

TEST_F(OXBitmapButtonTest, FitSizeAndLayoutWithoutCaptionOrImages)
{
    COXBitmapButton button;
    MakeButton(button, "", 1500, BS_OWNERDRAW);
    // With no caption and no image there is still a minimum size of 6 by 6.
    EXPECT_EQ(button.ComputeFitSize(), CSize(6, 6));
    CRect rcImage, rcText;
    // The area is smaller than the 6 by 6 fit size, so the checks make sure that the image
    // rectangle does not get a negative width or height. A null DC will do here, where there is no
    // caption.
    button.CalcLayout(nullptr, CRect(0, 0, 4, 4), 0, rcImage, rcText);
    EXPECT_TRUE(rcText.IsRectEmpty());
    EXPECT_GE(rcImage.Width(), 0);
    EXPECT_GE(rcImage.Height(), 0);
    // -1 stands for no image.
    EXPECT_EQ(button.GetImageIndex(0), -1);
}

// A button without BS_OWNERDRAW refuses the flat look. In own enable mode the button keeps its
// enabled state itself, so IsButtonEnabled can be false while the window still counts as enabled.
TEST_F(OXBitmapButtonTest, LooksNeedOwnerDrawAndOwnEnableModeKeepsTheWindowEnabled)
{
    COXBitmapButton plain, drawn;
    MakeButton(plain, "Plain", 1600);
    MakeButton(drawn, "Drawn", 1601, BS_OWNERDRAW);
    EXPECT_FALSE(plain.SetFlatLook(TRUE));
    EXPECT_TRUE(drawn.SetFlatLook(TRUE));
    EXPECT_TRUE(drawn.IsFlatLook());

    // The transparent look's cursors are not among the resources.
    drawn.SetTransparentLook(TRUE);
    EXPECT_TRUE(drawn.IsOwnEnableMode());
    // Both EnableWindow results match the button's state before the call: TRUE when an enabled
    // button is turned off, FALSE when a disabled one is turned on. The Win32 function of that
    // name reports whether the window was disabled.
    EXPECT_TRUE(drawn.EnableWindow(FALSE));
    EXPECT_FALSE(drawn.IsButtonEnabled());
    EXPECT_TRUE(drawn.IsWindowEnabled());
    EXPECT_FALSE(drawn.EnableWindow(TRUE));
    EXPECT_TRUE(drawn.IsButtonEnabled());
}

TEST_F(OXBitmapButtonTest, BitmapGivesNormalGrayAndDisabledImages)
{
    COXBitmapButton button;
    MakeButton(button, "Pic", 1700, BS_OWNERDRAW);
    EXPECT_FALSE(button.LoadFromBitmap(4242, FALSE));
    // A failed load leaves the button without an image.
    EXPECT_EQ(button.GetImageIndex(0), -1);
    ASSERT_TRUE(button.LoadFromBitmap(IDB_SPLASH, FALSE, RGB(255, 0, 255)));
    // Index 0 is the normal image, 1 the gray copy and 2 the disabled one. The flat look shows the
    // gray copy at rest and returns to the normal image while the button is pressed.
    EXPECT_EQ(button.GetImages().GetImageCount(), 3);
    EXPECT_EQ(button.GetImageIndex(0), 0);
    EXPECT_EQ(button.GetImageIndex(ODS_DISABLED), 2);
    button.SetFlatLook(TRUE);
    EXPECT_EQ(button.GetImageIndex(0), 1);
    EXPECT_EQ(button.GetImageIndex(ODS_SELECTED), 0);
}

// The colours an image of the button's list shows when drawn on a
// background (every seventh pixel: enough to see what the image is made of).
std::set<COLORREF> ImageColours(CImageList& images, int nImage, COLORREF background)
{
    int cx = 0, cy = 0;
    images.GetIconSize(&cx, &cy);
    CClientDC screen(nullptr);
    CDC dc;
    CBitmap picture;
    EXPECT_TRUE(dc.CreateCompatibleDC(&screen));
    // Made compatible with the screen and not with dc: a new memory DC holds a one-pixel
    // monochrome bitmap and would give a monochrome picture.
    EXPECT_TRUE(picture.CreateCompatibleBitmap(&screen, cx, cy));
    CBitmap* pOld = dc.SelectObject(&picture);
    // Transparent pixels of the image let this colour through, so the background can turn up in
    // the result.
    dc.FillSolidRect(0, 0, cx, cy, background);
    images.Draw(&dc, nImage, CPoint(0, 0), ILD_NORMAL);
    std::set<COLORREF> colours;
    // i numbers the pixels row by row. At a width of 16 the step visits columns 0, 7 and 14, then
    // 5 and 12 of the next row, so the columns shift from row to row. The mask keeps the three
    // colour bytes.
    for (int i = 0; i < cx * cy; i += 7)
        colours.insert(dc.GetPixel(i % cx, i / cx) & 0xFFFFFF);
    // picture is declared after dc and so destroyed first; it must be out of the DC by then.
    dc.SelectObject(pOld);
    return colours;
}

// The disabled effect draws in the 3-D shadow and highlight colours only.
void ExpectDisabledLook(CImageList& images, int nImage)
{
    // The face colour is also the background for the drawing, so transparent pixels count as
    // allowed.
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const std::set<COLORREF> allowed = {face, ::GetSysColor(COLOR_3DSHADOW), ::GetSysColor(COLOR_3DHILIGHT)};
    const std::set<COLORREF> seen = ImageColours(images, nImage, face);
    for (COLORREF c : seen)
        EXPECT_TRUE(allowed.count(c)) << std::hex << c;
    // Without this an image that draws nothing would pass, as only the face colour would be seen.
    EXPECT_GT(seen.count(::GetSysColor(COLOR_3DSHADOW)), 0u);
}

TEST_F(OXBitmapButtonTest, EightBitBitmapGivesPaletteGrayCopyAndDisabledEffect)
{
    COXBitmapButton button;
    MakeButton(button, "Pic", 1701, BS_OWNERDRAW);
    ASSERT_TRUE(button.LoadFromBitmap(IDB_SPLASH, FALSE));
    ASSERT_EQ(button.GetImages().GetImageCount(), 3);

    // The palette is the resource's colour table.
    CPalette* palette = button.GetPalette();
    ASSERT_NE(palette, nullptr);
    ASSERT_EQ(palette->GetEntryCount(), 256);
    HMODULE module = BrevalResourceModule();
    HRSRC res = ::FindResource(module, MAKEINTRESOURCE(IDB_SPLASH), RT_BITMAP);
    ASSERT_NE(res, nullptr);
    // A bitmap resource has no file header and begins with the 40-byte information header, so the
    // colour table starts at byte 40.
    const auto* dib = static_cast<const BYTE*>(::LockResource(::LoadResource(module, res)));
    std::vector<PALETTEENTRY> entries(256);
    palette->GetPaletteEntries(0, 256, entries.data());
    // Steps of 17 check 16 entries, the first and the last (15 * 17 = 255) among them.
    for (int i = 0; i < 256; i += 17) {
        // Table entries are four bytes in the order blue, green, red, unused; entry 17 starts at
        // 40 + 68 = 108.
        const BYTE* q = dib + 40 + 4 * i;
        EXPECT_EQ(entries[static_cast<size_t>(i)].peRed, q[2]) << i;
        EXPECT_EQ(entries[static_cast<size_t>(i)].peGreen, q[1]) << i;
        EXPECT_EQ(entries[static_cast<size_t>(i)].peBlue, q[0]) << i;
    }
    // The gray copy holds the four gray levels only.
    const std::set<COLORREF> levels = {RGB(0, 0, 0), RGB(128, 128, 128), RGB(192, 192, 192), RGB(255, 255, 255)};
    // The background is none of the four levels, so a transparent pixel in the gray copy would
    // fail the test as well.
    for (COLORREF c : ImageColours(button.GetImages(), 1, RGB(1, 2, 3)))
        EXPECT_TRUE(levels.count(c)) << std::hex << c;
    ExpectDisabledLook(button.GetImages(), 2);

    // The palette messages realise it.
    EXPECT_EQ(button.SendMessage(WM_QUERYNEWPALETTE), TRUE);
}

TEST_F(OXBitmapButtonTest, TrueColourBitmapHasNoPaletteAndNoGrayCopy)
{
    COXBitmapButton button;
    MakeButton(button, "Bar", 1702, BS_OWNERDRAW);
    ASSERT_TRUE(button.LoadFromBitmap(IDR_MENTORATYPE, FALSE, RGB(192, 192, 192)));
    EXPECT_EQ(button.GetPalette(), nullptr);
    // Just the normal and the disabled image: without a gray copy the disabled one moves up from
    // index 2.
    ASSERT_EQ(button.GetImages().GetImageCount(), 2);
    ExpectDisabledLook(button.GetImages(), 1);
    // The disabled image is index 1: the flat look shows it while the
    // pointer is away, and the disabled state falls back to image 0.
    EXPECT_EQ(button.GetImageIndex(ODS_DISABLED), 0);
    button.SetFlatLook(TRUE);
    EXPECT_EQ(button.GetImageIndex(0), 1);
}

TEST_F(OXBitmapButtonTest, IconKeepsItsOwnSizeAndGetsTheDisabledEffect)
{
    COXBitmapButton button;
    MakeButton(button, "Icon", 1703, BS_OWNERDRAW);
    // A number with no icon behind it makes the load fail.
    EXPECT_FALSE(button.LoadFromIcon(4243, FALSE));
    ASSERT_TRUE(button.LoadFromIcon(IDI_FEATURE_ITEM, FALSE));
    int cx = 0, cy = 0;
    button.GetImages().GetIconSize(&cx, &cy);
    EXPECT_EQ(cx, 16); // the icon's own size, not a fixed 32 by 32
    EXPECT_EQ(cy, 16);
    // 32 bits per pixel: no palette and no gray copy.
    EXPECT_EQ(button.GetPalette(), nullptr);
    ASSERT_EQ(button.GetImages().GetImageCount(), 2);
    ExpectDisabledLook(button.GetImages(), 1);
}

} // namespace
