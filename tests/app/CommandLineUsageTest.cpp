// The command line's usage: which arguments ask for it and what it says.
// (tests/CMakeLists.txt also runs the program itself with --help and no
// display: it must print the usage and end without opening a window.)
#include "shell/MentoraApp.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <string>
#include <vector>

namespace {

// The argument vectors hold no closing null pointer as main's argv does, so IsUsageRequest has to
// stay within the count it is given. The last two rows keep the match exact: "--helper.qxc" only
// begins like the option, and "/courses/help" only begins with a slash and ends in the word.
TEST(CommandLineUsage, TheHelpArgumentsAskForItAndACourseDoesNot)
{
    struct Case {
        std::vector<const char*> args;
        bool asks;
    };
    const Case cases[] = {
        {{"brevalincoursia", "--help"}, true},
        {{"brevalincoursia", "-h"}, true},
        {{"brevalincoursia", "-?"}, true},
        {{"brevalincoursia", "/?"}, true},
        {{"brevalincoursia", "Intro.QXC", "--help"}, true},
        {{"brevalincoursia"}, false},
        {{"brevalincoursia", "Intro.QXC"}, false},
        {{"brevalincoursia", "--helper.qxc"}, false},
        {{"brevalincoursia", "/courses/help"}, false},
    };
    for (const Case& c : cases) {
        // The row with the program name alone has no second element, so the size is checked before
        // args[1] is read.
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "(none)");
        EXPECT_EQ(IsUsageRequest(static_cast<int>(c.args.size()), c.args.data()) != FALSE, c.asks);
    }
}

TEST(CommandLineUsage, TheOpenOptionIsFoundAnywhereOnTheLine)
{
    const std::vector<const char*> cases[] = {{"brevalincoursia", "--open", "Intro.QXC"},
                                              {"brevalincoursia", "Intro.QXC", "--open"}};
    // The two rows put the option before and after the course, so its position must not matter.
    for (const auto& args : cases)
        EXPECT_TRUE(IsOpenWithMenuRequest(static_cast<int>(args.size()), args.data()));
    const std::vector<const char*> plain{"brevalincoursia", "Intro.QXC"};
    EXPECT_FALSE(IsOpenWithMenuRequest(static_cast<int>(plain.size()), plain.data()));
}

TEST(CommandLineUsage, TheTextNamesTheCourseArgumentAndTheHelpOption)
{
    const std::string text = CommandLineUsage();
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test: it gives 0 on a match and npos otherwise.
    EXPECT_EQ(text.rfind("Usage: brevalincoursia [course.qxc]\n", 0), 0u);
    EXPECT_NE(text.find("--help"), std::string::npos);
    EXPECT_NE(text.find("--open course.qxc"), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
}

} // namespace

namespace {

TEST(SampleCourseFolder, TheInstalledOrBuiltSampleBesideTheProgram)
{
    testsupport::TempDir top;
    const std::string installed = top.path() + "/inst/share/brevalincoursia/sample";
    const std::string built = top.path() + "/build/sample";
    std::filesystem::create_directories(installed);
    std::filesystem::create_directories(built);
    std::filesystem::create_directories(top.path() + "/bare/bin");
    // The unnamed stream is closed at the end of the statement, so the file is complete on disk
    // before any lookup.
    std::ofstream(installed + "/Sample.QXC") << "course";
    std::ofstream(built + "/Sample.QXC") << "course";
    struct Case {
        std::string exe;
        std::string folder;
    };
    // Both folders are found from the program's path: inst/bin leads to
    // inst/share/brevalincoursia/sample, and build/app leads to build/sample. The bare tree exists
    // but has no sample, and a program name without a folder gives no place to look from, so both
    // yield an empty string.
    const Case cases[] = {
        {top.path() + "/inst/bin/brevalincoursia", installed},
        {top.path() + "/build/app/brevalincoursia", built},
        {top.path() + "/bare/bin/brevalincoursia", ""},
        {"brevalincoursia", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exe);
        EXPECT_EQ(std::string(SampleCourseFolder(c.exe.c_str())), c.folder);
    }
}

} // namespace
