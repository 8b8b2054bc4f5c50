// Playing a Windows metafile from a course onto a memory bitmap.
#include "GdiFuzz.h"

#include "platform/gdi/MetaFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HMETAFILE hmf = SetMetaFileBitsEx(UINT(size), data);
    if (!hmf)
        return 0;
    {
        gdifuzz::MemoryCanvas canvas(64, 64);
        PlayMetaFile(canvas.dc, hmf);
    }
    DeleteMetaFile(hmf);
    return 0;
}
