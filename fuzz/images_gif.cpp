// Decoding a GIF and stepping through its frames.
#include "ImageFuzz.h"
#include "images/Gif.h"

IMAGE_FUZZ_INITIALIZE("gif_")

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CGif gif;
    std::string path = imagefuzz::WriteInput(data, size, ".gif");
    if (!gif.Load(path.c_str()))
        return 0;
    imagefuzz::CheckDib(gif.m_pDib, static_cast<size_t>(gif.GetDibSize()));
    // Four further loads of the same path step forward, forward, back and forward again; each DIB
    // they give is checked against its reported size.
    for (int i = 0; i < 4; ++i) {
        // A counter of zero becomes 1, so no step starts from zero.
        if (gif.m_nFrameCounter == 0)
            gif.m_nFrameCounter = 1;
        gif.m_bStepForward = i != 2;
        gif.m_bStepBack = i == 2;
        if (!gif.Load(gif.m_szPath))
            break;
        imagefuzz::CheckDib(gif.m_pDib, static_cast<size_t>(gif.GetDibSize()));
    }
    return 0;
}
