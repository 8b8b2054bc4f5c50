// A scratch folder for the fuzz targets whose readers take file paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>

namespace fuzzseeds {

// A folder of this run's own in the temporary folder, made once and removed
// with everything in it when the run ends; scratch files go there instead
// of fixed names in /tmp that another run or user could hold.
inline const std::string& ScratchDir()
{
    static const std::string s_dir = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/breval-fuzz-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!::mkdtemp(name.data()))
            std::abort();
        std::string dir(name.data());
        static std::string s_remove;
        s_remove = dir;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(s_remove, ec);
        });
        return dir;
    }();
    return s_dir;
}

// The input written to a file of the scratch folder; the same name each
// time, so that a long run leaves one file, removed with the folder.
inline std::string WriteScratchFile(const uint8_t* data, size_t size, const std::string& name)
{
    const std::string path = ScratchDir() + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

// The input written to a path the target keeps; false when the file cannot
// be made, and the input is then skipped.
inline bool WriteInputFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    return true;
}

// Writes a seed made by the program's own code into the corpus folder the
// fuzz script names (BREVAL_SEED_OUT); nothing without it.
inline void WriteSeed(const std::string& name, const void* data, size_t size)
{
    const char* dir = std::getenv("BREVAL_SEED_OUT");
    if (!dir)
        return;
    if (FILE* f = std::fopen((std::string(dir) + "/" + name).c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

} // namespace fuzzseeds
