// Playing a Windows metafile from a course onto a memory bitmap.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GuiInit.h"
#include "platform/gdi/MetaFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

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
    HMETAFILE hmf = SetMetaFileBitsEx(UINT(size), data);
    if (!hmf)
        return 0;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(64, 64, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    PlayMetaFile(dc, hmf);
    dc.SelectObject(old);
    DeleteMetaFile(hmf);
    return 0;
}
