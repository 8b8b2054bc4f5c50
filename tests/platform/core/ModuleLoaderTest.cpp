// Modules of the program are found beside the running program, else where
// the build put them, and a missing or unusable module is refused with its
// reason.
#include "platform/core/ModuleLoader.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>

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
