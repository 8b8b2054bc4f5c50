// Reading a BMP, DIB or RLE file into a packed DIB.
#include "ImageFuzz.h"
#include "images/Dib.h"

IMAGE_FUZZ_INITIALIZE("bmp_")

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CDib dib;
    if (dib.ReadDib(imagefuzz::WriteInput(data, size, ".bmp").c_str())) {
        imagefuzz::CheckDib(dib.m_pDib, static_cast<size_t>(dib.GetDibSize()));
        dib.GetRect();
    }
    return 0;
}
