// Decoding a JPEG picture into a packed DIB.
#include "ImageFuzz.h"
#include "images/Jpeg.h"

IMAGE_FUZZ_INITIALIZE("jpeg_")

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CJpeg reader;
    if (reader.Read(imagefuzz::WriteInput(data, size, ".jpg").c_str()))
        imagefuzz::CheckDib(reader.m_pDib, static_cast<size_t>(reader.GetDibSize()));
    return 0;
}
