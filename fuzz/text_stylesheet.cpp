// A style-sheet file of any content loaded into the kit's sheet and saved.
#include "text/TextStyleSheet.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string dir = [] {
        char tmpl[] = "/tmp/breval-fuzz-sheet-XXXXXX";
        const char* d = mkdtemp(tmpl);
        return std::string(d ? d : "/tmp");
    }();
    const std::string in = dir + "/in.sty";
    const std::string out = dir + "/out.sty";
    if (FILE* f = std::fopen(in.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    CTextStyleSheet sheet(in.c_str());
    sheet.m_bSaveOnDestroy = FALSE;
    CTextStyleSheet::HasStyle("Heading");
    sheet.Save(out.c_str());
    return 0;
}
