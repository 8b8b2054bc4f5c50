/*
 * Loads shared libraries at run time through dlopen and reports failure as text.
 */
#include "platform/core/SystemLibrary.h"

#include <dlfcn.h>

namespace platform {

void* OpenSystemLibrary(const char* fileName, std::string& error)
{
    // RTLD_NOW resolves function symbols here, so an unresolved one fails this call, not a later
    // use.
    void* handle = ::dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        error = why != nullptr ? why : std::string(fileName) + ": cannot be loaded";
    }
    return handle;
}

void* LibrarySymbol(void* library, const char* name)
{
    return library != nullptr ? ::dlsym(library, name) : nullptr;
}

} // namespace platform
