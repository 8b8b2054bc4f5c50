// A generated interchange file of 500 pages with 50 element records each:
// the dump that writes it, and the reader that parses it and builds its
// page files into a course store, timed in the same run. The counters give
// both speeds and read_over_write, the reading time over the writing time.
#include "exchange/TemplateFileParser.h"
#include "platform/core/MemFile.h"
#include "store/DataChunk.h"
#include "store/PmtStore.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Together 25000 element records. By i % 3 a page gets 17 IMAGE, 17 FCNBT and 16 TERTEXT records.
constexpr int kPages = 500;
constexpr int kObjectsPerPage = 50;

// Element records of the kinds a page holds, with texts, numbers, a binary
// block and an action sub-record.
std::vector<std::unique_ptr<CDataChunk>> PageRecords(int page)
{
    std::vector<std::unique_ptr<CDataChunk>> records;
    for (int i = 0; i < kObjectsPerPage; ++i) {
        auto record = std::make_unique<CDataChunk>();
        switch (i % 3) {
        case 0: {
            record->SetName("IMAGE");
            // Neighbouring records get different numbers: page 2 with i = 3 stores 23, 24, 25 and
            // 26.
            for (int id = 0; id < 4; ++id)
                record->SetInt(id, page * 10 + i + id);
            record->SetString(25, "C:\\ART\\PICTURE.BMP");
            // Nine flags that alternate by the parity of their id, 0 for 10002 and 1 for 10003.
            for (int id = 10002; id <= 10010; ++id)
                record->SetInt(id, id & 1);
            record->SetDouble(200003, 0.7);
            std::vector<BYTE> hot(120);
            // The cast keeps the low byte, so the block runs through high and low values: with i =
            // 3, k = 20 gives 263, stored as 7.
            for (size_t k = 0; k < hot.size(); ++k)
                hot[k] = static_cast<BYTE>(k * 13 + i);
            record->SetCharArray(10100, static_cast<int>(hot.size()), hot.data());
            break;
        }
        case 1: {
            record->SetName("FCNBT");
            for (int id = 0; id < 4; ++id)
                record->SetInt(id, 100 + id);
            record->SetString(116, "Continue to the next page");
            record->SetInt(14000, 258);
            CDataChunk action;
            action.SetName("ACTJMP");
            action.SetInt(14000, 0);
            action.SetString(14008, "Chapter two");
            record->SetDataChunk(12400, &action);
            break;
        }
        default: {
            record->SetName("TERTEXT");
            record->SetInt(15001, 1);
            record->SetInt(15004, 0xFFFFFF);
            std::string rtf = "{\\rtf1\\ansi Some text of page " + std::to_string(page) + " for the learner.}";
            // The length leaves out the terminating zero.
            record->SetCharArray(1401, static_cast<int>(rtf.size()), rtf.data());
            break;
        }
        }
        records.push_back(std::move(record));
    }
    return records;
}

struct Generated {
    std::vector<std::vector<std::unique_ptr<CDataChunk>>> pages;
    Generated()
    {
        for (int p = 0; p < kPages; ++p)
            pages.push_back(PageRecords(p));
    }
};

// Built on the first call and shared afterwards, so every iteration dumps the same records.
const Generated& TheCourse()
{
    static Generated g;
    return g;
}

// The course written as the course, book and page dumps lay it out.
std::string WriteCourse()
{
    CMemFile mem;
    // Writes the text without its terminating zero, which would otherwise end up in the middle of
    // the file.
    auto put = [&mem](const char* text) { mem.Write(text, static_cast<UINT>(std::strlen(text))); };
    put("OBJECT:COURSE\n{\n  OBJECT:BOOK\n    {\n");
    for (const auto& page : TheCourse().pages) {
        put("      OBJECT:PAGE\n      {\n");
        for (const auto& record : page)
            record->DumpText(mem, TRUE, TRUE, 8, 0);
        put("      };\n\n");
    }
    put("  };\n};\n");
    std::string text(static_cast<size_t>(mem.GetLength()), '\0');
    // The writes left the position at the end, so without this the read would start there and get
    // nothing.
    mem.SeekToBegin();
    mem.Read(text.data(), static_cast<UINT>(text.size()));
    return text;
}

// The parser's host for the run: it names the page files P0000.PG, P0001.PG and so on. The count
// of names given out is later checked against kPages.
class PageCounter : public CImportPageHost {
public:
    int pages = 0;
    BOOL CreateNewPage(CString& strPageFile) override
    {
        strPageFile.Format("P%04d.PG", pages++);
        return TRUE;
    }
    BOOL PageBuilt(const CString&) override { return TRUE; }
};

void BM_ReadVsWrite(benchmark::State& state)
{
    auto dir = std::filesystem::temp_directory_path() / "breval-bench-exchange";
    // Clears what an interrupted earlier run may have left.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string textPath = (dir / "course.kxf").string();
    std::string storePath = (dir / "course.qxc").string();
    // Builds the records before the loop, so that their making does not fall into the first write
    // time.
    TheCourse();
    double writeSeconds = 0;
    double readSeconds = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        std::string text = WriteCourse();
        auto t1 = std::chrono::steady_clock::now();
        bytes = text.size();
        // The stream is a temporary, closed at the end of this statement, so the whole text is in
        // the file before the parser opens it. Saving it lies outside both t0 to t1 and t2 to t3.
        std::ofstream(textPath, std::ios::binary | std::ios::trunc) << text;

        // Each iteration gets a new, empty store, and setting it up is kept out of the benchmark's
        // own time.
        state.PauseTiming();
        std::filesystem::remove(storePath);
        CPmtStore store;
        store.CreateFile(storePath.c_str(), 1024, 65536, 1024);
        store.Open(storePath.c_str(), TRUE);
        store.LoadTables();
        state.ResumeTiming();

        auto t2 = std::chrono::steady_clock::now();
        CTemplateFileParser parser;
        PageCounter host;
        parser.SetHost(&host);
        int line = 0;
        TextParseError error = parser.ParseFileIntoCourse(textPath.c_str(), &line, &store);
        auto t3 = std::chrono::steady_clock::now();
        // A clean result code is not enough: all 500 pages must have been asked for as well.
        if (error != TPE_OK || host.pages != kPages) {
            std::fprintf(stderr, "error %d at line %d after %d pages\n", error, line, host.pages);
            // SkipWithError does not leave a range-based loop by itself, hence the break.
            state.SkipWithError("the generated course did not read back");
            break;
        }
        store.Close();
        writeSeconds += std::chrono::duration<double>(t1 - t0).count();
        readSeconds += std::chrono::duration<double>(t3 - t2).count();
    }
    double runs = static_cast<double>(state.iterations());
    state.counters["text_MB"] = static_cast<double>(bytes) / 1e6;
    // The seconds are sums over all iterations, so the size of one text is multiplied by the runs.
    // With 3 runs of 10 MB in 0.5 s in total it gives 60.
    state.counters["write_MBps"] = static_cast<double>(bytes) * runs / writeSeconds / 1e6;
    state.counters["read_MBps"] = static_cast<double>(bytes) * runs / readSeconds / 1e6;
    // Above 1 means that reading took longer than writing.
    state.counters["read_over_write"] = readSeconds / writeSeconds;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ReadVsWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
