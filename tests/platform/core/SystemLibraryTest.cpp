// Optional system libraries opened at their first use.
#include "platform/core/SystemLibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SystemLibraryTest, AnInstalledLibraryOpensAndGivesItsSymbols)
{
    std::string error;
    // A handle that opens here is still needed by the symbol look-ups below, so the test stops at
    // once if it is null.
    void* zlib = platform::OpenSystemLibrary("libz.so.1", error);
    ASSERT_NE(zlib, nullptr) << error;
    using Version = const char* (*)();
    // The symbol arrives as an untyped pointer and has to be cast to the function's exact
    // signature before the call; zlib's version text starts with its major number, 1.
    auto version = reinterpret_cast<Version>(platform::LibrarySymbol(zlib, "zlibVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version()[0], '1');
    EXPECT_EQ(platform::LibrarySymbol(zlib, "no_such_function_here"), nullptr);
}

TEST(SystemLibraryTest, AMissingLibraryGivesItsNameAndNoHandle)
{
    std::string error;
    EXPECT_EQ(platform::OpenSystemLibrary("libbreval-not-installed.so.7", error), nullptr);
    EXPECT_NE(error.find("libbreval-not-installed.so.7"), std::string::npos) << error;
    // A null handle, which a failed open gives, yields a null symbol.
    EXPECT_EQ(platform::LibrarySymbol(nullptr, "zlibVersion"), nullptr);
}

} // namespace
