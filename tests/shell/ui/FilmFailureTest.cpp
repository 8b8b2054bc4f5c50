// A learner pages through films that open and then fail as they play, on
// the program's own road: the real media backend and Qt's default audio
// output (none at all on a machine without sound), no silent output put in
// for the test, the pages reached with the toolbar's Next and Previous.
// - a QuickTime film with sound whose table of picture sizes is damaged
//   further on: it opens, shows its first pictures and then stops with a
//   stream error (in a picture and in a video element);
// - a Microsoft Video 1 film with sound broken off a third of the way into
//   its body: it opens, plays its first second and then meets the end of
//   its data in the middle of a piece.
// Each film file tells the learner once that it cannot be played, in the
// first element that shows it, and no element keeps a device of it; the
// pages go on, forth and back, and tell nothing more. (A picture's film
// that failed while playing used to close without a word, a damaged film
// that ended early stayed on its picture as if it had played through, and
// a film was told again in every element and at every visit of its page.)
#include "tests/shell/ui/ShellTestSupport.h"

#include "images/Image.h"
#include "images/ImageElement.h"
#include "images/ImageFilmAdapter.h"
#include "media/AviWindow.h"
#include "media/MciElement.h"
#include "platform/core/Path.h"
#include "platform/media/MediaDevice.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/ToolBar.h"
#include "shell/ProgramSetup.h"
#include "store/model/Page.h"
#include "tests/support/ChildProcess.h"
#include "tools/samplecourse/CourseText.h"

#include <filesystem>
#include <fstream>

namespace {

using namespace shelltest;

// A course of one book: a page without a film, the damaged films in a
// picture, a video element and a picture, and a last page without.
std::string MakeCourse(IsolatedUser& user)
{
    const std::string folder = user.file("Übungen");
    std::filesystem::create_directories(folder);
    const std::string text = folder + "/Kurs.kxf";
    std::ofstream(text) << R"(OBJECT:COURSE
{
    COURSENAME = "Filme";
    OBJECT:BOOK
    {
        NAME = "Filme";
        ORG_BOOK_ID = 1;
        OBJECT:PAGE { PAGE_NAME = "Anfang"; };
        OBJECT:PAGE
        {
            PAGE_NAME = "Bild";
            OBJECT:IMAGE
            {
                XPOS = 40; YPOS = 40; WIDTH = 320; HEIGHT = 240;
                MEDIA = "Kaputt.mov";
                SCALEMODE = 1;
            };
        };
        OBJECT:PAGE
        {
            PAGE_NAME = "Video";
            OBJECT:VIDEO
            {
                XPOS = 40; YPOS = 40; WIDTH = 320; HEIGHT = 266;
                MEDIA = "Kaputt.mov";
                PLAYBAR = 1;
                AUTOPLAY = 1;
                LOOP = 0;
            };
        };
        OBJECT:PAGE
        {
            PAGE_NAME = "Bruch";
            OBJECT:IMAGE
            {
                XPOS = 40; YPOS = 40; WIDTH = 320; HEIGHT = 240;
                MEDIA = "Bruch.avi";
                SCALEMODE = 1;
            };
        };
        OBJECT:PAGE { PAGE_NAME = "Ende"; };
    };
};
)";
    samplecourse::CourseSpec spec;
    std::string problem;
    EXPECT_TRUE(samplecourse::ReadCourseText(platform::ProgramPath(text).str(), &spec, &problem)) << problem;
    for (const auto& [fixture, name] : {std::pair<const char*, const char*>{"rgb-sound-damaged.mov", "Kaputt.mov"},
                                        {"rgb-msvideo1-broken.avi", "Bruch.avi"}}) {
        const std::string film = folder + "/" + name;
        std::filesystem::copy_file(std::string(MEDIA_TEST_DATA) + "/" + fixture, film);
        spec.mediaFiles.push_back(platform::ProgramPath(film).str());
    }
    const std::string course = folder + "/Kürs.QXC";
    EXPECT_TRUE(samplecourse::MakeCourse(platform::ProgramPath(course).str(), spec, &problem)) << problem;
    for (const char* name : {"Kaputt.mov", "Bruch.avi"})
        std::filesystem::remove(folder + "/" + name);
    return course;
}

// A click on a button of the toolbar, as a person makes it.
void ClickToolbar(CToolBar& bar, UINT command)
{
    CRect rc;
    bar.GetItemRect(bar.CommandToIndex(command), &rc);
    platform::SimulateMouseButton(bar.GetSafeHwnd(), WM_LBUTTONDOWN, rc.CenterPoint());
    platform::SimulateMouseButton(bar.GetSafeHwnd(), WM_LBUTTONUP, rc.CenterPoint());
}

// The film element of the page shown: the picture's player or the video
// element's window; whether it holds a device, and whether it has one at all.
struct PageFilm {
    CAviWindow* picture = nullptr;
    CMciWndBase* video = nullptr;
    bool Found() const { return picture || video; }
    platform::MediaDevice* Device() const
    {
        return picture ? picture->GetDevice() : video ? video->GetDevice() : nullptr;
    }
};

PageFilm FilmOf(CMentoraView* view)
{
    PageFilm film;
    CPage* page = view->GetCurrentPage();
    if (!page)
        return film;
    if (auto* video = dynamic_cast<CMciElement*>(page->GetSlot(PageSlotTable::Videos, 0)))
        film.video = &video->GetWindow();
    if (auto* element = dynamic_cast<CImageElement*>(page->GetSlot(PageSlotTable::Images, 0))) {
        auto* adapter = dynamic_cast<CImageFilmAdapter<CAviWindow>*>(element->GetImage().GetFilm());
        if (adapter)
            film.picture = &adapter->m_player;
    }
    return film;
}

TEST(FilmFailure, EachFilmThatFailsWhilePlayingIsToldOnceAndThePagesGoOn)
{
    IsolatedUser user;
    ModalScript script;
    const std::string course = MakeCourse(user);
    CProgramSetup program; // as the program sets itself up (films in pictures...)
    ScopedMode reader(FALSE);
    RunningApp running(std::vector<std::string>{course});
    ASSERT_TRUE(running.started);
    ASSERT_TRUE(running.WaitForFirstPage());
    CMentoraView* view = running.view();
    CToolBar& bar = running.frame()->m_wndToolBar;
    ASSERT_GE(bar.CommandToIndex(ID_NEXT_PAGE_CMD), 0);
    ASSERT_GE(bar.CommandToIndex(ID_PREV_PAGE_CMD), 0);
    script.messages.clear(); // the display checks of the opening

    struct Step {
        int page;
        const char* film; // the name the message gives; none: told already
    };
    for (const Step& step : {Step{1, "Kaputt.mov"}, Step{2, nullptr}, Step{3, "Bruch.avi"}}) {
        SCOPED_TRACE(step.page);
        ClickToolbar(bar, ID_NEXT_PAGE_CMD);
        ASSERT_TRUE(PumpUntil([&] { return view->IsPageShown() && view->GetShownPageIndex() == step.page; }, 10000));
        PageFilm film = FilmOf(view);
        ASSERT_TRUE(film.Found());
        // The film opens and plays first; then it fails: told once, and no
        // device is left behind.
        bool played = false;
        ASSERT_TRUE(PumpUntil(
            [&] {
                platform::MediaDevice* d = FilmOf(view).Device();
                if (d && !d->IsLoading() && d->GetLength() > 0 && d->GetMode() == MCI_MODE_PLAY)
                    played = played || script.messages.empty();
                return step.film ? !script.messages.empty() : played && !d;
            },
            20000));
        EXPECT_TRUE(played);
        PumpFor(300);
        if (step.film) {
            ASSERT_EQ(script.messages.size(), 1u);
            EXPECT_NE(script.messages[0].find(step.film), std::string::npos) << script.messages[0];
            EXPECT_NE(script.messages[0].find("The file may be damaged"), std::string::npos) << script.messages[0];
        } else {
            EXPECT_TRUE(script.messages.empty()) << script.messages.front();
        }
        film = FilmOf(view);
        ASSERT_TRUE(film.Found());
        EXPECT_EQ(film.Device(), nullptr);
        // The failed film's element still draws and takes the mouse.
        running.frame()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        script.messages.clear();
    }
    // On to the last page and back to the first through the films' pages.
    ClickToolbar(bar, ID_NEXT_PAGE_CMD);
    ASSERT_TRUE(PumpUntil([&] { return view->IsPageShown() && view->GetShownPageIndex() == 4; }, 10000));
    for (int page = 3; page >= 0; --page) {
        ClickToolbar(bar, ID_PREV_PAGE_CMD);
        EXPECT_TRUE(PumpUntil([&] { return view->IsPageShown() && view->GetShownPageIndex() == page; }, 10000))
            << page;
    }
    EXPECT_EQ(view->GetShownPageIndex(), 0);
    // Each film was told already while the course is open.
    EXPECT_TRUE(script.messages.empty()) << script.messages.front();
}

// The same on an X server of the test's own, in a process of its own, where
// the pictures go through the graphics stack as on a user's desktop.
TEST(FilmFailure, OnAnXServer)
{
    if (!testsupport::OnPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    testsupport::XServer server;
    ASSERT_FALSE(server.display().empty());
    ScopedEnv display("DISPLAY", server.display());
    ScopedEnv platformName("QT_QPA_PLATFORM", "xcb");
    const pid_t child = testsupport::StartProgram(
        {"/proc/self/exe", "--gtest_filter=FilmFailure.EachFilmThatFailsWhilePlayingIsToldOnceAndThePagesGoOn"});
    ASSERT_GT(child, 0);
    EXPECT_EQ(testsupport::WaitForProgram(child, testsupport::kTestRunLimitMs), 0);
}

} // namespace
