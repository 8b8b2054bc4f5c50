// A film the platform opens but has no decoder for (pictures of a kind no
// decoder knows in an AVI file), or whose pictures its decoder cannot read
// (Motion JPEG damaged through and through), is told once, in a message that names the file, in each element that shows films: a video element that
// plays by itself, one played by the learner, and a picture; and once while
// its course is open, however often its page is visited. (A video element
// used to stay grey with its slider at the end, Play did nothing, and
// nothing was said; unreadable pictures were drawn black or teal; a film
// was told again at every visit of its page.)
#include "media/AviWindow.h"
#include "media/VideoElementWnd.h"
#include "platform/core/Path.h"
#include "store/DataChunk.h"
#include "store/PmtStore.h"
#include "tests/media/ui/MediaTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ModalScript.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

using mediatest::Fixture;
using mediatest::RunFor;
using mediatest::RunUntil;

namespace {

class UndecodableFilm : public ::testing::TestWithParam<const char*> {};

TEST_P(UndecodableFilm, IsToldOnceInAVideoElementThatPlaysByItself)
{
    testsupport::ModalScript script;
    script.ExpectMessageBox(GetParam(), IDOK);
    mediatest::OwnerWnd owner;
    CDataChunk record;
    mediatest::MakeVideoRecord(record, Fixture(GetParam()), 1, 1);
    CVideoElementWnd video;
    video.SetRecord(&record);
    ASSERT_EQ(video.Create(WS_VISIBLE, CRect(10, 10, 170, 156), &owner), 1);
    video.UpdateDataChunk(0);
    video.OpenMedia();
    ASSERT_TRUE(RunUntil([&] { return script.Done(); }, 20000));
    RunFor(1000);
    EXPECT_EQ(script.Seen().size(), 1u);
    EXPECT_EQ(video.GetDevice(), nullptr);
}

TEST_P(UndecodableFilm, IsToldOnceInAVideoElementWhenPlayed)
{
    testsupport::ModalScript script;
    script.ExpectMessageBox(GetParam(), IDOK);
    mediatest::OwnerWnd owner;
    CDataChunk record;
    mediatest::MakeVideoRecord(record, Fixture(GetParam()), 0, 1);
    CVideoElementWnd video;
    video.SetRecord(&record);
    ASSERT_EQ(video.Create(WS_VISIBLE, CRect(10, 10, 170, 156), &owner), 1);
    video.UpdateDataChunk(0);
    video.OpenMedia();
    RunUntil([&] { return script.Done(); }, 20000);
    // Whether told as it loads or at the play: once, and nothing plays.
    if (video.GetDevice())
        video.Play();
    ASSERT_TRUE(RunUntil([&] { return script.Done(); }, 20000));
    RunFor(1000);
    video.Play();
    RunFor(500);
    EXPECT_EQ(script.Seen().size(), 1u);
    EXPECT_EQ(video.GetDevice(), nullptr);
}

TEST_P(UndecodableFilm, IsToldOnceInAPicture)
{
    testsupport::ModalScript script;
    script.ExpectMessageBox(GetParam(), IDOK);
    mediatest::OwnerWnd owner;
    CWnd element;
    ASSERT_TRUE(element.Create(nullptr, "Picture", WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 240), &owner, 1));
    CAviWindow film;
    if (film.Open(&element, Fixture(GetParam()).c_str()))
        film.Play(0, 0);
    ASSERT_TRUE(RunUntil([&] { return script.Done(); }, 20000));
    RunFor(1000);
    film.Play(0, 0);
    RunFor(500);
    EXPECT_EQ(script.Seen().size(), 1u);
    EXPECT_EQ(film.GetDevice(), nullptr);
    element.DestroyWindow();
}

// The film's page visited three times, with the film both in a video element
// that plays by itself and in a picture: one message while the course is
// open. Opened again, the course tells it again, once.
TEST_P(UndecodableFilm, IsToldOncePerCourseHoweverOftenItsPageIsVisited)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("Kurs \xC3\x9C.qxc");
    CPmtStore store;
    ASSERT_TRUE(store.CreateFile(path.c_str(), 512, 4096, 512));
    mediatest::OwnerWnd owner;
    const std::string file = Fixture(GetParam());
    for (int nOpening = 0; nOpening < 2; ++nOpening) {
        SCOPED_TRACE(nOpening ? "opened again" : "opened");
        // As the program opens a course.
        store.SetCourseName(CString());
        store.SetCourseName(platform::ProgramPath(path));
        ASSERT_TRUE(store.Open(path.c_str(), TRUE));
        ASSERT_TRUE(store.LoadTables());
        testsupport::ModalScript script;
        script.ExpectMessageBox(GetParam(), IDOK);
        for (int nVisit = 0; nVisit < 3; ++nVisit) {
            CDataChunk record;
            mediatest::MakeVideoRecord(record, file, 1, 1);
            CVideoElementWnd video;
            video.m_pStore = &store;
            video.SetRecord(&record);
            ASSERT_EQ(video.Create(WS_VISIBLE, CRect(10, 10, 170, 156), &owner), 1);
            video.UpdateDataChunk(0);
            video.OpenMedia();
            ASSERT_TRUE(RunUntil([&] { return video.GetDevice() == nullptr; }, 20000));
            RunFor(300);
            video.DestroyWindow();

            CWnd element;
            ASSERT_TRUE(element.Create(nullptr, "Picture", WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 240), &owner, 1));
            CAviWindow film(&store);
            if (film.Open(&element, file.c_str()))
                film.Play(0, 0);
            ASSERT_TRUE(RunUntil([&] { return film.GetDevice() == nullptr; }, 20000));
            RunFor(300);
            film.Close();
            element.DestroyWindow();
        }
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(script.Seen().size(), 1u);
        store.Close();
    }
}

const char* const kFixtures[] = {"undecodable-kind.avi", "undecodable-mjpeg.avi"};

std::string TestName(const char* text)
{
    std::string name = text;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, UndecodableFilm, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<const char*>& info) { return TestName(info.param); });

// The same on an X server of the test's own, in a process of its own,
// where pictures go through the graphics stack as on a user's desktop (an
// unreadable picture was drawn black or teal there rather than told): each
// case with each film on a server of its own, so that no one test runs for
// minutes on a busy machine.
class UndecodableFilmOnX : public ::testing::TestWithParam<std::tuple<const char*, const char*>> {};

TEST_P(UndecodableFilmOnX, IsToldOnce)
{
    if (!testsupport::OnPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    testsupport::XServer server;
    ASSERT_FALSE(server.display().empty());
    testsupport::ScopedEnv display("DISPLAY", server.display());
    testsupport::ScopedEnv platformName("QT_QPA_PLATFORM", "xcb");
    const auto [testCase, film] = GetParam();
    const std::string filter = std::string("Fixtures/UndecodableFilm.") + testCase + "/" + TestName(film);
    const pid_t child = testsupport::StartProgram({"/proc/self/exe", "--gtest_filter=" + filter});
    ASSERT_GT(child, 0);
    EXPECT_EQ(testsupport::WaitForProgram(child, testsupport::kTestRunLimitMs), 0) << filter;
}

INSTANTIATE_TEST_SUITE_P(Cases, UndecodableFilmOnX,
                         ::testing::Combine(::testing::Values("IsToldOnceInAVideoElementThatPlaysByItself",
                                                              "IsToldOnceInAVideoElementWhenPlayed",
                                                              "IsToldOnceInAPicture",
                                                              "IsToldOncePerCourseHoweverOftenItsPageIsVisited"),
                                            ::testing::ValuesIn(kFixtures)),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, const char*>>& info) {
                             return std::string(std::get<0>(info.param)) + "_" + TestName(std::get<1>(info.param));
                         });

} // namespace
