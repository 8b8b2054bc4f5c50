/*
 * Finds a module's file from the running program's own path, then loads it and looks up its entry
 * point. Failures to load come back as null with a reason in error.
 */
#include "platform/core/ModuleLoader.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

namespace platform {

std::string ProgramModulePathFrom(const std::string& program, const char* fileName, const char* builtPath)
{
    const std::string folder = program.substr(0, program.rfind('/') + 1);
    // The prefix of an installed program: the folder above its bin/.
    const size_t up = folder.size() >= 2 ? folder.rfind('/', folder.size() - 2) : std::string::npos;
    // For "/opt/x/bin/prog" the folder is "/opt/x/bin/"; searching from size - 2 skips its
    // trailing slash, giving the prefix "/opt/x/".
    const std::string prefix = up == std::string::npos ? folder : folder.substr(0, up + 1);
    // Beside the program (the build tree), then where an install puts them.
    for (const std::string& candidate : {folder + fileName, prefix + "lib/brevalincoursia/" + fileName}) {
        struct stat st{};
        if (!program.empty() && ::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            return candidate;
    }
    // Returned unchecked, so a missing file shows up only when dlopen fails.
    return builtPath;
}

std::string ProgramModulePath(const char* fileName, const char* builtPath)
{
    char program[PATH_MAX];
    if (::realpath("/proc/self/exe", program) == nullptr)
        return builtPath;
    return ProgramModulePathFrom(program, fileName, builtPath);
}

void* LoadProgramModule(const std::string& path, const char* entryPoint, std::string& error)
{
    // RTLD_NOW makes unresolved symbols fail here, not at a later call; RTLD_LOCAL keeps the
    // module's symbols from later loaded libraries.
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
