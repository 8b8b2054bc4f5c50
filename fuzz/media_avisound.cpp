// The film sound player's reading of an AVI file's RIFF lists and chunks
// (the stream lists, the sound format and the movie's sound chunks), from a
// file on disk as a course's films are read.
#include "FuzzScratch.h"
#include "media/WDPlay.h"
#include "platform/core/Modal.h"
#include "platform/gdi/GuiInit.h"

#include <stdlib.h>

#include <cstdint>
#include <string>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::EnsureGuiApplication();
    static auto previous = platform::SetModalHook([](platform::ModalStep&) -> std::optional<int> { return IDOK; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzzseeds::WriteScratchFile(data, size, "input.avi");
    CWDPlay player;
    player.m_strAviFile = path.c_str();
    if (player.OpenStream() == 1) {
        // The samples read must fill whole blocks of the stream's format.
        if (player.GetSampleSize() <= 0 || player.GetLength() <= 0)
            __builtin_trap();
    }
    return 0;
}
