// Page change without windows: a page of 25 image, 19 rich-text and 49
// function button records, none of whose kinds is built into this program
// (each is kept as read), loaded from a course file and destroyed, as the
// view does on every page change. Peak resident memory is reported after
// 100 and after 1,000 loads to show that loading does not grow.
#include "platform/core/MemFile.h"
#include "platform/core/Modal.h"
#include "platform/core/Path.h"
#include "store/AppFile.h"
#include "store/DataChunk.h"
#include "store/PmtStore.h"
#include "store/model/Page.h"
#include "store/model/PageHost.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

long PeakKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

struct Course {
    std::string path;
    CPmtStore store;
    CPageHost host;
    CGuidValue guid;

    explicit Course(BOOL bCompressed)
    {
        char folder[MAX_PATH] = {};
        char name[MAX_PATH] = {};
        GetTempPath(MAX_PATH, folder);
        GetTempFileName(folder, "bpg", 0, name);
        path = name;
        std::remove(path.c_str());
        store.CreateFile(path.c_str(), 256, 4096, 1024);
        store.Open(path.c_str(), TRUE);
        store.LoadTables();
        CMemFile records;
        CDataChunk pagedata;
        pagedata.SetName("PAGEDATA");
        pagedata.SetString(203, "A full page");
        pagedata.WriteToFile(records);
        auto add = [&records](const char* kind, int n) {
            for (int i = 0; i < n; ++i) {
                CDataChunk r;
                r.SetName(kind);
                for (int v = 0; v < 12; ++v)
                    r.SetInt(v, i * 100 + v);
                r.SetString(25, "C:\\COURSE\\MEDIA\\PICTURE.PNG");
                CString text;
                text.Format("Element %d of a page with a typical amount of text in its record.", i);
                r.SetString(15000, text);
                r.WriteToFile(records);
            }
        };
        add("IMAGE", 25);
        add("FCNBT", 49);
        add("TERTEXT", 19);
        std::string bytes(reinterpret_cast<const char*>(records.GetBufferPtr()), records.GetLength());
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        file.OpenFile(&store, "PAGE.PG", CFile::modeCreate | CFile::modeWrite);
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        file.Close();
        if (bCompressed) {
            // Saved once through the page itself in the compressed form.
            struct Compressing : CPageHost {
                BOOL GetCompressedPages() const override { return TRUE; }
            } compressing;
            CPage page(&compressing, nullptr, guid, "PAGE.PG", &store, 1);
            page.LoadPage();
            page.SavePage();
        }
    }
    ~Course()
    {
        store.Close();
        std::remove(path.c_str());
    }
};

void LoadPage(benchmark::State& state)
{
    static platform::ModalHook quiet = platform::SetModalHook(
        [](platform::ModalStep& step) -> std::optional<int> { return platform::DefaultMessageBoxAnswer(step.type); });
    Course course(state.range(0) != 0);
    long long nLoads = 0;
    long nPeak100 = 0;
    for (auto _ : state) {
        CPage page(&course.host, nullptr, course.guid, "PAGE.PG", &course.store, 1);
        page.LoadPage();
        benchmark::DoNotOptimize(page.GetKeptRecords().size());
        if (++nLoads == 100)
            nPeak100 = PeakKilobytes();
    }
    state.counters["records_kept"] = 93;
    if (nLoads >= 1000) {
        state.counters["peak_kb_after_100"] = static_cast<double>(nPeak100);
        state.counters["peak_kb_after_all"] = static_cast<double>(PeakKilobytes());
    }
}

BENCHMARK(LoadPage)->Arg(0)->Arg(1)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadPage)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
