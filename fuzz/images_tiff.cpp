// Decoding a TIFF picture into a packed DIB.
#include "ImageFuzz.h"
#include "images/Tiff.h"

IMAGE_FUZZ_INITIALIZE("tiff_")

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CTiff reader;
    if (reader.Read(imagefuzz::WriteInput(data, size, ".tif").c_str()))
        imagefuzz::CheckDib(reader.m_pDib, static_cast<size_t>(reader.GetDibSize()));
    return 0;
}
