// Reading a wave sound (a course's or a resource's) before it is played.
#include "platform/media/Wave.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::WaveInfo info;
    if (platform::ParseWave(data, size, info)) {
        // What the player copies must lie inside the input.
        volatile uint8_t sink = 0;
        for (size_t i = 0; i < info.dataSize; i += 64) sink = sink ^ data[info.dataOffset + i];
        if (info.dataSize) sink = sink ^ data[info.dataOffset + info.dataSize - 1];
    }
    return 0;
}
