// Short healthy films play through to their end without a word, on Qt's
// own audio output (no silent output put in for the test), in the media
// window, in a video element that plays by itself and in a picture, and
// also while every processor is kept busy. (Films of a second or less used
// to be told damaged: the check for a damaged body that ends early went by
// the time a play had taken, which a short film's play can undercut.)
#include "media/AviWindow.h"
#include "media/MciWndBase.h"
#include "media/VideoElementWnd.h"
#include "store/DataChunk.h"
#include "tests/media/ui/MediaTestSupport.h"
#include "tests/support/FilmHue.h"
#include "tests/support/ModalScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using mediatest::Fixture;
using mediatest::RunUntil;

namespace {

using testsupport::FilmHue;

// Keeps every processor busy for the life of the object.
class BusyProcessors {
public:
    BusyProcessors()
    {
        for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i)
            m_threads.emplace_back([this] {
                volatile unsigned long n = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    n = n + 1;
            });
    }
    ~BusyProcessors()
    {
        m_stop = true;
        for (std::thread& t : m_threads)
            t.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

struct ShortFilm {
    const char* file;
    bool busy; // played while every processor is busy
};

std::string Name(const ::testing::TestParamInfo<ShortFilm>& info)
{
    std::string name = info.param.file;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name + (info.param.busy ? "_busy" : "");
}

const ShortFilm kShortFilms[] = {
    {"short-1frame.mpg", false},    {"short-0.05s.mpg", false},    {"short-0.7s.mpg", false},
    {"short-1s.mpg", false},        {"short-1s-sound.mpg", false}, {"short-0.7s.avi", false},
    {"short-1s-sound.avi", false},  {"short-0.7s.mpg", true},      {"short-1s-sound.mpg", true},
    {"short-1s-sound.avi", true},
};

char ShownHue(platform::MediaDevice* device)
{
    COLORREF c = 0;
    if (!device || !device->FramePixel(80, 60, c))
        return '-';
    return FilmHue(c);
}

class ShortFilmPlays : public ::testing::TestWithParam<ShortFilm> {};

// Opened in the media window, played from the start twice: each play ends
// at the film's end, and the window still holds its film.
TEST_P(ShortFilmPlays, InTheMediaWindow)
{
    testsupport::ModalScript script; // any message box fails the test
    std::unique_ptr<BusyProcessors> busy;
    if (GetParam().busy)
        busy = std::make_unique<BusyProcessors>();
    mediatest::OwnerWnd owner;
    CMciWndBase wnd;
    ASSERT_EQ(wnd.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 266), &owner), 1);
    ASSERT_EQ(wnd.Open(Fixture(GetParam().file).c_str()), 0);
    ASSERT_NE(wnd.GetDevice(), nullptr);
    EXPECT_EQ(ShownHue(wnd.GetDevice()), 'R');
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(wnd.Play(), 0);
        ASSERT_TRUE(RunUntil([&] { return wnd.GetMode() != int(MCI_MODE_PLAY); }, 10000));
        mediatest::RunFor(100);
        ASSERT_NE(wnd.GetDevice(), nullptr) << "the film was closed as if it could not be played";
        EXPECT_EQ(wnd.GetMode(), int(MCI_MODE_STOP));
        EXPECT_EQ(wnd.GetDevice()->GetPosition(), wnd.GetDevice()->GetLength());
        EXPECT_EQ(ShownHue(wnd.GetDevice()), 'R');
    }
}

// A video element stored to play by itself plays it through once as its
// page opens, and the one waiting for the end hears of it.
TEST_P(ShortFilmPlays, InAVideoElementThatPlaysByItself)
{
    testsupport::ModalScript script;
    std::unique_ptr<BusyProcessors> busy;
    if (GetParam().busy)
        busy = std::make_unique<BusyProcessors>();
    mediatest::OwnerWnd owner;
    CDataChunk record;
    mediatest::MakeVideoRecord(record, Fixture(GetParam().file), 1);
    CVideoElementWnd video;
    ASSERT_TRUE(mediatest::MakeVideoElement(video, record, owner));
    ASSERT_EQ(video.OpenMedia(), 0);
    EXPECT_EQ(video.GetMode(), int(MCI_MODE_PLAY));
    ASSERT_TRUE(RunUntil([&] { return video.GetMode() != int(MCI_MODE_PLAY); }, 10000));
    mediatest::RunFor(100);
    ASSERT_NE(video.GetDevice(), nullptr) << "the film was closed as if it could not be played";
    EXPECT_EQ(video.GetMode(), int(MCI_MODE_STOP));
    EXPECT_EQ(video.GetDevice()->GetPosition(), video.GetDevice()->GetLength());
}

// In a picture, as a reader's page plays it as it opens.
TEST_P(ShortFilmPlays, InAPicture)
{
    testsupport::ModalScript script;
    std::unique_ptr<BusyProcessors> busy;
    if (GetParam().busy)
        busy = std::make_unique<BusyProcessors>();
    mediatest::OwnerWnd owner;
    CWnd element;
    ASSERT_TRUE(element.Create(nullptr, "Picture", WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 240), &owner, 1));
    CAviWindow film;
    ASSERT_EQ(film.Open(&element, Fixture(GetParam().file).c_str()), 1);
    ASSERT_EQ(film.Play(0, 0), 1);
    ASSERT_TRUE(RunUntil(
        [&] { return !film.GetDevice() || (film.m_bReady && film.GetDevice()->GetMode() != MCI_MODE_PLAY); }, 10000));
    mediatest::RunFor(100);
    ASSERT_NE(film.GetDevice(), nullptr) << "the film was closed as if it could not be played";
    EXPECT_EQ(film.GetDevice()->GetMode(), MCI_MODE_STOP);
    EXPECT_EQ(film.GetPosition(), film.GetLength());
    element.DestroyWindow();
}

// An MPEG program stream counts its positions from a clock that starts
// before its first picture (half a second, as ffmpeg writes them): at rest
// on its first picture it stands at its start, and its slider with it,
// also after a play and the return to the start. (Its slider stood at
// 15-20% of a film of a few seconds.)
TEST(MpegFilm, AtRestStandsAtItsStart)
{
    testsupport::ModalScript script;
    for (const char* file : {"rgb-sound.mpg", "short-1s.mpg"}) {
        SCOPED_TRACE(file);
        mediatest::OwnerWnd owner;
        CMciWndBase wnd;
        ASSERT_EQ(wnd.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 266), &owner), 1);
        ASSERT_EQ(wnd.Open(Fixture(file).c_str()), 0);
        ASSERT_NE(wnd.GetDevice(), nullptr);
        EXPECT_EQ(wnd.GetDevice()->GetPosition(), 0);
        EXPECT_GT(wnd.GetDevice()->GetLength(), 500);
        ASSERT_EQ(wnd.Play(), 0);
        ASSERT_TRUE(RunUntil([&] { return wnd.GetMode() != int(MCI_MODE_PLAY); }, 10000));
        ASSERT_NE(wnd.GetDevice(), nullptr);
        ASSERT_EQ(wnd.Home(), 0);
        RunUntil([&] { return !wnd.GetDevice()->IsLoading() && ShownHue(wnd.GetDevice()) == 'R'; }, 5000);
        EXPECT_EQ(wnd.GetDevice()->GetPosition(), 0);
        EXPECT_EQ(ShownHue(wnd.GetDevice()), 'R');
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ShortFilmPlays, ::testing::ValuesIn(kShortFilms), Name);

} // namespace
