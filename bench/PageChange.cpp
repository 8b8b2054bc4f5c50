// Page change in the reader, against the yardstick (a plain Qt program
// doing the same work, bench/yardstick) in the same run. A course made by
// the program's own code holds two pages of 10 elements (3 rich texts, 3
// pictures, 4 buttons) and two of 91 (27, 27 and 37); a change goes from
// one page of a pair to the other and is done when the window is painted.
// The program runs as it does for a reader: every element kind registered,
// its main frame and view on an offscreen screen, each change made inside
// the event loop. Resident memory after the 20th and the 200th change shows
// whether page changes leave memory behind.
#include "bench/yardstick/QtPages.h"
#include "platform/core/Modal.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WinApp.h"
#include "shell/MainFrame.h"
#include "shell/MentoraApp.h"
#include "shell/MentoraView.h"
#include "shell/ProgramMode.h"
#include "shell/ProgramSetup.h"
#include "store/DataChunk.h"
#include "platform/core/MemFile.h"
#include "tools/samplecourse/SampleButtons.h"
#include "tools/samplecourse/SampleCourse.h"
#include "tools/samplecourse/SampleText.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

const std::string kDir = "/tmp/breval_bench_pagechange";

long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// The heap's bytes in use (live allocations, small and large): growth here
// is memory still held by the program, growth of resident memory without it
// is the allocator keeping freed pages.
double HeapInUseMegabytes()
{
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// Three pictures, made once with ImageMagick: a photograph-like JPEG, a PNG
// and a GIF of 320 x 240.
std::vector<std::string> Pictures()
{
    std::vector<std::string> files;
    const char* made[][2] = {{"photo.jpg", "plasma:fractal -seed 3"}, {"chart.png", "gradient:navy-gold"},
                             {"icon.gif", "pattern:checkerboard"}};
    for (const auto& m : made) {
        const std::string path = kDir + "/" + m[0];
        if (!std::filesystem::exists(path))
            std::system(("/usr/bin/convert -size 320x240 " + std::string(m[1]) + " " + path).c_str());
        files.push_back(path);
    }
    return files;
}

// A page of nTexts rich texts, nPictures pictures and nButtons buttons in a
// grid over the 800 x 600 page.
std::vector<unsigned char> PageRecords(int nTexts, int nPictures, int nButtons, int nShift)
{
    const CDataChunk text = samplecourse::SampleTextRecords().front();
    std::vector<CDataChunk> buttons;
    samplecourse::AddSampleButtons(1, "Bench", false, [](int, const std::string&) { return CGuidValue(); }, buttons);
    const int nAll = nTexts + nPictures + nButtons;
    const int nColumns = nAll > 10 ? 10 : 5;
    const int nRows = (nAll + nColumns - 1) / nColumns;
    const int cx = 800 / nColumns, cy = 600 / nRows;
    CMemFile bytes;
    int n = 0;
    auto place = [&](CDataChunk& r) {
        r.SetInt(0, (n % nColumns) * cx + nShift);
        r.SetInt(1, (n / nColumns) * cy);
        r.SetInt(2, cx - 4);
        r.SetInt(3, cy - 4);
        ++n;
        r.UpdateCRC(TRUE);
        r.WriteToFile(bytes);
    };
    for (int i = 0; i < nTexts; ++i) {
        CDataChunk r = text;
        place(r);
    }
    const char* files[] = {"photo.jpg", "chart.png", "icon.gif"};
    for (int i = 0; i < nPictures; ++i) {
        CDataChunk r;
        r.SetName("IMAGE");
        r.SetInt(10004, 1); // stretched to its rectangle
        r.SetString(25, files[i % 3]);
        place(r);
    }
    for (int i = 0; i < nButtons; ++i) {
        CDataChunk r = buttons[static_cast<size_t>(i) % buttons.size()];
        CString face;
        face.Format("Button %d", i + 1);
        r.SetString(116, face);
        place(r);
    }
    const BYTE* p = bytes.GetBufferPtr();
    return std::vector<unsigned char>(p, p + bytes.GetLength());
}

std::string MakeBenchCourse()
{
    std::filesystem::create_directories(kDir);
    samplecourse::CourseSpec spec;
    spec.title = "Page change";
    spec.mediaFiles = Pictures();
    samplecourse::BookSpec book;
    book.name = "Bench";
    const int shapes[][3] = {{3, 3, 4}, {3, 3, 4}, {27, 27, 37}, {27, 27, 37}};
    for (int i = 0; i < 4; ++i) {
        samplecourse::PageSpec page;
        page.name = "Page " + std::to_string(i + 1);
        page.records = PageRecords(shapes[i][0], shapes[i][1], shapes[i][2], i % 2 * 2);
        book.pages.push_back(page);
    }
    spec.books.push_back(book);
    const std::string path = kDir + "/Bench.QXC";
    std::filesystem::remove(path);
    samplecourse::MakeCourse(path, spec);
    return path;
}

// Runs work inside the event loop, as a reader's click does, then handles
// what it left (painting, deferred deletions) before the loop ends.
void InLoop(const std::function<void()>& work)
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        work();
        QTimer::singleShot(0, &loop, [&] {
            QApplication::processEvents();
            loop.quit();
        });
    });
    loop.exec();
}

struct Program {
    std::string path;
    std::unique_ptr<CProgramSetup> setup;
    std::unique_ptr<CMentoraApp> app;
    std::vector<std::string> args;
    std::vector<char*> argv;
    std::unique_ptr<yardstick::Window> yardstickWindow;
    std::vector<yardstick::Page> yardstickPages;
    platform::ModalHook quiet;

    Program()
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        const std::string home = kDir + "/home";
        std::filesystem::create_directories(home + "/.config");
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
        quiet = platform::SetModalHook([](platform::ModalStep& step) -> std::optional<int> {
            return platform::DefaultMessageBoxAnswer(step.type);
        });
        // The program's set-up and start, up to its message loop: the
        // benchmark's own loops take the place of that.
        setup = std::make_unique<CProgramSetup>();
        path = MakeBenchCourse();
        SetWriterMode(FALSE);
        args = {"brevalincoursia", path};
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        app = std::make_unique<CMentoraApp>();
        AfxWinInit(2, argv.data());
        app->InitInstance();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!(View() && View()->IsPageShown()) && std::chrono::steady_clock::now() < end) {
            AfxPumpPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        yardstickPages = yardstick::ReadCourse(path);
    }

    CMentoraView* View() const
    {
        auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
        return frame ? dynamic_cast<CMentoraView*>(frame->GetActiveView()) : nullptr;
    }

    yardstick::Window& Yardstick()
    {
        if (!yardstickWindow)
            yardstickWindow = std::make_unique<yardstick::Window>(800, 600);
        return *yardstickWindow;
    }
};

Program& TheProgram()
{
    static Program program;
    return program;
}

int FirstPageOf(benchmark::State& state)
{
    return state.range(0) == 10 ? 0 : 2;
}

void PageChange(benchmark::State& state)
{
    Program& program = TheProgram();
    CMentoraView* view = program.View();
    if (!view) {
        state.SkipWithError("the program showed no page");
        return;
    }
    const int nFirst = FirstPageOf(state);
    long long n = 0;
    long nAfter20 = 0;
    double heapAfter20 = 0;
    for (auto _ : state) {
        const int nPage = nFirst + static_cast<int>(n % 2);
        InLoop([&] {
            view->GoToPage(nPage);
            view->UpdateWindow();
        });
        if (++n == 20) {
            nAfter20 = ResidentKilobytes();
            heapAfter20 = HeapInUseMegabytes();
        }
    }
    if (n >= 200) {
        state.counters["rss_mb_after_20"] = nAfter20 / 1024.0;
        state.counters["rss_mb_after_all"] = ResidentKilobytes() / 1024.0;
        state.counters["rss_mb_growth"] = (ResidentKilobytes() - nAfter20) / 1024.0;
        state.counters["heap_mb_growth"] = HeapInUseMegabytes() - heapAfter20;
    }
    state.SetLabel(std::to_string(state.range(0)) + " elements");
}
// BENCH_PAGE_CHANGES sets fewer changes, for a run under a profiler.
int PageChanges()
{
    const char* pszChanges = std::getenv("BENCH_PAGE_CHANGES");
    return pszChanges != nullptr && std::atoi(pszChanges) > 0 ? std::atoi(pszChanges) : 200;
}
BENCHMARK(PageChange)->Arg(10)->Arg(91)->Iterations(PageChanges())->Unit(benchmark::kMillisecond)->UseRealTime();

void PageChangeYardstick(benchmark::State& state)
{
    Program& program = TheProgram();
    // The two pages of this size, as the yardstick read them.
    std::vector<const yardstick::Page*> pages;
    for (const yardstick::Page& page : program.yardstickPages)
        if (static_cast<int>(page.elements.size()) == state.range(0))
            pages.push_back(&page);
    if (pages.size() != 2) {
        state.SkipWithError("the yardstick did not read the pages");
        return;
    }
    yardstick::Window& window = program.Yardstick();
    long long n = 0;
    for (auto _ : state) {
        const yardstick::Page& page = *pages[static_cast<size_t>(n % 2)];
        InLoop([&] {
            window.ShowPage(page);
            window.Paint();
        });
        ++n;
    }
    state.SetLabel(std::to_string(state.range(0)) + " elements");
}
BENCHMARK(PageChangeYardstick)->Arg(10)->Arg(91)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
