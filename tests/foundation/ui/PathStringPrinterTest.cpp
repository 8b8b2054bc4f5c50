/*
 * Prints a one-line CPathString through a PDF printer and checks how Print() ends when its dialog
 * is accepted, cancelled, or accepted with a printer that does not exist. A modal hook plays the
 * user: it takes the next entry of `answers` for a Print dialog and collects message box texts in
 * `messages`. Each case therefore has to fill `answers` before it calls Print().
 */
#include "foundation/ui/PathStringPrinter.h"

#include "foundation/PathString.h"
#include "foundation/ui/FoundationUiServices.h"
#include "platform/core/Modal.h"
#include "platform/print/Printers.h"
#include "tests/foundation/ui/AppTestSupport.h"
#include "tests/platform/gdi/PrintTestSupport.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Printing to the PDF printer.
class PathStringPrinterTest : public apptest::AppTest {};

TEST_F(PathStringPrinterTest, PrintsOneLineOrReportsWhyNot)
{
    const FoundationServicesInstaller printer(MakeFoundationUiServices());
    testsupport::TempDir dir;
    CPathString text;
    text.SetText("A line of text to print");
    std::vector<std::string> messages;
    std::vector<std::optional<int>> answers;
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind == platform::ModalKind::MessageBox) {
            messages.push_back(step.text.GetString());
            return IDOK;
        }
        // The empty test has to come before front() below, which must not be called on an empty
        // vector.
        if (step.caption != "Print" || answers.empty())
            return std::nullopt;
        std::optional<int> answer = answers.front();
        answers.erase(answers.begin());
        // 999 is a marker of this test and is never returned: it puts an unknown printer name into
        // the step and accepts the dialog, which leads Print() to the "GetPrinterDC Failed!" box.
        if (answer == 999) {
            step.text = "No Such Printer";
            return IDOK;
        }
        return answer;
    });

    const std::string pdf = dir.file("line.pdf");
    {
        platform::ScopedPdfPrinter pdfPrinter(pdf.c_str());
        answers = {IDOK};
        EXPECT_TRUE(text.Print());
    }
    EXPECT_EQ(1, printtest::PdfPageCount(pdf));
    EXPECT_TRUE(messages.empty());

    const std::string never = dir.file("never.pdf");
    {
        platform::ScopedPdfPrinter pdfPrinter(never.c_str());
        answers = {IDCANCEL};
        EXPECT_FALSE(text.Print());
        EXPECT_TRUE(messages.empty());
        answers = {999};
        EXPECT_FALSE(text.Print());
        EXPECT_EQ(messages, std::vector<std::string>{"GetPrinterDC Failed!"});
    }
    EXPECT_EQ(0, printtest::PdfPageCount(never));
}

} // namespace
