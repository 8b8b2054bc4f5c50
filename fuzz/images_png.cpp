// Decoding a PNG picture into a packed DIB.
#include "ImageFuzz.h"
#include "images/Png.h"

IMAGE_FUZZ_INITIALIZE("png_")

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CPng reader;
    if (reader.Read(imagefuzz::WriteInput(data, size, ".png").c_str()))
        imagefuzz::CheckDib(reader.m_pDib, static_cast<size_t>(reader.GetDibSize()));
    return 0;
}
