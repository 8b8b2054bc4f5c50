// Loading parts of the program that live in modules of their own (large
// libraries most sessions never need: the browser engine, the network, the
// printers) and optional system libraries, at their first use, so that the
// program starts without them.
//
// A module of the program sits beside the program. A program run from
// elsewhere (a test, a benchmark, a copy that carries a course) finds it
// where the build put it. Modules stay loaded until the process ends.
#pragma once

#include <string>

namespace platform {

// Where a module of the program is looked for: beside the running program
// when a file of that name is there, else builtPath.
std::string ProgramModulePath(const char* fileName, const char* builtPath);

// Opens the module (see ProgramModulePath) and returns the address of its
// entry point, or nullptr with the reason in error.
void* OpenProgramModule(const char* fileName, const char* builtPath, const char* entryPoint, std::string& error);

// Opens a system library by its file name (for instance "libfoo.so.1");
// the handle, or nullptr with the reason in error.
void* OpenSystemLibrary(const char* fileName, std::string& error);
// A symbol of a library opened by OpenSystemLibrary (or of the libraries it
// depends on); nullptr when it has none.
void* LibrarySymbol(void* library, const char* name);

} // namespace platform
