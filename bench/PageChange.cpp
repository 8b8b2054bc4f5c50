// Page change in the reader, against the yardstick (a plain Qt program
// doing the same work, bench/yardstick) in the same run. A course made by
// the program's own code holds 22 pages of 10 elements (3 rich texts, 3
// pictures, 4 buttons) and 22 of 91 (27, 27 and 37), each with pictures of
// its own; the reader visits the pages of a size in turn, so that every
// change goes to a page not just shown (the first 22 meet their page for
// the first time), and a change is done when the window is painted.
// The program runs as it does for a reader: every element kind registered,
// its main frame and view, each change made inside the event loop. Resident
// memory after the 20th and the 200th change shows whether page changes
// leave memory behind.
//
// Four pages more hold media: a film (an AVI with sound, made by ffmpeg), a
// web browser, the same film playing by itself and three films side by
// side. Changing to them from a page of 10 elements is timed up to the page
// shown and, for the films, up to the first picture on the screen and to
// the start of the automatic play. The first film of a session is timed
// apart, each time in a fresh process of this program (PageChangeFirstFilm):
// the program starts on the course, shows its first page, and the reader
// changes to a film's page, on an idle processor and on one that two other
// processes keep busy.
//
// The benchmarks run twice: on an X server (a private Xvfb, started when
// one can be, through the xcb platform a user's desktop has; or the server
// BREVAL_BENCH_DISPLAY names) and offscreen. On the X server each change
// also counts the requests that wait for the server's answer (round trips):
// every one of them costs the change a trip to the server and back.
#include "bench/support/ReaderProgram.h"
#include "bench/yardstick/QtPages.h"
#include "platform/core/Modal.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WinApp.h"
#include "shell/MainFrame.h"
#include "shell/MentoraApp.h"
#include "shell/MentoraView.h"
#include "shell/ProgramMode.h"
#include "shell/ProgramSetup.h"
#include "media/MciWndBase.h"
#include "platform/media/MediaDevice.h"
#include "store/DataChunk.h"
#include "platform/core/MemFile.h"
#include "tools/samplecourse/SampleButtons.h"
#include "tools/samplecourse/SampleCourse.h"
#include "tools/samplecourse/SampleText.h"
#include "tests/support/ChildProcess.h"

#include "platform/ui/SimulatedInput.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <malloc.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QBackingStore>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The requests that wait for the X server's answer, counted where the
// program's toolkit asks the X library for it (this program's own
// definitions come first for the libraries it loads).
namespace {
std::atomic<long long> g_xRoundTrips{0};
std::atomic<long long> g_xPuts{0};
std::atomic<long long> g_xPutPixels{0};
std::atomic<long long> g_xCopies{0};
std::atomic<long long> g_flushes{0};

// The library's own definition: the next one in the search order, or, for
// a library the toolkit's platform plugin loaded for itself (out of the
// global search order), the one in that library.
template <typename Fn>
Fn NextDefinition(const char* name, const char* library = nullptr)
{
    void* next = ::dlsym(RTLD_NEXT, name);
    if (!next && library)
        if (void* handle = ::dlopen(library, RTLD_NOW | RTLD_NOLOAD))
            next = ::dlsym(handle, name);
    return reinterpret_cast<Fn>(next);
}
} // namespace

extern "C" {
struct xcb_connection_t;
struct xcb_generic_error_t;
struct xcb_void_cookie_t {
    unsigned int sequence;
};

void* xcb_wait_for_reply(xcb_connection_t* c, unsigned int request, xcb_generic_error_t** e)
{
    using Fn = void* (*)(xcb_connection_t*, unsigned int, xcb_generic_error_t**);
    static const Fn next = NextDefinition<Fn>("xcb_wait_for_reply");
    ++g_xRoundTrips;
    return next(c, request, e);
}

void* xcb_wait_for_reply64(xcb_connection_t* c, unsigned long long request, xcb_generic_error_t** e)
{
    using Fn = void* (*)(xcb_connection_t*, unsigned long long, xcb_generic_error_t**);
    static const Fn next = NextDefinition<Fn>("xcb_wait_for_reply64");
    ++g_xRoundTrips;
    return next(c, request, e);
}

xcb_generic_error_t* xcb_request_check(xcb_connection_t* c, xcb_void_cookie_t cookie)
{
    using Fn = xcb_generic_error_t* (*)(xcb_connection_t*, xcb_void_cookie_t);
    static const Fn next = NextDefinition<Fn>("xcb_request_check");
    ++g_xRoundTrips;
    return next(c, cookie);
}

// The pictures sent to the server: each rectangle of a flush of the window's
// pixels is one request, through shared memory or in the request itself,
// and a scrolled area is copied on the server.
xcb_void_cookie_t xcb_shm_put_image(xcb_connection_t* c, unsigned int drawable, unsigned int gc, unsigned short totalWidth,
                                    unsigned short totalHeight, unsigned short srcX, unsigned short srcY,
                                    unsigned short srcWidth, unsigned short srcHeight, short dstX, short dstY,
                                    unsigned char depth, unsigned char format, unsigned char sendEvent,
                                    unsigned int shmseg, unsigned int offset)
{
    using Fn = xcb_void_cookie_t (*)(xcb_connection_t*, unsigned int, unsigned int, unsigned short, unsigned short,
                                     unsigned short, unsigned short, unsigned short, unsigned short, short, short,
                                     unsigned char, unsigned char, unsigned char, unsigned int, unsigned int);
    static const Fn next = NextDefinition<Fn>("xcb_shm_put_image", "libxcb-shm.so.0");
    ++g_xPuts;
    g_xPutPixels += static_cast<long long>(srcWidth) * srcHeight;
    return next(c, drawable, gc, totalWidth, totalHeight, srcX, srcY, srcWidth, srcHeight, dstX, dstY, depth, format,
                sendEvent, shmseg, offset);
}

xcb_void_cookie_t xcb_put_image(xcb_connection_t* c, unsigned char format, unsigned int drawable, unsigned int gc,
                                unsigned short width, unsigned short height, short dstX, short dstY,
                                unsigned char leftPad, unsigned char depth, unsigned int dataLength,
                                const unsigned char* data)
{
    using Fn = xcb_void_cookie_t (*)(xcb_connection_t*, unsigned char, unsigned int, unsigned int, unsigned short,
                                     unsigned short, short, short, unsigned char, unsigned char, unsigned int,
                                     const unsigned char*);
    static const Fn next = NextDefinition<Fn>("xcb_put_image", "libxcb.so.1");
    ++g_xPuts;
    g_xPutPixels += static_cast<long long>(width) * height;
    return next(c, format, drawable, gc, width, height, dstX, dstY, leftPad, depth, dataLength, data);
}

xcb_void_cookie_t xcb_copy_area(xcb_connection_t* c, unsigned int src, unsigned int dst, unsigned int gc, short srcX,
                                short srcY, short dstX, short dstY, unsigned short width, unsigned short height)
{
    using Fn = xcb_void_cookie_t (*)(xcb_connection_t*, unsigned int, unsigned int, unsigned int, short, short, short,
                                     short, unsigned short, unsigned short);
    static const Fn next = NextDefinition<Fn>("xcb_copy_area", "libxcb.so.1");
    ++g_xCopies;
    return next(c, src, dst, gc, srcX, srcY, dstX, dstY, width, height);
}
}

// The flushes of a top level's pixels to the screen (Qt's widgets call this
// for each one; this program's own definition comes first).
void QBackingStore::flush(const QRegion& region, QWindow* window, const QPoint& offset)
{
    using Fn = void (*)(QBackingStore*, const QRegion&, QWindow*, const QPoint&);
    static const Fn next = NextDefinition<Fn>("_ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint");
    ++g_flushes;
    next(this, region, window, offset);
}

namespace {

const std::string kDir = "/tmp/breval_bench_pagechange";
// In a fresh session of PageChangeFirstFilm: the course made by the
// benchmark that started it.
std::string g_freshCourse;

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

constexpr int kPagesOfEachSize = 22;
// The film's and the web browser's pages follow the others.
constexpr int kFilmPage = 2 * kPagesOfEachSize;
constexpr int kWebPage = kFilmPage + 1;
constexpr int kAutoPlayFilmPage = kWebPage + 1;
constexpr int kThreeFilmsPage = kAutoPlayFilmPage + 1;
constexpr int kPictureSets = 11;

// Pictures made once with ImageMagick: photograph-like JPEGs, PNGs and
// GIFs of 320 x 240, kPictureSets of each, so that pages do not share them.
std::vector<std::string> Pictures()
{
    std::vector<std::string> files;
    for (int set = 0; set < kPictureSets; ++set) {
        const std::string seed = std::to_string(set + 3);
        const std::string made[][2] = {{"photo" + seed + ".jpg", "plasma:fractal -seed " + seed},
                                       {"chart" + seed + ".png", "gradient:navy-gold -swirl " + std::to_string(30 * set)},
                                       {"icon" + seed + ".gif", "-seed " + seed + " plasma:red-white -colors 64"}};
        for (const auto& m : made) {
            const std::string path = kDir + "/" + m[0];
            if (!std::filesystem::exists(path))
                std::system(("/usr/bin/convert -size 320x240 " + m[1] + " " + path).c_str());
            files.push_back(path);
        }
    }
    return files;
}

// A page of nTexts rich texts, nPictures pictures and nButtons buttons in a
// grid over the 800 x 600 page.
std::vector<unsigned char> PageRecords(int nTexts, int nPictures, int nButtons, int nShift, int nPictureSet)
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
    const std::string seed = std::to_string(nPictureSet + 3);
    const std::string files[] = {"photo" + seed + ".jpg", "chart" + seed + ".png", "icon" + seed + ".gif"};
    for (int i = 0; i < nPictures; ++i) {
        CDataChunk r;
        r.SetName("IMAGE");
        r.SetInt(10004, 1); // stretched to its rectangle
        r.SetString(25, files[i % 3].c_str());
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

// A film element: its picture's rectangle on the page, with the play bar
// under it.
struct FilmPlace {
    const char* file;
    RECT picture;
};
// Over most of the page: the AVI with sound.
const FilmPlace kOneFilm[] = {{"film.avi", {40, 40, 520, 400}}};
// Three films side by side, each a file of its own.
const FilmPlace kThreeFilms[] = {{"film.avi", {20, 40, 260, 220}},
                                 {"film2.avi", {280, 40, 520, 220}},
                                 {"film3.avi", {540, 40, 780, 220}}};

// Film elements with their play bars shown, waiting for the reader to play
// them or playing by themselves.
template <size_t N>
std::vector<unsigned char> FilmPageRecords(const FilmPlace (&films)[N], bool bAutoPlay)
{
    CMemFile bytes;
    for (const FilmPlace& film : films) {
        CDataChunk r;
        r.SetName("VIDEO");
        r.SetString(25, film.file);
        r.SetInt(0, film.picture.left);
        r.SetInt(1, film.picture.top);
        r.SetInt(2, film.picture.right - film.picture.left);
        r.SetInt(3, film.picture.bottom - film.picture.top + 26); // and the play bar
        r.SetInt(11003, 1); // play bar
        r.SetInt(11008, bAutoPlay ? 1 : 0); // automatic play
        r.SetInt(11010, 0);
        r.UpdateCRC(TRUE);
        r.WriteToFile(bytes);
    }
    const BYTE* p = bytes.GetBufferPtr();
    return std::vector<unsigned char>(p, p + bytes.GetLength());
}

// The film's picture: 0.5 s red, then green and blue (see its maker in
// tests/media/data/make_fixtures.sh), 160 x 120 with 1.5 s of sound.
std::vector<std::string> FilmFiles()
{
    std::vector<std::string> paths;
    for (const FilmPlace& film : kThreeFilms) {
        paths.push_back(kDir + "/" + film.file);
        std::filesystem::copy_file(BENCH_FILM_SOURCE, paths.back(), std::filesystem::copy_options::overwrite_existing);
    }
    return paths;
}

std::string MakeBenchCourse()
{
    std::filesystem::create_directories(kDir);
    samplecourse::CourseSpec spec;
    spec.title = "Page change";
    spec.mediaFiles = Pictures();
    for (const std::string& film : FilmFiles())
        spec.mediaFiles.push_back(film);
    spec.storeSectors = 4096;
    samplecourse::BookSpec book;
    book.name = "Bench";
    const int shapes[][3] = {{3, 3, 4}, {27, 27, 37}};
    for (int size = 0; size < 2; ++size)
        for (int i = 0; i < kPagesOfEachSize; ++i) {
            samplecourse::PageSpec page;
            page.name = "Page " + std::to_string(size * kPagesOfEachSize + i + 1);
            page.records = PageRecords(shapes[size][0], shapes[size][1], shapes[size][2], i % 4 * 2, i % kPictureSets);
            book.pages.push_back(page);
        }
    samplecourse::PageSpec film;
    film.name = "Film";
    film.records = FilmPageRecords(kOneFilm, false);
    book.pages.push_back(film);
    samplecourse::PageSpec web;
    web.name = "Web";
    web.sampleQuestions = "web-and-streaming";
    book.pages.push_back(web);
    samplecourse::PageSpec autoPlay;
    autoPlay.name = "Film playing by itself";
    autoPlay.records = FilmPageRecords(kOneFilm, true);
    book.pages.push_back(autoPlay);
    samplecourse::PageSpec threeFilms;
    threeFilms.name = "Three films";
    threeFilms.records = FilmPageRecords(kThreeFilms, false);
    book.pages.push_back(threeFilms);
    spec.books.push_back(book);
    return benchrun::WriteCourse(kDir, spec);
}

using benchrun::InLoop;

struct Program : benchrun::ReaderProgram {
    std::unique_ptr<yardstick::Window> yardstickWindow;
    std::vector<yardstick::Page> yardstickPages;

    Program()
        : ReaderProgram(kDir, [] { return g_freshCourse.empty() ? MakeBenchCourse() : g_freshCourse; })
    {
        if (g_freshCourse.empty())
            yardstickPages = yardstick::ReadCourse(path);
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
    return state.range(0) == 10 ? 0 : kPagesOfEachSize;
}

// What the run draws through: "xcb" on the X server, "offscreen" without.
std::string Platform()
{
    return QGuiApplication::platformName().toStdString();
}

// What a run of changes cost the display, counted since Now().
struct DisplayCounts {
    long long roundTrips = 0, flushes = 0, puts = 0, putPixels = 0, copies = 0;

    static DisplayCounts Now()
    {
        return DisplayCounts{g_xRoundTrips, g_flushes, g_xPuts, g_xPutPixels, g_xCopies};
    }

    // Each change's share, on average: the flushes of the window's pixels
    // (counter flushes) and, on the X server, the round trips, the pictures
    // put (x_puts, with their pixels in millions, x_put_mpixels) and the
    // areas copied on the server (x_copies).
    void Report(benchmark::State& state, long long changes) const
    {
        if (changes <= 0)
            return;
        const DisplayCounts now = Now();
        const auto each = [changes](long long n) { return static_cast<double>(n) / static_cast<double>(changes); };
        state.counters["flushes"] = each(now.flushes - flushes);
        if (Platform() != "xcb")
            return;
        state.counters["x_round_trips"] = each(now.roundTrips - roundTrips);
        state.counters["x_puts"] = each(now.puts - puts);
        state.counters["x_put_mpixels"] = each(now.putPixels - putPixels) / 1e6;
        state.counters["x_copies"] = each(now.copies - copies);
    }
};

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
    const DisplayCounts before = DisplayCounts::Now();
    for (auto _ : state) {
        const int nPage = nFirst + static_cast<int>(n % kPagesOfEachSize);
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
    before.Report(state, n);
    state.SetLabel(std::to_string(state.range(0)) + " elements, " + Platform());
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
    // The pages of this size, as the yardstick read them.
    std::vector<const yardstick::Page*> pages;
    for (const yardstick::Page& page : program.yardstickPages)
        if (static_cast<int>(page.elements.size()) == state.range(0))
            pages.push_back(&page);
    if (pages.size() != kPagesOfEachSize) {
        state.SkipWithError("the yardstick did not read the pages");
        return;
    }
    yardstick::Window& window = program.Yardstick();
    long long n = 0;
    const DisplayCounts before = DisplayCounts::Now();
    for (auto _ : state) {
        const yardstick::Page& page = *pages[static_cast<size_t>(n % kPagesOfEachSize)];
        InLoop([&] {
            window.ShowPage(page);
            window.Paint();
        });
        ++n;
    }
    before.Report(state, n);
    state.SetLabel(std::to_string(state.range(0)) + " elements, " + Platform());
}
BENCHMARK(PageChangeYardstick)->Arg(10)->Arg(91)->Iterations(PageChanges())->Unit(benchmark::kMillisecond)->UseRealTime();

// Whether the colour is the film's first picture (red).
bool IsFilmRed(COLORREF c)
{
    return c != CLR_INVALID && GetRValue(c) > 200 && GetGValue(c) < 80 && GetBValue(c) < 80;
}

// Whether a film window on the view plays, its position past the first
// picture (a play asked before the film has loaded is in play mode from the
// start, waiting for the picture).
bool IsFilmMoving(CWnd* pView)
{
    for (CWnd* pChild = pView->GetWindow(GW_CHILD); pChild; pChild = pChild->GetWindow(GW_HWNDNEXT))
        if (auto* pFilm = dynamic_cast<CMciWndBase*>(pChild);
            pFilm && pFilm->GetMode() == int(MCI_MODE_PLAY) && pFilm->GetPosition() > 0)
            return true;
    return false;
}

// A change to a page of films, in milliseconds from its start: to the page
// shown, to the first picture of every film on the screen and, for a film
// playing by itself, to the start of its play (playing, its position past
// the first picture); -1 for what did not come within 10 s.
struct FilmChange {
    double shown = 0, firstPicture = -1, playStart = -1;
};

template <size_t N>
FilmChange ChangeToFilms(CMentoraView* view, int nPage, const FilmPlace (&films)[N], bool bAutoPlay)
{
    FilmChange change;
    const auto start = std::chrono::steady_clock::now();
    auto since = [&start] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    InLoop([&] {
        view->GoToPage(nPage);
        view->UpdateWindow();
    });
    change.shown = since();
    // The film playing by itself stays on its first picture for half a
    // second of its play.
    if (!bAutoPlay)
        change.playStart = 0;
    const auto end = start + std::chrono::seconds(10);
    bool shown[N] = {};
    while ((change.firstPicture < 0 || change.playStart < 0) && std::chrono::steady_clock::now() < end) {
        bool all = true;
        for (size_t i = 0; i < N; ++i) {
            const RECT& rc = films[i].picture;
            const POINT middle{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
            shown[i] = shown[i] || IsFilmRed(platform::ShownPixel(view->GetSafeHwnd(), middle));
            all = all && shown[i];
        }
        if (change.firstPicture < 0 && all)
            change.firstPicture = since();
        if (change.playStart < 0 && IsFilmMoving(view))
            change.playStart = since();
        if (change.firstPicture < 0 || change.playStart < 0)
            InLoop([] {});
    }
    return change;
}

// From a page of 10 elements to the film's page, the web browser's, the
// page whose film plays by itself or the page of three films, in a program
// that may have shown them before (the first change is one of 20): the
// time to the page shown (counter page_shown_ms), for the films to their
// first pictures on the screen (first_picture_ms) and for the film playing
// by itself to the start of its play (play_start_ms). The iteration's time
// is the change with everything it started.
void PageChangeMedia(benchmark::State& state)
{
    Program& program = TheProgram();
    CMentoraView* view = program.View();
    if (!view) {
        state.SkipWithError("the program showed no page");
        return;
    }
    const int kind = static_cast<int>(state.range(0));
    const bool bFilm = kind != 1, bAutoPlay = kind == 2;
    const int pages[] = {kFilmPage, kWebPage, kAutoPlayFilmPage, kThreeFilmsPage};
    double shown = 0, firstPicture = 0, playStart = 0;
    long long n = 0, roundTrips = 0;
    for (auto _ : state) {
        state.PauseTiming();
        InLoop([&] {
            view->GoToPage(static_cast<int>(n % kPagesOfEachSize));
            view->UpdateWindow();
        });
        const long long tripsBefore = g_xRoundTrips;
        state.ResumeTiming();
        FilmChange change;
        if (kind == 3) {
            change = ChangeToFilms(view, pages[kind], kThreeFilms, false);
        } else if (bFilm) {
            change = ChangeToFilms(view, pages[kind], kOneFilm, bAutoPlay);
        } else {
            const auto start = std::chrono::steady_clock::now();
            InLoop([&] {
                view->GoToPage(pages[kind]);
                view->UpdateWindow();
            });
            change.shown = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
        roundTrips += g_xRoundTrips - tripsBefore;
        if (bFilm && change.firstPicture < 0) {
            state.SkipWithError("the film showed no picture");
            break;
        }
        if (bFilm && change.playStart < 0) {
            state.SkipWithError("the film did not start playing by itself");
            break;
        }
        shown += change.shown;
        firstPicture += change.firstPicture;
        playStart += change.playStart;
        ++n;
    }
    if (n > 0) {
        state.counters["page_shown_ms"] = shown / static_cast<double>(n);
        if (bFilm)
            state.counters["first_picture_ms"] = firstPicture / static_cast<double>(n);
        if (bAutoPlay)
            state.counters["play_start_ms"] = playStart / static_cast<double>(n);
        if (Platform() == "xcb")
            state.counters["x_round_trips"] = static_cast<double>(roundTrips) / static_cast<double>(n);
    }
    static const char* const kLabels[] = {"film", "web browser", "film playing by itself", "three films"};
    state.SetLabel(std::string(kLabels[kind]) + ", " + Platform());
}
BENCHMARK(PageChangeMedia)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first film of a session, in a fresh process of this program each
// time (FirstFilmSession below): the program starts on the course and shows
// its first page; the reader looks at it for a while (0 or 1000 ms) and
// changes to the film's page or the page of three films. Counters as for
// PageChangeMedia, from the start of that change. Idle: the processors as
// they are; busy: the program kept on one processor, which two other
// processes keep busy. The iteration's time is the whole fresh process.
void PageChangeFirstFilm(benchmark::State& state)
{
    const int nFilms = static_cast<int>(state.range(0));
    const bool bBusy = state.range(1) != 0;
    const int nGlanceMs = static_cast<int>(state.range(2));
    const std::string course = TheProgram().path;
    const int cpu = bBusy ? ::sched_getcpu() : -1;
    double shown = 0, firstPicture = 0, worstPicture = 0;
    long long n = 0;
    for (auto _ : state) {
        std::unique_ptr<testsupport::BusyProcessor> busy;
        if (bBusy)
            busy = std::make_unique<testsupport::BusyProcessor>(cpu, 2);
        const std::string out =
            testsupport::ProgramOutput({"/proc/self/exe", "--first-film=" + std::to_string(nFilms),
                                        "--course=" + course, "--glance-ms=" + std::to_string(nGlanceMs)},
                                       cpu);
        double pageShown = -1, picture = -1;
        const size_t at = out.find("first_film ");
        if (at == std::string::npos ||
            std::sscanf(out.c_str() + at, "first_film shown=%lf picture=%lf", &pageShown, &picture) != 2 ||
            picture < 0) {
            state.SkipWithError(("the fresh program showed no film: " + out).c_str());
            break;
        }
        shown += pageShown;
        firstPicture += picture;
        worstPicture = std::max(worstPicture, picture);
        ++n;
    }
    if (n > 0) {
        state.counters["page_shown_ms"] = shown / static_cast<double>(n);
        state.counters["first_picture_ms"] = firstPicture / static_cast<double>(n);
        state.counters["worst_picture_ms"] = worstPicture;
    }
    state.SetLabel(std::string(nFilms == 1 ? "film" : "three films") + (bBusy ? ", busy processor" : ", idle") +
                   ", after " + std::to_string(nGlanceMs) + " ms, " + Platform());
}
// BENCH_FIRST_FILMS sets how many fresh processes each case starts.
int FirstFilmSessions()
{
    const char* pszRuns = std::getenv("BENCH_FIRST_FILMS");
    return pszRuns != nullptr && std::atoi(pszRuns) > 0 ? std::atoi(pszRuns) : 5;
}
BENCHMARK(PageChangeFirstFilm)
    ->ArgsProduct({{1, 3}, {0, 1}, {0, 1000}})
    ->ArgNames({"films", "busy", "glance_ms"})
    ->Iterations(FirstFilmSessions())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One fresh session of PageChangeFirstFilm: prints "first_film shown=<ms>
// picture=<ms>" (-1 for a picture that did not come).
int FirstFilmSession(int nFilms, int nGlanceMs)
{
    Program& program = TheProgram();
    CMentoraView* view = program.View();
    if (!view) {
        std::printf("first_film none\n");
        return 1;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(nGlanceMs);
    while (std::chrono::steady_clock::now() < end) {
        AfxPumpPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const FilmChange change = nFilms == 3 ? ChangeToFilms(view, kThreeFilmsPage, kThreeFilms, false)
                                          : ChangeToFilms(view, kFilmPage, kOneFilm, false);
    std::printf("first_film shown=%.1f picture=%.1f\n", change.shown, change.firstPicture);
    std::fflush(stdout);
    return 0;
}

// Starts a private X server; its display number, or -1 when none could be
// started (no Xvfb on the machine).
int StartXvfb(pid_t& server)
{
    int fds[2];
    if (::access("/usr/bin/Xvfb", X_OK) != 0 || ::pipe(fds) != 0)
        return -1;
    server = ::fork();
    if (server == 0) {
        ::close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    if (server < 0 || number.empty()) {
        if (server > 0) {
            ::kill(server, SIGTERM);
            ::waitpid(server, nullptr, 0);
        }
        return -1;
    }
    return std::atoi(number.c_str());
}

// The same benchmarks in a copy of this program on a private X server.
void RunOnXServer(char** argv)
{
    pid_t server = -1;
    const char* pszDisplay = std::getenv("BREVAL_BENCH_DISPLAY");
    const int display = pszDisplay && *pszDisplay == ':' ? std::atoi(pszDisplay + 1) : StartXvfb(server);
    if (display < 0) {
        std::printf("No X server could be started (Xvfb): the benchmarks run offscreen only.\n");
        return;
    }
    std::printf("On an X server (Xvfb :%d, xcb):\n", display);
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        const std::string where = ":" + std::to_string(display);
        ::setenv("DISPLAY", where.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("QT_XCB_GL_INTEGRATION", "none", 1);
        ::setenv("BREVAL_BENCH_ON_X", "1", 1);
        ::execv("/proc/self/exe", argv);
        ::_exit(127);
    }
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    if (server > 0) {
        ::kill(server, SIGTERM);
        ::waitpid(server, nullptr, 0);
    }
}

} // namespace

// The value of an argument "--name=value", or null.
const char* ArgumentValue(int argc, char** argv, const std::string& name)
{
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind(name + "=", 0) == 0)
            return argv[i] + name.size() + 1;
    return nullptr;
}

int main(int argc, char** argv)
{
    // A fresh session of PageChangeFirstFilm.
    if (const char* pszFilms = ArgumentValue(argc, argv, "--first-film")) {
        g_freshCourse = ArgumentValue(argc, argv, "--course") ? ArgumentValue(argc, argv, "--course") : "";
        const char* pszGlance = ArgumentValue(argc, argv, "--glance-ms");
        const int code = FirstFilmSession(std::atoi(pszFilms), pszGlance ? std::atoi(pszGlance) : 0);
        // The session's end is not measured.
        std::_Exit(code);
    }
    const bool bOnX = std::getenv("BREVAL_BENCH_ON_X") != nullptr;
    if (!bOnX) {
        RunOnXServer(argv);
        std::printf("\nOffscreen:\n");
        std::fflush(stdout);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
