// The print module: the program starts without Qt Print Support, the first
// printer loads it, a copy of the program run from elsewhere still finds
// it, and a broken module says so once instead of crashing.
#include "PrintTestSupport.h"

#include "platform/gdi/DC.h"
#include "platform/print/Printers.h"
#include "tests/support/MappedLibraries.h"
#include "tests/support/ProgramCopy.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Set by the test that runs the first-use test again beside a broken module.
constexpr const char* kExpectBrokenModule = "BREVAL_TEST_PRINT_MODULE_BROKEN";
// Used both as the name of the file planted beside the program copy and as the text looked for in
// the failure message.
constexpr const char* kModuleName = "libbrevalincoursia_print.so";

// One test for the whole road: the module loads once per process.
TEST(PrintModuleTest, TheFirstPrinterLoadsPrintingOrSaysWhyNot)
{
    // The variable picks which outcome the same body expects: unset, printing must load and work;
    // set, it must fail with one message. It breaks nothing itself.
    const bool broken = std::getenv(kExpectBrokenModule) != nullptr;
    // A library loaded by an earlier test would make the two checks below fail, so the test skips
    // itself then.
    if (testsupport::LibraryMapped("libbrevalincoursia_print"))
        GTEST_SKIP() << "an earlier test of this process printed; the copies below run it alone";
    // These checks are the baseline: with neither library mapped here, finding both mapped further
    // down shows that using a printer brought them in.
    EXPECT_FALSE(testsupport::LibraryMapped("libQt6PrintSupport"));
    EXPECT_FALSE(testsupport::LibraryMapped("libbrevalincoursia_print"));

    testsupport::TempDir dir;
    const std::string pdf = dir.file("first.pdf");
    platform::ScopedPdfPrinter printer(pdf.c_str());
    std::vector<std::string> messages;
    // messages is captured by reference and declared first, so it outlives the hook. Steps that
    // are not message boxes are declined with nullopt and not recorded.
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind != platform::ModalKind::MessageBox)
            return std::nullopt;
        messages.push_back(step.text.str());
        return IDOK;
    });

    CDC dc;
    const BOOL made = dc.CreateDC("WINSPOOL", nullptr, nullptr, nullptr);
    // Asked again: the failure is told once.
    const std::vector<CString> names = platform::AvailablePrinterNames();
    // Printed for the parent process: the broken module test searches the copy's output for this
    // "message: " line, so the prefix must match there.
    for (const std::string& message : messages)
        std::printf("message: %s\n", message.c_str());

    if (broken) {
        EXPECT_FALSE(made);
        EXPECT_FALSE(testsupport::LibraryMapped("libQt6PrintSupport"));
        // Two calls needed the module, CreateDC and AvailablePrinterNames, yet one message is
        // expected. ASSERT stops the test here if there is none, before messages[0] is read.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(kModuleName), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find("Printing is not available"), std::string::npos) << messages[0];
        // Without a printer context there is no document to print, so the rest is left out.
        return;
    }
    EXPECT_TRUE(messages.empty());
    ASSERT_TRUE(made);
    EXPECT_TRUE(testsupport::LibraryMapped("libbrevalincoursia_print"));
    EXPECT_TRUE(testsupport::LibraryMapped("libQt6PrintSupport"));
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), platform::kPdfPrinterName);
    ASSERT_GT(dc.StartDoc("First"), 0);
    ASSERT_GT(dc.StartPage(), 0);
    dc.TextOut(100, 100, "first");
    ASSERT_GT(dc.EndPage(), 0);
    ASSERT_GT(dc.EndDoc(), 0);
    dc.DeleteDC();
    EXPECT_EQ(printtest::PdfPageCount(pdf), 1);
}

TEST(PrintModuleTest, ACopyOfTheProgramElsewhereFindsTheModuleWhereTheBuildPutIt)
{
    testsupport::TempDir dir;
    // The copy is a process of its own, so the module is not yet loaded there even if this process
    // has already printed.
    const testsupport::ProgramCopyRun run =
        testsupport::RunTestInProgramCopy(dir.path(), "PrintModuleTest.TheFirstPrinterLoadsPrintingOrSaysWhyNot");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The exit code alone is not enough: a skipped test also exits with 0, but GoogleTest then
    // reports 0 tests passed.
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
}

TEST(PrintModuleTest, ABrokenModuleBesideTheProgramLeavesNoPrinterAndSaysWhy)
{
    testsupport::TempDir dir;
    // Set before the copy is started so that the child process inherits it, and held until this
    // test ends.
    testsupport::ScopedEnv expectBroken(kExpectBrokenModule, "1");
    // The last argument pairs a file name with its contents: plain text under the module's name,
    // which the dynamic loader cannot load as a library.
    const testsupport::ProgramCopyRun run = testsupport::RunTestInProgramCopy(
        dir.path(), "PrintModuleTest.TheFirstPrinterLoadsPrintingOrSaysWhyNot", {{kModuleName, "not a library"}});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
    // The whole sentence is matched, module name included, whereas the copy's own checks look for
    // two fragments of it.
    EXPECT_NE(run.output.find("message: Printing is not available: the print module (" + std::string(kModuleName) +
                              ") could not be loaded."),
              std::string::npos)
        << run.output;
}

} // namespace
