#include "foundation/CPU.h"

#include "foundation/FoundationServices.h"
#include "foundation/RegistrySettings.h"
#include "platform/core/Modal.h"
#include "platform/core/Timing.h"

#include <cmath>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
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
    m_qwLastReading = GetClockSource().Read();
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
        const ULONGLONG target = source.Read() + ticks;
        const ULONGLONG start = source.Read();
        while (source.Read() < target) {
        }
        const ULONGLONG end = source.Read();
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
    const ULONGLONG cycles = dwTotalCycles;
    const ULONGLONG tenths = cycles * 10 / dwTotalMicroseconds;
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

CpuSpeedInfo MeasureCpuSpeed(int nClocks)
{
    CpuSpeedInfo info{};
    if (nClocks >= 1 && nClocks <= 150)
        return BitScanMethod(4000u * static_cast<DWORD>(nClocks));

    // The stopwatch counts ticks of the monotonic counter, so its "cycles"
    // per microsecond are that counter's rate: one second of ticks over a
    // million microseconds.
    const ULONGLONG q = CPU::GetClockSource().Frequency();
    if (q == 0)
        return info;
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
