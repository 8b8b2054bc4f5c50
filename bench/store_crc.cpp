// CRC-32 of a record buffer against zlib's crc32 over the same 1 MiB.
#include "store/Crc.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>
#include <vector>

// Two timed loops checksum equal buffers: each calls MakeBuffer before timing starts, and the
// fixed seed yields the same 1,048,576 bytes both times.
static std::vector<unsigned char> MakeBuffer()
{
    std::vector<unsigned char> v(1 << 20);
    std::mt19937 rng(1);
    for (auto& b : v)
        b = static_cast<unsigned char>(rng());
    return v;
}

static void BM_RecordCrc32(benchmark::State& state)
{
    auto buf = MakeBuffer();
    // The starting value is passed as all ones here, whereas zlib takes 0 to begin a checksum and
    // inverts it internally. The two results are not compared.
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeCrc32(buf.data(), static_cast<unsigned>(buf.size()), 0xFFFFFFFFu));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buf.size()));
}
BENCHMARK(BM_RecordCrc32);

static void BM_ZlibCrc32(benchmark::State& state)
{
    auto buf = MakeBuffer();
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0, buf.data(), static_cast<uInt>(buf.size())));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buf.size()));
}
BENCHMARK(BM_ZlibCrc32);
