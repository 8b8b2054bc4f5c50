// Every click on a film's play bar shows the picture due where the bar then
// stands, one picture either way, across the whole bar and its last pixels,
// stopped and playing, and the film stays open; a click while it plays
// goes on playing from there; Play after a seek to the end plays from the
// start. The films (tests/media/data/make_bar_films.sh) show their own
// picture numbers and are judged by ffprobe's times of their pictures
// (bar-frames.txt): an 8 s video CD, a 10 s MPEG-1 film in groups of 50
// pictures with B-pictures, an MPEG-2 program stream, one whose time stamps
// start at 5 s, one whose stamps jump 3 s, a 2 s film with B-pictures and
// MP2 sound, Motion JPEG in AVI and MPEG-4 in QuickTime. (Clicks in the
// last second closed the film with "cannot be played" or showed a picture
// from seconds before; the late film did not open; the jumping one stood
// on a wrong picture; Play after a seek to the end did nothing.)
#include "media/MciWndBase.h"
#include "tests/media/ui/MediaTestSupport.h"
#include "tests/support/ModalScript.h"

#include "platform/ui/SimulatedInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using mediatest::Fixture;
using mediatest::DuePicture;
using mediatest::Digit;
using mediatest::RunUntil;

namespace {

// The number the picture shown carries in its strip; -1 without one.
int ShownNumber(platform::MediaDevice* device)
{
    int number = 0;
    const int scale[] = {1, 10, 100};
    for (int third = 0; third < 3; ++third) {
        COLORREF c = 0;
        if (!device || !device->FramePixel(58 + 117 * third, 276, c) || Digit(c) < 0)
            return -1;
        number += Digit(c) * scale[third];
    }
    return number;
}

constexpr int kWidth = 352;
constexpr int kHeight = 288 + MCIWND_PLAYBAR_HEIGHT;
constexpr int kBarY = kHeight - MCIWND_PLAYBAR_HEIGHT / 2;
constexpr long kWaitMs = 20000;

const char* const kFilms[] = {"bar-vcd.mpg",   "bar-gop50.mpg",    "bar-mpeg2.vob", "bar-late.mpg",
                              "bar-jump.mpg",  "bar-bframes.mpg", "bar-mjpeg.avi", "bar-mpeg4.mov"};

class FilmBar : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_EQ(wnd.Create(WS_CHILD | WS_VISIBLE | MCIWNDF_SHOWMODE, CRect(0, 0, kWidth, kHeight), &owner), 1);
        ASSERT_EQ(wnd.Open(Fixture(GetParam()).c_str()), 0);
        ASSERT_NE(wnd.GetDevice(), nullptr);
        times = mediatest::PictureTimes("bar-frames.txt", GetParam());
        ASSERT_GE(times.size(), 40u);
    }
    platform::MediaDevice* Device() { return wnd.GetDevice(); }
    void Click(int x)
    {
        platform::SimulateMouseButton(wnd.GetSafeHwnd(), WM_LBUTTONDOWN, POINT{x, kBarY});
        platform::SimulateMouseButton(wnd.GetSafeHwnd(), WM_LBUTTONUP, POINT{x, kBarY});
    }
    // The film's length by ffprobe: its pictures' span and one picture on.
    long ProbedLength() const
    {
        return std::lround((times.back() - times.front()) * 1000 + 1000.0 * (times[1] - times[0]));
    }
    int Last() const { return int(times.size()) - 1; }
    // Waits for the picture due at ms (one either way) and says whether it
    // came; a film that closed shows nothing.
    bool ShowsDue(long ms)
    {
        const int due = DuePicture(times, ms);
        RunUntil([&] { return !Device() || std::abs(ShownNumber(Device()) - due) <= 1; }, kWaitMs);
        return Device() && std::abs(ShownNumber(Device()) - due) <= 1;
    }

    testsupport::ModalScript script; // any message box fails the test
    mediatest::OwnerWnd owner;
    CMciWndBase wnd;
    std::vector<double> times;
};

// At rest the film shows its first picture at the start of its bar, and
// its length is that of its pictures, wherever its time stamps start.
TEST_P(FilmBar, AtRestShowsItsFirstPictureAndItsLength)
{
    EXPECT_EQ(Device()->GetPosition(), 0);
    EXPECT_EQ(ShownNumber(Device()), 0);
    EXPECT_LE(std::abs(Device()->GetLength() - ProbedLength()), 60) << "ffprobe's pictures span " << ProbedLength();
}

// Clicks on the stopped bar: across its body every 12 pixels, then each
// of its last pixels back to more than a second before the end, and past
// its right end. Each shows the picture due where the bar then stands.
TEST_P(FilmBar, EveryClickOnTheStoppedBarShowsThePictureDue)
{
    std::vector<int> xs;
    for (int x = 40; x < kWidth; x += 12)
        xs.push_back(x);
    const size_t body = xs.size();
    for (int x = kWidth - 1; x > 40; --x)
        xs.push_back(x);
    int clicks = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
        const int x = xs[i];
        Click(x);
        ASSERT_NE(Device(), nullptr) << "the film closed at a click at x = " << x;
        const long at = Device()->GetPosition();
        // The sweep back from the end stops a second and a half in.
        if (i >= body && at < Device()->GetLength() - 1500)
            break;
        ++clicks;
        EXPECT_EQ(Device()->GetMode(), MCI_MODE_STOP);
        EXPECT_TRUE(ShowsDue(at)) << "a click at x = " << x << " stands at " << at << " ms, where picture "
                                  << DuePicture(times, at) << " is due; picture " << ShownNumber(Device())
                                  << " is shown";
        ASSERT_NE(Device(), nullptr) << "the film closed after a click at x = " << x;
        EXPECT_EQ(Device()->GetPosition(), at);
    }
    EXPECT_GT(clicks, 30);
    // Past the right end: the end, and the last picture.
    Click(kWidth - 1);
    ASSERT_NE(Device(), nullptr) << "the film closed";
    EXPECT_EQ(Device()->GetPosition(), Device()->GetLength());
    EXPECT_TRUE(ShowsDue(Device()->GetLength()));
    EXPECT_EQ(ShownNumber(Device()), Last());
}

// Clicks while the film plays: it goes on playing from the place clicked,
// with the picture due there and then those after it; a click in its last
// second plays it to its end, on its last picture, still open.
TEST_P(FilmBar, ClicksWhilePlayingGoOnPlayingFromThere)
{
    ASSERT_EQ(wnd.Play(), 0);
    for (int x : {200, 90, 150, kWidth - 100}) {
        SCOPED_TRACE(testing::Message() << "a click at x = " << x);
        ASSERT_TRUE(RunUntil([&] { return wnd.GetMode() == int(MCI_MODE_PLAY); }, kWaitMs));
        ASSERT_NE(Device(), nullptr) << "the film closed";
        Click(x);
        ASSERT_NE(Device(), nullptr) << "the film closed";
        const long at = Device()->GetPosition();
        const int due = DuePicture(times, at);
        // The first picture after the click is the one due there, or one
        // played on from it.
        const bool shown = RunUntil(
            [&] {
                const int number = ShownNumber(Device());
                return !Device() || (number >= due - 1 && number <= DuePicture(times, Device()->GetPosition()) + 1);
            },
            kWaitMs);
        ASSERT_NE(Device(), nullptr) << "the film closed";
        EXPECT_TRUE(shown) << "at " << at << " ms picture " << due << " is due, " << ShownNumber(Device())
                           << " is shown";
        if (at + 400 < Device()->GetLength())
            EXPECT_EQ(Device()->GetMode(), MCI_MODE_PLAY) << "the click stopped the film";
    }
    // A click in the last second, then to the end.
    Click(kWidth - 100);
    ASSERT_TRUE(RunUntil([&] { return !Device() || wnd.GetMode() != int(MCI_MODE_PLAY); }, 3 * kWaitMs));
    ASSERT_NE(Device(), nullptr) << "the film closed";
    EXPECT_EQ(wnd.GetMode(), int(MCI_MODE_STOP));
    EXPECT_EQ(Device()->GetPosition(), Device()->GetLength());
    EXPECT_TRUE(RunUntil([&] { return ShownNumber(Device()) == Last(); }, kWaitMs))
        << "the play ended on picture " << ShownNumber(Device());
}

// A click at the very end of the bar (its last pixel, and past it) shows
// the last picture and stands at the end; the bar's Play button then plays
// the film from its start, through to its end.
TEST_P(FilmBar, PlayAfterASeekToTheEndPlaysFromTheStart)
{
    // The bar's last pixel: the one after the rightmost short of the end.
    int x = kWidth - 1;
    for (Click(x); Device() && Device()->GetPosition() >= Device()->GetLength() && x > 40; Click(--x)) {
    }
    for (int end : {x + 1, kWidth - 1}) {
        SCOPED_TRACE(testing::Message() << "a click at x = " << end);
        Click(end);
        ASSERT_TRUE(RunUntil([&] { return ShownNumber(Device()) == Last(); }, kWaitMs));
        ASSERT_NE(Device(), nullptr) << "the film closed";
        ASSERT_EQ(Device()->GetPosition(), Device()->GetLength());
        Click(10); // the Play button
        EXPECT_EQ(wnd.GetMode(), int(MCI_MODE_PLAY)) << "Play did nothing";
        ASSERT_TRUE(
            RunUntil([&] { return wnd.GetMode() != int(MCI_MODE_PLAY) || ShownNumber(Device()) < 5; }, kWaitMs));
        EXPECT_LT(ShownNumber(Device()), 5) << "it did not play from its start";
        if (wnd.GetMode() == int(MCI_MODE_PLAY))
            Click(10); // Stop
    }
    Click(kWidth - 1);
    ASSERT_TRUE(RunUntil([&] { return ShownNumber(Device()) == Last(); }, kWaitMs));
    Click(10); // the Play button
    EXPECT_EQ(wnd.GetMode(), int(MCI_MODE_PLAY)) << "Play did nothing";
    ASSERT_TRUE(RunUntil([&] { return wnd.GetMode() != int(MCI_MODE_PLAY) || ShownNumber(Device()) < 5; }, kWaitMs));
    EXPECT_LT(ShownNumber(Device()), 5) << "it did not play from its start";
    EXPECT_EQ(wnd.GetMode(), int(MCI_MODE_PLAY));
    ASSERT_TRUE(RunUntil([&] { return !Device() || Device()->GetPosition() >= 400; }, kWaitMs));
    ASSERT_NE(Device(), nullptr) << "the film closed";
    ASSERT_GE(Device()->GetPosition(), 400) << "the bar stood still";
    ASSERT_TRUE(RunUntil([&] { return !Device() || wnd.GetMode() != int(MCI_MODE_PLAY); }, 3 * kWaitMs));
    ASSERT_NE(Device(), nullptr);
    EXPECT_EQ(Device()->GetPosition(), Device()->GetLength());
    EXPECT_TRUE(RunUntil([&] { return ShownNumber(Device()) == Last(); }, kWaitMs));
}

std::string Name(const ::testing::TestParamInfo<const char*>& info)
{
    std::string name = info.param;
    name = name.substr(4);
    for (char& c : name)
        if (c == '.' || c == '-')
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Films, FilmBar, ::testing::ValuesIn(kFilms), Name);

} // namespace
