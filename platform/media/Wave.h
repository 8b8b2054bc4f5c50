// Wave sound data (RIFF "WAVE" files): the header read with every size
// checked, and the output that plays the samples. The output is Qt
// Multimedia's default audio device; tests put a recording output in its
// place.
#pragma once

#include "platform/core/Types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

constexpr WORD WAVE_FORMAT_PCM = 1;
constexpr WORD WAVE_FORMAT_IEEE_FLOAT = 3;
constexpr WORD WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

struct WaveInfo {
    WORD formatTag = 0;   // PCM or IEEE float (an extensible header gives its sub-format)
    WORD channels = 0;
    DWORD samplesPerSec = 0;
    WORD bitsPerSample = 0;
    WORD blockAlign = 0;
    size_t dataOffset = 0; // of the samples in the file
    size_t dataSize = 0;   // whole blocks only
    size_t fileSize = 0;   // 8 + the RIFF size
};

// Reads a RIFF WAVE image of `size` bytes. Refuses (false) anything that is
// not playable as it stands: a wrong signature, a chunk that runs past the
// end, a missing "fmt " or "data" chunk, a compressed format, or sample
// sizes other than 8, 16 and 32 bits.
bool ParseWave(const void* data, size_t size, WaveInfo& info);
// The size a RIFF image in memory declares (8 + the RIFF size), or 0 when it
// does not start with "RIFF"; sounds played from memory have no other length.
size_t WaveImageSize(const void* data);

// Where samples go.
class WaveOutput {
public:
    virtual ~WaveOutput();
    // An audio device exists.
    virtual bool Available() = 0;
    // Starts the samples (stopping what plays); with wait, returns when they
    // have played. False when the device refuses them.
    virtual bool Start(const WaveInfo& format, std::vector<uint8_t> samples, bool loop, bool wait) = 0;
    virtual void Stop() = 0;
    virtual bool Busy() = 0;
};

// The output in use; a test installs its own and restores nullptr (the
// audio device) when it is done.
WaveOutput& CurrentWaveOutput();
void SetWaveOutputForTesting(WaveOutput* output);

} // namespace platform
