// Loading a page store and reading every sub-file it lists.
#include "fuzz/StoreSeeds.h"
#include "platform/core/Modal.h"
#include "platform/core/StringArray.h"
#include "store/PmtStore.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* dir = fuzzseeds::SeedDir())
        fuzzseeds::StoreSeed(std::string(dir) + "/seed.qxc");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Set up once, on the first input; each later input overwrites the same file.
    static std::string s_path = [] {
        platform::SetModalHook([](platform::ModalStep&) -> std::optional<int> { return IDOK; });
        return fuzzseeds::ScratchDir() + "/course.qxc";
    }();
    // Inputs over 4 MB (4,194,304 bytes) are passed over before anything is written to disk.
    if (size > (4u << 20))
        return 0;
    if (!fuzzseeds::WriteInputFile(s_path, data, size))
        return 0;
    try {
        CPmtStore store;
        // The tables are loaded only from a store that opened, and the sub-files are read only
        // once both steps succeeded.
        if (store.Open(s_path.c_str(), FALSE) && store.LoadTables()) {
            store.CountWastedSectors();
            fuzzseeds::ReadEverySubFile(store);
        }
    } catch (CException* e) {
        e->Delete();
    }
    return 0;
}
