/*
 * Tests a dialog bar inside a real frame window: how it keeps its rectangle in a data record and
 * how it answers a position change. The fixture supplies a small resource script and a shown frame
 * for each test. StoreRect writes the bar's place into m_DataChunk, and RestoreBar on another bar
 * with a copy of that record applies it, so the record is the only link between the two bars.
 */
#include "store/ui/AppDialogBar.h"

#include "platform/gdi/GuiInit.h"
#include "platform/resources/EmbeddedFiles.h"
#include "platform/resources/Resources.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/Messages.h"

#include <gtest/gtest.h>

namespace {

const char* const kScript = R"(
STRINGTABLE
BEGIN
    300 "Bar test"
END

400 DIALOG 0, 0, 80, 20
STYLE WS_CHILD
FONT 8, "MS Sans Serif"
BEGIN
    PUSHBUTTON      "Go", 936, 4, 4, 40, 12
END
)";

class AppDialogBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The script must be in place before LoadFrame, which looks up resource 300 in it.
        platform::EnsureGuiApplication();
        platform::SetResourceScriptForTesting(kScript);
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->LoadFrame(300));
        frame->MoveWindow(0, 0, 500, 300);
        frame->ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        // The window goes first, while its resources are still set; then the program's own
        // resources are put back for later tests.
        frame->DestroyWindow();
        RegisterEmbeddedResources();
        platform::SetResourceScriptForTesting("");
    }

    CFrameWnd* frame = nullptr;
};

TEST_F(AppDialogBarTest, RectangleRoundTripsThroughItsRecord)
{
    CAppDialogBar bar;
    CRect rect;
    bar.GetStoredRect(rect);
    // With nothing stored yet, the record yields this default rectangle.
    EXPECT_EQ(rect, CRect(10, 10, 100, 100));
    EXPECT_FALSE(bar.StoreRect()); // no window yet: nothing to store

    ASSERT_TRUE(bar.Create(frame, 400, WS_CHILD | CBRS_TOP, 0xE805));
    bar.SetWindowPos(nullptr, 20, 30, 120, 40, SWP_NOZORDER);
    ASSERT_TRUE(bar.StoreRect());
    int left = 0, bottom = 0;
    ASSERT_TRUE(bar.m_DataChunk.GetInt(0, left));
    ASSERT_TRUE(bar.m_DataChunk.GetInt(3, bottom));
    EXPECT_EQ(left, 20);
    // The record holds edges, not sizes: top 30 plus height 40 gives bottom 70.
    EXPECT_EQ(bottom, 70);

    // A copy of the record (as settings would keep it) puts a new bar back
    // where the first one was, shown.
    CAppDialogBar again;
    again.m_DataChunk = bar.m_DataChunk;
    bar.DestroyWindow();
    // Created without WS_VISIBLE, so being visible later is the work of RestoreBar.
    ASSERT_TRUE(again.Create(frame, 400, WS_CHILD | CBRS_TOP, 0xE805));
    again.RestoreBar();
    EXPECT_TRUE(again.IsWindowVisible());
    CRect now;
    again.GetWindowRect(&now);
    frame->ScreenToClient(&now);
    EXPECT_EQ(now.Size(), CSize(120, 40));
}

TEST_F(AppDialogBarTest, EveryMoveKeepsItOnTop)
{
    CAppDialogBar bar;
    ASSERT_TRUE(bar.Create(frame, 400, WS_CHILD | WS_VISIBLE | CBRS_TOP, 0xE805));
    // The handler must replace the requested HWND_BOTTOM and also clear SWP_NOZORDER, since with
    // that flag set the new order would be ignored.
    for (UINT flags : {0u, static_cast<UINT>(SWP_NOZORDER)}) {
        WINDOWPOS pos{bar.GetSafeHwnd(), HWND_BOTTOM, 0, 0, 10, 10, flags};
        bar.SendMessage(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
        EXPECT_EQ(pos.hwndInsertAfter, HWND_TOP) << flags;
        EXPECT_EQ(pos.flags & SWP_NOZORDER, 0u) << flags;
    }
}

} // namespace
