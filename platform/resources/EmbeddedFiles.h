// The resource script and the files it names, embedded in the executable
// at build time (resources/embed.cmake). The program calls
// RegisterEmbeddedResources() once at start-up; the resource layer reads
// the script from here.
#pragma once

#include <cstddef>

namespace platform {

struct EmbeddedFile {
    const char* name; // path relative to resources/, with forward slashes
    const unsigned char* data;
    size_t size;
};

void SetEmbeddedFiles(const EmbeddedFile* files, size_t count);
// nullptr when no file of that name was embedded.
const EmbeddedFile* FindEmbeddedFile(const char* name);
size_t EmbeddedFileCount();
const EmbeddedFile* EmbeddedFileAt(size_t index);

} // namespace platform

// Defined by the generated source of the resources library.
void RegisterEmbeddedResources();
