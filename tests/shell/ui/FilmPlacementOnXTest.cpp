// A film that cannot be shown, inserted as a user meets it: the program on
// an X server of its own under a window manager (openbox), a course in a
// folder named beyond ASCII, Insert > Video with a film that has no decoder.
// The box that names the film comes before any placement and takes the
// user's click on its OK; nothing is placed, so the page stays as it was;
// saved and reopened, the course is whole and its page holds no new film.
// (The box used to come while the hatched rectangle followed the pointer,
// and the placement kept the mouse under it: the click went to the page,
// only Return or Escape closed the box, and then the placement carried on;
// later the box ended the placement, but came only once for the course, so
// that the film was placed when inserted again.)
//
// The program runs in a process of its own (the test program again, on the
// xcb platform).
#include "tests/shell/ui/ShellTestSupport.h"

#include "platform/core/Codepage.h"
#include "platform/core/Path.h"
#include "resources/ids/ViewCommands.h"
#include "platform/ui/CommandIds.h"
#include "shell/PlacementTracker.h"
#include "shell/ProgramSetup.h"
#include "store/model/Page.h"
#include "tests/support/BusyMachine.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/CourseCheck.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/XDesktop.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

using namespace shelltest;

constexpr uint32_t kKeysymReturn = 0xff0d;
constexpr uint32_t kKeysymEscape = 0xff1b;

bool OnAnXServer()
{
    const char* platformName = std::getenv("QT_QPA_PLATFORM");
    return platformName && std::strcmp(platformName, "xcb") == 0 && std::getenv("DISPLAY");
}

// A user of their own (a thread beside the program's) watches the screen
// until what they wait for shows, or gives up after a while.
bool UserWaitsFor(const std::function<bool()>& shown, int ms = 20000)
{
    ms = testsupport::RoomForABusyMachine(ms);
    for (int waited = 0; waited < ms && !shown(); waited += 10)
        ::usleep(10000);
    return shown();
}

class FilmPlacementOnX : public SampleCourseRun {
protected:
    void SetUp() override
    {
        if (!OnAnXServer())
            GTEST_SKIP() << "runs on an X server, from FilmPlacement.UnderAWindowManager";
        ASSERT_TRUE(desktop.Connected());
        ASSERT_TRUE(PumpUntil([&] { return desktop.ManagerRunning(); }, 10000));
        // The course and the film in folders named beyond ASCII.
        const std::string folder = user.file("Übungen");
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        path = folder + "/Kürs.QXC";
        ASSERT_TRUE(samplecourse::MakeCourse(platform::ProgramPath(path).str(), samplecourse::SampleSpec()));
        const std::string films = user.file("Fïlme");
        ASSERT_EQ(::mkdir(films.c_str(), 0700), 0);
        film = films + "/kaputt.avi";
        std::ofstream(film, std::ios::binary) << WholeFile(std::string(MEDIA_TEST_DATA) + "/undecodable-kind.avi");
        ASSERT_FALSE(WholeFile(film).empty());
    }

    CProgramSetup program; // as the program sets itself up (its element kinds...)
    testsupport::XDesktop desktop;
    std::string film;
};

TEST_F(FilmPlacementOnX, TheFilmsBoxTakesAClickAndNothingIsPlaced)
{
    Start(TRUE);
    CMainFrame* frame = running->frame();
    frame->ShowWindow(SW_SHOW);
    CString title;
    frame->GetWindowText(title);
    xcb_window_t main = XCB_NONE;
    ASSERT_TRUE(PumpUntil([&] { return (main = desktop.Client(platform::ToUtf8(title.str()))) != XCB_NONE; }, 10000));
    ASSERT_TRUE(PumpUntil([&] { return desktop.Active() == main; }, 10000));
    const std::map<std::string, std::string> original = CourseSubFiles(path);
    CPage* page = v->GetCurrentPage();
    ASSERT_NE(page, nullptr);
    const int nVideos = page->GetCount(PageSlotTable::Videos);

    // The chooser gets the film; the film's box is shown as it is, for the
    // user; the copy into the course runs as it is.
    std::atomic<bool> boxAsked{false};
    std::atomic<bool> trackerRan{false};
    std::vector<std::string> boxes;
    std::string boxCaption;
    auto hook = std::make_unique<testsupport::ScopedModalHook>([&](platform::ModalStep& step) -> std::optional<int> {
        switch (step.kind) {
        case platform::ModalKind::FileDialog:
            step.text = platform::ProgramPath(film);
            return IDOK;
        case platform::ModalKind::MessageBox:
            boxes.emplace_back(step.text.GetString());
            if (step.text.Find("kaputt.avi") < 0)
                return platform::DefaultMessageBoxAnswer(step.type);
            boxCaption = platform::ToUtf8(step.caption.str());
            boxAsked = true;
            return std::nullopt;
        case platform::ModalKind::Tracking:
            trackerRan = true;
            return std::nullopt;
        default:
            return std::nullopt;
        }
    });

    // The user waits for the box, clicks its OK (the one button, at the
    // right of the row at its foot) and sees whether it goes. Should it stay,
    // they close it with Return and end the placement with Escape.
    std::atomic<bool> closedByClick{false};
    std::atomic<bool> userDone{false};
    std::string seen;
    std::thread user([&] {
        testsupport::XDesktop hand;
        xcb_window_t box = XCB_NONE;
        UserWaitsFor([&] {
            if (!boxAsked)
                return false;
            box = hand.Client(boxCaption);
            return box != XCB_NONE && hand.Active() == box;
        });
        int x = 0, y = 0, width = 0, height = 0;
        if (box != XCB_NONE && hand.Origin(box, x, y) && hand.Size(box, width, height)) {
            ::usleep(500000); // a user looks before clicking
            hand.Click(x + width - 55, y + height - 25);
            closedByClick = UserWaitsFor([&] { return !hand.Listed(box); }, 5000);
        }
        seen = "box " + std::to_string(box) + " at " + std::to_string(x) + "," + std::to_string(y) + " size " +
               std::to_string(width) + "x" + std::to_string(height);
        if (!closedByClick) {
            hand.Key(kKeysymReturn);
            ::usleep(1000000);
            hand.Key(kKeysymEscape);
        }
        userDone = true;
    });
    frame->SendMessage(WM_COMMAND, ID_INSERT_VIDEO, 0);
    PumpUntil([&] { return userDone.load(); }, 40000);
    user.join();
    hook.reset();

    // The film was told before any placement started.
    EXPECT_FALSE(trackerRan);
    EXPECT_TRUE(boxAsked) << ::testing::PrintToString(boxes);
    EXPECT_TRUE(closedByClick) << seen;
    // No rectangle, nobody holds the mouse, no film on the page.
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_EQ(v->GetDlgItem(CPlacementTracker::CHILD_ID), nullptr);
    EXPECT_EQ(page->GetCount(PageSlotTable::Videos), nVideos);
    // Nor does the copy of the film made for it stay in the course.
    EXPECT_FALSE(CAppFile::SubFileExists(v->GetPageStore(), "kaputt.avi"));

    script.messages.clear();
    frame->SendMessage(WM_COMMAND, ID_FILE_SAVE, 0);
    AfxPumpPendingMessages();
    EXPECT_TRUE(script.messages.empty()) << ::testing::PrintToString(script.messages);
    EXPECT_COURSE_WHOLE(path);
    // A cancelled insertion changed nothing.
    EXPECT_FALSE(running->doc()->IsModified());
    const std::map<std::string, std::string> saved = CourseSubFiles(path);
    for (const auto& [name, bytes] : saved)
        EXPECT_TRUE(original.count(name) && original.at(name) == bytes) << name;
    EXPECT_EQ(saved.size(), original.size());

    // Reopened, the page holds the films it held before.
    Start(FALSE);
    ASSERT_NE(v->GetCurrentPage(), nullptr);
    EXPECT_EQ(v->GetCurrentPage()->GetCount(PageSlotTable::Videos), nVideos);
}

TEST(FilmPlacement, UnderAWindowManager)
{
    if (!testsupport::OnPath("Xvfb") || !testsupport::OnPath("openbox"))
        GTEST_SKIP() << "Xvfb or openbox is not installed";
    testsupport::XServer server;
    ASSERT_FALSE(server.display().empty());
    testsupport::ScopedEnv display("DISPLAY", server.display());
    testsupport::ScopedEnv platformName("QT_QPA_PLATFORM", "xcb");
    const pid_t manager = testsupport::StartProgram({"openbox", "--sm-disable"});
    ASSERT_GT(manager, 0);
    {
        testsupport::XDesktop desktop;
        ASSERT_TRUE(desktop.Connected());
        EXPECT_TRUE(PumpUntil([&] { return desktop.ManagerRunning(); }, 10000));
    }
    const pid_t child = testsupport::StartProgram({"/proc/self/exe", "--gtest_filter=FilmPlacementOnX.*"});
    ASSERT_GT(child, 0);
    EXPECT_EQ(testsupport::WaitForProgram(child, testsupport::kTestRunLimitMs), 0);
    ::kill(manager, SIGTERM);
    testsupport::WaitForProgram(manager);
}

} // namespace
