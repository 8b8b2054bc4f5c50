#include "foundation/CPU.h"

#include "foundation/FoundationServices.h"
#include "foundation/RegistrySettings.h"
#include "platform/core/Modal.h"
#include "platform/core/Timing.h"
#include "platform/core/WinThread.h"

#include <algorithm>
#include <cmath>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#include <x86intrin.h>
#define BREVAL_HAVE_CPUID 1
#endif

IMPLEMENT_DYNAMIC(CPU, CObject)

BOOL g_bCpuHasMmx = FALSE;

namespace {

class PlatformClockSource : public CCpuClockSource {
public:
    ULONGLONG Frequency() override
    {
        LARGE_INTEGER f{};
        if (!QueryPerformanceFrequency(&f) || f.QuadPart <= 0)
            return 0;
        return static_cast<ULONGLONG>(f.QuadPart);
    }
    ULONGLONG Read() override
    {
        LARGE_INTEGER c{};
        if (!QueryPerformanceCounter(&c))
            return 0;
        return static_cast<ULONGLONG>(c.QuadPart);
    }
    void Sleep(DWORD dwMilliseconds) override { ::Sleep(dwMilliseconds); }
    BOOL HasCycleCounter() override
    {
        // CPUID leaf 1 EDX bit 4: a time-stamp counter.
        static const BOOL s_bHas = (GetCpuFeatures() & (1u << 4)) != 0;
        return s_bHas;
    }
    ULONGLONG ReadCycles() override
    {
#ifdef BREVAL_HAVE_CPUID
        if (HasCycleCounter()) {
            // CPUID serialises: no earlier instruction is still in flight.
            unsigned a = 0, b = 0, c = 0, d = 0;
            __cpuid(0, a, b, c, d);
            return __rdtsc();
        }
#endif
        return Read();
    }
};

CCpuClockSource* g_pSource = nullptr;

PlatformClockSource& PlatformSource()
{
    static PlatformClockSource source; // usable during static initialisation
    return source;
}

} // namespace

CCpuClockSource* CPU::SetClockSource(CCpuClockSource* pSource)
{
    CCpuClockSource* previous = g_pSource;
    g_pSource = pSource;
    return previous;
}

CCpuClockSource& CPU::GetClockSource()
{
    return g_pSource ? *g_pSource : PlatformSource();
}

CPU::CPU()
{
    IsWindowsNT();
    m_qwLastReading = 0;
    m_qwStart = 0;
    m_qwElapsed = 0;
    m_dwClock = MeasureCpuSpeed(0).dwNormFreq;
    // The engine's object made during static initialisation must not touch
    // the setting; objects made later record what they measured.
    if (AreRegistrySettingsBound())
        g_regCPUFrequency = static_cast<int>(m_dwClock);
    m_nState = 0;
}

CPU::~CPU() = default;

void CPU::ReadCounter()
{
    m_qwLastReading = GetClockSource().ReadCycles();
}

void CPU::StartStopwatch()
{
    ReadCounter();
    m_qwStart = m_qwLastReading;
    m_qwElapsed = 0;
    m_nState = 2;
}

ULONGLONG CPU::StopStopwatch()
{
    ReadCounter();
    m_qwElapsed += m_qwLastReading - m_qwStart;
    m_nState = 0;
    return m_qwElapsed;
}

ULONGLONG CPU::GetElapsedCycles()
{
    if (m_nState == 2) {
        ReadCounter();
        m_qwElapsed = m_qwLastReading - m_qwStart;
    }
    return m_qwElapsed;
}

ULONGLONG CPU::GetElapsedMegacycles()
{
    return GetElapsedCycles() / 1000000u;
}

DWORD CPU::WaitUntil(double dSeconds)
{
    if (m_nState != 2)
        return 0;
    const ULONGLONG perSecond = static_cast<ULONGLONG>(m_dwClock) * 1000000u;
    const double targetD = static_cast<double>(perSecond) * dSeconds;
    // A negative or absurd duration gives no wait rather than an overflow.
    const ULONGLONG target = (targetD > 0.0 && targetD < 1.8e19) ? static_cast<ULONGLONG>(targetD) : 0;
    const ULONGLONG tenth = perSecond / 10;

    const ULONGLONG e0 = GetElapsedCycles();
    if (e0 == 0)
        return 1000;
    for (ULONGLONG e = e0; e < target; e = GetElapsedCycles()) {
        if (target - e > tenth)
            GetClockSource().Sleep(90);
    }
    if (target <= e0)
        return 0;
    const ULONGLONG spare = target - e0;
    return spare > 0xFFFFFFFFull ? 4294967294u : static_cast<DWORD>(spare);
}

int CPU::EstimateClockFrequency(double& dFrequency, double& dTolerance, UINT nInterval, UINT nMaxRounds)
{
    CCpuClockSource& source = GetClockSource();
    const ULONGLONG q = source.Frequency();
    if (q == 0)
        return 1;
    if (nInterval == 0)
        nInterval = 1;
    const ULONGLONG ticks = q * nInterval / 1000u;

    auto sample = [&]() -> double {
        // Cycles counted while the high-resolution counter runs one interval.
        const ULONGLONG target = source.Read() + ticks;
        const ULONGLONG start = source.ReadCycles();
        while (source.Read() < target) {
        }
        const ULONGLONG end = source.ReadCycles();
        const LONGLONG cycles = static_cast<LONGLONG>(end - start);
        if (cycles < 0)
            throw CPU_COUNTER_WENT_BACK;
        return static_cast<double>(cycles) * 1000.0 / nInterval;
    };

    double mean = 0.0;
    double frequency = 0.0;
    try {
        FoundationWaitCursor wait; // sampling takes rounds x interval
        frequency = sample();
        double sum = 0.0;
        UINT n = 0;
        do {
            const double g = sample();
            frequency = (g + frequency) / 2.0;
            sum += std::fabs(g - frequency);
            ++n;
            mean = sum / n;
        } while (mean > dTolerance && n < nMaxRounds);
    } catch (CPU_exceptions) {
        return 2;
    }
    dTolerance = mean;
    m_dDeviation = mean;
    m_dFrequency = frequency;
    dFrequency = frequency;

    CString text;
    text.Format("Estimated Processor Clock Frequency = %gHz, dev.= \xB1 %gHz.\n", frequency, mean);
    AfxMessageBox(text, MB_ICONINFORMATION);
    return 0;
}

// ---- Identification ---------------------------------------------------------

BOOL HasCpuidInstruction()
{
#ifdef BREVAL_HAVE_CPUID
    return __get_cpuid_max(0, nullptr) != 0;
#else
    return FALSE;
#endif
}

DWORD GetCpuFeatures()
{
#ifdef BREVAL_HAVE_CPUID
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d))
        return d;
#endif
    return 0;
}

int GetCpuFamily()
{
#ifdef BREVAL_HAVE_CPUID
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d))
        return static_cast<int>((a >> 8) & 0xF);
#endif
    return 0;
}

BOOL CpuHasMmx()
{
    return (GetCpuFeatures() & (1u << 23)) != 0;
}

BOOL IsWindowsNT()
{
    return TRUE;
}

void NormaliseCpuSpeed(DWORD dwTotalCycles, DWORD dwTotalMicroseconds, DWORD& dwRaw, DWORD& dwNormalised)
{
    dwRaw = dwNormalised = 0;
    if (dwTotalMicroseconds == 0)
        return;
    // 64-bit: a hundred times the cycles of a few milliseconds no longer
    // fits 32 bits on today's processors.
    const ULONGLONG cycles = dwTotalCycles;
    ULONGLONG tenths = cycles * 10 / dwTotalMicroseconds;
    const ULONGLONG hundredths = cycles * 100 / dwTotalMicroseconds;
    if (hundredths - 10ull * tenths >= 6)
        ++tenths;
    dwRaw = static_cast<DWORD>(cycles / dwTotalMicroseconds);
    dwNormalised = dwRaw;
    if (tenths - 10ull * dwRaw >= 6)
        ++dwNormalised;
}

namespace {

// A loop of bit scans whose cycle count per instruction is given; timed on
// the counter, it tells the processor's own clock.
CpuSpeedInfo BitScanMethod(DWORD loopCycles)
{
    CpuSpeedInfo info{};
    CCpuClockSource& source = CPU::GetClockSource();
    const ULONGLONG q = source.Frequency();
    if (q < 10)
        return info;
    ULONGLONG best = ~0ull;
    for (int round = 0; round < 10; ++round) {
        volatile unsigned value = 0x80000000u;
        unsigned sink = 0;
        const ULONGLONG t0 = source.Read();
        for (int i = 0; i < 4000; ++i)
            sink += static_cast<unsigned>(__builtin_ctz(value));
        const ULONGLONG t1 = source.Read();
        (void)sink;
        if (t1 - t0 < best)
            best = t1 - t0;
    }
    ULONGLONG m = best * 100000u / (q / 10);
    if (q && m % q > q / 2)
        ++m;
    if (m == 0)
        m = 1;
    info.dwCycles = loopCycles;
    info.dwMicroseconds = static_cast<DWORD>(m);
    info.dwRawFreq = static_cast<DWORD>(loopCycles / m);
    info.dwNormFreq = info.dwRawFreq + ((loopCycles % m > m / 2) ? 1 : 0);
    return info;
}

} // namespace

namespace {

// Raises the thread to time-critical priority for a sampling loop, when its
// priority can be read, and puts it back.
class TimeCriticalScope {
public:
    TimeCriticalScope() : m_nSaved(GetThreadPriority(GetCurrentThread()))
    {
        if (m_nSaved != THREAD_PRIORITY_ERROR_RETURN)
            SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    }
    ~TimeCriticalScope()
    {
        if (m_nSaved != THREAD_PRIORITY_ERROR_RETURN)
            SetThreadPriority(GetCurrentThread(), m_nSaved);
    }
    TimeCriticalScope(const TimeCriticalScope&) = delete;
    TimeCriticalScope& operator=(const TimeCriticalScope&) = delete;

private:
    int m_nSaved;
};

ULONGLONG AbsDiff(ULONGLONG a, ULONGLONG b)
{
    return a > b ? a - b : b - a;
}

// The counter method: cycles counted while the high-resolution counter runs
// a short window, repeated until three results agree. The windows are set
// in time (50 microseconds to settle, 1 millisecond to count): the original
// tick counts assume a counter of about one MHz, and the monotonic clock
// here ticks every nanosecond. The sums are kept in 64 bits for the same
// reason.
CpuSpeedInfo CounterMethod(CCpuClockSource& source, ULONGLONG q)
{
    CpuSpeedInfo info{};
    const ULONGLONG settle = std::max<ULONGLONG>(50, q / 20000);
    const ULONGLONG window = std::max<ULONGLONG>(1000, q / 1000);
    ULONGLONG totalCycles = 0;
    ULONGLONG totalMicros = 0;
    ULONGLONG f = 0, f2 = 0, f3 = 0;
    int tries = 0;
    for (;;) {
        ++tries;
        f3 = f2;
        f2 = f;
        ULONGLONG t0, t, c0, c1;
        {
            TimeCriticalScope critical;
            t0 = source.Read();
            do {
                t = source.Read();
                c0 = source.ReadCycles();
            } while (t - t0 < settle);
            t0 = t;
            do {
                t = source.Read();
                c1 = source.ReadCycles();
            } while (t - t0 < window);
        }
        const ULONGLONG cycles = c1 - c0;
        ULONGLONG m = (t - t0) * 100000u / (q / 10);
        if (m % q > q / 2)
            ++m;
        if (m == 0)
            m = 1;
        totalCycles += cycles;
        totalMicros += m;
        f = cycles / m + ((cycles % m > m / 2) ? 1 : 0);
        const ULONGLONG total = f + f2 + f3;
        const bool spread =
            AbsDiff(3 * f, total) > 3 || AbsDiff(3 * f2, total) > 3 || AbsDiff(3 * f3, total) > 3;
        if (!(tries < 3 || (tries < 20 && spread)))
            break;
    }
    while (totalCycles > 0xFFFFFFFFull) {
        totalCycles /= 2;
        totalMicros /= 2;
    }
    info.dwCycles = static_cast<DWORD>(totalCycles);
    info.dwMicroseconds = static_cast<DWORD>(std::max<ULONGLONG>(totalMicros, 1));
    NormaliseCpuSpeed(info.dwCycles, info.dwMicroseconds, info.dwRawFreq, info.dwNormFreq);
    return info;
}

} // namespace

CpuSpeedInfo MeasureCpuSpeed(int nClocks)
{
    CpuSpeedInfo info{};
    if (nClocks >= 1 && nClocks <= 150)
        return BitScanMethod(4000u * static_cast<DWORD>(nClocks));

    CCpuClockSource& source = CPU::GetClockSource();
    const ULONGLONG q = source.Frequency();
    if (q == 0)
        return info;
    if (source.HasCycleCounter())
        return CounterMethod(source, q);

    // Without a cycle counter the stopwatch counts ticks of the monotonic
    // counter, so its "cycles" per microsecond are that counter's rate: one
    // second of ticks over a million microseconds.
    ULONGLONG cycles = q;
    ULONGLONG micros = 1000000u;
    while (cycles > 0xFFFFFFFFull) {
        cycles /= 10;
        micros /= 10;
    }
    info.dwCycles = static_cast<DWORD>(cycles);
    info.dwMicroseconds = static_cast<DWORD>(micros);
    NormaliseCpuSpeed(info.dwCycles, info.dwMicroseconds, info.dwRawFreq, info.dwNormFreq);
    return info;
}
