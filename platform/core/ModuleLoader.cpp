#include "platform/core/ModuleLoader.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

namespace platform {

std::string ProgramModulePath(const char* fileName, const char* builtPath)
{
    char program[PATH_MAX];
    if (::realpath("/proc/self/exe", program) != nullptr) {
        std::string beside(program);
        beside.erase(beside.rfind('/') + 1);
        beside += fileName;
        struct stat st{};
        if (::stat(beside.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            return beside;
    }
    return builtPath;
}

void* LoadProgramModule(const std::string& path, const char* entryPoint, std::string& error)
{
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* reason = ::dlerror();
        error = reason != nullptr ? reason : path + ": cannot be loaded";
        return nullptr;
    }
    void* entry = ::dlsym(module, entryPoint);
    if (entry == nullptr) {
        error = path + ": no " + entryPoint;
        return nullptr;
    }
    return entry;
}

} // namespace platform
