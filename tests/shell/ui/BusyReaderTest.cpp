// A reader who starts the program on a machine short of processor time: a
// course made elsewhere, whose first page holds a film set to play by
// itself without play bar or repeat. The program runs in a process of its
// own, on an X server of the test's own, on one processor that two other
// processes keep busy. The film plays through to its end and stops there.
// (It used to stop with a stream error while it was being opened, and
// stayed on its first, red, picture, still "playing".)
//
// The same road with films that carry sound, in a picture, in a video
// element and played by a function button the learner clicks, on an idle
// and on a busy processor: the program plays them on
// Qt's default audio output as it stands on the machine (none at all on a
// machine without sound), with no silent output put in for the test. Each
// film plays through to its end and the program is still running then.
// (A picture's film with sound used to stop with a stream error as it first
// played, and the program then died drawing it.)
#include "tests/shell/ui/ShellTestSupport.h"

#include "platform/core/Path.h"
#include "tests/support/ChildProcess.h"
#include "tools/samplecourse/CourseText.h"

#include <sched.h>

#include <cstdio>
#include <cstring>
#include <memory>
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

struct FilmRoad {
    const char* name;     // for the test's name
    const char* element;  // the element's block, with %s for the film's name
    const char* fixture;  // the film, from the media fixtures
    bool busy;
};

// A course of one page with the element, made from text beside the film;
// the course's path.
std::string MakeFilmCourse(IsolatedUser& user, const FilmRoad& road)
{
    const std::string folder = user.file("Übungen");
    std::filesystem::create_directories(folder);
    const std::string name = std::string("Film-") + road.name + (std::strrchr(road.fixture, '.'));
    char element[1024];
    std::snprintf(element, sizeof element, road.element, name.c_str());
    const std::string text = folder + "/Kurs.kxf";
    std::ofstream(text) << "OBJECT:COURSE\n{\n    COURSENAME = \"Filme\";\n    OBJECT:BOOK\n    {\n"
                        << "        NAME = \"Filme\";\n        ORG_BOOK_ID = 1;\n        OBJECT:PAGE\n        {\n"
                        << "            PAGE_NAME = \"Film\";\n" << element << "        };\n    };\n};\n";
    const std::string film = folder + "/" + name;
    std::filesystem::copy_file(std::string(MEDIA_TEST_DATA) + "/" + road.fixture, film);
    samplecourse::CourseSpec spec;
    std::string problem;
    EXPECT_TRUE(samplecourse::ReadCourseText(platform::ProgramPath(text).str(), &spec, &problem)) << problem;
    spec.mediaFiles.push_back(platform::ProgramPath(film).str());
    const std::string course = folder + "/Kürs.QXC";
    EXPECT_TRUE(samplecourse::MakeCourse(platform::ProgramPath(course).str(), spec, &problem)) << problem;
    std::filesystem::remove(film);
    return course;
}

class FilmWithSound : public ::testing::TestWithParam<FilmRoad> {};

TEST_P(FilmWithSound, PlaysThroughOnTheDefaultAudioOutput)
{
    if (!testsupport::OnPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    const FilmRoad& road = GetParam();
    IsolatedUser user;
    const std::string course = MakeFilmCourse(user, road);
    testsupport::XServer server;
    ASSERT_FALSE(server.display().empty());
    ScopedEnv display("DISPLAY", server.display());
    ScopedEnv platformName("QT_QPA_PLATFORM", "xcb");
    ScopedEnv watch("BREVAL_PROBE_FILM", "1");
    const int cpu = road.busy ? ::sched_getcpu() : -1;
    std::unique_ptr<testsupport::BusyProcessor> busy;
    if (road.busy)
        busy = std::make_unique<testsupport::BusyProcessor>(cpu, 2);
    const std::string out = testsupport::ProgramOutput({SHELL_PROBE_PATH, course}, cpu);
    EXPECT_NE(out.find("started=1"), std::string::npos) << out;
    EXPECT_EQ(out.find("message: "), std::string::npos) << out;
    // Red, green and blue in turn, then stopped (525) at its end. A starved
    // processor may drop late pictures, as any player does to keep time
    // with the sound, so there the pictures are asked for in order from the
    // first and past it.
    if (road.busy) {
        const bool inOrder = out.find("film=RGB mode=525 at=") != std::string::npos ||
                             out.find("film=RG mode=525 at=") != std::string::npos ||
                             out.find("film=RB mode=525 at=") != std::string::npos;
        EXPECT_TRUE(inOrder) << out;
    } else {
        EXPECT_NE(out.find("film=RGB mode=525 at="), std::string::npos) << out;
    }
    long position = -1, length = 0;
    const size_t mode = out.find(" mode=525 at=");
    ASSERT_NE(mode, std::string::npos) << out;
    ASSERT_EQ(std::sscanf(out.c_str() + mode, " mode=525 at=%ld/%ld", &position, &length), 2) << out;
    EXPECT_GT(length, 0) << out;
    EXPECT_EQ(position, length) << out;
}

constexpr const char* kPicture = R"(            OBJECT:IMAGE
            {
                XPOS = 40; YPOS = 40; WIDTH = 320; HEIGHT = 240;
                MEDIA = "%s";
                SCALEMODE = 1;
            };
)";
constexpr const char* kVideo = R"(            OBJECT:VIDEO
            {
                XPOS = 40; YPOS = 40; WIDTH = 320; HEIGHT = 266;
                MEDIA = "%s";
                PLAYBAR = 1;
                AUTOPLAY = 1;
                LOOP = 0;
            };
)";

// A function button whose action plays the film (in a window of its own
// over the page): the learner clicks it.
constexpr const char* kButton = R"(            OBJECT:FCNBT
            {
                XPOS = 40; YPOS = 300; WIDTH = 120; HEIGHT = 30;
                TEXT = "Film";
                READERSHOW = 1;
                FUNCTION = 5;
                MEDIA = "%s";
            };
)";

INSTANTIATE_TEST_SUITE_P(
    Films, FilmWithSound,
    ::testing::Values(FilmRoad{"PictureMsVideo1", kPicture, "rgb-msvideo1.avi", false},
                      FilmRoad{"PictureMotionJpeg", kPicture, "rgb-sound.avi", false},
                      FilmRoad{"PictureMpeg1", kPicture, "rgb-sound.mpg", false},
                      FilmRoad{"VideoMsVideo1", kVideo, "rgb-msvideo1.avi", false},
                      FilmRoad{"VideoMpeg1", kVideo, "rgb-sound.mpg", false},
                      FilmRoad{"ButtonMsVideo1", kButton, "rgb-msvideo1.avi", false},
                      FilmRoad{"ButtonMotionJpeg", kButton, "rgb-sound.avi", false},
                      FilmRoad{"BusyPictureMsVideo1", kPicture, "rgb-msvideo1.avi", true},
                      FilmRoad{"BusyPictureMpeg1", kPicture, "rgb-sound.mpg", true},
                      FilmRoad{"BusyVideoMotionJpeg", kVideo, "rgb-sound.avi", true},
                      FilmRoad{"BusyButtonMpeg1", kButton, "rgb-sound.mpg", true}),
    [](const ::testing::TestParamInfo<FilmRoad>& info) { return std::string(info.param.name); });

} // namespace
