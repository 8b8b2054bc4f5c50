// Our RTF reader on any bytes, as a document block or an imported ".rtf"
// file reaches it.
#include "fuzz/WindowSweep.h"
#include "platform/gdi/GuiInit.h"
#include "platform/richtext/TerKit.h"

#include <cstddef>
#include <cstdint>

// Font lookups keep what fontconfig allocates for each new face: the
// library's, not a leak of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzseeds::DeleteWindowsAfterInput sweep;
    platform::EnsureGuiApplication();
    CString text = TerBufferToText(data, static_cast<DWORD>(size));
    (void)text;
    return 0;
}
