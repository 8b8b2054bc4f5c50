// A learner opens the sample course in a program just started (a process of
// its own, on an X server of the test's own, with Qt's audio output as the
// machine has it) and presses Page Down until "Sound and Film" shows: the
// first film of the session. From the moment its page shows until its first
// picture is there, the film's play bar says it is loading, never
// "No Device", and the picture comes; on an idle processor and on one that
// two other processes keep busy. (The first film of a session read
// "No Device" for a second or more while the media engine set itself up.)
#include "tests/shell/ui/ShellTestSupport.h"

#include "tests/support/ChildProcess.h"

#include <sched.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using shelltest::IsolatedUser;
using testsupport::ScopedEnv;

// The value printed last after "name=" up to the end of its line (or the
// next " picture=" on the play bar's line).
std::string Printed(const std::string& out, const std::string& name)
{
    const size_t at = out.rfind(name + "=");
    if (at == std::string::npos)
        return "(not printed)";
    const size_t start = at + name.size() + 1;
    size_t end = out.find('\n', start);
    if (name == "bar")
        end = std::min(end, out.find(" picture=", start));
    return out.substr(start, end - start);
}

std::vector<std::string> Split(const std::string& texts)
{
    std::vector<std::string> parts;
    std::istringstream in(texts);
    for (std::string part; std::getline(in, part, '|');)
        parts.push_back(part);
    return parts;
}

struct Machine {
    const char* name;
    bool busy;
};

class FirstFilmRoad : public ::testing::TestWithParam<Machine> {};

TEST_P(FirstFilmRoad, ThePlayBarSaysLoadingUntilTheFirstPictureComes)
{
    if (!testsupport::OnPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    IsolatedUser user;
    const std::string folder = user.file("Übungen");
    std::filesystem::create_directories(folder);
    const std::string course = folder + "/Kürs.QXC";
    std::filesystem::copy_file(SAMPLE_COURSE_FILE, course);
    testsupport::XServer server;
    ASSERT_FALSE(server.display().empty());
    ScopedEnv display("DISPLAY", server.display());
    ScopedEnv platformName("QT_QPA_PLATFORM", "xcb");
    ScopedEnv page("BREVAL_PROBE_PAGE", "Sound and Film");
    ScopedEnv watch("BREVAL_PROBE_FILM", "first");
    const int cpu = GetParam().busy ? ::sched_getcpu() : -1;
    std::unique_ptr<testsupport::BusyProcessor> busy;
    if (GetParam().busy)
        busy = std::make_unique<testsupport::BusyProcessor>(cpu, 2);
    const std::string out = testsupport::ProgramOutput({SHELL_PROBE_PATH, course}, cpu);

    EXPECT_EQ(Printed(out, "page"), "Sound and Film") << out;
    EXPECT_EQ(out.find("message: "), std::string::npos) << out;
    const std::vector<std::string> texts = Split(Printed(out, "bar"));
    ASSERT_FALSE(texts.empty()) << out;
    for (const std::string& text : texts)
        EXPECT_NE(text, "No Device") << out;
    // Loading, then (once the picture is there) stopped, waiting for the
    // learner's click; a film quick enough may be ready by the first look.
    EXPECT_TRUE(texts.front() == "Loading" || texts.front() == "Stopped") << out;
    EXPECT_EQ(texts.back(), "Stopped") << out;
    EXPECT_EQ(Printed(out, "picture"), "1") << out;
}

INSTANTIATE_TEST_SUITE_P(Films, FirstFilmRoad,
                         ::testing::Values(Machine{"IdleProcessor", false}, Machine{"BusyProcessor", true}),
                         [](const ::testing::TestParamInfo<Machine>& info) { return std::string(info.param.name); });

} // namespace
