// 10,000 sub-files of 1-16 KiB written into and read back from one course
// file, against the same files as separate files in a folder.
#include "platform/core/File.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"

#include <benchmark/benchmark.h>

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
    auto p = std::filesystem::temp_directory_path() / (std::string("breval-bench-") + leaf);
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
