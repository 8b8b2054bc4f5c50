// A stored rich-text document (the kit window's archive form: DWORD size and
// the RTF block) loaded into a window, shown and written back.
#include "fuzz/WindowSweep.h"
#include "platform/core/Archive.h"
#include "platform/core/Exception.h"
#include "platform/core/MemFile.h"
#include "platform/gdi/GuiInit.h"
#include "platform/ui/Wnd.h"
#include "text/Ter.h"

#include <cstddef>
#include <cstdint>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzseeds::DeleteWindowsAfterInput sweep;
    platform::EnsureGuiApplication();
    static CWnd* host = [] {
        auto* w = new CWnd;
        w->CreateEx(0, nullptr, "fuzz", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr, nullptr);
        return w;
    }();
    CTer ter;
    if (!ter.Create(0, CRect(0, 0, 300, 200), host, 1))
        return 0;
    CMemFile file(const_cast<BYTE*>(data), static_cast<UINT>(size));
    try {
        CArchive ar(&file, CArchive::load);
        ter.Serialize(ar);
    } catch (CException* e) {
        e->Delete();
    }
    ter.GetBuffer();
    return 0;
}
