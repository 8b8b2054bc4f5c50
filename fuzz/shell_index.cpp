// The reader of a book's keyword index file ("<book>.IDX"): any bytes are
// refused or give a table whose every walk ends.
#include "fuzz/FuzzScratch.h"
#include "shell/IndexTable.h"

#include <cstddef>
#include <cstdint>

namespace {

class Walker : public CIndexTable {
public:
    explicit Walker(const CIndexTable& source) : CIndexTable(source) {}
    size_t pages = 0;

protected:
    void OnWord(const CString& strWord, int nTerminator) override
    {
        pages += GetPages(nTerminator).size();
        ListPages(GetNode(nTerminator)->nEqual, nullptr, nullptr);
        (void)strWord;
    }
    void OnPage(WORD, int) override { ++pages; }
};

} // namespace

// Seeds: indexes written by the table itself.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* texts[][3] = {{"alpha beta", "beta gamma", "gamma alpha delta"},
                              {"Introduction to the course", "Chapter one: pictures and sounds", "Test your knowledge"}};
    int n = 0;
    for (const auto& pages : texts) {
        CIndexTable table(TRUE);
        for (int page = 0; page < 3; ++page)
            table.AddText(pages[page], page + 1);
        const std::vector<BYTE> bytes = table.ToBytes();
        fuzzseeds::WriteSeed("index" + std::to_string(++n) + ".idx", bytes.data(), bytes.size());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CIndexTable table(TRUE);
    if (table.ReadFromBytes(data, size) != CIndexTable::READ_OK)
        return 0;
    Walker walker(table);
    walker.ListWords(nullptr, nullptr);
    // A read table takes new words into blocks of its own.
    table.AddText("fuzz words here", 3);
    if (!table.Contains("fuzz"))
        __builtin_trap();
    return 0;
}
