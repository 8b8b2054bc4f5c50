// A page's "VIDEO" record (a film or a sound clip) taken into the element
// in a view, then saved back. The file it names is never found, so only the
// record is read.
#include "fuzz/ViewHost.h"
#include "fuzz/WindowSweep.h"
#include "media/AudioElementWnd.h"
#include "media/MciElement.h"
#include "media/VideoElementWnd.h"
#include "platform/core/Modal.h"
#include "platform/gdi/GuiInit.h"
#include "platform/ui/Wnd.h"
#include "store/DataChunk.h"
#include "store/model/PageHost.h"

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace {

void WriteSeed(const char* folder, const char* name, CDataChunk& record)
{
    int size = 0;
    std::unique_ptr<BYTE[]> bytes(record.GetHandle(&size));
    if (FILE* f = std::fopen((std::string(folder) + "/" + name).c_str(), "wb")) {
        std::fwrite(bytes.get(), 1, static_cast<size_t>(size), f);
        std::fclose(f);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::EnsureGuiApplication();
    // Messages a damaged record may raise are answered at once.
    static auto previous = platform::SetModalHook([](platform::ModalStep&) -> std::optional<int> { return IDOK; });
    if (const char* out = ::getenv("BREVAL_SEED_OUT")) {
        CVideoElementWnd video;
        video.m_strFileName = "/nonexistent/CLIP.AVI";
        video.UpdateDataChunk(1);
        WriteSeed(out, "seed-video", video.GetRecord());
        CAudioElementWnd audio;
        audio.m_bAutoPlay = 1;
        audio.UpdateDataChunk(1);
        WriteSeed(out, "seed-audio", audio.GetRecord());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzseeds::DeleteWindowsAfterInput windows;
    static fuzzview::Host host;
    CDataChunk record;
    if (!record.LoadFromBlock(data, static_cast<int>(size)))
        return 0;
    // Only the record: a name in it must not open a file.
    record.DeleteVariable(25);
    PageElementContext context;
    context.pHost = &host;
    context.rcCreate = CRect(0, 0, 300, 200);
    std::unique_ptr<CPageElement> element = CMciElement::Kind().create(context);
    element->TakeRecord(record);
    element->GetRect();
    element->UpdateDataChunk(1, 0);
    return 0;
}
