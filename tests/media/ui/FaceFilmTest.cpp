// Buttons with a video face: the film sits in the face's picture area, plays
// while the button can be pressed and stops while it is disabled, and a
// click on the film clicks the button; without a film maker the button
// keeps its text face.
#include "media/FaceFilm.h"
#include "platform/ui/SimulatedInput.h"
#include "tests/media/ui/MediaTestSupport.h"

#include <gtest/gtest.h>

using mediatest::Fixture;
using mediatest::RunUntil;

namespace {

constexpr UINT kButtonId = 6001;
constexpr DWORD kVideoFace = TBF_PICTURE | TBF_VIDEO | TBF_BITMAP | TBF_FIXED_LAYOUT | TBF_BORDER_NORMAL;

// The page under the button: counts the button's clicks.
class PageWnd : public CWnd {
public:
    PageWnd() { CreateEx(0, nullptr, "Page", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr); }
    ~PageWnd() override { DestroyWindow(); }
    int clicks = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND && LOWORD(wParam) == kButtonId && HIWORD(wParam) == BN_CLICKED)
            ++clicks;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The program's film maker for the life of the object.
class FilmMaker {
public:
    FilmMaker() : m_previous(CTrackingButton::SetFaceFilmMaker(&CFaceFilmWnd::Make)) {}
    ~FilmMaker() { CTrackingButton::SetFaceFilmMaker(m_previous); }

private:
    CTrackingButton::FaceFilmMaker m_previous;
};

class VideoFace : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(button.Create("&Film", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(20, 20, 200, 150), &page,
                                  kButtonId));
    }
    CFaceFilmWnd* Film() { return dynamic_cast<CFaceFilmWnd*>(button.GetFaceFilm()); }
    CRect FilmRect()
    {
        CRect rc;
        Film()->GetWindow().GetWindowRect(&rc);
        button.ScreenToClient(&rc);
        return rc;
    }

    mediatest::SilentAudio silent;
    FilmMaker maker;
    PageWnd page;
    CTrackingButton button{FALSE, kVideoFace};
};

TEST_F(VideoFace, PlaysInThePictureAreaWhileTheButtonIsEnabled)
{
    ASSERT_TRUE(button.LoadFace(Fixture("rgb.mov").c_str(), 180, 130));
    ASSERT_NE(Film(), nullptr);
    // Opened at its start, repeating, waiting for the first paint.
    EXPECT_EQ(Film()->GetWindow().GetRepeat(), 1);
    EXPECT_FALSE(Film()->IsPlaying());
    button.UpdateWindow();
    // Inset by 4 at left and top and pulled in by 8 at right and bottom.
    EXPECT_EQ(FilmRect(), CRect(6, 6, 6 + 168, 6 + 118));
    EXPECT_TRUE(Film()->IsPlaying());
    // A repeating film keeps playing past its end.
    EXPECT_TRUE(RunUntil([&] { return Film()->GetWindow().GetPosition() > 10; }, 4000));
    mediatest::RunFor(800);
    EXPECT_TRUE(Film()->IsPlaying());

    // Disabled, it stops; enabled again, it plays.
    button.EnableWindow(FALSE);
    button.UpdateWindow();
    EXPECT_FALSE(Film()->IsPlaying());
    button.EnableWindow(TRUE);
    button.UpdateWindow();
    EXPECT_TRUE(Film()->IsPlaying());

    // Another face file replaces the film; closing the button deletes it.
    ASSERT_TRUE(button.LoadFace(Fixture("rgb-sound.avi").c_str(), 180, 130));
    ASSERT_NE(Film(), nullptr);
    button.SendMessage(WM_CLOSE);
    EXPECT_EQ(button.GetFaceFilm(), nullptr);
}

TEST_F(VideoFace, AClickOnTheFilmClicksTheButton)
{
    ASSERT_TRUE(button.LoadFace(Fixture("rgb.mov").c_str(), 180, 130));
    button.UpdateWindow();
    HWND film = Film()->GetWindow().GetSafeHwnd();
    platform::SimulateMouseButton(film, WM_LBUTTONDOWN, POINT{20, 20});
    platform::SimulateMouseButton(film, WM_LBUTTONUP, POINT{20, 20});
    EXPECT_TRUE(RunUntil([&] { return page.clicks > 0; }, 2000));
    EXPECT_EQ(page.clicks, 1);
}

TEST_F(VideoFace, WithoutAFilmTheTextFaceStays)
{
    // No maker in the program, or a face file that is no film.
    CTrackingButton::FaceFilmMaker none;
    CTrackingButton::FaceFilmMaker saved = CTrackingButton::SetFaceFilmMaker(none);
    EXPECT_FALSE(button.LoadFace(Fixture("rgb.mov").c_str(), 180, 130));
    EXPECT_EQ(button.GetFaceFilm(), nullptr);
    CTrackingButton::SetFaceFilmMaker(saved);
    {
        CTrackingButton plain(FALSE, kVideoFace);
        EXPECT_FALSE(plain.LoadFace(Fixture("rgb.mov").c_str(), 180, 130)); // no window yet
    }
    EXPECT_FALSE(button.LoadFace(CString(), 180, 130));
    EXPECT_EQ(button.GetFaceFilm(), nullptr);
}

} // namespace
