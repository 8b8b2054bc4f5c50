// Playing an enhanced metafile from a course into a rectangle of a memory
// bitmap, and reading its description and palette.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/EnhMetaFile.h"
#include "platform/gdi/GuiInit.h"
#include "platform/gdi/Palette.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

// Font lookups keep what fontconfig allocates for each new face: the
// library's, not a leak of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::EnsureGuiApplication();
    // Font lookup allocates once for good; do it here, not inside a run.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(8, 8, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    dc.TextOut(0, 0, "x");
    dc.SelectObject(old);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HENHMETAFILE h = SetEnhMetaFileBits(UINT(size), data);
    if (!h)
        return 0;
    std::vector<char> text(GetEnhMetaFileDescription(h, 0, nullptr) + 1);
    GetEnhMetaFileDescription(h, UINT(text.size()), text.data());
    std::vector<PALETTEENTRY> palette(GetEnhMetaFilePaletteEntries(h, 0, nullptr) + 1);
    GetEnhMetaFilePaletteEntries(h, UINT(palette.size()), palette.data());
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(64, 64, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    RECT dest = {0, 0, 64, 64};
    PlayEnhMetaFile(dc, h, &dest);
    dc.SelectObject(old);
    DeleteEnhMetaFile(h);
    return 0;
}
