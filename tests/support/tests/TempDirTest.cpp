// A test program removes the temporary folders it made, its own home
// folder among them, however it ends: through exit after the program's
// exit handlers have written in its home, by abort, killed, or through
// _exit from a test; also a folder the program wrote in again after its
// test had ended. (Every run of a GUI test program used to leave its
// home behind, rewritten by the settings the program saves as it exits,
// and a test program that died left every folder it had.)
#include "tests/support/RunEvents.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

namespace {

using testsupport::TempDir;

// The folders of the support's making in a folder.
std::string Scratch(const std::string& folder)
{
    std::string names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("breval-test-", 0) == 0)
            names += entry.path().filename().string() + " ";
    return names;
}

// The test's folder is never destroyed: the process ends with it. It is
// held from here, so that the leak check at the end does not count it.
TempDir* volatile g_pScratch = nullptr;

// In the ending program: its home folder and a test's folder, each with a
// file, and their names in "made" in the temporary folder the test gave
// the program (the one above its home folder).
void MakeScratch()
{
    const std::filesystem::path home = std::getenv("HOME");
    TempDir* dir = new TempDir; // left to the end of the process
    g_pScratch = dir;
    std::ofstream(dir->file("answers.txt")) << "a";
    std::ofstream(home / "course.qxc") << "c";
    std::ofstream(home.parent_path().parent_path() / "made") << home.string() << "\n" << dir->path() << "\n";
}

// The program saves its settings from its exit handlers, into the home it
// was given.
void SaveSettings()
{
    const std::filesystem::path folder = std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "Veldran";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "user.reg") << "settings";
}

struct Ending {
    const char* name;
    std::function<void()> end;
    std::function<bool(int)> ended;
};

void PrintTo(const Ending& ending, std::ostream* out)
{
    *out << ending.name;
}

const Ending kEndings[] = {
    {"ExitSavingSettings",
     [] {
         std::atexit(SaveSettings);
         std::exit(0);
     },
     ::testing::ExitedWithCode(0)},
    // A thread of the program still writes its cache in a test's folder
    // after the test has ended.
    {"WriteAfterTheTest",
     [] {
         std::string path;
         {
             TempDir dir;
             path = dir.path();
         }
         std::filesystem::create_directories(path + "/cache/gstreamer-1.0");
         std::ofstream(path + "/cache/gstreamer-1.0/registry.bin") << "r";
         std::exit(0);
     },
     ::testing::ExitedWithCode(0)},
    {"Abort", [] { std::abort(); }, ::testing::KilledBySignal(SIGABRT)},
    {"Killed", [] { ::raise(SIGKILL); }, ::testing::KilledBySignal(SIGKILL)},
    {"UnderscoreExit", [] { ::_exit(3); }, ::testing::ExitedWithCode(3)},
};

class ScratchOfAnEndingProgram : public ::testing::TestWithParam<Ending> {};

TEST_P(ScratchOfAnEndingProgram, IsRemoved)
{
    // The program started afresh (its own main, its own home), in a
    // temporary folder of this test's.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir tmp;
    testsupport::ScopedEnv tmpdir("TMPDIR", tmp.path());
    EXPECT_EXIT(
        {
            MakeScratch();
            GetParam().end();
        },
        GetParam().ended, "");
    std::ifstream madeList(tmp.file("made"));
    std::string home, dir;
    ASSERT_TRUE(std::getline(madeList, home) && std::getline(madeList, dir)) << "the program made nothing";
    EXPECT_EQ(home.rfind(tmp.path() + "/breval-test-", 0), 0u) << home;
    // Removed once the program has ended: wait for it.
    EXPECT_TRUE(testsupport::RunUntil([&] { return Scratch(tmp.path()).empty(); }, 60000))
        << "left in " << tmp.path() << ": " << Scratch(tmp.path());
}

INSTANTIATE_TEST_SUITE_P(Endings, ScratchOfAnEndingProgram, ::testing::ValuesIn(kEndings),
                         [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

} // namespace
