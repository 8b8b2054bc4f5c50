#include "platform/resources/EmbeddedFiles.h"

#include "platform/resources/Resources.h"

#include <cstring>

namespace platform {

namespace {
const EmbeddedFile* g_files = nullptr;
size_t g_count = 0;
} // namespace

void SetEmbeddedFiles(const EmbeddedFile* files, size_t count)
{
    g_files = files;
    g_count = count;
    // CString::LoadString works from here on; the script is read on first use.
    InstallResourceStringLoader();
}

const EmbeddedFile* FindEmbeddedFile(const char* name)
{
    for (size_t i = 0; i < g_count; ++i) {
        if (std::strcmp(g_files[i].name, name) == 0)
            return &g_files[i];
    }
    return nullptr;
}

size_t EmbeddedFileCount()
{
    return g_count;
}

const EmbeddedFile* EmbeddedFileAt(size_t index)
{
    return index < g_count ? &g_files[index] : nullptr;
}

} // namespace platform
