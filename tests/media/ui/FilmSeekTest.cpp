// A click on a film's play bar shows the picture due at the place clicked,
// counted from the film's first picture, for MPEG program streams whose
// clock starts before their first picture (a video CD film: its demuxer
// landed a seek on the next key picture, after the start's offset was
// added once more) and for one whose packs give the player no length (its
// bar stood still and its seeks did nothing). The films show their own
// picture numbers (tests/media/data/make_seek_films.sh); the times of
// their pictures are ffprobe's (seek-frames.txt).
#include "media/MciWndBase.h"
#include "tests/media/ui/MediaTestSupport.h"
#include "tests/support/ModalScript.h"
#include "tests/support/WindowPixels.h"

#include "platform/ui/SimulatedInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

using mediatest::Fixture;
using mediatest::DuePicture;
using mediatest::Digit;
using mediatest::RunUntil;

namespace {

// The number the picture shown carries in its strip; -1 without one.
int ShownNumber(platform::MediaDevice* device)
{
    COLORREF units = 0, tens = 0;
    if (!device || !device->FramePixel(88, 276, units) || !device->FramePixel(264, 276, tens))
        return -1;
    if (Digit(units) < 0 || Digit(tens) < 0)
        return -1;
    return Digit(units) + 10 * Digit(tens);
}

constexpr int kWidth = 352;
constexpr int kHeight = 288 + MCIWND_PLAYBAR_HEIGHT;

struct SeekFilm {
    const char* file;
    long leastLength; // ms
};
const SeekFilm kFilms[] = {{"seek-vcd.mpg", 1900}, {"seek-q3.mpg", 1900}};

class FilmSeek : public ::testing::TestWithParam<SeekFilm> {
protected:
    void SetUp() override
    {
        ASSERT_EQ(wnd.Create(WS_CHILD | WS_VISIBLE | MCIWNDF_SHOWMODE, CRect(0, 0, kWidth, kHeight), &owner), 1);
        ASSERT_EQ(wnd.Open(Fixture(GetParam().file).c_str()), 0);
        ASSERT_NE(wnd.GetDevice(), nullptr);
        times = mediatest::PictureTimes("seek-frames.txt", GetParam().file);
        ASSERT_GE(times.size(), 40u);
    }
    platform::MediaDevice* Device() { return wnd.GetDevice(); }

    testsupport::ModalScript script; // any message box fails the test
    mediatest::OwnerWnd owner;
    CMciWndBase wnd;
    std::vector<double> times;
};

// At rest the film shows its first picture and stands at its start; its
// length is that of its pictures.
TEST_P(FilmSeek, AtRestShowsItsFirstPicture)
{
    EXPECT_EQ(Device()->GetPosition(), 0);
    EXPECT_EQ(ShownNumber(Device()), 0);
    const long length = std::lround((times.back() - times.front()) * 1000) + 40;
    EXPECT_GE(Device()->GetLength(), GetParam().leastLength);
    EXPECT_LE(std::abs(Device()->GetLength() - length), 60) << "ffprobe's pictures span " << length << " ms";
}

// Clicks along the stopped bar, forward and back: each shows the picture
// due where the bar says, and the bar stands there.
TEST_P(FilmSeek, AClickOnTheBarShowsThePictureDueThere)
{
    const int y = kHeight - MCIWND_PLAYBAR_HEIGHT / 2;
    long before = -1;
    for (int x : {60, 90, 150, 200, 240, 110, 45}) {
        SCOPED_TRACE(testing::Message() << "a click at x = " << x);
        platform::SimulateMouseButton(wnd.GetSafeHwnd(), WM_LBUTTONDOWN, POINT{x, y});
        platform::SimulateMouseButton(wnd.GetSafeHwnd(), WM_LBUTTONUP, POINT{x, y});
        const long at = Device()->GetPosition();
        EXPECT_NE(at, before) << "the bar did not move";
        EXPECT_GT(at, 0);
        EXPECT_LT(at, Device()->GetLength());
        before = at;
        const int due = DuePicture(times, at);
        RunUntil([&] { return ShownNumber(Device()) == due; }, 5000);
        mediatest::RunFor(100); // no later picture replaces it
        EXPECT_EQ(ShownNumber(Device()), due) << "at " << at << " ms, picture " << due << " is due ("
                                              << times[size_t(due)] << " s by ffprobe)";
        EXPECT_EQ(Device()->GetPosition(), at);
        EXPECT_EQ(Device()->GetMode(), MCI_MODE_STOP);
    }
}

// While it plays, its position and its pictures move on together; after
// a seek it plays on from the picture sought.
TEST_P(FilmSeek, TheBarFollowsThePlay)
{
    ASSERT_EQ(wnd.Play(), 0);
    ASSERT_TRUE(RunUntil([&] { return Device()->GetPosition() >= 400; }, 30000)) << "the bar stood still";
    const long early = Device()->GetPosition();
    ASSERT_TRUE(RunUntil([&] { return Device()->GetPosition() >= early + 400; }, 30000));
    EXPECT_TRUE(RunUntil([&] { return ShownNumber(Device()) > 10; }, 30000)) << "the pictures stood still";
    ASSERT_TRUE(RunUntil([&] { return wnd.GetMode() != int(MCI_MODE_PLAY); }, 30000));
    EXPECT_EQ(Device()->GetPosition(), Device()->GetLength());
    // Sought back to a place, then played from there.
    ASSERT_EQ(Device()->Seek(500), 0u);
    RunUntil([&] { return ShownNumber(Device()) == DuePicture(times, 500); }, 30000);
    EXPECT_EQ(ShownNumber(Device()), DuePicture(times, 500));
    ASSERT_EQ(wnd.Play(), 0);
    ASSERT_TRUE(RunUntil([&] { return ShownNumber(Device()) > DuePicture(times, 500) + 2; }, 30000));
    EXPECT_GE(Device()->GetPosition(), 500);
    ASSERT_TRUE(RunUntil([&] { return wnd.GetMode() != int(MCI_MODE_PLAY); }, 30000));
    EXPECT_EQ(Device()->GetPosition(), Device()->GetLength());
    // Played again from its end: from its start, through to its end.
    ASSERT_EQ(wnd.Play(), 0);
    ASSERT_TRUE(RunUntil([&] { return wnd.GetMode() != int(MCI_MODE_PLAY) || ShownNumber(Device()) < 20; }, 30000));
    EXPECT_EQ(wnd.GetMode(), int(MCI_MODE_PLAY)) << "the film ended at once";
    ASSERT_TRUE(RunUntil([&] { return Device()->GetPosition() >= 800; }, 30000)) << "the bar stood still";
    ASSERT_TRUE(RunUntil([&] { return wnd.GetMode() != int(MCI_MODE_PLAY); }, 30000));
    EXPECT_EQ(ShownNumber(Device()), int(times.size()) - 1);
}

INSTANTIATE_TEST_SUITE_P(Films, FilmSeek, ::testing::ValuesIn(kFilms),
                         [](const ::testing::TestParamInfo<SeekFilm>& info) {
                             return std::string(info.param.file).substr(5, std::string(info.param.file).size() - 9);
                         });

// A tall narrow film in a window wider than its shape allows (as a film
// narrower than its play bar is placed) is drawn at its own shape, black
// beside it. (Its picture filled the width, 3.75 times too wide.)
TEST(FilmShape, ANarrowFilmKeepsItsShape)
{
    testsupport::ModalScript script;
    mediatest::OwnerWnd owner;
    CMciWndBase wnd;
    const int width = MCIWND_MIN_PLAYBAR_WIDTH, pictureHeight = 574;
    ASSERT_EQ(wnd.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, width, pictureHeight + MCIWND_PLAYBAR_HEIGHT), &owner), 1);
    ASSERT_EQ(wnd.Open(Fixture("tall-64x640.avi").c_str()), 0);
    ASSERT_NE(wnd.GetDevice(), nullptr);
    const testpixels::WindowPixels pixels = testpixels::DrawnPixels(wnd, width, pictureHeight);
    ASSERT_FALSE(pixels.Empty());
    // 64 x 640 scaled to 574 high: 57 wide, centred.
    const int filmWidth = 57, left = (width - filmWidth) / 2;
    auto hue = [&](int x, int y) {
        const COLORREF c = pixels.At(x, y);
        if (GetRValue(c) > 150 && GetBValue(c) < 100)
            return 'R';
        if (GetBValue(c) > 150 && GetRValue(c) < 100)
            return 'B';
        if (GetRValue(c) < 40 && GetGValue(c) < 40 && GetBValue(c) < 40)
            return 'k';
        return '?';
    };
    for (int y : {20, 200, 400, 550}) {
        SCOPED_TRACE(testing::Message() << "row " << y);
        const char film = y < pictureHeight / 2 ? 'R' : 'B';
        EXPECT_EQ(hue(width / 2, y), film);
        EXPECT_EQ(hue(left + 3, y), film);
        EXPECT_EQ(hue(left + filmWidth - 4, y), film);
        EXPECT_EQ(hue(left - 4, y), 'k') << "the film is drawn wider than its shape";
        EXPECT_EQ(hue(left + filmWidth + 3, y), 'k') << "the film is drawn wider than its shape";
        EXPECT_EQ(hue(5, y), 'k');
        EXPECT_EQ(hue(width - 5, y), 'k');
    }
}

} // namespace
