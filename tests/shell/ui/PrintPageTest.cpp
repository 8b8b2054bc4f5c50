// Printing the shown page to the PDF printer: one page per call, none when
// the print dialog is cancelled, and several pages in one job.
#include "tests/shell/ui/ShellTestSupport.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/print/PrintDialog.h"
#include "platform/print/Printers.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/WindowCapture.h"
#include "resources/ids/ViewCommands.h"
#include "store/model/Page.h"
#include "store/model/ElementFactory.h"
#include "store/model/PageElement.h"
#include "text/EditorElement.h"
#include "text/FunctionButtonElement.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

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
    // The page's buttons and rich text as the program makes them.
    CElementKindRegistration buttonKind {CFunctionButtonElement::Kind()};
    CElementKindRegistration textKind {CEditorElement::MakeKind()};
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
    EXPECT_TRUE(script.messages.empty());
    answer = IDOK;
    v->PrintPage(nullptr, 1, 1);
    EXPECT_EQ(1, PdfPages(pdf));
    // The user is told where the page went.
    EXPECT_EQ(script.messages, std::vector<std::string>{"Printed to the file\n\"" + pdf + "\"."});
}

// File > Print > Page on the PDF printer of a machine without printers:
// the file is named after the page printed, in the documents folder, and
// the user is told so; a second print does not write over the first.
TEST_F(PrintPage, FilePrintPageNamesThePdfAfterThePageAndSaysWhereItWent)
{
    const std::string documents = user.file("home") + "/Documents";
    ASSERT_EQ(::mkdir(documents.c_str(), 0700), 0);
    const platform::ScopedPdfPrinter named("");
    script.onDialog = [](platform::ModalStep& step) -> std::optional<int> {
        return step.caption == "Print" ? std::optional<int>(IDOK) : std::nullopt;
    };
    running->frame()->SendMessage(WM_COMMAND, ID_PRINT_PAGE);
    running->frame()->SendMessage(WM_COMMAND, ID_PRINT_PAGE);
    const std::string title(running->doc()->GetTitle());
    ASSERT_FALSE(title.empty());
    const std::string first = documents + "/" + title + ".pdf";
    const std::string second = documents + "/" + title + " (2).pdf";
    EXPECT_EQ(1, PdfPages(first));
    EXPECT_EQ(1, PdfPages(second));
    EXPECT_FALSE(std::ifstream(documents + "/print.pdf").good());
    EXPECT_EQ(script.messages, (std::vector<std::string>{"Printed to the file\n\"" + first + "\".",
                                                         "Printed to the file\n\"" + second + "\"."}));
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

// The first page of a PDF file as pixels, through Ghostscript; empty when
// it is not installed or cannot read the file.
struct Raster {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    COLORREF At(int x, int y) const
    {
        const size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return RGB(rgb[i], rgb[i + 1], rgb[i + 2]);
    }
};

Raster RasterOf(const std::string& pdf, const std::string& ppm)
{
    Raster r;
    const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r36 -dFirstPage=1 -dLastPage=1 "
                                "-sOutputFile='" + ppm + "' '" + pdf + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return r;
    std::ifstream in(ppm, std::ios::binary);
    // The header: magic, width, height and the largest value, with comment
    // lines ("# ...") between them.
    auto next = [&in]() {
        std::string word;
        while (in >> word && word[0] == '#')
            std::getline(in, word);
        return word;
    };
    const std::string magic = next();
    r.width = std::atoi(next().c_str());
    r.height = std::atoi(next().c_str());
    const int maxValue = std::atoi(next().c_str());
    in.get();
    if (magic != "P6" || r.width <= 0 || r.height <= 0 || maxValue != 255)
        return Raster {};
    r.rgb.resize(static_cast<size_t>(r.width) * r.height * 3);
    in.read(reinterpret_cast<char*>(r.rgb.data()), static_cast<std::streamsize>(r.rgb.size()));
    return in ? r : Raster {};
}

// Colours close enough after the picture was scaled and compressed.
bool Near(COLORREF a, COLORREF b)
{
    return std::abs(GetRValue(a) - GetRValue(b)) < 24 && std::abs(GetGValue(a) - GetGValue(b)) < 24 &&
           std::abs(GetBValue(a) - GetBValue(b)) < 24;
}

TEST_F(PrintPage, ThePrintedPageShowsTheElementsNotOnlyTheBackground)
{
    if (std::system("gs --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Ghostscript is not installed";
    // What the view shows, drawn by the windows themselves.
    const CRect rcView = v->GetClientRect();
    CDC memory;
    CBitmap shown;
    CClientDC screen(v);
    ASSERT_TRUE(memory.CreateCompatibleDC(&screen));
    ASSERT_TRUE(shown.CreateCompatibleBitmap(&screen, rcView.Width(), rcView.Height()));
    CBitmap* pOld = memory.SelectObject(&shown);
    ASSERT_TRUE(RenderWindowInto(v, &memory, 0, 0));
    // An element of the page that shows, and a colour of its own.
    CPage* page = v->GetCurrentPage();
    ASSERT_NE(page, nullptr);
    COLORREF crElement = CLR_INVALID;
    const COLORREF crPage = memory.GetPixel(1, 1);
    for (PageSlotTable table : {PageSlotTable::Buttons, PageSlotTable::Editors, PageSlotTable::Questions}) {
        for (int i = 0; i < page->GetCount(table) && crElement == CLR_INVALID; ++i) {
            CPageElement* e = page->GetSlot(table, i);
            if (!e || !e->IsVisible())
                continue;
            const CRect rc = e->GetRect();
            for (int y = rc.top + 1; y < rc.bottom - 1 && crElement == CLR_INVALID; ++y)
                for (int x = rc.left + 1; x < rc.right - 1; ++x) {
                    const COLORREF c = memory.GetPixel(x, y);
                    if (!Near(c, crPage) && !Near(c, RGB(255, 255, 255))) {
                        crElement = c;
                        break;
                    }
                }
        }
    }
    memory.SelectObject(pOld);
    ASSERT_NE(crElement, CLR_INVALID) << "no element of the first page shows a colour of its own";

    script.onDialog = [](platform::ModalStep& step) -> std::optional<int> {
        return step.caption == "Print" ? std::optional<int>(IDOK) : std::nullopt;
    };
    v->PrintPage(nullptr, 1, 1);
    ASSERT_EQ(1, PdfPages(pdf));
    const Raster printed = RasterOf(pdf, user.file("page.ppm"));
    ASSERT_GT(printed.width, 0);
    std::set<COLORREF> colours;
    bool bElementPrinted = false;
    for (int y = 0; y < printed.height; ++y)
        for (int x = 0; x < printed.width; ++x) {
            const COLORREF c = printed.At(x, y);
            colours.insert(c);
            bElementPrinted = bElementPrinted || Near(c, crElement);
        }
    EXPECT_TRUE(bElementPrinted);
    // The paper, the page's colour, and the elements' own.
    EXPECT_GT(colours.size(), 3u);
}

} // namespace
