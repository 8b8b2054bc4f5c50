// The media window and the video and audio elements: films show their
// known colours, play to their end, step and seek; course members play
// straight out of the course store; the elements' records round-trip.
#include "media/AudioElementWnd.h"
#include "media/MciElement.h"
#include "media/MciIo.h"
#include "media/VideoElementWnd.h"
#include "platform/gdi/DC.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/WindowApi.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"
#include "tests/media/ui/MediaTestSupport.h"
#include "tests/support/FilmHue.h"
#include "tests/support/ModalScript.h"
#include "tests/support/PostBox.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

using mediatest::Fixture;
using mediatest::RunUntil;

namespace {

using testsupport::FilmHue;

char ShownHue(CMciWndBase& wnd)
{
    COLORREF c = 0;
    if (!wnd.GetDevice() || !wnd.GetDevice()->FramePixel(80, 60, c))
        return '-';
    return FilmHue(c);
}

// The colours the window shows in turn while it plays (at most 8 s);
// ended tells whether the play has stopped.
std::string HuesWhilePlaying(CMciWndBase& wnd, bool& ended)
{
    std::string seen;
    ended = RunUntil(
        [&] {
            const char hue = ShownHue(wnd);
            if (hue != '?' && hue != '-' && (seen.empty() || seen.back() != hue))
                seen += hue;
            return wnd.GetMode() != int(MCI_MODE_PLAY);
        },
        8000);
    return seen;
}

class FilmPlays : public ::testing::TestWithParam<const char*> {};

TEST_P(FilmPlays, ShowsItsColoursAndEnds)
{
    mediatest::SilentAudio silent;
    mediatest::OwnerWnd owner;
    CMciWndBase wnd;
    ASSERT_EQ(wnd.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 266), &owner), 1);
    ASSERT_EQ(wnd.Open(Fixture(GetParam()).c_str()), 0);
    EXPECT_EQ(wnd.GetSourceRect(), CRect(0, 0, 160, 120));
    // 1.5 s of red, green and blue: the first picture is red.
    EXPECT_EQ(ShownHue(wnd), 'R');
    EXPECT_EQ(wnd.GetMode(), int(MCI_MODE_STOP));
    EXPECT_GT(wnd.GetLength(), 10);

    // The picture drawn in the window has the same colour.
    wnd.UpdateWindow();
    {
        CClientDC dc(&wnd);
        EXPECT_EQ(FilmHue(dc.GetPixel(160, 120)), 'R');
    }

    // Seeking into the last half second shows blue.
    ASSERT_EQ(wnd.Seek(wnd.GetLength() - 2), 0);
    EXPECT_TRUE(RunUntil([&] { return ShownHue(wnd) == 'B'; }, 3000));
    ASSERT_EQ(wnd.Home(), 0);
    EXPECT_TRUE(RunUntil([&] { return ShownHue(wnd) == 'R'; }, 3000));

    ASSERT_EQ(wnd.Play(), 0);
    EXPECT_EQ(wnd.GetMode(), int(MCI_MODE_PLAY));
    EXPECT_TRUE(RunUntil([&] { return ShownHue(wnd) == 'G'; }, 4000));
    EXPECT_TRUE(RunUntil([&] { return wnd.GetMode() == int(MCI_MODE_STOP); }, 5000));
    EXPECT_EQ(ShownHue(wnd), 'B');
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FilmPlays,
                         ::testing::Values("rgb.mpg", "rgb.mov", "rgb-sound.avi", "rgb-msvideo1.avi"));

// A video element stored to play by itself, without play bar or repeat,
// plays its film through once as it opens: red, green, blue, then stops on
// its last picture.
class AutoPlayFilm : public ::testing::TestWithParam<const char*> {};

TEST_P(AutoPlayFilm, PlaysThroughWhenItOpens)
{
    mediatest::SilentAudio silent;
    mediatest::OwnerWnd owner;
    CDataChunk record;
    mediatest::MakeVideoRecord(record, Fixture(GetParam()), 1);
    CVideoElementWnd video;
    video.SetRecord(&record);
    video.UpdateDataChunk(0);
    ASSERT_EQ(video.m_bAutoPlay, 1);
    ASSERT_EQ(video.Create(WS_VISIBLE, CRect(10, 10, 170, 130), &owner), 1);
    video.UpdateDataChunk(0);
    ASSERT_EQ(video.OpenMedia(), 0);
    EXPECT_EQ(video.GetMode(), int(MCI_MODE_PLAY));
    bool ended = false;
    const std::string seen = HuesWhilePlaying(video, ended);
    EXPECT_TRUE(ended) << "mode " << video.GetMode();
    EXPECT_EQ(video.GetMode(), int(MCI_MODE_STOP));
    EXPECT_EQ(seen, "RGB");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, AutoPlayFilm, ::testing::Values("rgb-msvideo1.avi", "rgb-sound.avi", "rgb.mpg"));

// A film whose first picture waits on an application thread held up for
// longer than the whole film (as a starved processor holds it): the silent
// play that brings the first picture has run on to the film's end
// meanwhile. The film is healthy all the same: it shows its first picture,
// then plays through once, red, green and blue, and stops at its end, with
// no message. (A film held up so used to end early when the learner played
// it, and was told damaged.)
class HeldUpFilm : public ::testing::TestWithParam<const char*> {};

TEST_P(HeldUpFilm, PlaysThroughOnceReady)
{
    mediatest::SilentAudio silent;
    mediatest::OwnerWnd owner;
    CMciWndBase wnd;
    ASSERT_EQ(wnd.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 266), &owner), 1);
    // Its length is known once it has loaded, and its silent play starts
    // then: a timer that comes every millisecond holds this thread up from
    // there, before the first picture is taken.
    static CMciWndBase* s_film = nullptr;
    static bool s_heldUp = false;
    s_film = &wnd;
    s_heldUp = false;
    const UINT_PTR timer = ::SetTimer(owner.GetSafeHwnd(), 7, 1, [](HWND, UINT, UINT_PTR, DWORD) {
        if (!s_heldUp && s_film->GetDevice() && s_film->GetDevice()->GetLength() > 0) {
            s_heldUp = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(s_film->GetDevice()->GetLength() + 1000));
        }
    });
    ASSERT_EQ(wnd.Open(Fixture(GetParam()).c_str(), nullptr, FALSE), 0);
    ASSERT_TRUE(RunUntil([&] { return s_heldUp; }, 10000));
    ::KillTimer(owner.GetSafeHwnd(), timer);
    ASSERT_TRUE(RunUntil([&] { return wnd.GetDevice() && !wnd.GetDevice()->IsLoading(); }, 15000));
    EXPECT_EQ(ShownHue(wnd), 'R');
    ASSERT_EQ(wnd.Play(), 0);
    bool ended = false;
    const std::string seen = HuesWhilePlaying(wnd, ended);
    EXPECT_TRUE(ended);
    EXPECT_EQ(wnd.GetMode(), int(MCI_MODE_STOP));
    EXPECT_EQ(wnd.GetPosition(), wnd.GetLength());
    EXPECT_EQ(seen, "RGB");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HeldUpFilm, ::testing::Values("rgb-sound.avi", "rgb-msvideo1.avi", "rgb.mpg"));

using testsupport::PostBox;

// Opening a video element's film, as a page does while it is built, runs
// none of the messages waiting meanwhile (one may be the user's next page,
// which would delete the page being built): the film loads afterwards and
// its auto-play starts with its first picture.
TEST_P(AutoPlayFilm, OpeningRunsNoWaitingMessage)
{
    mediatest::SilentAudio silent;
    mediatest::OwnerWnd owner;
    PostBox box;
    ASSERT_TRUE(box.CreateEx(0, nullptr, "box", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    CDataChunk record;
    mediatest::MakeVideoRecord(record, Fixture(GetParam()), 1);
    CVideoElementWnd video;
    video.SetRecord(&record);
    ASSERT_EQ(video.Create(WS_VISIBLE, CRect(10, 10, 170, 130), &owner), 1);
    video.UpdateDataChunk(0);
    box.PostMessage(PostBox::kNote, 0, 0);
    ASSERT_EQ(video.OpenMedia(), 0);
    EXPECT_EQ(box.handled, 0);
    ASSERT_NE(video.GetDevice(), nullptr);
    EXPECT_TRUE(video.GetDevice()->IsLoading());
    EXPECT_EQ(video.GetMode(), int(MCI_MODE_PLAY));
    EXPECT_TRUE(RunUntil([&] { return video.GetMode() == int(MCI_MODE_STOP); }, 8000));
    EXPECT_EQ(box.handled, 1);
    EXPECT_EQ(ShownHue(video), 'B');
    box.DestroyWindow();
}

TEST(MciWndBase, StepStaysInsideTheFilm)
{
    mediatest::SilentAudio silent;
    mediatest::OwnerWnd owner;
    CMciWndBase wnd;
    ASSERT_EQ(wnd.Create(WS_CHILD, CRect(0, 0, 320, 266), &owner), 1);
    ASSERT_EQ(wnd.Open(Fixture("rgb.mov").c_str()), 0);
    const LONG length = wnd.GetLength();
    ASSERT_EQ(length, 15); // 1.5 s at 10 frames a second
    wnd.Step(-1);
    EXPECT_EQ(wnd.GetPosition(), 0);
    wnd.Step(3);
    EXPECT_EQ(wnd.GetPosition(), 3);
    wnd.Seek(length - 3);
    wnd.Step(5);
    EXPECT_EQ(wnd.GetPosition(), length - 1);
    EXPECT_TRUE(wnd.IsAtEnd());
    EXPECT_EQ(wnd.Seek(length), -1);
}

// The play bar's mode text is drawn whole at the bar's right end, however
// wide the font draws it ("No Device" used to lose its first letters).
TEST(MciWndBase, ThePlayBarShowsItsWholeModeText)
{
    mediatest::OwnerWnd owner;
    CMciWndBase wnd;
    ASSERT_EQ(wnd.Create(WS_CHILD | WS_VISIBLE | MCIWNDF_SHOWMODE, CRect(0, 0, 320, 266), &owner), 1);
    ASSERT_EQ(wnd.GetMode(), int(MCI_MODE_NOT_READY));
    wnd.UpdateWindow();
    CClientDC dc(&wnd);
    const int textWidth = dc.GetTextExtent(CString("No Device")).cx;
    ASSERT_GT(textWidth, 20);
    // The leftmost black pixel of the text, right of the play button.
    int left = 320;
    for (int y = 266 - MCIWND_PLAYBAR_HEIGHT; y < 266; ++y)
        for (int x = 40; x < 320; ++x)
            if (dc.GetPixel(x, y) == RGB(0, 0, 0))
                left = std::min(left, x);
    // Right-aligned 4 pixels from the edge: a whole text starts about its
    // width to the left of that.
    EXPECT_LE(left, 320 - 4 - textWidth + 2) << "text " << textWidth << " px wide starts at " << left;
}

// The play bar tells what the film is doing: a film opened without waiting
// says it is loading until it is ready, not that it has no device (that
// read as a failure while the first film of a session loaded). Each step
// acts on the window, then the bar's text is read.
TEST(MciWndBase, ThePlayBarSaysWhatTheFilmIsDoing)
{
    mediatest::SilentAudio silent;
    mediatest::OwnerWnd owner;
    CMciWndBase wnd;
    ASSERT_EQ(wnd.Create(WS_CHILD | WS_VISIBLE | MCIWNDF_SHOWMODE, CRect(0, 0, 320, 266), &owner), 1);
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* text;
    };
    const Step steps[] = {
        {"no film yet", [] {}, "No Device"},
        {"opened without waiting", [&] { ASSERT_EQ(wnd.Open(Fixture("rgb-sound.avi").c_str(), nullptr, FALSE), 0); },
         "Loading"},
        {"asked to play while loading", [&] { wnd.Play(); }, "Loading"},
        {"stopped while loading", [&] { wnd.Stop(); }, "Loading"},
        {"ready", [&] { ASSERT_TRUE(RunUntil([&] { return !wnd.GetDevice()->IsLoading(); }, 8000)); }, "Stopped"},
        {"playing", [&] { wnd.Play(); }, "Playing"},
        {"paused", [&] { wnd.Pause(); }, "Paused"},
        {"stopped", [&] { wnd.Stop(); }, "Stopped"},
        {"closed", [&] { wnd.CloseMedia(); }, "No Device"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(std::string(wnd.GetModeText().GetString()), step.text);
    }
}

TEST(MciWndBase, OperationsWithoutAWindowDoNothing)
{
    CMciWndBase wnd;
    EXPECT_EQ(wnd.Play(), -1);
    EXPECT_EQ(wnd.Stop(), -1);
    EXPECT_EQ(wnd.GetMode(), -1);
    EXPECT_EQ(wnd.GetRepeat(), 0);
    EXPECT_EQ(wnd.GetStyles(), 0u);
    EXPECT_EQ(wnd.GetSourceRect(), CRect(0, 0, 320, 240));
}

TEST(MciWndBase, TheOwnerHearsWhileTheMediaStaysStopped)
{
    mediatest::SilentAudio silent;
    mediatest::OwnerWnd owner;
    CMciWndBase wnd;
    wnd.m_pOwner = &owner;
    ASSERT_EQ(wnd.Create(WS_CHILD, CRect(0, 0, 320, 266), &owner), 1);
    ASSERT_EQ(wnd.Open(Fixture("tone-22k-stereo-16.wav").c_str()), 0);
    ASSERT_EQ(wnd.Play(), 0);
    ASSERT_TRUE(RunUntil([&] { return owner.stopped >= 2; }, 4000));
    EXPECT_EQ(wnd.GetMode(), int(MCI_MODE_STOP));
}

struct BadMedia {
    const char* what;
    std::string bytes; // empty: no file at all
    const char* message;
};

class DamagedMedia : public ::testing::TestWithParam<BadMedia> {};

TEST_P(DamagedMedia, GivesItsMessageAndStaysEmpty)
{
    const BadMedia& c = GetParam();
    testsupport::TempDir dir;
    const std::string path = dir.file(c.what);
    if (!c.bytes.empty())
        std::ofstream(path, std::ios::binary) << c.bytes;
    mediatest::OwnerWnd owner;
    CMciWndBase wnd;
    ASSERT_EQ(wnd.Create(WS_CHILD, CRect(0, 0, 320, 266), &owner), 1);
    testsupport::ModalScript script;
    script.ExpectMessageBox(c.message, IDOK);
    EXPECT_NE(wnd.Open(path.c_str()), 0);
    EXPECT_EQ(wnd.GetMode(), int(MCI_MODE_NOT_READY));
    EXPECT_EQ(wnd.Play(), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedMedia,
    ::testing::Values(BadMedia{"missing.avi", "", "missing.avi"},
                      BadMedia{"broken.avi", std::string("RIFF\x10\0\0\0AVI LIST", 16) + std::string(64, 'x'),
                               "cannot be played"},
                      BadMedia{"broken.mid", "MThd but nothing more", "cannot be played"},
                      BadMedia{"broken.wav", "RIFF....WAVEjunk", "cannot be played"}));

// ---------------------------------------------------------------------------
// Course members

class CourseStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        course = dir.file("media.qxc");
        ASSERT_TRUE(store.CreateFile(course.c_str(), 512, 64, 512));
        ASSERT_TRUE(store.Open(course.c_str(), TRUE) && store.LoadTables());
    }
    void Import(const char* fixture, const char* member)
    {
        CAppFile file;
        ASSERT_TRUE(file.ImportFile(&store, Fixture(fixture).c_str(), member));
    }
    testsupport::TempDir dir;
    std::string course;
    CPmtStore store;
};

TEST_F(CourseStore, MembersPlayWithoutAFileOnDisk)
{
    mediatest::SilentAudio silent;
    Import("rgb.mov", "CLIP.MOV");
    Import("tone-11k-mono-8.wav", "TONE.WAV");
    mediatest::OwnerWnd owner;
    CMciWndBase film;
    ASSERT_EQ(film.Create(WS_CHILD, CRect(0, 0, 320, 266), &owner), 1);
    ASSERT_EQ(film.Open("CLIP.MOV", &store), 0);
    EXPECT_EQ(ShownHue(film), 'R');
    EXPECT_EQ(film.GetLength(), 15);

    CMciWndBase sound;
    ASSERT_EQ(sound.Create(WS_CHILD, CRect(0, 0, 320, 26), &owner), 1);
    ASSERT_EQ(sound.Open("TONE.WAV", &store), 0);
    ASSERT_EQ(sound.Play(), 0);
    EXPECT_TRUE(RunUntil([&] { return sound.GetMode() == int(MCI_MODE_STOP); }, 3000));
}

// A busy machine delays this thread while the decoders read the member on
// theirs; a film whose index sits at its end is read with seeks back and
// forth, and every opening must still show its first picture and know its
// length (threads that keep the processors busy make the delays likely).
TEST_F(CourseStore, AMemberFilmShowsItsFirstPictureOnABusyMachine)
{
    mediatest::SilentAudio silent;
    Import("rgb.mov", "CLIP.MOV");
    std::atomic<bool> stop{false};
    std::vector<std::thread> busy;
    for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i)
        busy.emplace_back([&stop] {
            volatile unsigned long n = 0;
            while (!stop.load(std::memory_order_relaxed))
                n = n + 1;
        });
    mediatest::OwnerWnd owner;
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        CMciWndBase film;
        ASSERT_EQ(film.Create(WS_CHILD, CRect(0, 0, 320, 266), &owner), 1);
        ASSERT_EQ(film.Open("CLIP.MOV", &store), 0);
        EXPECT_EQ(ShownHue(film), 'R');
        EXPECT_EQ(film.GetLength(), 15);
    }
    stop = true;
    for (std::thread& t : busy)
        t.join();
}

TEST_F(CourseStore, CompoundNamesReadTheMember)
{
    Import("notes.mid", "intro.mid");
    MCIIOBuffer first, second, third, fourth;
    ASSERT_EQ(first.Open(&store), 0);
    ASSERT_EQ(second.Open(&store), 1);
    ASSERT_EQ(third.Open(&store), 2);
    ASSERT_EQ(fourth.Open(&store), 3);
    EXPECT_EQ(first.MakeName("clip.avi"), CString("000.000+clip.avi"));
    EXPECT_EQ(fourth.MakeName("intro.avi"), CString("003.003+intro.avi"));
    EXPECT_EQ(fourth.GetProcedureCode(), CString("003 "));
    std::unique_ptr<platform::MmioReader> reader = platform::OpenMmioReader(fourth.MakeName("intro.mid").GetString());
    ASSERT_TRUE(reader);
    char head[4] = {};
    EXPECT_EQ(reader->Read(head, 4, 0), 4);
    EXPECT_EQ(std::string(head, 4), "MThd");
    reader.reset();
    // A name with two "+" names everything after the first.
    EXPECT_FALSE(platform::OpenMmioReader(fourth.MakeName("x+intro.mid").GetString()));
    second.Close();
    MCIIOBuffer again;
    EXPECT_EQ(again.Open(&store), 1);
}

TEST_F(CourseStore, TheProcedureAnswersAsTheTableSays)
{
    MCIIOBuffer buffer;
    ASSERT_EQ(buffer.Open(&store), 0);
    Import("notes.mid", "a.mid");
    MMIOINFO info{};
    CMciIoTable& table = CMciIoTable::Get();
    const CString name = buffer.MakeName("a.mid");
    EXPECT_EQ(table.Dispatch(0, &info, MMIOM_OPEN, LPARAM(name.GetString()), 0), 0);
    // A second open keeps the first.
    EXPECT_EQ(table.Dispatch(0, &info, MMIOM_OPEN, LPARAM(name.GetString()), 0), 0);
    EXPECT_EQ(table.Dispatch(0, &info, MMIOM_RENAME, 0, 0), 257);
    EXPECT_EQ(table.Dispatch(0, &info, MMIOM_WRITE, 0, 0), -1);
    EXPECT_EQ(table.Dispatch(0, &info, MMIOM_SEEK, 0, 2), 65);
    EXPECT_EQ(table.Dispatch(0, &info, MMIOM_CLOSE, 0, 0), 0);
    // A slot nobody reserved answers -1.
    EXPECT_EQ(table.Dispatch(5, &info, MMIOM_OPEN, LPARAM("005.005+a.mid"), 0), -1);
    // All 25 slots taken: -1.
    std::vector<std::unique_ptr<MCIIOBuffer>> all;
    for (int i = 1; i < MCIIO_SLOT_COUNT; ++i) {
        all.push_back(std::make_unique<MCIIOBuffer>());
        EXPECT_EQ(all.back()->Open(&store), i);
    }
    MCIIOBuffer none;
    EXPECT_EQ(none.Open(&store), -1);
}

// ---------------------------------------------------------------------------
// The elements' records

TEST(MciElementRecords, AVideoSavedWithoutAFileHasNoName)
{
    CVideoElementWnd video;
    video.UpdateDataChunk(1);
    EXPECT_EQ(video.GetRecord().FindVariable(25), nullptr);
    int value = -1;
    EXPECT_TRUE(video.GetRecord().GetInt(11003, value));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(video.GetRecord().GetInt(11011, value));
    EXPECT_EQ(video.GetRecord().GetName(), CString("VIDEO"));
    EXPECT_EQ(video.GetRecord().GetTypeId(), 11000);
}

TEST(MciElementRecords, AnAudioClipWritesOnlyItsOwnOptions)
{
    CAudioElementWnd audio;
    audio.m_bAutoPlay = 1;
    audio.m_nRepeat = 1;
    audio.m_bPlaybar = 0;
    audio.m_strFileName = "NARRATION.WAV";
    audio.UpdateDataChunk(1);
    CDataChunk& record = audio.GetRecord();
    for (int id : {11003, 11008, 11010, 11011})
        EXPECT_EQ(record.FindVariable(id), nullptr) << id;
    int value = -1;
    EXPECT_TRUE(record.GetInt(11503, value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(record.GetInt(11508, value));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(record.GetInt(11510, value));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(CAudioElementWnd::IsAudioRecord(record));
    CVideoElementWnd video;
    EXPECT_FALSE(CAudioElementWnd::IsAudioRecord(video.GetRecord()));
}

// A stored audio clip comes back as an audio clip with its settings (it
// once came back as a film with the film's defaults).
TEST(MciElementRecords, AStoredAudioClipLoadsAsAnAudioClip)
{
    CAudioElementWnd audio;
    audio.m_bAutoPlay = 1;
    audio.m_bPlaybar = 0;
    audio.m_x = 40;
    audio.m_strFileName = "NARRATION.WAV";
    audio.UpdateDataChunk(1);

    PageElementContext context;
    std::unique_ptr<CPageElement> element = CMciElement::Kind().create(context);
    auto* clip = dynamic_cast<CMciElement*>(element.get());
    ASSERT_TRUE(clip);
    EXPECT_FALSE(clip->IsAudio());
    clip->TakeRecord(audio.GetRecord());
    EXPECT_TRUE(clip->IsAudio());
    EXPECT_EQ(clip->GetWindow().m_bAutoPlay, 1);
    EXPECT_EQ(clip->GetWindow().m_bPlaybar, 0);
    EXPECT_EQ(clip->GetWindow().m_x, 40);
    EXPECT_EQ(clip->GetMediaFileName(), CString("NARRATION.WAV"));
    clip->UpdateDataChunk(1);
    EXPECT_TRUE(CAudioElementWnd::IsAudioRecord(clip->GetRecord()));

    // A film's record stays a film.
    CVideoElementWnd video;
    video.m_bAutoPlay = 1;
    video.UpdateDataChunk(1);
    std::unique_ptr<CPageElement> other = CMciElement::Kind().create(context);
    auto* film = dynamic_cast<CMciElement*>(other.get());
    film->TakeRecord(video.GetRecord());
    EXPECT_FALSE(film->IsAudio());
    EXPECT_EQ(film->GetWindow().m_bAutoPlay, 1);
}

} // namespace
