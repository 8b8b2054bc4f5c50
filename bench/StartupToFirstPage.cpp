// From process start to the first page painted, for the sample course,
// against the yardstick (a plain Qt program that reads the same course and
// shows its first page, bench/yardstick/FirstPage.cpp) in the same run.
// The shell's probe program is started on a copy of the sample course, with
// the program's element kinds registered, and reports when its settings
// were bound, the course opened, the books read and the first page painted
// (the first page waits for the view's 333 ms start timer by design; the
// ratio leaves it out). Wall time runs from before the process is started
// until it has ended; peak memory is the process's peak resident size.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

constexpr double kStartTimerMs = 333;

struct Run {
    std::string times; // what followed "times=" in the output
    double wallMs = 0;
    double peakMb = 0;
};

// Starts the program with one argument, keeps its output, waits for its end.
Run RunProgram(const char* program, const std::string& argument)
{
    Run run;
    int out[2];
    if (::pipe(out) != 0)
        return run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        if (FILE* null = std::fopen("/dev/null", "w"))
            ::dup2(::fileno(null), 2);
        ::execl(program, program, argument.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string output;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    run.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.peakMb = usage.ru_maxrss / 1024.0;
    const size_t at = output.find("times=");
    if (at != std::string::npos)
        run.times = output.substr(at + 6, output.find('\n', at) - at - 6);
    return run;
}

std::string CourseCopy()
{
    const std::string copy = std::string(BENCH_WORK_DIR) + "/Bench.QXC";
    std::system(("cp '" SAMPLE_COURSE_PATH "' '" + copy + "'").c_str());
    return copy;
}

void StartupToFirstPage(benchmark::State& state)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string copy = CourseCopy();
    double settings = 0, opened = 0, books = 0, page = 0, wall = 0, peak = 0;
    int runs = 0;
    for (auto _ : state) {
        const Run run = RunProgram(SHELL_PROBE_PATH, copy);
        if (run.times.empty()) {
            state.SkipWithError("the probe showed no page");
            return;
        }
        std::istringstream in(run.times);
        long long t[4] = {};
        in >> t[0] >> t[1] >> t[2] >> t[3];
        settings += t[0] / 1000.0;
        opened += t[1] / 1000.0;
        books += t[2] / 1000.0;
        page += t[3] / 1000.0;
        wall += run.wallMs;
        peak += run.peakMb;
        ++runs;
    }
    if (runs) {
        state.counters["settings_ms"] = settings / runs;
        state.counters["books_read_ms"] = books / runs;
        state.counters["opened_ms"] = opened / runs;
        state.counters["first_page_ms"] = page / runs;
        state.counters["first_page_less_timer_ms"] = page / runs - kStartTimerMs;
        state.counters["process_wall_ms"] = wall / runs;
        state.counters["peak_mb"] = peak / runs;
    }
}
BENCHMARK(StartupToFirstPage)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void StartupToFirstPageYardstick(benchmark::State& state)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string copy = CourseCopy();
    double page = 0, wall = 0, peak = 0;
    int runs = 0;
    for (auto _ : state) {
        const Run run = RunProgram(YARDSTICK_PATH, copy);
        if (run.times.empty()) {
            state.SkipWithError("the yardstick showed no page");
            return;
        }
        page += std::stoll(run.times) / 1000.0;
        wall += run.wallMs;
        peak += run.peakMb;
        ++runs;
    }
    if (runs) {
        state.counters["first_page_ms"] = page / runs;
        state.counters["process_wall_ms"] = wall / runs;
        state.counters["peak_mb"] = peak / runs;
    }
}
BENCHMARK(StartupToFirstPageYardstick)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
