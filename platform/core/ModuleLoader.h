// Modules of the program: shared objects built with it that carry large
// libraries (the browser engine, sound and film) and are loaded when first
// needed, so that the program starts without them. A module sits beside
// the program, or in the program's library folder once installed; a
// program elsewhere (a test, a copy carrying a course) finds
// it where the build put it.
#pragma once

#include <string>

namespace platform {

// Where the module of this file name is loaded from: beside the running
// program when it is there, else in "../lib/brevalincoursia/" beside it (an
// installed program), else builtPath.
std::string ProgramModulePath(const char* fileName, const char* builtPath);
// The same for the program at this path.
std::string ProgramModulePathFrom(const std::string& program, const char* fileName, const char* builtPath);

// Loads the module at path (once per process, as the loader does) and gives
// back its entry point; null, with the reason in error, when the module or
// the entry point is missing.
void* LoadProgramModule(const std::string& path, const char* entryPoint, std::string& error);

// The table of functions a module gives through its entry point (a
// function taking nothing and giving back const Api*), for the module of
// this file name found as ProgramModulePath finds it; null with the reason
// in error (empty when the entry point gave back no table).
template <typename Api>
const Api* LoadModuleApi(const char* fileName, const char* builtPath, const char* entryPoint, std::string& error)
{
    using EntryPoint = const Api* (*)();
    auto entry = reinterpret_cast<EntryPoint>(LoadProgramModule(ProgramModulePath(fileName, builtPath), entryPoint, error));
    return entry != nullptr ? entry() : nullptr;
}

} // namespace platform
