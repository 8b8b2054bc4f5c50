// The chunk-file walk and every read of the records it hands out.
#include "fuzz/WindowSweep.h"
#include "platform/core/MemFile.h"
#include "fuzz/StoreSeeds.h"
#include "platform/core/Modal.h"
#include "platform/gdi/GuiInit.h"
#include "platform/resources/EmbeddedFiles.h"

#include <stdlib.h>
#include "store/ChunkFile.h"
#include "store/DataChunk.h"
#include "store/ui/StoreUiServices.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <memory>

// The font set-up of the windowing library (made once, for the first
// dialog) keeps its memory to the end of the process on purpose.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A record with a bad variable version shows its hex dump: the dialog is
    // made from the program's resources in an (off-screen) application, and
    // the modal hook below answers it.
    RegisterEmbeddedResources();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::EnsureGuiApplication();
    static const StoreServicesInstaller s_services(MakeStoreUiServices());
    if (const char* dir = fuzzseeds::SeedDir())
        fuzzseeds::ChunkFileSeed(std::string(dir) + "/seed.chk");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzseeds::DeleteWindowsAfterInput sweep;
    static bool s_quiet = [] {
        platform::SetModalHook([](platform::ModalStep&) -> std::optional<int> { return IDOK; });
        return true;
    }();
    (void)s_quiet;
    if (size > (1u << 20))
        return 0;
    WalkChunkFile(data, static_cast<int>(size), [](CDataChunk& record) {
        record.CheckCRC(FALSE, TRUE);
        for (int i = 0; i < 64; ++i) {
            DC_VARIABLE* v = record.GetVariableAt(i);
            if (!v)
                break;
            int n = 0;
            record.GetInt(v->GetId(), n);
            double d = 0;
            record.GetDouble(v->GetId(), d);
            record.GetString(v->GetId());
            std::unique_ptr<CDataChunk> sub(record.GetSubChunk(v->GetId()));
        }
        CMemFile out;
        record.DumpText(out, TRUE, TRUE, 0, 0);
        record.SetString(99999, "x");
        record.DeleteVariable(99999);
        return TRUE;
    });
    return 0;
}
