// Opening a multimedia cache index and using its entries.
#include "fuzz/StoreSeeds.h"
#include "platform/core/Modal.h"
#include "store/MultimediaCache.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// A seed: the index of a cache holding one file, written by the cache itself.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* seeds = std::getenv("BREVAL_SEED_OUT");
    if (!seeds)
        return 0;
    // Answers any modal dialog with Cancel, so that writing the seed never waits for a user.
    platform::SetModalHook([](platform::ModalStep&) -> std::optional<int> { return IDCANCEL; });
    const std::string dir = fuzzseeds::ScratchDir() + "/seed";
    std::filesystem::create_directories(dir + "/cache");
    const std::string source = dir + "/clip.wav";
    if (FILE* f = std::fopen(source.c_str(), "wb")) {
        std::fputs("RIFF", f);
        std::fclose(f);
    }
    try {
        CMultimediaCache cache;
        cache.SetCacheFolder((dir + "/cache").c_str());
        const std::string index = dir + "/cache/mmcache.idx";
        if (cache.Create(index.c_str())) {
            CString path;
            cache.GetCacheFile(source.c_str(), path, TRUE);
            // Closed before the copy below, which takes the index as it stands on disk.
            cache.Close(FALSE);
            // With an error code the copy does not throw when it fails; a filesystem error would
            // get past the handler below, which takes only CException pointers.
            std::error_code ec;
            std::filesystem::copy_file(index, std::string(seeds) + "/one-entry.idx",
                                       std::filesystem::copy_options::overwrite_existing, ec);
        }
    } catch (CException* e) {
        e->Delete();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Runs once, on the first input; later inputs share the folder. The hook is set here as well
    // because the initializer returns before setting it when no seeds are asked for.
    static std::string s_dir = [] {
        platform::SetModalHook([](platform::ModalStep&) -> std::optional<int> { return IDCANCEL; });
        std::string d = fuzzseeds::ScratchDir();
        std::filesystem::create_directories(d + "/cache");
        ::setenv("XDG_CONFIG_HOME", (d + "/profile").c_str(), 1);
        return d;
    }();
    std::string index = s_dir + "/cache/mmcache.idx";
    // Opening with "wb" empties the file, so a short input leaves no tail of a longer one before
    // it.
    FILE* f = std::fopen(index.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    // A file in the folder next to the cache that a hostile index might name.
    std::string keep = s_dir + "/keep.txt";
    // Made anew for each input, so that the check at the end judges this input alone.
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
    // The cache went out of scope with the try block, so this also covers whatever its destructor
    // did.
    if (!std::filesystem::exists(keep))
        __builtin_trap(); // the index led a delete outside the cache folder
    return 0;
}
