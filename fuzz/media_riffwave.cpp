// The wave player's reading of a WAV file's RIFF chunks ("fmt " and "data"),
// from a file on disk as a course's sounds are read.
#include "FuzzScratch.h"
#include "media/Wave.h"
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
    const std::string path = fuzzseeds::WriteScratchFile(data, size, "input.wav");
    CWave wave;
    if (wave.Open(path.c_str()) == 0) {
        const WAVEFORMATEX* format = wave.GetFormat();
        (void)platform::WaveOutFormatSupported(format);
        (void)wave.GetLength();
    }
    return 0;
}
