#include "platform/core/ModuleLoader.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <memory>

namespace platform {

namespace {

std::string ProgramFolder()
{
    std::unique_ptr<char, decltype(&::free)> path(::realpath("/proc/self/exe", nullptr), &::free);
    if (!path)
        return std::string();
    std::string folder(path.get());
    const size_t slash = folder.rfind('/');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

bool IsFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void* Open(const std::string& path, std::string& error)
{
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        error = why != nullptr ? why : ("cannot open " + path);
    }
    return handle;
}

} // namespace

std::string ProgramModulePath(const char* fileName, const char* builtPath)
{
    const std::string folder = ProgramFolder();
    if (!folder.empty()) {
        const std::string beside = folder + "/" + fileName;
        if (IsFile(beside))
            return beside;
    }
    return builtPath;
}

void* OpenProgramModule(const char* fileName, const char* builtPath, const char* entryPoint, std::string& error)
{
    void* module = Open(ProgramModulePath(fileName, builtPath), error);
    if (module == nullptr)
        return nullptr;
    void* entry = ::dlsym(module, entryPoint);
    if (entry == nullptr)
        error = std::string(fileName) + " has no entry point " + entryPoint;
    return entry;
}

void* OpenSystemLibrary(const char* fileName, std::string& error)
{
    return Open(fileName, error);
}

void* LibrarySymbol(void* library, const char* name)
{
    return library != nullptr ? ::dlsym(library, name) : nullptr;
}

} // namespace platform
