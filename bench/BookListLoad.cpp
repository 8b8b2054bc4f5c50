// Loading a course's list of books: 100 books of 256 pages each, read from
// a course file through "NAV.LST".
#include "platform/core/Modal.h"
#include "platform/core/Path.h"
#include "store/AppFile.h"
#include "store/model/NavObjArray.h"
#include "store/PmtStore.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kBooks = 100;

// Peak resident memory of the process so far, in kilobytes.
long PeakKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // For a line such as "VmHWM:   5120 kB", substr(6) drops the label and stol skips the blanks
    // and stops before the unit, giving 5120. Without such a line the result is 0.
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// Builds the course file in its constructor and leaves the store open for the benchmark. The
// destructor closes the store before it removes the file.
struct Course {
    std::string path;
    CPmtStore store;
    std::string list;

    Course()
    {
        char folder[MAX_PATH] = {};
        char name[MAX_PATH] = {};
        GetTempPath(MAX_PATH, folder);
        GetTempFileName(folder, "bnc", 0, name);
        path = name;
        // GetTempFileName with 0 creates an empty file to reserve the name; it is removed so that
        // CreateFile makes the store afresh.
        std::remove(path.c_str());
        store.CreateFile(path.c_str(), 4096, 16384, 1024);
        store.Open(path.c_str(), TRUE);
        store.LoadTables();
        for (int b = 0; b < kBooks; ++b) {
            CNavObjBase book(&store, b);
            CString file;
            file.Format("B%03d.NAV", b);
            book.SetFileName(file);
            book.SetName(file);
            book.SetAutoChapterNames(TRUE);
            for (int p = 0; p < NAV_MAX_PAGES; ++p) {
                CString page;
                page.Format("Page name %d of book %d", p, b);
                // Pages 0, 16, 32 and so on carry the chapter name, which makes 16 of a book's 256
                // pages.
                book.AddPage(page, p % 16 == 0 ? "A chapter" : "", p % 16 == 0, p % 7 == 0);
            }
            book.SetModified(TRUE);
            book.Save(0);
            list += file.GetString();
            // The separator goes only between names: "B000.NAV~B001.NAV", with none after the
            // last.
            if (b + 1 < kBooks)
                list += "~";
        }
        CAppFile nav;
        nav.SetMode(APPFILE_SUBFILE);
        nav.OpenFile(&store, "NAV.LST", CFile::modeCreate | CFile::modeWrite);
        nav.Write(list.data(), static_cast<UINT>(list.size()));
        nav.Close();
    }
    ~Course()
    {
        store.Close();
        std::remove(path.c_str());
    }
};

void BM_LoadBookList(benchmark::State& state)
{
    // Message boxes get their default answer, so the run never waits for a user; the previous hook
    // is put back at the end.
    platform::ModalHook previous = platform::SetModalHook([](platform::ModalStep& step) -> std::optional<int> {
        return platform::DefaultMessageBoxAnswer(step.type);
    });
    // Static, because the library may call this function several times: the course is built once,
    // outside the timed loop.
    static Course course;
    // The peak never falls, so the growth shows only what loading needs beyond the highest use so
    // far, building the course included.
    long before = PeakKilobytes();
    for (auto _ : state) {
        // Made anew in each iteration, so freeing the books is timed along with loading them.
        CNavObjArray books;
        // As the view does: read "NAV.LST" whole, then load every book.
        CAppFile nav;
        nav.SetMode(APPFILE_SUBFILE);
        nav.OpenFile(&course.store, "NAV.LST", CFile::modeRead);
        // 100 names of 8 characters and 99 separators make 899 bytes; the 5 spare zeros end the
        // text.
        std::string list(nav.GetLength() + 5, '\0');
        nav.Read(list.data(), nav.GetLength());
        nav.Close();
        int loaded = books.LoadBooks(&course.store, list.c_str(), "~");
        // The last book is looked at only when the count is right, as || stops at the first true
        // test.
        if (loaded != kBooks || books.GetAt(kBooks - 1)->GetPageCount() != NAV_MAX_PAGES)
            state.SkipWithError("the course did not load whole");
        benchmark::DoNotOptimize(books.GetAt(0));
    }
    state.counters["books"] = kBooks;
    state.counters["peak_kB"] = static_cast<double>(PeakKilobytes());
    state.counters["peak_growth_kB"] = static_cast<double>(PeakKilobytes() - before);
    platform::SetModalHook(previous);
}
BENCHMARK(BM_LoadBookList)->Unit(benchmark::kMillisecond);

} // namespace
