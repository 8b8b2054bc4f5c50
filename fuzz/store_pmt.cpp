// Loading a page store and reading every sub-file it lists.
#include "fuzz/StoreSeeds.h"
#include "platform/core/Modal.h"
#include "platform/core/StringArray.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"
#include "store/PmtSubFile.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* dir = fuzzseeds::SeedDir())
        fuzzseeds::StoreSeed(std::string(dir) + "/seed.qxc");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::string s_path = [] {
        platform::SetModalHook([](platform::ModalStep&) -> std::optional<int> { return IDOK; });
        return fuzzseeds::ScratchDir() + "/course.qxc";
    }();
    if (size > (4u << 20))
        return 0;
    FILE* f = std::fopen(s_path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    try {
        CPmtStore store;
        if (store.Open(s_path.c_str(), FALSE) && store.LoadTables()) {
            store.CountWastedSectors();
            CPmtSubFile list(&store);
            std::vector<char> buf(64 * 1024);
            int n = 0;
            for (int i = list.FindFirst(); i >= 0 && n < 200; i = list.FindNext(i), ++n) {
                CAppFile file;
                file.SetMode(APPFILE_SUBFILE);
                if (file.OpenFile(&store, list.GetName(), CFile::modeRead)) {
                    file.Seek(0, CFile::begin);
                    while (file.Read(buf.data(), static_cast<UINT>(buf.size())) == buf.size()) {
                    }
                    file.Close();
                }
            }
        }
    } catch (CException* e) {
        e->Delete();
    }
    return 0;
}
