// Opening a multimedia cache index and using its entries.
#include "fuzz/StoreSeeds.h"
#include "platform/core/Modal.h"
#include "store/MultimediaCache.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::string s_dir = [] {
        platform::SetModalHook([](platform::ModalStep&) -> std::optional<int> { return IDCANCEL; });
        std::string d = fuzzseeds::ScratchDir();
        std::filesystem::create_directories(d + "/cache");
        ::setenv("XDG_CONFIG_HOME", (d + "/profile").c_str(), 1);
        return d;
    }();
    std::string index = s_dir + "/cache/mmcache.idx";
    FILE* f = std::fopen(index.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    // A file in the folder next to the cache that a hostile index might name.
    std::string keep = s_dir + "/keep.txt";
    if (FILE* k = std::fopen(keep.c_str(), "wb"))
        std::fclose(k);
    try {
        CMultimediaCache cache;
        cache.SetCacheFolder((s_dir + "/cache").c_str());
        if (cache.Open(index.c_str())) {
            CString path;
            cache.IsCached("C:\\MEDIA\\A.AVI");
            cache.GetCacheFile("C:\\MEDIA\\A.AVI", path, FALSE);
            cache.Trim(1, 0, 0);
            cache.Close(TRUE);
        }
    } catch (CException* e) {
        e->Delete();
    }
    if (!std::filesystem::exists(keep))
        __builtin_trap(); // the index led a delete outside the cache folder
    return 0;
}
