// Processor identification and the stopwatch that paces transition effects.
// The stopwatch counts processor cycles (the time-stamp counter), and the
// "clock" in MHz is measured by timing that counter against the platform's
// monotonic high-resolution counter. A processor without a cycle counter
// counts ticks of the monotonic counter instead, whose rate is then the
// clock. Both counters (and the sleep of a wait) can be replaced, so tests
// drive the measurement and the stopwatch with counters of their own.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Types.h"

struct CpuSpeedInfo {
    DWORD dwCycles;          // counted cycles (counter ticks)
    DWORD dwMicroseconds;    // time they took
    DWORD dwRawFreq;         // MHz, truncated
    DWORD dwNormFreq;        // MHz, rounded
};

// Where the stopwatch takes its time from.
class CCpuClockSource {
public:
    virtual ~CCpuClockSource() = default;
    // Ticks per second; 0 when there is no counter.
    virtual ULONGLONG Frequency() = 0;
    virtual ULONGLONG Read() = 0;
    virtual void Sleep(DWORD dwMilliseconds) = 0;
    // The processor's cycle counter; without one the stopwatch counts the
    // high-resolution counter.
    virtual BOOL HasCycleCounter() { return FALSE; }
    virtual ULONGLONG ReadCycles() { return Read(); }
};

class CPU : public CObject {
    DECLARE_DYNAMIC(CPU)
public:
    enum CPU_exceptions { CPU_COUNTER_WENT_BACK = 1 };

    CPU();
    ~CPU() override;

    void ReadCounter();
    void StartStopwatch();
    ULONGLONG StopStopwatch();
    ULONGLONG GetElapsedCycles();
    ULONGLONG GetElapsedMegacycles();
    // Waits until dSeconds have passed since the stopwatch started; returns
    // the cycles that were left at entry (0 when already past, 1000 when
    // there is no counter, 0 when the stopwatch is not running).
    DWORD WaitUntil(double dSeconds);
    // Estimates the clock from samples of nInterval ms until the mean
    // deviation falls to dTolerance or nMaxRounds samples were taken, and
    // shows the result. 0 after an estimate, 1 without a counter, 2 when the
    // counter ran backwards.
    int EstimateClockFrequency(double& dFrequency, double& dTolerance, UINT nInterval, UINT nMaxRounds);

    DWORD GetClock() const { return m_dwClock; }
    // Tests set the clock directly instead of measuring.
    void SetClock(DWORD dwMHz) { m_dwClock = dwMHz; }
    BOOL IsRunning() const { return m_nState == 2; }
    ULONGLONG GetLastReading() const { return m_qwLastReading; }
    double GetDeviation() const { return m_dDeviation; }
    double GetFrequency() const { return m_dFrequency; }

    // Replaces the counter for every CPU object; NULL restores the platform's.
    // Returns the previous source (NULL when it was the platform's).
    static CCpuClockSource* SetClockSource(CCpuClockSource* pSource);
    static CCpuClockSource& GetClockSource();

private:
    DWORD m_dwClock = 0;
    int m_nState = 0;
    ULONGLONG m_qwStart = 0;
    ULONGLONG m_qwElapsed = 0;
    ULONGLONG m_qwLastReading = 0;
    double m_dDeviation = 0.0;
    double m_dFrequency = 0.0;
};

// CPUID leaf 1 EDX bit 23.
BOOL CpuHasMmx();
// The clock measured on the counter (nClocks 0 or below: automatic; 1 to
// 150: the per-loop cycle count of the bit-scan loop is given).
CpuSpeedInfo MeasureCpuSpeed(int nClocks);
// The processor family from CPUID (0 when the processor has none).
int GetCpuFamily();
// CPUID leaf 1 EDX, 0 without CPUID.
DWORD GetCpuFeatures();
BOOL HasCpuidInstruction();
// The program runs on a protected, preemptive system: always TRUE here.
BOOL IsWindowsNT();
// Raw and rounded MHz from measured totals: the hundredths digit rounds the
// tenths (from 6 on), and the tenths digit rounds the MHz (from 6 on), so
// 199.56 MHz gives 200 and 199.55 MHz gives 199.
void NormaliseCpuSpeed(DWORD dwTotalCycles, DWORD dwTotalMicroseconds, DWORD& dwRaw, DWORD& dwNormalised);

// The process-wide MMX flag, set at start-up.
extern BOOL g_bCpuHasMmx;
