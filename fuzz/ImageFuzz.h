// What the picture-reader fuzz targets share: the input written to a
// temporary file (the readers take paths), message boxes answered silently,
// the reader tests' fixtures as seeds, and a check that the DIB a reader
// gives lies within the block it says it has.
#pragma once

#include "fuzz/FuzzScratch.h"
#include "images/PackedDib.h"
#include "platform/core/Modal.h"
#include "platform/core/String.h"
#include "platform/gdi/Dib.h"
#include "platform/ui/GuiApplication.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <stdlib.h>
#include <unistd.h>

namespace imagefuzz {

inline std::string WriteInput(const uint8_t* data, size_t size, const char* extension)
{
    return fuzzseeds::WriteScratchFile(data, size, std::string("input") + extension);
}

// Every byte of the DIB is read, so that a block shorter than its header
// claims shows up under the address sanitizer.
inline void CheckDib(const void* dib, size_t size)
{
    if (!dib)
        return;
    if (!platform::CheckPackedDib(dib, size)) {
        const unsigned char* h = static_cast<const unsigned char*>(dib);
        std::fprintf(stderr, "bad DIB: size %zu header", size);
        for (int i = 0; i < 40; ++i)
            std::fprintf(stderr, " %02x", h[i]);
        std::fprintf(stderr, "\n");
        std::abort();
    }
    volatile unsigned sum = 0;
    const unsigned char* p = static_cast<const unsigned char*>(dib);
    for (size_t i = 0; i < size; ++i)
        sum = sum + p[i];
    (void)DibWidth(dib);
    (void)DibHeight(dib);
}

// Copies the fixtures whose names start with one of the prefixes into the
// seed folder when the fuzz script asks for seeds.
inline void SeedFromFixtures(std::initializer_list<const char*> prefixes)
{
    const char* out = std::getenv("BREVAL_SEED_OUT");
    if (!out)
        return;
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(IMAGES_FIXTURES, ec)) {
        std::string name = entry.path().filename().string();
        for (const char* prefix : prefixes)
            if (name.rfind(prefix, 0) == 0)
                fs::copy_file(entry.path(), fs::path(out) / name, fs::copy_options::overwrite_existing, ec);
    }
}

inline void SilentMessageBoxes()
{
    platform::SetModalHook(
        [](platform::ModalStep& step) -> std::optional<int> { return platform::DefaultMessageBoxAnswer(step.type); });
}

// For targets that reach the picture element's windows: an off-screen
// application, its message boxes answered silently.
inline void StartOffscreenApplication()
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::EnsureGuiApplication();
    SilentMessageBoxes();
}

// The extension of the file a record names (".png"), letters and digits
// only; the picture is written under it in the scratch folder and nowhere
// else.
inline std::string Extension(const CString& strName)
{
    const std::string name(strName.GetString(), static_cast<size_t>(strName.GetLength()));
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.size() - dot > 5)
        return std::string();
    std::string ext = ".";
    for (size_t i = dot + 1; i < name.size(); ++i) {
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return std::string();
        ext += name[i];
    }
    return ext;
}

} // namespace imagefuzz

#define IMAGE_FUZZ_INITIALIZE(...)                      \
    extern "C" int LLVMFuzzerInitialize(int*, char***)  \
    {                                                   \
        imagefuzz::SilentMessageBoxes();                \
        imagefuzz::SeedFromFixtures({__VA_ARGS__});     \
        return 0;                                       \
    }
