// Modules of the program are found beside the running program, else where
// the build put them, and a missing or unusable module is refused with its
// reason.
#include "platform/core/ModuleLoader.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

namespace {

std::string RunningProgram()
{
    char path[PATH_MAX];
    return ::realpath("/proc/self/exe", path) ? std::string(path) : std::string();
}

TEST(ModuleLoader, AModuleBesideTheProgramComesFirstElseTheBuiltOne)
{
    const std::string program = RunningProgram();
    ASSERT_FALSE(program.empty());
    const std::string name = program.substr(program.rfind('/') + 1);
    // This program's own file stands for a module beside it.
    EXPECT_EQ(platform::ProgramModulePath(name.c_str(), "/built/libx.so"), program);
    EXPECT_EQ(platform::ProgramModulePath("libno-such-module.so", "/built/libx.so"), "/built/libx.so");
    // A folder of that name is no module.
    EXPECT_EQ(platform::ProgramModulePath(".", "/built/libx.so"), "/built/libx.so");
}

// An installed program: bin/brevalincoursia finds its modules in
// lib/brevalincoursia/ of the same prefix; one beside it still comes first.
TEST(ModuleLoader, AnInstalledProgramFindsItsModulesInItsLibraryFolder)
{
    testsupport::TempDir prefix;
    const std::string bin = prefix.file("bin");
    const std::string lib = prefix.file("lib");
    ASSERT_EQ(::mkdir(bin.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(lib.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((lib + "/brevalincoursia").c_str(), 0755), 0);
    std::ofstream(lib + "/brevalincoursia/libbrevalincoursia_print.so") << "module";
    const std::string program = bin + "/brevalincoursia";
    struct Case {
        const char* name;
        std::string expected;
    };
    const Case cases[] = {
        {"libbrevalincoursia_print.so", lib + "/brevalincoursia/libbrevalincoursia_print.so"},
        {"libbrevalincoursia_web.so", "/built/libx.so"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::ProgramModulePathFrom(program, c.name, "/built/libx.so"), c.expected) << c.name;
    std::ofstream(bin + "/libbrevalincoursia_print.so") << "module";
    EXPECT_EQ(platform::ProgramModulePathFrom(program, "libbrevalincoursia_print.so", "/built/libx.so"),
              bin + "/libbrevalincoursia_print.so");
}

TEST(ModuleLoader, MissingOrUnusableModulesAreRefusedWithTheirReason)
{
    testsupport::TempDir dir;
    std::ofstream(dir.file("libtext.so")) << "not a module";
    struct Case {
        std::string path;
        const char* entry;
        bool loads;
        const char* reason; // found in the error
    };
    const Case cases[] = {
        {dir.file("libmissing.so"), "Entry", false, "libmissing.so"},
        {dir.file("libtext.so"), "Entry", false, "libtext.so"},
        {"libc.so.6", "NoSuchEntryPoint", false, "no NoSuchEntryPoint"},
        {"libc.so.6", "malloc", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + c.entry);
        std::string error;
        void* entry = platform::LoadProgramModule(c.path, c.entry, error);
        EXPECT_EQ(entry != nullptr, c.loads);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        if (c.loads) {
            EXPECT_TRUE(error.empty()) << error;
        }
    }
}

} // namespace
