// What a web element costs a course, and what a course without one pays for
// it: the program on the X server of the run (DISPLAY; a web page drawn
// through OpenGL matters only there) on a course of one page holding an
// animated picture (800x600, 10 ms frames), with and without a web
// element beside it, against the yardstick (bench/yardstick/AnimatedPage.cpp,
// a plain Qt program showing the same picture; built a second time with a
// web view beside it) doing the same. Each run is the program as a reader starts it, in a
// process of its own with its real windows: peak resident memory once its
// first page has come (its resident size has stopped growing), and the
// processor it then uses per second of wall time over ten seconds while the
// picture plays, the engine's helper processes included. The web element
// draws in software (Qt Quick's software adaptation), as the program draws
// it; the runs marked opengl draw it with OpenGL (BREVAL_WEB_DRAWING=opengl,
// Mesa's software OpenGL where the X server has no graphics card) to set
// the two ways side by side. A second course holds only a web element of
// 500x350 whose page animates itself (CSS), to weigh the drawing of the
// page itself.
#include "platform/core/MemFile.h"
#include "store/DataChunk.h"
#include "tools/samplecourse/SampleCourse.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kSettleMs = 2000;
constexpr int kFirstPageLimitMs = 30000;
constexpr int kMeasureMs = 10000;
// The stored values the pages use (images/Image.h: IMAGE_VAR_FILE;
// questions/ExplorerCtrl.h: DC_EXPLORER_RELOAD, DC_EXPLORER_JUMPS,
// DC_EXPLORER_URL).
constexpr int kImageFile = 25;
constexpr int kExplorerReload = 16001;
constexpr int kExplorerJumps = 16002;
constexpr int kExplorerUrl = 16003;
// The web element's page, carried in its address: nothing is fetched.
constexpr const char* kWebPage =
    "data:text/html,<html><body style='background:%232040c0;color:white'><h1>Seite</h1></body></html>";
// A page that animates itself: a box turning and moving, for ever.
// (It must fit the element's address, 259 characters.)
constexpr const char* kAnimatedWebPage =
    "data:text/html,<style>@keyframes w{to{transform:translateX(300px) rotate(360deg)}}div{width:120px;"
    "height:120px;background:%23e08020;animation:w 2s linear infinite alternate}</style>"
    "<body style='background:%232040c0'><div>";
static_assert(std::char_traits<char>::length(kAnimatedWebPage) <= 259);

std::string WorkDir()
{
    const std::string dir = std::string(BENCH_WORK_DIR) + "/web_element_cost";
    std::filesystem::create_directories(dir + "/home/.config");
    return dir;
}

// An 800x600 GIF of ten frames shown 10 ms each, looping (ImageMagick).
std::string AnimatedPicture(const std::string& dir)
{
    const std::string gif = dir + "/Bewegt.gif";
    if (!std::filesystem::exists(gif)) {
        const std::string command = "convert -size 800x600 -delay 1 -loop 0 xc:red xc:orange xc:yellow xc:green "
                                    "xc:cyan xc:blue xc:purple xc:magenta xc:white xc:gray '" +
                                    gif + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0)
            return std::string();
    }
    return gif;
}

void AddRecord(samplecourse::PageSpec& page, CDataChunk r)
{
    r.UpdateCRC(TRUE);
    CMemFile bytes;
    r.WriteToFile(bytes);
    const BYTE* p = bytes.GetBufferPtr();
    page.records.insert(page.records.end(), p, p + bytes.GetLength());
}

CDataChunk BrowserRecord(int width, int height, const std::string& url)
{
    CDataChunk browser;
    browser.SetName("EXPLORER");
    browser.SetInt(0, 20);
    browser.SetInt(1, 20);
    browser.SetInt(2, width);
    browser.SetInt(3, height);
    browser.SetInt(302, 0);
    browser.SetInt(13001, 0);
    browser.SetInt(kExplorerReload, 0);
    browser.SetInt(kExplorerJumps, 1);
    browser.SetCharArray(kExplorerUrl, static_cast<int>(url.size()) + 1, url.c_str());
    return browser;
}

std::string WriteCourse(const std::string& path, samplecourse::CourseSpec& spec, samplecourse::PageSpec& page)
{
    samplecourse::BookSpec book{"Seiten", 1, {page}};
    spec.books.push_back(book);
    std::filesystem::remove(path);
    return samplecourse::MakeCourse(path, spec) ? path : std::string();
}

// One page: the picture over the page, and the web element in a corner.
std::string MakeCourse(const std::string& dir, const std::string& gif, bool web)
{
    samplecourse::CourseSpec spec;
    spec.title = "Bewegt";
    spec.mediaFiles = {gif};
    samplecourse::PageSpec page;
    page.name = "Bild";
    page.colour = 0xFFFFFF;
    CDataChunk picture;
    picture.SetName("IMAGE");
    picture.SetInt(0, 0);
    picture.SetInt(1, 0);
    picture.SetInt(2, 800);
    picture.SetInt(3, 600);
    picture.SetString(kImageFile, "Bewegt.gif");
    AddRecord(page, picture);
    if (web)
        AddRecord(page, BrowserRecord(300, 200, kWebPage));
    return WriteCourse(dir + (web ? "/MitWeb.QXC" : "/OhneWeb.QXC"), spec, page);
}

// One page holding only a web element of 500x350 on a page that animates.
std::string MakeAnimatedWebCourse(const std::string& dir)
{
    samplecourse::CourseSpec spec;
    spec.title = "Bewegte Seite";
    samplecourse::PageSpec page;
    page.name = "Seite";
    page.colour = 0xFFFFFF;
    AddRecord(page, BrowserRecord(500, 350, kAnimatedWebPage));
    return WriteCourse(dir + "/BewegteSeite.QXC", spec, page);
}

long long KbOf(pid_t pid, const char* field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::atoll(line.c_str() + key.size());
    return 0;
}

// The processor time (clock ticks) of a process and its descendants.
long long TicksOf(pid_t root)
{
    long long total = 0;
    std::vector<std::pair<pid_t, pid_t>> all; // pid, parent
    std::vector<long long> ticks;
    if (DIR* d = ::opendir("/proc")) {
        while (dirent* e = ::readdir(d)) {
            const pid_t pid = std::atoi(e->d_name);
            if (pid <= 0)
                continue;
            std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
            std::string stat;
            std::getline(in, stat);
            const size_t close = stat.rfind(')');
            if (close == std::string::npos)
                continue;
            std::istringstream rest(stat.substr(close + 2));
            std::string state;
            long long v[13] = {};
            rest >> state;
            for (long long& x : v)
                rest >> x;
            // After the state: ppid, pgrp, session, tty, tpgid, flags,
            // minflt, cminflt, majflt, cmajflt, utime, stime.
            all.emplace_back(pid, static_cast<pid_t>(v[0]));
            ticks.push_back(v[10] + v[11]);
        }
        ::closedir(d);
    }
    std::vector<pid_t> family = {root};
    for (size_t grown = 1; grown;) {
        grown = 0;
        for (const auto& [pid, parent] : all)
            if (std::find(family.begin(), family.end(), parent) != family.end() &&
                std::find(family.begin(), family.end(), pid) == family.end()) {
                family.push_back(pid);
                ++grown;
            }
    }
    for (size_t i = 0; i < all.size(); ++i)
        if (std::find(family.begin(), family.end(), all[i].first) != family.end())
            total += ticks[i];
    return total;
}

struct Measured {
    double peakMb = 0;
    double cpuPercent = 0;
    bool ok = false;
};

Measured RunAndMeasure(const std::vector<std::string>& args, const std::string& home,
                       const std::vector<std::pair<std::string, std::string>>& env)
{
    Measured m;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        for (const auto& [name, value] : env)
            ::setenv(name.c_str(), value.c_str(), 1);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
        if (FILE* null = std::fopen("/dev/null", "w")) {
            ::dup2(::fileno(null), 1);
            ::dup2(::fileno(null), 2);
        }
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (pid < 0)
        return m;
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    long long last = 0;
    auto stableSince = clock::now();
    // The first page has come when the resident size stops growing.
    while (clock::now() - start < std::chrono::milliseconds(kFirstPageLimitMs)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const long long rss = KbOf(pid, "VmRSS");
        if (rss > last + 512) {
            last = rss;
            stableSince = clock::now();
        } else if (clock::now() - stableSince > std::chrono::milliseconds(kSettleMs) &&
                   clock::now() - start > std::chrono::milliseconds(3000)) {
            break;
        }
    }
    m.peakMb = KbOf(pid, "VmHWM") / 1024.0;
    const long long before = TicksOf(pid);
    const auto t0 = clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(kMeasureMs));
    const long long after = TicksOf(pid);
    const double seconds = std::chrono::duration<double>(clock::now() - t0).count();
    m.cpuPercent = 100.0 * static_cast<double>(after - before) / static_cast<double>(::sysconf(_SC_CLK_TCK)) / seconds;
    m.ok = m.peakMb > 0;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return m;
}

void Report(benchmark::State& state, const std::vector<std::string>& args, const std::string& home,
            const std::vector<std::pair<std::string, std::string>>& env = {})
{
    double peak = 0, cpu = 0;
    int runs = 0;
    for (auto _ : state) {
        const Measured m = RunAndMeasure(args, home, env);
        if (!m.ok) {
            state.SkipWithError("the program did not run");
            return;
        }
        peak += m.peakMb;
        cpu += m.cpuPercent;
        ++runs;
    }
    state.counters["peak_mb_at_first_page"] = peak / runs;
    state.counters["cpu_percent_animated_page"] = cpu / runs;
}

bool Ready(benchmark::State& state, std::string& gif)
{
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("runs on an X server (DISPLAY)");
        return false;
    }
    gif = AnimatedPicture(WorkDir());
    if (gif.empty()) {
        state.SkipWithError("ImageMagick's convert could not make the picture");
        return false;
    }
    return true;
}

// How the program's web element draws: 0 as the program draws it
// (software), 1 with OpenGL.
std::vector<std::pair<std::string, std::string>> ProgramDrawing(int64_t opengl)
{
    if (opengl != 0)
        return {{"BREVAL_WEB_DRAWING", "opengl"}};
    return {};
}

std::vector<std::pair<std::string, std::string>> YardstickDrawing(int64_t opengl, bool large)
{
    std::vector<std::pair<std::string, std::string>> env = {{"YARDSTICK_SOFTWARE", opengl != 0 ? "0" : "1"}};
    if (large)
        env.emplace_back("YARDSTICK_LARGE_VIEW", "1");
    return env;
}

// BENCH_PROGRAM names another build of the program, to set the two side by
// side.
std::string ProgramPath()
{
    const char* other = std::getenv("BENCH_PROGRAM");
    return other != nullptr ? other : PROGRAM_PATH;
}

void Program(benchmark::State& state)
{
    std::string gif;
    if (!Ready(state, gif))
        return;
    const std::string dir = WorkDir();
    const std::string course = MakeCourse(dir, gif, state.range(0) != 0);
    Report(state, {ProgramPath(), course}, dir + "/home", ProgramDrawing(state.range(1)));
}
BENCHMARK(Program)
    ->ArgNames({"web", "opengl"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(2)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

void Yardstick(benchmark::State& state)
{
    std::string gif;
    if (!Ready(state, gif))
        return;
    const std::string dir = WorkDir();
    std::vector<std::string> args = {YARDSTICK_ANIMATED_PATH, gif};
    if (state.range(0) != 0)
        args = {YARDSTICK_ANIMATED_WEB_PATH, gif, kWebPage};
    Report(state, args, dir + "/home", YardstickDrawing(state.range(1), false));
}
BENCHMARK(Yardstick)
    ->ArgNames({"web", "opengl"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(2)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// A page that animates itself in a 500x350 web element, no picture: the
// processor the drawing of the web page takes, each way.
void ProgramAnimatedWebPage(benchmark::State& state)
{
    std::string gif;
    if (!Ready(state, gif))
        return;
    const std::string dir = WorkDir();
    Report(state, {ProgramPath(), MakeAnimatedWebCourse(dir)}, dir + "/home", ProgramDrawing(state.range(0)));
}
BENCHMARK(ProgramAnimatedWebPage)->ArgName("opengl")->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

void YardstickAnimatedWebPage(benchmark::State& state)
{
    std::string gif;
    if (!Ready(state, gif))
        return;
    const std::string dir = WorkDir();
    Report(state, {YARDSTICK_ANIMATED_WEB_PATH, "-", kAnimatedWebPage}, dir + "/home",
           YardstickDrawing(state.range(0), true));
}
BENCHMARK(YardstickAnimatedWebPage)->ArgName("opengl")->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
