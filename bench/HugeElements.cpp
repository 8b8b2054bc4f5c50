// Opening a page whose elements claim the largest size a record may hold
// (32767 x 32767), against the same page with the elements' own sizes (the
// peer), in Reader and in Writer mode. The course is the tests' sample
// course; its first page (a rich text, the page buttons, a background) gets
// every element made huge. Each run is a process of its own, forked from
// this one before any window exists: the program as a reader starts it
// (every element kind registered, its main frame and view, the course on
// the command line), up to its first page shown and painted. Wall time runs
// from the fork to the painted page; peak memory is the process's peak
// resident size. What a window costs should follow what can be seen of it:
// the huge page within 1.5 times the memory and twice the time of the peer.
#include "bench/support/ReaderProgram.h"
#include "platform/core/MemFile.h"
#include "store/AppFile.h"
#include "store/DataChunk.h"
#include "store/PmtStore.h"
#include "store/model/NavObjBase.h"
#include "store/model/Page.h"
#include "store/model/PageBufferHolder.h"
#include "store/model/PageElement.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

std::string WorkDir()
{
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("breval-bench-huge-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    return dir;
}

// Every placed element of the course's first page (all but the page's own
// record and its backgrounds) at 32767 x 32767, where it stands.
bool MakeFirstPageHuge(const std::string& path)
{
    CPmtStore store;
    if (!store.Open(path.c_str(), TRUE) || !store.LoadTables())
        return false;
    CNavObjBase book(&store, 1);
    book.SetFileName("BOOK0001.NAV");
    if (!book.Load(TRUE))
        return false;
    const CString strPage = book.GetPageFileName(0);
    std::vector<CDataChunk> records;
    {
        CPage page(nullptr, nullptr, CGuidValue(), strPage, &store, 0);
        CPageBufferHolder buffer;
        if (!page.LoadPageFileToBuffer(buffer))
            return false;
        const BYTE* p = buffer.GetData();
        const int nLength = buffer.GetLength();
        for (int at = 0; at + DC_HEADER_SIZE <= nLength && std::memcmp(p + at, "CHK", 3) == 0;) {
            CDataChunk record;
            int nTotal = 0;
            if (!record.LoadFromBlock(p + at, nLength - at, &nTotal) || nTotal <= 0)
                break;
            records.push_back(record);
            at += nTotal;
        }
    }
    CMemFile mem;
    int nHuge = 0;
    for (CDataChunk& r : records) {
        const CString name = r.GetName();
        if (name != "PAGEDATA" && name != "BKGIMG" && name != "GRADIENT") {
            r.SetInt(2, ELEMENT_SIZE_MAX);
            r.SetInt(3, ELEMENT_SIZE_MAX);
            ++nHuge;
        }
        r.UpdateCRC(TRUE);
        r.WriteToFile(mem);
    }
    CAppFile file;
    file.SetMode(APPFILE_SUBFILE);
    if (nHuge == 0 || !file.OpenFile(&store, strPage, CFile::modeCreate | CFile::modeWrite))
        return false;
    file.Write(mem.GetBufferPtr(), static_cast<UINT>(mem.GetLength()));
    file.Close();
    return store.Close();
}

struct Opened {
    double ms = 0;
    double peakMb = 0;
    bool shown = false;
    bool huge = false;
};

// In a process of its own: the program started on the course in the mode
// asked, up to its first page painted. The parent gets the time through a
// pipe and the peak from the process's end.
Opened OpenInAProcess(const std::string& dir, const std::string& course, bool bWriter)
{
    Opened opened;
    int out[2];
    if (::pipe(out) != 0)
        return opened;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        if (FILE* null = std::fopen("/dev/null", "w"))
            ::dup2(::fileno(null), 2);
        const std::string run = dir + "/run-" + std::to_string(::getpid());
        std::filesystem::create_directories(run);
        benchrun::ReaderProgram program(
            run,
            [&] {
                const std::string copy = run + "/Bench.QXC";
                std::filesystem::copy_file(course, copy);
                return copy;
            },
            bWriter);
        CMentoraView* view = program.View();
        benchrun::InLoop([] {});
        // What the page shows: 1 shown, 2 shown with elements of the
        // largest size, in the mode asked.
        char shown = 0;
        if (view && view->IsPageShown() && (IsWriterMode() ? true : false) == bWriter) {
            shown = 1;
            if (CPage* page = view->GetCurrentPage())
                for (PageSlotTable table : {PageSlotTable::Images, PageSlotTable::Buttons, PageSlotTable::Editors})
                    for (int i = 0; i < page->GetCount(table); ++i)
                        if (CPageElement* element = page->GetSlot(table, i)) {
                            int cx = 0;
                            element->GetRecord().GetInt(2, cx);
                            if (cx == ELEMENT_SIZE_MAX)
                                shown = 2;
                        }
        }
        if (::write(out[1], &shown, 1) != 1)
            ::_exit(2);
        ::_exit(0);
    }
    ::close(out[1]);
    char shown = 0;
    const bool bRead = ::read(out[0], &shown, 1) == 1;
    opened.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ::close(out[0]);
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    opened.peakMb = usage.ru_maxrss / 1024.0;
    opened.shown = bRead && shown >= 1;
    opened.huge = bRead && shown == 2;
    return opened;
}

void OpenPage(benchmark::State& state, bool bHuge, bool bWriter)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string dir = WorkDir();
    const std::string course = dir + "/Course.QXC";
    std::string problem;
    if (!samplecourse::MakeCourse(course, samplecourse::SampleSpec(), &problem) ||
        (bHuge && !MakeFirstPageHuge(course))) {
        state.SkipWithError("the course could not be made");
        return;
    }
    // BREVAL_BENCH_KEEP names a folder that keeps a copy of the course, to
    // be opened by hand.
    if (const char* keep = std::getenv("BREVAL_BENCH_KEEP"))
        std::filesystem::copy_file(course, std::string(keep) + (bHuge ? "/Huge.QXC" : "/Ordinary.QXC"),
                                   std::filesystem::copy_options::overwrite_existing);
    double ms = 0, peak = 0;
    int runs = 0;
    for (auto _ : state) {
        const Opened opened = OpenInAProcess(dir, course, bWriter);
        if (!opened.shown || opened.huge != bHuge) {
            state.SkipWithError(opened.shown ? "the page's elements are not as asked" : "the first page was not shown");
            break;
        }
        ms += opened.ms;
        peak += opened.peakMb;
        ++runs;
    }
    std::filesystem::remove_all(dir);
    if (runs) {
        state.counters["first_page_ms"] = ms / runs;
        state.counters["peak_mb"] = peak / runs;
    }
}

void HugeElementsReader(benchmark::State& state) { OpenPage(state, true, false); }
void OrdinarySizesReader(benchmark::State& state) { OpenPage(state, false, false); }
void HugeElementsWriter(benchmark::State& state) { OpenPage(state, true, true); }
void OrdinarySizesWriter(benchmark::State& state) { OpenPage(state, false, true); }

BENCHMARK(OrdinarySizesReader)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(HugeElementsReader)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(OrdinarySizesWriter)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(HugeElementsWriter)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
