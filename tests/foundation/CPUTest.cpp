#include "foundation/CPU.h"

#include "platform/core/Modal.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/ScopedOverride.h"

#include <gtest/gtest.h>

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

TEST_F(CpuStopwatch, ClockIsTheCounterRate)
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
    NormaliseCpuSpeed(5, 0, raw, norm);
    EXPECT_EQ(raw, 0u);
}

TEST(CpuSpeed, IdentificationIsConsistent)
{
    if (HasCpuidInstruction()) {
        EXPECT_GE(GetCpuFamily(), 3);
        EXPECT_EQ(CpuHasMmx(), (GetCpuFeatures() >> 23) & 1 ? TRUE : FALSE);
    } else {
        EXPECT_EQ(GetCpuFeatures(), 0u);
    }
}

} // namespace
