// The executable builder's reading of an executable and its ".afile"
// directory, and the copy of a recorded file out of it.
#include "fuzz/StoreSeeds.h"
#include "platform/core/Modal.h"
#include "store/ExeHeader.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A null directory means no seeds are wanted, and the run starts without writing them.
    if (const char* dir = fuzzseeds::SeedDir())
        fuzzseeds::AfileSeeds(dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Runs once, on the first input: message boxes are answered with IDOK from then on, and every
    // input overwrites the same file.
    static std::string s_path = [] {
        platform::SetModalHook([](platform::ModalStep&) -> std::optional<int> { return IDOK; });
        return fuzzseeds::ScratchDir() + "/program.exe";
    }();
    // Exactly 4 MiB (4194304 bytes) still goes through; one byte more is skipped.
    if (size > (4u << 20))
        return 0;
    if (!fuzzseeds::WriteInputFile(s_path, data, size))
        return 0;
    try {
        CExeHeader exe;
        if (exe.Open(s_path.c_str()) == 0) {
            const BYTE* e = exe.GetEntries();
            if (e) {
                // Only the first entry is tried, copied out before it is removed.
                CString name = CExeHeader::EntryName(e);
                exe.CopyOut(name, (s_path + ".out").c_str());
                exe.RemoveAFile(name);
            }
        }
    } catch (CException* e) {
        // The exception is caught by pointer, so the handler must free it.
        e->Delete();
    }
    return 0;
}
