// Optional system libraries opened at their first use instead of linked:
// the program starts without them, and runs without them where they are
// not installed.
#pragma once

#include <string>

namespace platform {

// Opens a system library by its file name (for instance "libfoo.so.1"); the
// handle, or nullptr with the reason in error. Libraries stay open until
// the process ends.
void* OpenSystemLibrary(const char* fileName, std::string& error);
// A symbol of a library opened by OpenSystemLibrary (or of the libraries it
// depends on); nullptr when it has none.
void* LibrarySymbol(void* library, const char* name);

} // namespace platform
