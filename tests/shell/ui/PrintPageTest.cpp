// Printing the shown page to the PDF printer: one page per call, none when
// the print dialog is cancelled, and several pages in one job.
#include "tests/shell/ui/ShellTestSupport.h"

#include "images/Image.h"
#include "images/ImageElement.h"
#include "platform/core/MemFile.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/print/PrintDialog.h"
#include "platform/print/Printers.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/WindowCapture.h"
#include "resources/ids/ViewCommands.h"
#include "store/model/Page.h"
#include "store/model/ElementFactory.h"
#include "store/model/PageElement.h"
#include "text/EditorElement.h"
#include "text/FunctionButtonElement.h"
#include "tests/support/SolidBmp.h"
#include "tools/samplecourse/SampleImages.h"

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

// A course with changes not yet saved: the PDF is named after the course
// and the page, without the change mark of the window's title. (It was
// named "Sample _ - Welcome.pdf", the mark made a blank and "_".)
TEST_F(PrintPage, ThePdfOfAChangedCourseIsNamedWithoutTheChangeMark)
{
    running.reset();
    const ScopedMode writer(TRUE);
    running = std::make_unique<RunningApp>(std::vector<std::string>{path});
    ASSERT_TRUE(running->started);
    ASSERT_TRUE(running->WaitForFirstPage());
    running->doc()->SetModifiedFlag(TRUE);
    std::string title(running->doc()->GetTitle());
    const size_t mark = title.find(" * - ");
    ASSERT_NE(mark, std::string::npos) << title;
    title.erase(mark, 2);
    const std::string documents = user.file("home") + "/Documents";
    ASSERT_EQ(::mkdir(documents.c_str(), 0700), 0);
    const platform::ScopedPdfPrinter named("");
    script.onDialog = [](platform::ModalStep& step) -> std::optional<int> {
        return step.caption == "Print" ? std::optional<int>(IDOK) : std::nullopt;
    };
    // (Writer mode may have spoken of the display's size on opening.)
    script.messages.clear();
    running->frame()->SendMessage(WM_COMMAND, ID_PRINT_PAGE);
    const std::string pdf = documents + "/" + title + ".pdf";
    EXPECT_EQ(1, PdfPages(pdf)) << pdf;
    EXPECT_EQ(script.messages, std::vector<std::string>{"Printed to the file\n\"" + pdf + "\"."});
    running->doc()->SetModifiedFlag(FALSE);
    running.reset();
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

// Printing in Writer mode, with a picture selected, its hot spot outlined
// and the grid on: the paper shows the page as the learner sees it, none of
// the author's marks.
class PrintWithoutMarks : public SampleCourseRun {
protected:
    static constexpr COLORREF kPicture = RGB(255, 0, 255);
    static constexpr COLORREF kPage = RGB(200, 230, 200);
    const CRect rcPicture {620, 330, 770, 450};

    void SetUp() override
    {
        samplecourse::CourseSpec spec = samplecourse::SampleSpec();
        const std::string bmp = user.file("plain.bmp");
        testsupport::WriteSolidBmp(bmp, rcPicture.Width(), rcPicture.Height(), GetRValue(kPicture),
                                   GetGValue(kPicture), GetBValue(kPicture));
        spec.mediaFiles.push_back(bmp);
        CDataChunk image;
        image.SetName("IMAGE");
        image.SetInt(0, rcPicture.left);
        image.SetInt(1, rcPicture.top);
        image.SetInt(2, rcPicture.Width());
        image.SetInt(3, rcPicture.Height());
        image.SetInt(IMAGE_VAR_STRETCH_TO_FIT, 1);
        image.SetString(IMAGE_VAR_FILE, "plain.bmp");
        const std::vector<BYTE> hotspot = samplecourse::JumpHotspot(CGuidValue(1), 1, CRect(20, 20, 120, 90));
        image.SetCharArray(10100, static_cast<int>(hotspot.size()), hotspot.data());
        image.UpdateCRC(TRUE);
        CMemFile bytes;
        image.WriteToFile(bytes);
        samplecourse::PageSpec& first = spec.books[0].pages[0];
        const BYTE* p = bytes.GetBufferPtr();
        first.records.assign(p, p + bytes.GetLength());
        first.colour = static_cast<long long>(kPage);
        path = user.file("Marks.QXC");
        ASSERT_TRUE(samplecourse::MakeCourse(path, spec));
    }

    // The view as the screen shows it now.
    std::vector<COLORREF> Shown(const CRect& rc)
    {
        std::vector<COLORREF> out;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                out.push_back(platform::ShownPixel(v->GetSafeHwnd(), CPoint(x, y)));
        return out;
    }

    CElementKindRegistration imageKind {PageElementKind {
        "IMAGE", PageSlotTable::Images,
        [](const PageElementContext& context) -> std::unique_ptr<CPageElement> {
            return std::make_unique<CImageElement>(context);
        },
        nullptr}};
    CElementKindRegistration buttonKind {CFunctionButtonElement::Kind()};
    CElementKindRegistration textKind {CEditorElement::MakeKind()};
    std::string pdf = user.file("marks.pdf");
    platform::ScopedPdfPrinter printer {pdf.c_str()};
};

TEST_F(PrintWithoutMarks, ThePrintedPageHoldsNoHandleOutlineOrGrid)
{
    if (std::system("gs --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Ghostscript is not installed";
    Start(TRUE);
    CPage* page = v->GetCurrentPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetCount(PageSlotTable::Images), 1);
    CPageElement* picture = page->GetSlot(PageSlotTable::Images, 0);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->GetRect(), rcPicture);
    // Nothing else stands near the picture.
    const CRect rcBand(rcPicture.left - 12, rcPicture.top - 12, rcPicture.right + 12, rcPicture.bottom + 12);
    for (PageSlotTable table : {PageSlotTable::Buttons, PageSlotTable::Editors, PageSlotTable::Questions})
        for (int i = 0; i < page->GetCount(table); ++i)
            if (CPageElement* e = page->GetSlot(table, i); e && e->IsVisible()) {
                CRect both;
                ASSERT_FALSE(both.IntersectRect(e->GetRect(), rcBand)) << "an element stands near the picture";
            }

    // The author turns the grid on and clicks the picture beside its hot
    // spot; its hot spot's outline blinks.
    running->frame()->SendMessage(WM_COMMAND, ID_VIEW_GRID, 0);
    CWnd* image = picture->GetElementWindow();
    ASSERT_NE(image, nullptr);
    platform::SimulateMouseButtonAt(image->GetSafeHwnd(), WM_LBUTTONDOWN, CPoint(135, 105));
    platform::SimulateMouseButtonAt(image->GetSafeHwnd(), WM_LBUTTONUP, CPoint(135, 105));
    // The screen shows the marks: inside the picture and on the page around
    // it there are pixels of neither colour.
    auto marked = [](const std::vector<COLORREF>& pixels, COLORREF plain) {
        return std::count_if(pixels.begin(), pixels.end(), [plain](COLORREF c) { return !Near(c, plain); });
    };
    PumpUntil([&] {
        return marked(Shown(rcPicture), kPicture) > 0 &&
               marked(Shown(CRect(rcBand.left, rcBand.top, rcPicture.left - 2, rcBand.bottom)), kPage) > 0;
    });
    ASSERT_GT(marked(Shown(rcPicture), kPicture), 0) << "no selection or outline on the screen";
    ASSERT_GT(marked(Shown(CRect(rcBand.left, rcBand.top, rcPicture.left - 2, rcBand.bottom)), kPage), 0)
        << "no grid on the screen";

    script.onDialog = [](platform::ModalStep& step) -> std::optional<int> {
        return step.caption == "Print" ? std::optional<int>(IDOK) : std::nullopt;
    };
    running->frame()->SendMessage(WM_COMMAND, ID_PRINT_PAGE, 0);
    ASSERT_EQ(1, PdfPages(pdf));
    const Raster printed = RasterOf(pdf, user.file("marks.ppm"));
    ASSERT_GT(printed.width, 0);
    // The picture on paper: the box of its colour.
    int left = printed.width, top = printed.height, right = -1, bottom = -1;
    for (int y = 0; y < printed.height; ++y)
        for (int x = 0; x < printed.width; ++x)
            if (Near(printed.At(x, y), kPicture)) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    ASSERT_GT(right - left, 20);
    ASSERT_GT(bottom - top, 20);
    // Inside the picture: its colour only (no frame, handles or outline).
    int nMarks = 0;
    for (int y = top + 1; y < bottom; ++y)
        for (int x = left + 1; x < right; ++x)
            nMarks += Near(printed.At(x, y), kPicture) ? 0 : 1;
    EXPECT_EQ(nMarks, 0) << "marks inside the printed picture";
    // Around it: the page's colour only (no grid, no frame).
    const int nBand = (right - left) * 8 / rcPicture.Width();
    int nDots = 0;
    for (int y = top - nBand; y <= bottom + nBand; ++y)
        for (int x = left - nBand; x <= right + nBand; ++x) {
            if (x >= left - 1 && x <= right + 1 && y >= top - 1 && y <= bottom + 1)
                continue;
            nDots += Near(printed.At(x, y), kPage) ? 0 : 1;
        }
    EXPECT_EQ(nDots, 0) << "marks around the printed picture";

    // The author's screen gets its marks back.
    PumpUntil([&] { return marked(Shown(rcPicture), kPicture) > 0; });
    EXPECT_GT(marked(Shown(rcPicture), kPicture), 0);
}

} // namespace
