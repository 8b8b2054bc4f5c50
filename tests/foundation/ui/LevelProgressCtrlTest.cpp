#include "foundation/ui/LevelProgressCtrl.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/Wnd.h"

#include <gtest/gtest.h>

namespace {

class LevelProgressCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::EnsureGuiApplication();
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "progress-parent", WS_POPUP, 0, 0, 300, 100, nullptr, nullptr));
        // 204 pixels wide: the painted bar is 200 pixels, one per half percent.
        ASSERT_TRUE(m_bar.Create(WS_CHILD | WS_VISIBLE | PBS_SMOOTH, CRect(0, 0, 204, 20), &m_parent, 801));
        m_bar.SetRange(0, 100);
        m_bar.SetBarColor(RGB(0, 0, 128));
        m_bar.SetTextColor(RGB(255, 255, 255));
    }
    void TearDown() override { m_parent.DestroyWindow(); }

    CWnd m_parent;
    CLevelProgressCtrl m_bar;
};

TEST_F(LevelProgressCtrlTest, FallAfterRiseHoldsPeakUntilTimerOrReached)
{
    m_bar.SetPos(80);
    EXPECT_EQ(m_bar.GetHoldPos(), -1);
    EXPECT_EQ(m_bar.SetPos(30), 80);
    EXPECT_EQ(m_bar.GetHoldPos(), 80);
    EXPECT_EQ(m_bar.GetPercent(), 30);

    // The hold timer firing drops the peak.
    m_bar.SendMessage(WM_TIMER, CLevelProgressCtrl::HOLD_TIMER_ID, 0);
    EXPECT_EQ(m_bar.GetHoldPos(), -1);

    // Rising again and reaching the held peak drops it at once.
    m_bar.SetPos(90);
    m_bar.SetPos(40);
    EXPECT_EQ(m_bar.GetHoldPos(), 90);
    m_bar.SetPos(90);
    EXPECT_EQ(m_bar.GetHoldPos(), -1);
}

TEST_F(LevelProgressCtrlTest, NoHoldForZeroFallsNegativeOrSwitchedOff)
{
    m_bar.SetPos(70);
    m_bar.SetPos(0);
    EXPECT_EQ(m_bar.GetHoldPos(), -1);

    // A second fall without a rise in between holds nothing new.
    m_bar.SetPos(60);
    m_bar.SetPos(50);
    EXPECT_EQ(m_bar.GetHoldPos(), 60);
    m_bar.SendMessage(WM_TIMER, 1, 0);
    m_bar.SetPos(40);
    EXPECT_EQ(m_bar.GetHoldPos(), -1);

    // A negative position goes to the control and changes nothing stored.
    m_bar.SetPos(-5);
    EXPECT_EQ(m_bar.GetStoredPos(), 40);

    m_bar.SetHoldTime(0);
    m_bar.SetPos(90);
    m_bar.SetPos(10);
    EXPECT_EQ(m_bar.GetHoldPos(), -1);
}

TEST_F(LevelProgressCtrlTest, PaintsFillMarkerAndPercentage)
{
    m_bar.SetPos(80);
    m_bar.SetPos(30);

    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateBitmap(204, 20, 1, 32, nullptr));
    CBitmap* pOld = dc.SelectObject(&bmp);
    dc.FillSolidRect(0, 0, 204, 20, RGB(255, 0, 0));
    m_bar.ShowText(0);
    m_bar.PaintBar(&dc);

    // Margins stay unpainted; position 30 fills 60 pixels from x = 2.
    EXPECT_EQ(dc.GetPixel(0, 10), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(3, 0), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(2, 10), RGB(0, 0, 128));
    EXPECT_EQ(dc.GetPixel(61, 10), RGB(0, 0, 128));
    EXPECT_EQ(dc.GetPixel(62, 10), RGB(128, 128, 128));
    // The held peak at 80: a 10-pixel marker from x = 150 to 160.
    EXPECT_EQ(dc.GetPixel(149, 10), RGB(128, 128, 128));
    EXPECT_EQ(dc.GetPixel(150, 10), RGB(0, 0, 128));
    EXPECT_EQ(dc.GetPixel(159, 10), RGB(0, 0, 128));
    EXPECT_EQ(dc.GetPixel(160, 10), RGB(128, 128, 128));
    dc.SelectObject(pOld);
}

TEST_F(LevelProgressCtrlTest, TheWindowShowsItsOwnPainting)
{
    m_bar.ShowText(0);
    m_bar.SetPos(30);
    m_parent.ShowWindow(SW_SHOW);
    // On screen the bar is the class's drawing, not the stock progress bar.
    EXPECT_EQ(platform::ShownPixel(m_bar.GetSafeHwnd(), POINT{10, 10}), RGB(0, 0, 128));
    EXPECT_EQ(platform::ShownPixel(m_bar.GetSafeHwnd(), POINT{100, 10}), RGB(128, 128, 128));
}

} // namespace
