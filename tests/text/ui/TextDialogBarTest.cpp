// The rich-text bar: its text window 10 pixels inside, the frame rectangle,
// transparency, the static controls' brush and read-only on an empty
// WM_COPYDATA; the text-control holder and its host window.
#include "platform/gdi/Gdi.h"
#include "platform/resources/EmbeddedFiles.h"
#include "platform/resources/Resources.h"
#include "platform/richtext/TerKit.h"
#include "text/TXWnd.h"
#include "text/TextDialogBar.h"
#include "text/TxLibrary.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Template 400 is the one MakeBar creates the bar from, and its label 1018 is the static control
// whose brush is tested.
const char* const kScript = R"(
400 DIALOG 0, 0, 200, 80
STYLE WS_CHILD
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "Label", 1018, 4, 4, 40, 8
END
)";

// Opens the bar's handlers to the test.
class ProbeBar : public CTextDialogBar {
public:
    using CTextDialogBar::OnCopyData;
    using CTextDialogBar::OnCtlColor;
};

// Gives each test a visible host window and the script's dialog template; the bar itself is left
// to MakeBar, so that a test can choose its transparency.
class TextDialogBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before MakeBar, which looks up template 400.
        platform::SetResourceScriptForTesting(kScript);
        ASSERT_TRUE(TerStaticInit(nullptr, 0, 0));
        ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr));
        // A child window counts as visible only if its parents are, so the visibility check on the
        // text window needs the host shown.
        host.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        // The bar goes first: destroying the host would take the bar's window away while its
        // object still existed.
        bar.reset();
        host.DestroyWindow();
        RegisterEmbeddedResources();
        platform::SetResourceScriptForTesting("");
    }
    void MakeBar(BOOL transparent)
    {
        bar = std::make_unique<ProbeBar>();
        // Set before Create, because the transparent window style is expected on the bar as soon
        // as it has been created.
        bar->m_bTransparent = transparent;
        ASSERT_TRUE(bar->Create(&host, 400, WS_VISIBLE | CBRS_TOP, 0xE810));
    }
    CRect TextRect()
    {
        // GetWindowRect answers in screen coordinates; the conversion makes the result comparable
        // with the bar's own client area.
        CRect rc;
        bar->GetTextWindow().GetWindowRect(&rc);
        bar->ScreenToClient(&rc);
        return rc;
    }
    // Declared before the bar, so that the bar is destroyed first even without TearDown.
    CWnd host;
    std::unique_ptr<ProbeBar> bar;
};

TEST_F(TextDialogBarTest, TheTextWindowStaysTenPixelsInsideTheBar)
{
    MakeBar(FALSE);
    EXPECT_EQ(bar->m_rcTracker, CRect(0, 0, 200, 115));
    EXPECT_EQ(bar->m_nTrackerStyle, 10u) << "dotted, resized from inside";
    EXPECT_GT(bar->m_nTrackerHandleSize, 0);
    CTer& ter = bar->GetTextWindow();
    ASSERT_TRUE(ter.GetSafeHwnd());
    EXPECT_EQ(bar->GetDlgItem(7000), &ter);
    EXPECT_TRUE(ter.IsWindowVisible());
    EXPECT_FALSE(bar->GetExStyle() & WS_EX_TRANSPARENT);

    // For a bar of 300 by 120 the frame lies one pixel inside, ending at 299 and 119, and the text
    // ten pixels inside, ending at 290 and 110.
    bar->MoveWindow(0, 0, 300, 120);
    EXPECT_EQ(bar->m_rcFrame, CRect(1, 1, 299, 119));
    EXPECT_EQ(TextRect(), CRect(10, 10, 290, 110));
}

TEST_F(TextDialogBarTest, StaticControlsTakeTheBarsBrushOrNoneWhenTransparent)
{
    MakeBar(FALSE);
    CWnd* label = bar->GetDlgItem(1018);
    ASSERT_NE(label, nullptr);
    CDC* dc = label->GetDC();
    bar->SetBrushColor(RGB(0, 0, 255));
    HBRUSH opaque = bar->OnCtlColor(dc, label, CTLCOLOR_STATIC);
    EXPECT_NE(opaque, nullptr);
    EXPECT_NE(opaque, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    // The flag is changed on a live bar: the handler is expected to consult it on each call, not
    // just at creation.
    bar->m_bTransparent = TRUE;
    EXPECT_EQ(bar->OnCtlColor(dc, label, CTLCOLOR_STATIC), static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    label->ReleaseDC(dc);

    // The window style is checked on a fresh bar that had the flag set before it was created.
    bar.reset();
    MakeBar(TRUE);
    EXPECT_TRUE(bar->GetExStyle() & WS_EX_TRANSPARENT);
}

TEST_F(TextDialogBarTest, CopyDataWithoutDataMakesTheTextReadOnly)
{
    MakeBar(FALSE);
    HWND text = bar->GetTextWindow().GetSafeHwnd();
    // Command 648 serves as the probe for read-only: it is enabled while the text can be edited
    // and must not be afterwards.
    EXPECT_EQ(GetTerCommandEnable(text, 648), TERCMD_ENABLED);
    char payload[] = "x";
    // The size is 2, the letter and its terminator. Both messages carry the same first value, so
    // only the size and pointer tell them apart.
    COPYDATASTRUCT with{1, sizeof payload, payload};
    bar->OnCopyData(nullptr, &with);
    EXPECT_EQ(GetTerCommandEnable(text, 648), TERCMD_ENABLED) << "data leaves the text editable";
    COPYDATASTRUCT without{1, 0, nullptr};
    EXPECT_TRUE(bar->OnCopyData(nullptr, &without));
    EXPECT_NE(GetTerCommandEnable(text, 648), TERCMD_ENABLED);
}

TEST(TxLibraryTest, WithoutTheOutsideLibraryEveryQueryReportsItMissing)
{
    CTxLibrary& holder = CTxLibrary::Get();
    EXPECT_EQ(&holder, &CTxLibrary::Get()) << "one holder per process";
    EXPECT_EQ(holder.GetVersion(), 0);
    EXPECT_EQ(holder.GetToolsVersion(), 0);
    EXPECT_EQ(holder.GetErrorCode(), 0xFFFF);
    const CRect rc(0, 0, 100, 20);
    EXPECT_EQ(holder.CreateTextControl(nullptr, 1, rc), nullptr);
    EXPECT_EQ(holder.CreateRulerControl(nullptr, 2, rc), nullptr);
    EXPECT_EQ(holder.CreateButtonBarControl(nullptr, 3, rc), nullptr);
    // Asked after the three attempts to create a control, so a failed attempt must not leave a
    // library marked as loaded.
    EXPECT_FALSE(holder.IsTextLibraryLoaded());
    EXPECT_FALSE(holder.IsToolsLibraryLoaded());
}

TEST(TxLibraryTest, TheHostWindowIsMadeByItsRunTimeClass)
{
    // CreateObject makes only the C++ object, with no window behind it, and the caller owns it;
    // hence the delete at the end.
    CObject* made = RUNTIME_CLASS(CTXWnd)->CreateObject();
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetRuntimeClass()->m_lpszClassName, "CTXWnd");
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CWnd)));
    delete made;
}

} // namespace
