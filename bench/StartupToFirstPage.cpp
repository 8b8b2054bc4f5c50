// From process start to the first page painted, for the sample course: the
// shell's probe program is started on a copy of the sample course and
// reports when its settings were bound, the course opened, the books read
// and the first page painted (the first page waits for the view's 333 ms
// start timer by design). Wall time is measured from before the process is
// started until it has printed its figures.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

void StartupToFirstPage(benchmark::State& state)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string copy = std::string(BENCH_WORK_DIR) + "/Bench.QXC";
    std::system(("cp '" SAMPLE_COURSE_PATH "' '" + copy + "'").c_str());
    double settings = 0, opened = 0, books = 0, page = 0, wall = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        FILE* pipe = ::popen(("'" SHELL_PROBE_PATH "' '" + copy + "' 2>/dev/null").c_str(), "r");
        if (!pipe) {
            state.SkipWithError("can't start the probe");
            return;
        }
        std::array<char, 512> line;
        std::string times;
        while (std::fgets(line.data(), line.size(), pipe))
            if (std::string(line.data()).rfind("times=", 0) == 0)
                times = line.data() + 6;
        ::pclose(pipe);
        const auto end = std::chrono::steady_clock::now();
        if (times.empty()) {
            state.SkipWithError("the probe showed no page");
            return;
        }
        std::istringstream in(times);
        long long t[4] = {};
        in >> t[0] >> t[1] >> t[2] >> t[3];
        settings += t[0] / 1000.0;
        opened += t[1] / 1000.0;
        books += t[2] / 1000.0;
        page += t[3] / 1000.0;
        wall += std::chrono::duration<double, std::milli>(end - start).count();
        ++runs;
    }
    if (runs) {
        state.counters["settings_ms"] = settings / runs;
        state.counters["books_read_ms"] = books / runs;
        state.counters["opened_ms"] = opened / runs;
        state.counters["first_page_ms"] = page / runs;
        state.counters["process_wall_ms"] = wall / runs;
    }
}

BENCHMARK(StartupToFirstPage)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
