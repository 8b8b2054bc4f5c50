#include "foundation/CPU.h"

#include "platform/core/Modal.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/ScopedOverride.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// A counter that moves only when it is read or slept on.
class FakeCounter : public CCpuClockSource {
public:
    FakeCounter(ULONGLONG frequency, ULONGLONG step) : m_frequency(frequency), m_step(step) {}
    ULONGLONG Frequency() override { return m_frequency; }
    ULONGLONG Read() override
    {
        const ULONGLONG v = m_now;
        m_now += m_step;
        return v;
    }
    void Sleep(DWORD ms) override
    {
        ++sleeps;
        m_now += m_frequency * ms / 1000;
    }
    int sleeps = 0;
    ULONGLONG m_now = 1;

private:
    ULONGLONG m_frequency;
    ULONGLONG m_step;
};

class CpuStopwatch : public ::testing::Test {
protected:
    void Install(CCpuClockSource* counter) { m_clock.emplace(CPU::SetClockSource, counter); }
    std::optional<testsupport::ScopedOverride> m_clock;
};

// The monotonic counter in nanoseconds, moving 25 microseconds at each
// read, and a cycle counter that runs at an exact rate against it.
class FakeProcessor : public CCpuClockSource {
public:
    explicit FakeProcessor(ULONGLONG cyclesPer25us) : m_cyclesPer25us(cyclesPer25us) {}
    ULONGLONG Frequency() override { return 1000000000ull; }
    ULONGLONG Read() override
    {
        m_now += 25000;
        return m_now;
    }
    void Sleep(DWORD ms) override { m_now += 1000000ull * ms; }
    BOOL HasCycleCounter() override { return TRUE; }
    ULONGLONG ReadCycles() override { return m_now / 25000 * m_cyclesPer25us; }

private:
    ULONGLONG m_cyclesPer25us;
    ULONGLONG m_now = 1000000000ull;
};

TEST_F(CpuStopwatch, ClockIsMeasuredOnTheCycleCounter)
{
    // Cases where the hundredths digit decides the rounding.
    const struct {
        ULONGLONG cyclesPer25us;
        DWORD raw;
        DWORD normalised;
    } cases[] = {
        {4989, 199, 200},    // 199.56 MHz: .56 rounds the tenths to .6, then up
        {4988, 199, 199},    // 199.52 MHz
        {4987, 199, 199},    // 199.48 MHz: .48 becomes .5, which stays
        {4999, 199, 200},    // 199.96 MHz
        {74989, 2999, 3000}, // 2999.56 MHz
        {25000, 1000, 1000}, // the counter's own rate: exact
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cyclesPer25us);
        FakeProcessor processor(c.cyclesPer25us);
        Install(&processor);
        const CpuSpeedInfo info = MeasureCpuSpeed(0);
        EXPECT_EQ(info.dwRawFreq, c.raw);
        EXPECT_EQ(info.dwNormFreq, c.normalised);
        EXPECT_EQ(info.dwMicroseconds, 3000u); // three agreeing windows of 1 ms
        CPU cpu;
        EXPECT_EQ(cpu.GetClock(), c.normalised);
        m_clock.reset();
    }
}

TEST_F(CpuStopwatch, StopwatchCountsProcessorCycles)
{
    FakeProcessor processor(4989);
    Install(&processor);
    CPU cpu;
    cpu.StartStopwatch();
    processor.Sleep(10); // 10 ms at 199.56 MHz
    EXPECT_EQ(cpu.StopStopwatch(), 4989u * 400u);
}

TEST_F(CpuStopwatch, WithoutCycleCounterTheStopwatchCountsTheCounter)
{
    FakeCounter counter(200000000, 1);
    Install(&counter);
    CPU cpu;
    EXPECT_EQ(cpu.GetClock(), 200u);
    EXPECT_FALSE(cpu.IsRunning());
}

TEST_F(CpuStopwatch, NotStartedReturnsAtOnce)
{
    FakeCounter counter(200000000, 1000);
    Install(&counter);
    CPU cpu;
    EXPECT_EQ(cpu.WaitUntil(1.0), 0u);
    EXPECT_EQ(counter.sleeps, 0);
}

TEST_F(CpuStopwatch, ShortWaitBusyPollsAndReportsSpareCycles)
{
    FakeCounter counter(200000000, 1000000);
    Install(&counter);
    CPU cpu;
    cpu.StartStopwatch();
    // 0.05 s at 200 MHz is 10,000,000 cycles; one read has passed 1,000,000.
    EXPECT_EQ(cpu.WaitUntil(0.05), 9000000u);
    EXPECT_EQ(counter.sleeps, 0);
    EXPECT_GE(cpu.GetElapsedCycles(), 10000000u);
}

TEST_F(CpuStopwatch, LongWaitSleepsInSteps)
{
    FakeCounter counter(200000000, 1000);
    Install(&counter);
    CPU cpu;
    cpu.StartStopwatch();
    const DWORD spare = cpu.WaitUntil(1.0);
    EXPECT_EQ(spare, 200000000u - 1000u);
    // Sleeps of 90 ms until less than a tenth of a second is left.
    EXPECT_EQ(counter.sleeps, 10);
    EXPECT_GE(cpu.GetElapsedCycles(), 200000000u);
}

TEST_F(CpuStopwatch, PassedTargetAndZeroClockReturnZero)
{
    FakeCounter counter(200000000, 50000000);
    Install(&counter);
    CPU cpu;
    cpu.StartStopwatch();
    EXPECT_EQ(cpu.WaitUntil(0.1), 0u); // 20,000,000 cycles already passed
    cpu.SetClock(0);
    EXPECT_EQ(cpu.WaitUntil(5.0), 0u);
    EXPECT_EQ(counter.sleeps, 0);
    EXPECT_EQ(cpu.WaitUntil(-3.0), 0u);
}

TEST_F(CpuStopwatch, StopKeepsElapsed)
{
    FakeCounter counter(1000000, 10);
    Install(&counter);
    CPU cpu;
    cpu.StartStopwatch();
    const ULONGLONG stopped = cpu.StopStopwatch();
    EXPECT_EQ(stopped, 10u);
    EXPECT_EQ(cpu.GetElapsedCycles(), 10u);
    EXPECT_EQ(cpu.GetElapsedMegacycles(), 0u);
}

TEST_F(CpuStopwatch, EstimateRunsItsRoundsAndReports)
{
    FakeCounter counter(1000000, 100);
    Install(&counter);
    CPU cpu;
    int shown = 0;
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        ++shown;
        EXPECT_NE(step.text.Find("Estimated Processor Clock Frequency = "), -1);
        return IDOK;
    });
    double frequency = 0, tolerance = 0;
    EXPECT_EQ(cpu.EstimateClockFrequency(frequency, tolerance, 10, 4), 0);
    EXPECT_EQ(shown, 1);
    EXPECT_NEAR(frequency, 1000000.0, 20000.0);
    EXPECT_GE(tolerance, 0.0);
}

TEST_F(CpuStopwatch, NoCounter)
{
    FakeCounter counter(0, 1);
    Install(&counter);
    CPU cpu;
    EXPECT_EQ(cpu.GetClock(), 0u);
    double f = 0, t = 0;
    EXPECT_EQ(cpu.EstimateClockFrequency(f, t, 10, 4), 1);
}

// A counter that plays back a list of readings, then keeps the last.
class ScriptedCounter : public CCpuClockSource {
public:
    explicit ScriptedCounter(std::vector<ULONGLONG> readings) : m_readings(std::move(readings)) {}
    ULONGLONG Frequency() override { return 1000000; }
    ULONGLONG Read() override
    {
        const ULONGLONG v = m_readings[m_next];
        if (m_next + 1 < m_readings.size())
            ++m_next;
        return v;
    }
    void Sleep(DWORD) override {}

private:
    std::vector<ULONGLONG> m_readings;
    size_t m_next = 0;
};

TEST_F(CpuStopwatch, EstimateCatchesACounterThatRunsBackwards)
{
    // The constructor's measurement, then one sample whose end reading lies
    // before its start: the estimate ends quietly, keeping what it had.
    ScriptedCounter counter({5000, 5000, 5000, 5000, 100, 200, 50000, 100});
    FakeCounter steady(1000000, 1);
    Install(&steady);
    CPU cpu;
    Install(&counter);
    int shown = 0;
    testsupport::ScopedModalHook hook([&](platform::ModalStep&) -> std::optional<int> {
        ++shown;
        return IDOK;
    });
    double frequency = -1, tolerance = 7;
    EXPECT_EQ(cpu.EstimateClockFrequency(frequency, tolerance, 10, 4), 2);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(frequency, -1);
    EXPECT_EQ(tolerance, 7);
    EXPECT_EQ(cpu.GetFrequency(), 0.0);
}

TEST(CpuSpeed, Normalisation)
{
    DWORD raw = 0, norm = 0;
    NormaliseCpuSpeed(19996, 100, raw, norm); // 199.96 MHz
    EXPECT_EQ(raw, 199u);
    EXPECT_EQ(norm, 200u);
    NormaliseCpuSpeed(19950, 100, raw, norm); // 199.5 MHz stays
    EXPECT_EQ(raw, 199u);
    EXPECT_EQ(norm, 199u);
    NormaliseCpuSpeed(19956, 100, raw, norm); // 199.56 MHz: the hundredths count
    EXPECT_EQ(raw, 199u);
    EXPECT_EQ(norm, 200u);
    NormaliseCpuSpeed(19955, 100, raw, norm); // 199.55 MHz
    EXPECT_EQ(norm, 199u);
    NormaliseCpuSpeed(5, 0, raw, norm);
    EXPECT_EQ(raw, 0u);
}

} // namespace
