// Interpreting a plotter file onto a memory bitmap.
#include "GdiFuzz.h"
#include "ImageFuzz.h"
#include "images/Plt.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Set-up happens on the first input, as this target defines no initializer; the static flag
    // keeps later inputs from repeating it.
    static bool seeded = false;
    if (!seeded) {
        seeded = true;
        imagefuzz::SilentMessageBoxes();
        if (const char* out = std::getenv("BREVAL_SEED_OUT")) {
            const char* seeds[] = {"IN;SP1;PU0,0;PD16640,11042;", "SP2;PU1000,1000;PD;PR100,50;LBHello\x03PD10,10;",
                                   "PS4;SP3;PU600,500;PD;AA500,500,360;AA500,500,90;\x1B.@1:DF;CP1,2;"};
            int n = 0;
            for (const char* s : seeds) {
                // The counter names the files plt_seed0.plt to plt_seed2.plt.
                std::string path = std::string(out) + "/plt_seed" + std::to_string(n++) + ".plt";
                if (FILE* f = std::fopen(path.c_str(), "wb")) {
                    // The seeds hold control characters but no zero byte, so strlen gives their
                    // full length.
                    std::fwrite(s, 1, std::strlen(s), f);
                    std::fclose(f);
                }
            }
        }
    }
    CPlt plt;
    // The canvas is made and drawn on only after the file has loaded.
    if (plt.Load(imagefuzz::WriteInput(data, size, ".plt").c_str())) {
        gdifuzz::MemoryCanvas canvas(64, 48);
        plt.Draw(&canvas.dc, 0, 0, 64, 48);
    }
    return 0;
}
