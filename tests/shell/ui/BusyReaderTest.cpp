// A reader who starts the program on a machine short of processor time: a
// course made elsewhere, whose first page holds a film set to play by
// itself without play bar or repeat. The program runs in a process of its
// own, on an X server of the test's own, on one processor that two other
// processes keep busy. The film plays through to its end and stops there.
// (It used to stop with a stream error while it was being opened, and
// stayed on its first, red, picture, still "playing".)
#include "tests/shell/ui/ShellTestSupport.h"

#include "platform/core/Path.h"
#include "tests/support/ChildProcess.h"
#include "tools/samplecourse/CourseText.h"

#include <sched.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using shelltest::IsolatedUser;
using testsupport::ScopedEnv;

TEST(BusyReader, AFilmSetToPlayByItselfPlaysToItsEnd)
{
    if (!testsupport::OnPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    IsolatedUser user;
    const std::string folder = user.file("Übungen");
    std::filesystem::create_directories(folder);
    const std::string text = folder + "/Farben.kxf";
    std::ofstream(text) << R"(OBJECT:COURSE
{
    COURSENAME = "Farben";
    OBJECT:BOOK
    {
        NAME = "Filme";
        ORG_BOOK_ID = 1;
        OBJECT:PAGE
        {
            PAGE_NAME = "Farben";
            OBJECT:VIDEO
            {
                XPOS = 100; YPOS = 100; WIDTH = 160; HEIGHT = 120;
                MEDIA = "Farben.avi";
                PLAYBAR = 0;
                AUTOPLAY = 1;
                LOOP = 0;
            };
        };
    };
};
)";
    // 3 s of Microsoft Video 1 with 8-bit sound: red, green, blue.
    const std::string film = folder + "/Farben.avi";
    std::filesystem::copy_file(std::string(MEDIA_TEST_DATA) + "/rgb-msvideo1.avi", film);
    samplecourse::CourseSpec spec;
    std::string problem;
    ASSERT_TRUE(samplecourse::ReadCourseText(platform::ProgramPath(text).str(), &spec, &problem)) << problem;
    spec.mediaFiles.push_back(platform::ProgramPath(film).str());
    const std::string course = folder + "/Farben.QXC";
    ASSERT_TRUE(samplecourse::MakeCourse(platform::ProgramPath(course).str(), spec, &problem)) << problem;
    std::filesystem::remove(film);

    testsupport::XServer server;
    ASSERT_FALSE(server.display().empty());
    ScopedEnv display("DISPLAY", server.display());
    ScopedEnv platformName("QT_QPA_PLATFORM", "xcb");
    ScopedEnv watch("BREVAL_PROBE_FILM", "1");
    const int cpu = ::sched_getcpu();
    testsupport::BusyProcessor busy(cpu, 2);
    const std::string out = testsupport::ProgramOutput({SHELL_PROBE_PATH, course}, cpu);
    EXPECT_EQ(out.find("message: "), std::string::npos) << out;
    // Stopped (525) at its end, after its first picture.
    EXPECT_NE(out.find("film=R"), std::string::npos) << out;
    long position = -1, length = 0;
    const size_t mode = out.find(" mode=525 at=");
    ASSERT_NE(mode, std::string::npos) << out;
    ASSERT_EQ(std::sscanf(out.c_str() + mode, " mode=525 at=%ld/%ld", &position, &length), 2) << out;
    EXPECT_GT(length, 0) << out;
    EXPECT_EQ(position, length) << out;
}

} // namespace
