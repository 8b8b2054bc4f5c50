// How long the browser engine takes to show a page of this computer, by
// its size: the page written into a folder, the web element's window sent
// to it, and the time until the engine has loaded it (its document parsed
// and laid out, what the reader then sees). Two kinds of page: paragraphs
// of plain text, and one table of many rows (tables are laid out as a
// whole, and cost the engine most). The largest page of this computer the
// element shows (platform/web/LocalPageDocument.h: kLargestLocalPage) is
// chosen from these figures so that a page under it shows within about
// five seconds. The engine draws as the program has it draw, offscreen
// unless QT_QPA_PLATFORM says otherwise; each size runs once (a large page
// takes many seconds).
#include "platform/gdi/GuiInit.h"
#include "platform/ui/Wnd.h"
#include "platform/web/LocalPageDocument.h"
#include "platform/web/WebBrowser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

class TimedBrowser : public CWebBrowser {
public:
    void OnNavigateComplete(const CString&, BOOL bOk) override
    {
        m_bDone = true;
        m_bOk = bOk != FALSE;
    }
    bool m_bDone = false;
    bool m_bOk = false;
};

std::string Folder()
{
    const std::string dir = std::filesystem::temp_directory_path().string() + "/bench_web_localpage_shown_" +
                            std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    return dir;
}

std::string Page(size_t size, const std::string& head, const std::string& piece, const std::string& tail)
{
    std::string page = "<!DOCTYPE html><html><head><meta charset='utf-8'></head><body>" + head;
    while (page.size() + tail.size() < size)
        page += piece;
    return page + tail;
}

// Goes to the file and waits until it has loaded; the milliseconds it
// took, or -1 when it failed or took more than two minutes.
double Show(TimedBrowser& browser, const std::string& path)
{
    browser.m_bDone = false;
    QElapsedTimer clock;
    clock.start();
    browser.Navigate(CString(path.c_str()));
    while (!browser.m_bDone && clock.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return browser.m_bDone && browser.m_bOk ? static_cast<double>(clock.nsecsElapsed()) / 1e6 : -1;
}

struct Window {
    CWnd parent;
    TimedBrowser browser;
    bool ok = false;
    Window()
    {
        ok = parent.CreateEx(0, nullptr, "Page", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr) &&
             browser.Create("Browser", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &parent, 7000);
    }
};

Window& TheWindow()
{
    static Window window;
    return window;
}

void Measure(benchmark::State& state, const std::string& head, const std::string& piece, const std::string& tail)
{
    Window& window = TheWindow();
    if (!window.ok) {
        state.SkipWithError("no browser window (the engine could not be loaded)");
        return;
    }
    const std::string dir = Folder();
    const std::string small = dir + "/klein.html";
    std::ofstream(small) << "<!DOCTYPE html><html><body><p>klein</p></body></html>";
    const std::string path = dir + "/gross.html";
    {
        std::ofstream out(path, std::ios::binary);
        out << Page(static_cast<size_t>(state.range(0)), head, piece, tail);
    }
    double total = 0;
    for (auto _ : state) {
        // From a small page, as a reader comes to the page.
        state.PauseTiming();
        Show(window.browser, small);
        state.ResumeTiming();
        const double ms = Show(window.browser, path);
        if (ms < 0) {
            state.SkipWithError("the page did not load within two minutes");
            break;
        }
        total += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["shown_ms"] = total / static_cast<double>(state.iterations());
    state.counters["mb"] = static_cast<double>(state.range(0)) / (1024.0 * 1024.0);
    std::filesystem::remove_all(dir);
}

void BM_ShownPageOfParagraphs(benchmark::State& state)
{
    Measure(state, "", "<p>Lorem ipsum dolor sit amet, \xC3\xBC" "ber alle Berge, consectetur adipiscing elit.</p>\n",
            "</body></html>");
}
BENCHMARK(BM_ShownPageOfParagraphs)
    ->RangeMultiplier(2)
    ->Range(256 << 10, 4 << 20)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ShownPageOfATable(benchmark::State& state)
{
    Measure(state, "<table border='1'>", "<tr><td>1234</td><td>Lorem ipsum</td><td>dolor sit amet</td></tr>\n",
            "</table></body></html>");
}
BENCHMARK(BM_ShownPageOfATable)
    ->RangeMultiplier(2)
    ->Range(256 << 10, 4 << 20)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::EnsureGuiApplication();
    // The engine is readied before the first page of it is made.
    CWebBrowser::LoadEngine();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
