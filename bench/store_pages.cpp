// 10,000 sub-files of 1-16 KiB written into and read back from one course
// file, against the same files as separate files in a folder.
#include "platform/core/File.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"
#include "store/PmtSubFile.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kFiles = 10000;

struct Work {
    std::vector<std::string> names;
    std::vector<std::vector<unsigned char>> data;
    long long bytes = 0;
    Work()
    {
        std::mt19937 rng(2);
        for (int i = 0; i < kFiles; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "%08X%08X.PG", i, i * 7);
            names.emplace_back(name);
            std::vector<unsigned char> d(1024 + rng() % (15 * 1024 + 1));
            for (auto& b : d)
                b = static_cast<unsigned char>(rng());
            bytes += static_cast<long long>(d.size());
            data.push_back(std::move(d));
        }
    }
};

const Work& TheWork()
{
    static Work w;
    return w;
}

std::string Scratch(const char* leaf)
{
    // A folder of this run's own: two runs at once must not share files.
    auto p = std::filesystem::temp_directory_path() /
             (std::string("breval-bench-") + std::to_string(::getpid()) + "-" + leaf);
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p.string();
}

void WriteStore(const std::string& path)
{
    const Work& w = TheWork();
    CPmtStore store;
    // Room for every file: 12,000 slots, 110,000 sectors of 2 KiB.
    store.CreateFile(path.c_str(), 12000, 110000, 2048);
    store.Open(path.c_str(), TRUE);
    store.LoadTables();
    for (int i = 0; i < kFiles; ++i) {
        CAppFile f;
        f.SetMode(APPFILE_SUBFILE);
        f.OpenFile(&store, w.names[static_cast<size_t>(i)].c_str(), CFile::modeCreate | CFile::modeWrite);
        f.Write(w.data[static_cast<size_t>(i)].data(), static_cast<UINT>(w.data[static_cast<size_t>(i)].size()));
        f.Close();
    }
    store.Close();
}

void WriteFolder(const std::string& dir)
{
    const Work& w = TheWork();
    for (int i = 0; i < kFiles; ++i) {
        CFile f;
        f.Open((dir + "/" + w.names[static_cast<size_t>(i)]).c_str(), CFile::modeCreate | CFile::modeWrite);
        f.Write(w.data[static_cast<size_t>(i)].data(), static_cast<UINT>(w.data[static_cast<size_t>(i)].size()));
        f.Close();
    }
}

} // namespace

static void BM_WriteCourseFile(benchmark::State& state)
{
    std::string dir = Scratch("wstore");
    for (auto _ : state)
        WriteStore(dir + "/bench.qxc");
    state.SetBytesProcessed(state.iterations() * TheWork().bytes);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WriteCourseFile)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_WriteFolderOfFiles(benchmark::State& state)
{
    std::string dir = Scratch("wfolder");
    for (auto _ : state)
        WriteFolder(dir);
    state.SetBytesProcessed(state.iterations() * TheWork().bytes);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WriteFolderOfFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_ReadCourseFile(benchmark::State& state)
{
    const Work& w = TheWork();
    std::string dir = Scratch("rstore");
    std::string path = dir + "/bench.qxc";
    WriteStore(path);
    std::vector<unsigned char> buf(17 * 1024);
    for (auto _ : state) {
        CPmtStore store;
        store.Open(path.c_str(), FALSE);
        store.LoadTables();
        for (int i = 0; i < kFiles; ++i) {
            CAppFile f;
            f.SetMode(APPFILE_SUBFILE);
            f.OpenFile(&store, w.names[static_cast<size_t>(i)].c_str(), CFile::modeRead);
            benchmark::DoNotOptimize(f.Read(buf.data(), static_cast<UINT>(buf.size())));
            f.Close();
        }
        store.Close();
    }
    state.SetBytesProcessed(state.iterations() * w.bytes);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ReadCourseFile)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_ReadFolderOfFiles(benchmark::State& state)
{
    const Work& w = TheWork();
    std::string dir = Scratch("rfolder");
    WriteFolder(dir);
    std::vector<unsigned char> buf(17 * 1024);
    for (auto _ : state) {
        for (int i = 0; i < kFiles; ++i) {
            CFile f;
            f.Open((dir + "/" + w.names[static_cast<size_t>(i)]).c_str(), CFile::modeRead);
            benchmark::DoNotOptimize(f.Read(buf.data(), static_cast<UINT>(buf.size())));
            f.Close();
        }
    }
    state.SetBytesProcessed(state.iterations() * w.bytes);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ReadFolderOfFiles)->Unit(benchmark::kMillisecond)->Iterations(5);

// The cost per sub-file as the course grows: 1,000, 10,000 and 100,000
// sub-files of 0.5-1.5 KiB written into one new course file and read back
// by name in a shuffled order, against the same files in a folder. The
// per-file times should not grow with the count.
//
// Both writers start with nothing of the file system unwritten and end with
// everything on disk: closing the course file flushes it to the disk, and
// the folder is flushed once when its last file is written. The readers
// read what was just written (in the page cache for both). A third reader,
// the floor of the course file's reads, reads the same bytes from the same
// places of the course file with one positioned read each and no look-up:
// what the store adds is the difference.
//
// The machine may be shared: run with --benchmark_repetitions=5 (or more)
// and compare medians.
namespace {

// Everything written to the file system that holds the folder goes to disk.
void SyncFolder(const std::string& dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::syncfs(fd);
    ::close(fd);
}

struct ScaleWork {
    std::vector<std::string> names;
    std::vector<int> order;
    std::vector<unsigned char> bytes;
    explicit ScaleWork(int nFiles)
    {
        std::mt19937 rng(7);
        for (int i = 0; i < nFiles; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "S%07d.PG", i);
            names.emplace_back(name);
            order.push_back(i);
        }
        std::shuffle(order.begin(), order.end(), rng);
        bytes.resize(1536);
        for (auto& b : bytes)
            b = static_cast<unsigned char>(rng());
    }
    UINT Size(int i) const { return static_cast<UINT>(512 + (i * 37) % 1025); }
};

void WriteScaleStore(const ScaleWork& w, const std::string& path)
{
    const int n = static_cast<int>(w.names.size());
    CPmtStore store;
    store.CreateFile(path.c_str(), n + 64, n + n / 5 + 1024, 2048);
    store.Open(path.c_str(), TRUE);
    store.LoadTables();
    for (int i = 0; i < n; ++i) {
        CAppFile f;
        f.SetMode(APPFILE_SUBFILE);
        f.OpenFile(&store, w.names[static_cast<size_t>(i)].c_str(), CFile::modeCreate | CFile::modeWrite);
        f.Write(w.bytes.data(), w.Size(i));
        f.Close();
    }
    store.Close();
}

void WriteScaleFolder(const ScaleWork& w, const std::string& dir)
{
    for (size_t i = 0; i < w.names.size(); ++i) {
        CFile f;
        f.Open((dir + "/" + w.names[i]).c_str(), CFile::modeCreate | CFile::modeWrite);
        f.Write(w.bytes.data(), w.Size(static_cast<int>(i)));
        f.Close();
    }
}

void PerFile(benchmark::State& state, size_t nFiles)
{
    state.counters["us_per_file"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(nFiles),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::OneK::kIs1000);
}

} // namespace

static void BM_ScaleWriteCourseFile(benchmark::State& state)
{
    ScaleWork w(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::string dir = Scratch("swstore");
        SyncFolder(dir);
        state.ResumeTiming();
        WriteScaleStore(w, dir + "/bench.qxc");
    }
    PerFile(state, w.names.size());
    std::filesystem::remove_all(Scratch("swstore"));
}
BENCHMARK(BM_ScaleWriteCourseFile)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

static void BM_ScaleWriteFolderOfFiles(benchmark::State& state)
{
    ScaleWork w(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::string dir = Scratch("swfolder");
        SyncFolder(dir);
        state.ResumeTiming();
        WriteScaleFolder(w, dir);
        SyncFolder(dir);
    }
    PerFile(state, w.names.size());
    std::filesystem::remove_all(Scratch("swfolder"));
}
BENCHMARK(BM_ScaleWriteFolderOfFiles)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

static void BM_ScaleReadCourseFile(benchmark::State& state)
{
    ScaleWork w(static_cast<int>(state.range(0)));
    std::string dir = Scratch("srstore");
    std::string path = dir + "/bench.qxc";
    WriteScaleStore(w, path);
    std::vector<unsigned char> buf(2048);
    for (auto _ : state) {
        CPmtStore store;
        store.Open(path.c_str(), FALSE);
        store.LoadTables();
        for (int i : w.order) {
            CAppFile f;
            f.SetMode(APPFILE_SUBFILE);
            f.OpenFile(&store, w.names[static_cast<size_t>(i)].c_str(), CFile::modeRead);
            benchmark::DoNotOptimize(f.Read(buf.data(), static_cast<UINT>(buf.size())));
            f.Close();
        }
        store.Close();
    }
    PerFile(state, w.names.size());
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ScaleReadCourseFile)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

static void BM_ScaleReadFolderOfFiles(benchmark::State& state)
{
    ScaleWork w(static_cast<int>(state.range(0)));
    std::string dir = Scratch("srfolder");
    WriteScaleFolder(w, dir);
    std::vector<unsigned char> buf(2048);
    for (auto _ : state) {
        for (int i : w.order) {
            CFile f;
            f.Open((dir + "/" + w.names[static_cast<size_t>(i)]).c_str(), CFile::modeRead);
            benchmark::DoNotOptimize(f.Read(buf.data(), static_cast<UINT>(buf.size())));
            f.Close();
        }
    }
    PerFile(state, w.names.size());
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ScaleReadFolderOfFiles)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

static void BM_ScalePositionedReads(benchmark::State& state)
{
    ScaleWork w(static_cast<int>(state.range(0)));
    std::string dir = Scratch("srplaces");
    std::string path = dir + "/bench.qxc";
    WriteScaleStore(w, path);
    // Where each sub-file's bytes lie (each fits in its first sector).
    std::vector<ULONGLONG> places(w.names.size());
    {
        CPmtStore store;
        store.Open(path.c_str(), FALSE);
        store.LoadTables();
        const ULONGLONG nData = PMT_HEADER_SIZE + 4ULL * static_cast<ULONGLONG>(store.GetSlotCount() + store.GetSectorCount());
        for (size_t i = 0; i < w.names.size(); ++i) {
            CPmtSubFile sub(&store);
            sub.Open(w.names[i].c_str());
            places[i] = nData + static_cast<ULONGLONG>(store.GetSlotHead(sub.GetSlot())) * static_cast<ULONGLONG>(store.GetSectorSize());
            sub.Close();
        }
        store.Close();
    }
    std::vector<unsigned char> buf(2048);
    for (auto _ : state) {
        CFile file;
        file.Open(path.c_str(), CFile::modeRead);
        for (int i : w.order)
            benchmark::DoNotOptimize(file.ReadAt(places[static_cast<size_t>(i)], buf.data(), w.Size(i)));
        file.Close();
    }
    PerFile(state, w.names.size());
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ScalePositionedReads)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
