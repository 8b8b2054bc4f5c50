// Modules of the program: shared objects built with it that carry large
// libraries (the browser engine, sound and film) and are loaded when first
// needed, so that the program starts without them. A module sits beside
// the program; a program elsewhere (a test, a copy carrying a course) finds
// it where the build put it.
#pragma once

#include <string>

namespace platform {

// Where the module of this file name is loaded from: beside the running
// program when it is there, else builtPath.
std::string ProgramModulePath(const char* fileName, const char* builtPath);

// Loads the module at path (once per process, as the loader does) and gives
// back its entry point; null, with the reason in error, when the module or
// the entry point is missing.
void* LoadProgramModule(const std::string& path, const char* entryPoint, std::string& error);

} // namespace platform
