// Reading a signed file (or a plain one) line by line and in blocks.
#include "fuzz/StoreSeeds.h"
#include "platform/core/Modal.h"
#include "store/SignedFile.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* dir = fuzzseeds::SeedDir())
        fuzzseeds::SignedSeed(std::string(dir) + "/seed.dat");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::string s_path = fuzzseeds::ScratchDir() + "/signed.dat";
    FILE* f = std::fopen(s_path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    try {
        CSignedFile file;
        if (file.OpenSigned(s_path.c_str(), CFile::modeRead, nullptr, 0x5A, "Brevalincoursia Signed File")) {
            CString line;
            int n = 0;
            // The line is read before the count is tested, so at most 10,001 lines are read: the
            // last one finds n at 10,000 and ends the loop. The bound keeps a long input from
            // holding up the run.
            while (file.ReadLine(line) && n++ < 10000) {
            }
            char block[300];
            // Goes on with the same open file, without seeking back, until a read gives zero or
            // less.
            while (file.Read(block, sizeof block) > 0) {
            }
        }
    } catch (CException* e) {
        e->Delete();
    }
    return 0;
}
