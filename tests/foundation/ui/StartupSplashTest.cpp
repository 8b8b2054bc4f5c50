/*
 * Drives the startup splash over an 800 x 600 frame window and checks when it appears, its size
 * and style, and what closes it. CStartupSplash is reached through static calls that share one
 * current splash and one enabled state, so both outlive a test and TearDown has to reset them. The
 * order is EnableSplash(TRUE), then ShowSplash; GetCurrentSplash then gives the window until its
 * timer message or a press handed to FilterAppMessage closes it.
 */
#include "foundation/ui/StartupSplash.h"

#include "platform/gdi/GuiInit.h"
#include "platform/resources/EmbeddedFiles.h"

#include <gtest/gtest.h>

namespace {

class StartupSplashTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::EnsureGuiApplication();
        RegisterEmbeddedResources();
    }
    void SetUp() override
    {
        ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "frame", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr));
    }
    void TearDown() override
    {
        // The splash goes first, while the frame it was shown over still exists. Showing is then
        // switched off again, which DisabledShowsNothing relies on, as it does not set this
        // itself.
        if (CStartupSplash* pSplash = CStartupSplash::GetCurrentSplash())
            pSplash->HideSplash();
        CStartupSplash::EnableSplash(FALSE);
        m_frame.DestroyWindow();
    }
    // Builds a message addressed to the frame, with all other fields zero; nothing is posted or
    // sent.
    MSG Message(UINT message)
    {
        MSG msg{};
        msg.hwnd = m_frame.GetSafeHwnd();
        msg.message = message;
        return msg;
    }
    CWnd m_frame;
};

TEST_F(StartupSplashTest, DisabledShowsNothing)
{
    CStartupSplash::ShowSplash(&m_frame);
    EXPECT_EQ(CStartupSplash::GetCurrentSplash(), nullptr);
    const MSG msg = Message(WM_LBUTTONDOWN);
    EXPECT_FALSE(CStartupSplash::FilterAppMessage(&msg));
}

TEST_F(StartupSplashTest, ShownOnceWithThePicturesSizeAndNoFrame)
{
    CStartupSplash::EnableSplash(TRUE);
    CStartupSplash::ShowSplash(&m_frame);
    CStartupSplash* pSplash = CStartupSplash::GetCurrentSplash();
    ASSERT_NE(pSplash, nullptr);
    CRect rect;
    pSplash->GetWindowRect(&rect);
    EXPECT_EQ(rect.Width(), pSplash->GetPictureBounds().Width());
    EXPECT_EQ(rect.Height(), pSplash->GetPictureBounds().Height());
    EXPECT_GT(rect.Width(), 0);
    // A caption or border would add to the window's rectangle, which has to match the picture
    // exactly.
    EXPECT_EQ(pSplash->GetStyle() & (WS_CAPTION | WS_BORDER | WS_THICKFRAME), 0u);
    EXPECT_TRUE(pSplash->GetStyle() & WS_POPUP);

    // A second request while it exists makes no second window.
    CStartupSplash::ShowSplash(&m_frame);
    EXPECT_EQ(CStartupSplash::GetCurrentSplash(), pSplash);
}

TEST_F(StartupSplashTest, TimerClosesIt)
{
    CStartupSplash::EnableSplash(TRUE);
    CStartupSplash::ShowSplash(&m_frame);
    CStartupSplash* pSplash = CStartupSplash::GetCurrentSplash();
    ASSERT_NE(pSplash, nullptr);
    // SendMessage returns only after the message has been handled, so the result can be checked at
    // once. The old pointer is not used again after this.
    pSplash->SendMessage(WM_TIMER, CStartupSplash::TIMER_ID, 0);
    EXPECT_EQ(CStartupSplash::GetCurrentSplash(), nullptr);

    // Gone for good until the application asks again.
    const MSG msg = Message(WM_KEYDOWN);
    EXPECT_FALSE(CStartupSplash::FilterAppMessage(&msg));
    // No new EnableSplash is needed: closing by the timer leaves showing enabled.
    CStartupSplash::ShowSplash(&m_frame);
    EXPECT_NE(CStartupSplash::GetCurrentSplash(), nullptr);
}

TEST_F(StartupSplashTest, PressesCloseAndAreConsumedOtherMessagesPass)
{
    CStartupSplash::EnableSplash(TRUE);
    const UINT passing[] = {WM_MOUSEMOVE, WM_KEYUP, WM_LBUTTONUP, WM_CHAR, WM_TIMER, WM_PAINT};
    const UINT closing[] = {0x100, 0x104, 0x201, 0x204, 0x207, 0xA1, 0xA4, 0xA7};
    for (UINT message : closing) {
        // Each closing message ends the splash, so every round needs a new one.
        CStartupSplash::ShowSplash(&m_frame);
        ASSERT_NE(CStartupSplash::GetCurrentSplash(), nullptr);
        // These are tried while the splash is up, and the check after the loop shows that none
        // closed it. WM_TIMER is among them because here it is addressed to the frame, not sent to
        // the splash.
        for (UINT other : passing) {
            const MSG msg = Message(other);
            EXPECT_FALSE(CStartupSplash::FilterAppMessage(&msg)) << other;
        }
        ASSERT_NE(CStartupSplash::GetCurrentSplash(), nullptr);
        const MSG msg = Message(message);
        EXPECT_TRUE(CStartupSplash::FilterAppMessage(&msg)) << message;
        EXPECT_EQ(CStartupSplash::GetCurrentSplash(), nullptr) << message;
    }
}

} // namespace
