// The reader of a reader's bookmark file (".bmk"): any bytes give the
// bookmarks before the damage, and what is read writes back to the same
// bytes.
#include "fuzz/FuzzScratch.h"
#include "shell/BookMark.h"

#include "platform/core/MemFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// A seed: bookmarks written by the bookmark writer itself.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::vector<std::unique_ptr<CBookMark>> marks;
    const char* names[][2] = {{"Introduction", "First page"}, {"Pictures", "A picture with hot spots"}};
    for (int i = 0; i < 2; ++i) {
        auto mark = std::make_unique<CBookMark>();
        mark->m_strBookName = names[i][0];
        mark->m_strPageName = names[i][1];
        mark->m_nBookId = i + 1;
        marks.push_back(std::move(mark));
    }
    CMemFile out;
    CBookMark::WriteAll(out, marks);
    const UINT n = static_cast<UINT>(out.GetLength());
    std::vector<BYTE> bytes(n);
    out.SeekToBegin();
    out.Read(bytes.data(), n);
    fuzzseeds::WriteSeed("two.bmk", bytes.data(), bytes.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMemFile in;
    if (size)
        in.Write(data, static_cast<UINT>(size));
    in.SeekToBegin();
    std::vector<std::unique_ptr<CBookMark>> marks;
    if (!CBookMark::ReadAll(in, marks))
        return 0;
    CMemFile out;
    CBookMark::WriteAll(out, marks);
    // Lengths have more than one form, so compare the records read again.
    out.SeekToBegin();
    std::vector<std::unique_ptr<CBookMark>> again;
    if (!CBookMark::ReadAll(out, again) || again.size() != marks.size())
        __builtin_trap();
    for (size_t i = 0; i < marks.size(); ++i)
        if (again[i]->m_strBookName != marks[i]->m_strBookName || again[i]->m_strPageName != marks[i]->m_strPageName ||
            again[i]->m_nBookId != marks[i]->m_nBookId || !(again[i]->m_PageGuid == marks[i]->m_PageGuid))
            __builtin_trap();
    return 0;
}
