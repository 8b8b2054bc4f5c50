// Transition effects at 1024 x 768, drawing from one memory picture onto
// another as the program does offscreen.
//   BM_Step/<id>:    every step of effect <id> timed alone (the stopwatch
//                    does not wait): the mean and the longest step, against
//                    the frame budget of 60 frames per second (16.7 ms), in
//                    wall time and in processor time (max_step_cpu_ms: what
//                    the step costs without the waits of a busy machine).
//                    Run one effect per process (--benchmark_filter=
//                    'BM_Step/13/') to see its first steps as the program
//                    meets them, with nothing warmed up by earlier effects.
//   BM_PlainCopy:    one full copy of the same picture, for comparison.
//   BM_Pacing/<id>:  the whole effect with the program's stopwatch and a
//                    duration of 0.7 s, five times: its wall time, how far
//                    it ends from 0.7 s (off_by_ms, and off_by_steps in
//                    planned step times; within 1 is on time), median and
//                    worst of the five. On a busy machine the scheduler can
//                    add a millisecond or two to any run.
// Run with QT_QPA_PLATFORM=offscreen where there is no display.
#include "media/MonotonicStopwatch.h"
#include "media/TransitionPacing.h"
#include "media/TransitionSettings.h"
#include "media/TransitionStopwatch.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GuiInit.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

// The drawing layer needs the application object (fonts of new contexts).
const bool g_bGui = (platform::EnsureGuiApplication(), true);

constexpr int kW = 1024, kH = 768;
const CRect kRect(0, 0, kW, kH);

struct Picture {
    explicit Picture(bool pattern)
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(kW, kH, 1, 32, nullptr);
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, kW, kH, RGB(20, 30, 40));
        if (pattern)
            for (int y = 0; y < kH; y += 32)
                for (int x = (y / 32 % 2) * 32; x < kW; x += 64)
                    dc.FillSolidRect(x, y, 32, 32, RGB(x & 0xFF, y & 0xFF, 200));
    }
    ~Picture() { dc.SelectObject(old); }
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
};

// Times the drawing of every step and never waits.
class StepTimer : public CTransitionStopwatch {
public:
    void Start() override
    {
        m_cpuStart = std::clock();
        m_qwStart = CMonotonicStopwatch::Now();
    }
    DWORD WaitUntil(double) override
    {
        const double ms = (CMonotonicStopwatch::Now() - m_qwStart) / 1e6;
        const double cpu = static_cast<double>(std::clock() - m_cpuStart) * 1000.0 / CLOCKS_PER_SEC;
        if (ms > longest) {
            longest = ms;
            longestAt = steps;
        }
        longestCpu = std::max(longestCpu, cpu);
        total += ms;
        ++steps;
        return 1000000u;
    }
    // The stopwatch runs on over the effect: time each step from the end of
    // the one before.
    void Advance(double) override
    {
        m_cpuStart = std::clock();
        m_qwStart = CMonotonicStopwatch::Now();
    }
    double longest = 0, total = 0, longestCpu = 0;
    long steps = 0;
    long longestAt = 0;

private:
    ULONGLONG m_qwStart = 0;
    std::clock_t m_cpuStart = 0;
};

void BM_Step(benchmark::State& state)
{
    const int id = static_cast<int>(state.range(0));
    Picture window(false), picture(true);
    StepTimer timer;
    CTransitionStopwatch* previous = CTransitionPacing::SetStopwatch(&timer);
    for (auto _ : state)
        CTransitionSettings::RunEffect(&window.dc, &picture.dc, kRect, id, 0, 0.7);
    CTransitionPacing::SetStopwatch(previous);
    state.counters["steps"] = static_cast<double>(timer.steps) / state.iterations();
    state.counters["mean_step_ms"] = timer.steps ? timer.total / timer.steps : 0.0;
    state.counters["max_step_ms"] = timer.longest;
    state.counters["max_step_at"] = static_cast<double>(timer.longestAt);
    state.counters["max_step_cpu_ms"] = timer.longestCpu;
    state.counters["budget_ms"] = 1000.0 / 60.0;
    CString name;
    state.SetLabel(static_cast<const char*>(CTransitionSettings::GetEffectName(name, static_cast<unsigned>(id))));
}

void BM_PlainCopy(benchmark::State& state)
{
    Picture window(false), picture(true);
    for (auto _ : state)
        window.dc.BitBlt(0, 0, kW, kH, &picture.dc, 0, 0, SRCCOPY);
}

void BM_Pacing(benchmark::State& state)
{
    const int id = static_cast<int>(state.range(0));
    Picture window(false), picture(true);
    StepTimer probe;
    double seconds = 0;
    for (auto _ : state) {
        const ULONGLONG t0 = CMonotonicStopwatch::Now();
        CTransitionSettings::RunEffect(&window.dc, &picture.dc, kRect, id, 0, 0.7);
        seconds = (CMonotonicStopwatch::Now() - t0) / 1e9;
        state.SetIterationTime(seconds);
    }
    CTransitionPacing& pacing = CTransitionPacing::Get();
    state.counters["wall_s"] = seconds;
    const double planned = pacing.m_dDuration / std::max(pacing.m_dStepCount, 1.0);
    state.counters["off_by_ms"] = (seconds - 0.7) * 1000.0;
    state.counters["off_by_steps"] = (seconds - 0.7) / planned;
    state.counters["planned_step_ms"] = planned * 1000.0;
    state.counters["last_step_ms"] = pacing.m_dStepTime * 1000.0;
    CString name;
    state.SetLabel(static_cast<const char*>(CTransitionSettings::GetEffectName(name, static_cast<unsigned>(id))));
}

} // namespace

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step)->DenseRange(1, 16)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pacing)
    ->DenseRange(1, 16)
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

namespace {
// The first frame of the zoom-in: the whole picture shrunk into 20 x 14.
void BM_ShrinkWhole(benchmark::State& state)
{
    Picture window(false), picture(true);
    window.dc.SetStretchBltMode(COLORONCOLOR);
    for (auto _ : state)
        window.dc.StretchBlt(502, 377, 20, 14, &picture.dc, 0, 0, kW, kH, SRCCOPY);
}
} // namespace
BENCHMARK(BM_ShrinkWhole)->Unit(benchmark::kMillisecond);
