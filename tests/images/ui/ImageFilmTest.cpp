// An image element given a film plays it in a window of its own: the
// picture drawn there has the film's colours, at its natural size in the
// middle, or stretched over the element.
#include "images/Image.h"
#include "images/ImageFilmAdapter.h"
#include "media/AviWindow.h"
#include "platform/media/AudioOut.h"
#include "platform/ui/ClientDC.h"
#include "tests/support/ModalScript.h"
#include "tests/support/PostBox.h"
#include "tests/support/RunEvents.h"
#include "tests/support/TempDir.h"
#include "tests/support/TimerHand.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/SimulatedInput.h"
#include "store/model/PageHost.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <vector>

namespace {

std::string Film(const char* name)
{
    return std::string(MEDIA_TEST_DATA) + "/" + name;
}

using testsupport::RunUntil;

using FilmAdapter = CImageFilmAdapter<CAviWindow>;

// The media player behind the element's film, or null.
CAviWindow* AviOf(const CImage& image)
{
    auto* film = dynamic_cast<FilmAdapter*>(image.GetFilm());
    return film ? &film->m_player : nullptr;
}

// The film loads after the picture took it: waits for its first picture
// (or its failure); true when it is ready.
bool WaitReady(CAviWindow* avi)
{
    RunUntil([&] { return avi->m_bReady || !avi->GetDevice(); }, 15000);
    return avi->m_bReady != 0;
}

class ImageFilm : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::UseSilentAudioForTesting(true);
        previousFilms = CImage::SetFilmFactory(&FilmAdapter::Make);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "page", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    }
    void TearDown() override
    {
        CImage::SetFilmFactory(previousFilms);
        platform::UseSilentAudioForTesting(false);
    }
    CWnd parent;
    CImage::FilmFactory previousFilms;
};

struct FilmCase {
    const char* file;
    BOOL stretch;
    CRect display; // in the element's client area
};

class ImageFilmPlacement : public ImageFilm, public ::testing::WithParamInterface<FilmCase> {};

TEST_P(ImageFilmPlacement, ShowsTheFilmsColoursWhereTheOptionsSay)
{
    const FilmCase& c = GetParam();
    CImage image;
    image.m_bStretchToFit = c.stretch;
    image.m_bReaderMode = TRUE;
    ASSERT_TRUE(image.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 330, 250), &parent, 6001));
    ASSERT_TRUE(image.SetImageFile(Film(c.file).c_str()));
    CAviWindow* avi = AviOf(image);
    ASSERT_NE(avi, nullptr);
    ASSERT_TRUE(WaitReady(avi));
    EXPECT_TRUE(image.HasImage());
    EXPECT_EQ(avi->GetWidth(), 160);
    CWnd* display = avi->GetDisplayWindow();
    ASSERT_NE(display, nullptr);
    CRect rc;
    display->GetWindowRect(&rc);
    image.ScreenToClient(&rc);
    EXPECT_EQ(rc, c.display);
    // A reader sees it play at once: red, then green.
    display->UpdateWindow();
    {
        CClientDC dc(display);
        const COLORREF first = dc.GetPixel(rc.Width() / 2, rc.Height() / 2);
        EXPECT_GT(GetRValue(first), 150);
        EXPECT_LT(GetGValue(first), 100);
    }
    EXPECT_TRUE(RunUntil(
        [&] {
            display->UpdateWindow();
            CClientDC dc(display);
            const COLORREF c = dc.GetPixel(rc.Width() / 2, rc.Height() / 2);
            return GetGValue(c) > 150 && GetRValue(c) < 100;
        },
        4000));
    image.FreeImage();
    EXPECT_EQ(AviOf(image), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Films, ImageFilmPlacement,
                         ::testing::Values(FilmCase{"rgb.mov", FALSE, CRect(80, 60, 240, 180)},
                                           FilmCase{"rgb-sound.avi", TRUE, CRect(0, 0, 320, 240)},
                                           FilmCase{"rgb.mpg", FALSE, CRect(80, 60, 240, 180)}));

// With Stretch To Fit off, the film is never seen stretched over the
// element: while it loads its first pictures come before its natural size
// is known, and each of them used to be drawn over the whole element
// before the film sat in the middle.
TEST_F(ImageFilm, NotStretchedItIsNeverSeenStretched)
{
    for (const char* file : {"rgb.mpg", "rgb.mov", "short-0.7s.mpg"}) {
        SCOPED_TRACE(file);
        CImage image;
        image.m_bStretchToFit = FALSE;
        image.m_bReaderMode = TRUE;
        ASSERT_TRUE(image.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 330, 250), &parent, 6003));
        ASSERT_TRUE(image.SetImageFile(Film(file).c_str()));
        CAviWindow* avi = AviOf(image);
        ASSERT_NE(avi, nullptr);
        std::vector<CRect> seen; // the display's place each time it is visible
        auto look = [&] {
            CWnd* display = avi->GetDisplayWindow();
            if (display && display->IsWindowVisible()) {
                CRect rc;
                display->GetWindowRect(&rc);
                image.ScreenToClient(&rc);
                if (seen.empty() || seen.back() != rc)
                    seen.push_back(rc);
            }
            return avi->m_bReady || !avi->GetDevice();
        };
        look();
        ASSERT_TRUE(RunUntil(look, 15000));
        RunUntil([&] { look(); return false; }, 300);
        ASSERT_TRUE(avi->m_bReady);
        ASSERT_FALSE(seen.empty());
        for (const CRect& rc : seen)
            EXPECT_EQ(rc, CRect(80, 60, 240, 180));
        image.FreeImage();
    }
}

TEST_F(ImageFilm, StepsAndRewinds)
{
    CImage image;
    ASSERT_TRUE(image.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 330, 250), &parent, 6002));
    ASSERT_TRUE(image.SetImageFile(Film("rgb.mov").c_str()));
    CAviWindow* avi = AviOf(image);
    ASSERT_NE(avi, nullptr);
    ASSERT_TRUE(WaitReady(avi));
    EXPECT_EQ(avi->Rewind(0), 1);
    EXPECT_EQ(avi->m_bPlaying, 0);
    EXPECT_EQ(avi->GetPosition(), 0);
    EXPECT_EQ(avi->StepForward(), 1);
    EXPECT_EQ(avi->GetPosition(), 100);
    EXPECT_EQ(avi->SeekToEnd(), 1);
    EXPECT_EQ(avi->StepForward(), 1); // on the last picture: nothing more
    EXPECT_EQ(avi->GetPosition(), avi->GetLength());
    EXPECT_EQ(avi->Resume(), 0);
}

TEST_F(ImageFilm, AFileWithoutPicturesGivesTheMessageAndNoPicture)
{
    // Sound files renamed as films: a MIDI file (which the backend may or may
    // not take as sound) and a wave file (which it always takes as sound).
    for (const char* source : {"notes.mid", "tone-44k-mono-16.wav"}) {
        SCOPED_TRACE(source);
        CImage image;
        ASSERT_TRUE(image.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 330, 250), &parent, 6003));
        testsupport::ModalScript script;
        script.ExpectMessageBox("AVI Window: Error Opening Device!", IDOK);
        testsupport::TempDir dir;
        const std::string path = dir.file("music.avi");
        std::ifstream in(Film(source), std::ios::binary);
        std::ofstream(path, std::ios::binary) << in.rdbuf();
        // The file is taken, and found to have no pictures once it loads:
        // the message then, and no film left to play.
        image.SetImageFile(path.c_str());
        CAviWindow* avi = AviOf(image);
        if (avi) {
            EXPECT_FALSE(WaitReady(avi));
        }
        EXPECT_TRUE(avi == nullptr || avi->GetDevice() == nullptr);
    }
}

using testsupport::PostBox;

// A page builds its pictures one after another; taking a film runs none of
// the messages waiting meanwhile (one of them may be the user's next page,
// which would delete the page being built). The film loads afterwards and
// plays.
TEST_F(ImageFilm, TakingAFilmRunsNoWaitingMessage)
{
    for (const char* file : {"rgb.mov", "rgb-sound.avi", "rgb-msvideo1.avi"}) {
        SCOPED_TRACE(file);
        PostBox box;
        ASSERT_TRUE(box.CreateEx(0, nullptr, "box", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
        box.PostMessage(PostBox::kNote, 0, 0);
        CImage image;
        image.m_bReaderMode = TRUE;
        ASSERT_TRUE(image.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 330, 250), &parent, 6007));
        ASSERT_TRUE(image.SetImageFile(Film(file).c_str()));
        EXPECT_EQ(box.handled, 0);
        CAviWindow* avi = AviOf(image);
        ASSERT_NE(avi, nullptr);
        ASSERT_TRUE(WaitReady(avi));
        EXPECT_EQ(box.handled, 1);
        EXPECT_EQ(avi->m_bPlaying, 1);
        box.DestroyWindow();
    }
}

TEST_F(ImageFilm, WithoutAFilmPlayerAFilmFileShowsNothing)
{
    CImage::SetFilmFactory(nullptr);
    CImage image;
    ASSERT_TRUE(image.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 330, 250), &parent, 6004));
    EXPECT_FALSE(image.SetImageFile(Film("rgb.mov").c_str()));
    EXPECT_EQ(image.GetFilm(), nullptr);
    EXPECT_FALSE(image.HasImage());
}

class ModeHost : public CPageHost {
public:
    BOOL IsReaderMode() const override { return reader; }
    BOOL reader = FALSE;
};

// A picture that plays a film is an author's picture like any other: the
// mouse on the film reaches the picture (a press selects it, the next drags
// it, a right press gives its context menu), and in Writer mode the film
// rests on its first picture.
TEST_F(ImageFilm, InWriterModeTheFilmRestsAndTheMouseOnItReachesThePicture)
{
    ModeHost host;
    CImage image;
    image.m_pHost = &host;
    image.m_bStretchToFit = TRUE;
    ASSERT_TRUE(image.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 170, 130), &parent, 6005));
    ASSERT_TRUE(image.SetImageFile(Film("rgb.mov").c_str()));
    CAviWindow* avi = AviOf(image);
    ASSERT_NE(avi, nullptr);
    ASSERT_TRUE(WaitReady(avi));
    CWnd* display = avi->GetDisplayWindow();
    ASSERT_NE(display, nullptr);
    // Resting: still on its first picture a while later.
    testsupport::RunFor(600);
    EXPECT_EQ(avi->m_bPlaying, 0);
    EXPECT_LE(avi->GetPosition(), 100);

    const HWND hFilm = display->GetSafeHwnd();
    platform::SimulateMouseButton(hFilm, WM_LBUTTONDOWN, POINT{40, 40});
    platform::SimulateMouseButton(hFilm, WM_LBUTTONUP, POINT{40, 40});
    AfxPumpPendingMessages();
    EXPECT_TRUE(image.m_bSelected);
    // Selected, the film leaves the tracker's frame and handles in view.
    CRect rcFilm;
    display->GetWindowRect(&rcFilm);
    image.ScreenToClient(&rcFilm);
    const int inset = image.m_tracker.m_nHandleSize + 1;
    EXPECT_EQ(rcFilm, CRect(inset, inset, 160 - inset, 120 - inset));

    // The next press on the film drags the picture 20 pixels right.
    testsupport::TimerHand hand;
    {
        // The tracking loop asks at each of its waits; the hand comes once.
        int asked = 0;
        platform::ModalHook previous = platform::SetModalHook([&](platform::ModalStep& step) -> std::optional<int> {
            if (step.kind != platform::ModalKind::Tracking)
                return IDCANCEL;
            if (asked++ == 0) {
                const HWND hImage = image.GetSafeHwnd();
                hand.Post([hImage] {
                    platform::SimulateMouseMove(hImage, POINT{50, 40});
                    platform::SimulateMouseMove(hImage, POINT{60, 40});
                    platform::SimulateMouseButton(hImage, WM_LBUTTONUP, POINT{60, 40});
                });
            }
            return std::nullopt;
        });
        // (40, 40) of the picture, on its film.
        platform::SimulateMouseButton(hFilm, WM_LBUTTONDOWN, POINT{40 - rcFilm.left, 40 - rcFilm.top}, MK_LBUTTON);
        AfxPumpPendingMessages();
        platform::SetModalHook(previous);
        EXPECT_GT(asked, 0);
    }
    CRect rc;
    image.GetWindowRect(&rc);
    parent.ScreenToClient(&rc);
    EXPECT_EQ(rc.left, 30);

    // A right press on the film: the picture's context menu, whose Delete
    // Image asks as it does for any picture.
    CString items;
    {
        testsupport::ModalScript script;
        script.Expect(platform::ModalKind::Tracking, [&](platform::ModalStep& step) -> std::optional<int> {
            EXPECT_EQ(step.caption, CString("TrackPopupMenu"));
            items = step.text;
            return 0;
        });
        platform::SimulateMouseButton(hFilm, WM_RBUTTONDOWN, POINT{40, 40});
        platform::SimulateMouseButton(hFilm, WM_RBUTTONUP, POINT{40, 40});
        AfxPumpPendingMessages();
        EXPECT_TRUE(script.Done());
    }
    EXPECT_GE(items.Find("Select"), 0) << items.GetString();
    EXPECT_GE(items.Find("Hot Spots"), 0) << items.GetString();

    // When the author picks another picture, the film fills its own again.
    CImage other;
    other.m_pHost = &host;
    ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE, CRect(200, 10, 260, 60), &parent, 6007));
    platform::SimulateMouseButton(other.GetSafeHwnd(), WM_LBUTTONDOWN, POINT{20, 20});
    platform::SimulateMouseButton(other.GetSafeHwnd(), WM_LBUTTONUP, POINT{20, 20});
    AfxPumpPendingMessages();
    EXPECT_TRUE(other.m_bSelected);
    EXPECT_FALSE(image.m_bSelected);
    display->GetWindowRect(&rcFilm);
    image.ScreenToClient(&rcFilm);
    EXPECT_EQ(rcFilm, CRect(0, 0, 160, 120));
}

// The film calls of the picture, and the reset another window asks for.
TEST_F(ImageFilm, ThePicturesFilmCallsAndTheResetByMessage)
{
    ModeHost host;
    CImage image;
    image.m_pHost = &host;
    ASSERT_TRUE(image.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 330, 250), &parent, 6006));
    // Without a film every call does nothing.
    EXPECT_EQ(image.PlayVideo(), 0);
    EXPECT_EQ(image.PauseVideo(), 0);
    EXPECT_EQ(image.RewindVideo(), 0);
    EXPECT_EQ(image.ResumeVideo(), 0);
    EXPECT_EQ(image.StepVideoForward(), 0);
    EXPECT_EQ(image.StepVideoBack(), 0);
    EXPECT_EQ(image.ResetVideo(), 0);

    ASSERT_TRUE(image.SetImageFile(Film("rgb.mov").c_str()));
    CAviWindow* avi = AviOf(image);
    ASSERT_NE(avi, nullptr);
    ASSERT_TRUE(WaitReady(avi));
    EXPECT_EQ(avi->m_bPlaying, 0);
    EXPECT_EQ(image.PlayVideo(), 1);
    EXPECT_EQ(avi->m_bPlaying, 1);
    EXPECT_EQ(image.PauseVideo(), 1);
    EXPECT_EQ(avi->m_bPlaying, 0);
    EXPECT_EQ(image.RewindVideo(), 1);
    EXPECT_EQ(avi->GetPosition(), 0);
    EXPECT_EQ(image.StepVideoForward(), 1);
    EXPECT_EQ(avi->GetPosition(), 100);
    EXPECT_EQ(image.StepVideoForward(), 1);
    EXPECT_EQ(image.StepVideoBack(), 1);
    EXPECT_EQ(avi->GetPosition(), 100);
    image.ResumeVideo();
    EXPECT_EQ(image.ResetVideo(), 1);
    EXPECT_EQ(avi->m_bPlaying, 0);
    EXPECT_EQ(avi->GetPosition(), 100);

    // WM_COPYDATA with data 0: Reader mode plays, Writer mode resets.
    COPYDATASTRUCT data{};
    host.reader = TRUE;
    image.SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    EXPECT_EQ(avi->m_bPlaying, 1);
    host.reader = FALSE;
    image.SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    EXPECT_EQ(avi->m_bPlaying, 0);
    EXPECT_EQ(avi->GetPosition(), 100);
    // Other data values are not a reset.
    image.PlayVideo();
    data.dwData = 1;
    image.SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    EXPECT_EQ(avi->m_bPlaying, 1);
}

} // namespace
