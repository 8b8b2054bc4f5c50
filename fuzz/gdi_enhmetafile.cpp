// Playing an enhanced metafile from a course into a rectangle of a memory
// bitmap, and reading its description and palette.
#include "GdiFuzz.h"

#include "platform/gdi/EnhMetaFile.h"
#include "platform/gdi/Palette.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HENHMETAFILE h = SetEnhMetaFileBits(UINT(size), data);
    if (!h)
        return 0;
    std::vector<char> text(GetEnhMetaFileDescription(h, 0, nullptr) + 1);
    GetEnhMetaFileDescription(h, UINT(text.size()), text.data());
    std::vector<PALETTEENTRY> palette(GetEnhMetaFilePaletteEntries(h, 0, nullptr) + 1);
    GetEnhMetaFilePaletteEntries(h, UINT(palette.size()), palette.data());
    {
        gdifuzz::MemoryCanvas canvas(64, 64);
        RECT dest = {0, 0, 64, 64};
        PlayEnhMetaFile(canvas.dc, h, &dest);
    }
    DeleteEnhMetaFile(h);
    return 0;
}
