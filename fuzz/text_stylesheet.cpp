// A style-sheet file of any content loaded into the kit's sheet and saved.
#include "fuzz/FuzzScratch.h"
#include "platform/richtext/TerKit.h"
#include "text/TextStyleSheet.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <string>
#include <utility>

// A seed: a sheet of a paragraph and a character style, written by the
// sheet itself.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* seeds = std::getenv("BREVAL_SEED_OUT");
    if (!seeds)
        return 0;
    std::string records;
    for (const auto& [name, kind] : {std::pair<const char*, int>{"Heading", TERSTYLE_PARA}, {"Emphasis", TERSTYLE_CHAR}}) {
        std::string r(TERSTYLE_SIZE, '\0');
        r[0] = 1; // in use
        std::memcpy(&r[4], name, std::strlen(name));
        r[68] = static_cast<char>(kind);
        records += r;
    }
    const std::string in = fuzzseeds::WriteScratchFile(reinterpret_cast<const uint8_t*>(records.data()), records.size(), "seed.sty");
    CTextStyleSheet sheet(in.c_str());
    sheet.m_bSaveOnDestroy = FALSE;
    sheet.Save((std::string(seeds) + "/two-styles.sty").c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string in = fuzzseeds::WriteScratchFile(data, size, "in.sty");
    const std::string out = fuzzseeds::ScratchDir() + "/out.sty";
    CTextStyleSheet sheet(in.c_str());
    sheet.m_bSaveOnDestroy = FALSE;
    CTextStyleSheet::HasStyle("Heading");
    sheet.Save(out.c_str());
    return 0;
}
