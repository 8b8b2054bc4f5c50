// A page's rich-text record ("TERTEXT": place, colours, the text block and
// the nested link actions) taken into a text element in a view, then saved
// back.
#include "fuzz/ViewHost.h"
#include "fuzz/WindowSweep.h"
#include "platform/core/Modal.h"
#include "platform/gdi/GuiInit.h"
#include "platform/richtext/TerKit.h"
#include "platform/ui/Wnd.h"
#include "store/DataChunk.h"
#include "store/model/ElementFactory.h"
#include "store/model/PageHost.h"
#include "text/EditorElement.h"

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::EnsureGuiApplication();
    TerStaticInit(nullptr, 0, 0);
    // Messages a damaged record may raise are answered at once.
    static auto previous = platform::SetModalHook([](platform::ModalStep&) -> std::optional<int> { return IDOK; });
    // A seed: a record with text and one link, as the element writes it.
    if (const char* out = ::getenv("BREVAL_SEED_OUT")) {
        CDataChunk record;
        record.SetName("TERTEXT");
        record.SetInt(0, 10);
        const std::string rtf = "{\\rtf1 go {\\b\\ul\\protect\\brvlink next}{\\v\\protect  \\{00000000-0000-0000-0000-000000000001\\} }}";
        record.SetCharArray(1401, static_cast<int>(rtf.size()), rtf.data());
        record.SetInt(15006, 1);
        CDataChunk link;
        link.SetName("ACTHYPERTXT");
        link.SetInt(14000, 258);
        link.SetInt(14018, 1);
        record.SetDataChunk(15500, &link);
        int size = 0;
        std::unique_ptr<BYTE[]> bytes(record.GetHandle(&size));
        if (FILE* f = std::fopen((std::string(out) + "/seed-link").c_str(), "wb")) {
            std::fwrite(bytes.get(), 1, static_cast<size_t>(size), f);
            std::fclose(f);
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzseeds::DeleteWindowsAfterInput sweep;
    static fuzzview::Host host;
    static CElementKindRegistration kind(CEditorElement::MakeKind());
    CDataChunk record;
    if (!record.LoadFromBlock(data, static_cast<int>(size)))
        return 0;
    PageElementContext context;
    context.pHost = &host;
    context.nChildId = 1;
    context.rcCreate = CRect(0, 0, 300, 200);
    std::unique_ptr<CPageElement> element = CElementFactory::Create("TERTEXT", context);
    if (!element)
        return 0;
    element->TakeRecord(record);
    element->GetText();
    element->UpdateDataChunk(1, 0);
    return 0;
}
