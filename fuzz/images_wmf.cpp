// Loading a Windows metafile picture (placeable or plain) and drawing it.
#include "GdiFuzz.h"
#include "ImageFuzz.h"
#include "images/MetaFileImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = (imagefuzz::SilentMessageBoxes(), true);
    (void)quiet;
    CMetaFileImage mf;
    mf.Load(imagefuzz::WriteInput(data, size, ".WMF").c_str());
    if (mf.HasMetaFile()) {
        gdifuzz::MemoryCanvas canvas(64, 48);
        mf.Draw(&canvas.dc, 0, 0, 64, 48);
    }
    return 0;
}
