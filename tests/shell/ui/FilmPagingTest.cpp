// An author pages fast through pages with films: clicks on the toolbar's
// Next come one after another while each page is still being built. A page
// that opens a film runs none of the clicks waiting meanwhile, so no click
// deletes the page it is building; every click moves on one page, and the
// films load and play after their pages are shown. (Opening a film used to
// run the waiting messages: the next Next deleted the page being built and
// the program read its freed windows.)
#include "tests/shell/ui/ShellTestSupport.h"

#include "platform/core/Path.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/ToolBar.h"
#include "tools/samplecourse/CourseText.h"

#include <filesystem>
#include <fstream>

namespace {

using namespace shelltest;

// A click on the toolbar's Next, as a person's click that arrives whenever
// the program next runs its messages; each click queues the next one, which
// is then waiting while the page the click asked for is built.
class NextClicker : public CWnd {
public:
    static constexpr UINT kClick = WM_APP + 11;
    CToolBar* bar = nullptr;
    int left = 0;
    int done = 0;
    CMentoraView* view = nullptr;
    std::vector<int> shown; // the page shown as each click was made

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != kClick)
            return CWnd::WindowProc(message, wParam, lParam);
        CRect rc;
        bar->GetItemRect(bar->CommandToIndex(ID_NEXT_PAGE_CMD), &rc);
        platform::SimulateMouseButton(bar->GetSafeHwnd(), WM_LBUTTONDOWN, rc.CenterPoint());
        platform::SimulateMouseButton(bar->GetSafeHwnd(), WM_LBUTTONUP, rc.CenterPoint());
        // The next click comes after what this one asked for has begun.
        if (--left > 0)
            PostMessage(kClick, 0, 0);
        ++done;
        if (view)
            shown.push_back(view->GetShownPageIndex());
        return 0;
    }
};

// One book: a page without a film, then pages with films in pictures and
// video elements (with sound), then two pages without.
std::string MakeFilmBook(IsolatedUser& user)
{
    const std::string folder = user.file("Übungen");
    std::filesystem::create_directories(folder);
    const char* picture = R"(            OBJECT:IMAGE
            {
                XPOS = 40; YPOS = 40; WIDTH = 320; HEIGHT = 240;
                MEDIA = "%s";
                SCALEMODE = 1;
            };
)";
    const char* video = R"(            OBJECT:VIDEO
            {
                XPOS = 400; YPOS = 40; WIDTH = 320; HEIGHT = 266;
                MEDIA = "%s";
                PLAYBAR = 1;
                AUTOPLAY = 1;
                LOOP = 0;
            };
)";
    struct Page {
        const char* name;
        const char* element; // with %s for the film
        const char* film;
    };
    const Page pages[] = {{"Anfang", nullptr, nullptr},
                          {"Bild", picture, "rgb-msvideo1.avi"},
                          {"Video", video, "rgb-sound.avi"},
                          {"Mpeg", picture, "rgb-sound.mpg"},
                          {"Beide", picture, "rgb-sound.avi"},
                          {"Noch ein Video", video, "rgb-msvideo1.avi"},
                          {"Ende", nullptr, nullptr},
                          {"Schluss", nullptr, nullptr}};
    std::string text = "OBJECT:COURSE\n{\n    COURSENAME = \"Filme\";\n    OBJECT:BOOK\n    {\n"
                       "        NAME = \"Filme\";\n        ORG_BOOK_ID = 1;\n";
    samplecourse::CourseSpec spec;
    for (const Page& page : pages) {
        text += std::string("        OBJECT:PAGE\n        {\n            PAGE_NAME = \"") + page.name + "\";\n";
        if (page.element) {
            char element[512];
            std::snprintf(element, sizeof element, page.element, page.film);
            text += element;
        }
        text += "        };\n";
    }
    text += "    };\n};\n";
    const std::string textPath = folder + "/Filme.kxf";
    std::ofstream(textPath) << text;
    std::string problem;
    EXPECT_TRUE(samplecourse::ReadCourseText(platform::ProgramPath(textPath).str(), &spec, &problem)) << problem;
    for (const char* film : {"rgb-msvideo1.avi", "rgb-sound.avi", "rgb-sound.mpg"}) {
        const std::string copy = folder + "/" + film;
        std::filesystem::copy_file(std::string(MEDIA_TEST_DATA) + "/" + film, copy);
        spec.mediaFiles.push_back(platform::ProgramPath(copy).str());
    }
    const std::string course = folder + "/Filme.QXC";
    EXPECT_TRUE(samplecourse::MakeCourse(platform::ProgramPath(course).str(), spec, &problem)) << problem;
    return course;
}

TEST(FilmPaging, FastClicksOnNextInWriterModeMoveOnePageEach)
{
    IsolatedUser user;
    ModalScript script;
    const std::string course = MakeFilmBook(user);
    ScopedMode writer(TRUE);
    RunningApp running(std::vector<std::string>{course});
    ASSERT_TRUE(running.started);
    ASSERT_TRUE(running.WaitForFirstPage());
    CMentoraView* view = running.view();
    ASSERT_EQ(view->GetShownPageIndex(), 0);
    NextClicker clicker;
    clicker.bar = &running.frame()->m_wndToolBar;
    clicker.view = view;
    script.messages.clear(); // the display checks of the opening
    ASSERT_GE(clicker.bar->CommandToIndex(ID_NEXT_PAGE_CMD), 0);
    ASSERT_TRUE(clicker.CreateEx(0, nullptr, "clicker", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    clicker.left = 6;
    clicker.PostMessage(NextClicker::kClick, 0, 0);
    EXPECT_TRUE(PumpUntil(
        [&] { return clicker.done == 6 && view->IsPageShown() && view->GetShownPageIndex() == 6; }, 20000));
    EXPECT_EQ(view->GetShownPageIndex(), 6);
    // Each click found the page of the one before it shown.
    EXPECT_EQ(clicker.shown, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    for (const std::string& m : script.messages)
        ADD_FAILURE() << "message: " << m;
    script.messages.clear();
    // The films of the pages left are gone with them; the program goes on
    // and pages back through the films' pages.
    for (int i = 0; i < 5; ++i)
        running.frame()->SendMessage(WM_COMMAND, ID_PREV_PAGE_CMD, 0);
    EXPECT_TRUE(PumpUntil([&] { return view->IsPageShown() && view->GetShownPageIndex() == 1; }, 20000));
    PumpFor(500);
    for (const std::string& m : script.messages)
        ADD_FAILURE() << "message: " << m;
    clicker.DestroyWindow();
}

} // namespace
