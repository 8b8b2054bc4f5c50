// Printing the shown page to the PDF printer: one page per call, none when
// the print dialog is cancelled, and several pages in one job.
#include "tests/shell/ui/ShellTestSupport.h"

#include "platform/gdi/DC.h"
#include "platform/print/PrintDialog.h"
#include "platform/print/Printers.h"

#include <fstream>
#include <iterator>
#include <regex>

namespace {

using namespace shelltest;

int PdfPages(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), {});
    const std::regex page("/Type\\s*/Page[^s]");
    return static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

class PrintPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = user.file("Sample.QXC");
        ASSERT_TRUE(samplecourse::MakeCourse(path, samplecourse::SampleSpec()));
        running = std::make_unique<RunningApp>(std::vector<std::string>{path});
        ASSERT_TRUE(running->started);
        ASSERT_TRUE(running->WaitForFirstPage());
        v = running->view();
    }
    void TearDown() override { running.reset(); }

    IsolatedUser user;
    ModalScript script;
    std::string path;
    std::string pdf = user.file("page.pdf");
    platform::ScopedPdfPrinter printer {pdf.c_str()};
    std::unique_ptr<RunningApp> running;
    CMentoraView* v = nullptr;
};

TEST_F(PrintPage, ThroughThePrintDialog)
{
    int answer = IDCANCEL;
    script.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
        if (step.caption == "Print")
            return answer;
        return std::nullopt;
    };
    v->PrintPage(nullptr, 1, 1);
    EXPECT_FALSE(std::ifstream(pdf).good());
    answer = IDOK;
    v->PrintPage(nullptr, 1, 1);
    EXPECT_EQ(1, PdfPages(pdf));
    EXPECT_TRUE(script.messages.empty());
}

TEST_F(PrintPage, SeveralPagesInOneJob)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateDC("WINSPOOL", nullptr, nullptr, nullptr));
    v->PrintPage(&dc, 1, 0);
    v->OnNextPage();
    v->PrintPage(&dc, 0, 0);
    v->PrintPage(&dc, 0, 1);
    dc.DeleteDC();
    EXPECT_EQ(3, PdfPages(pdf));
}

} // namespace
