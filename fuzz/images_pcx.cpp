// Decoding a PCX picture into a packed DIB.
#include "ImageFuzz.h"
#include "images/Pcx.h"

IMAGE_FUZZ_INITIALIZE("pcx_")

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CPcx reader;
    if (reader.Read(imagefuzz::WriteInput(data, size, ".pcx").c_str()))
        imagefuzz::CheckDib(reader.m_pDib, static_cast<size_t>(reader.GetDibSize()));
    return 0;
}
