// The book file reader: any bytes as the content of a ".NAV" file.
#include "fuzz/WindowSweep.h"
#include "platform/core/Modal.h"
#include "platform/gdi/GuiInit.h"
#include "platform/resources/EmbeddedFiles.h"

#include <stdlib.h>
#include "store/model/NavObjBase.h"

#include <cstddef>
#include <cstdint>

// The font set-up of the windowing library (made once, for the first
// dialog) keeps its memory to the end of the process on purpose.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A damaged book shows the hex dump of its record: the dialog is made
    // from the program's resources in an (off-screen) application, and the
    // hook answers it.
    RegisterEmbeddedResources();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::EnsureGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzseeds::DeleteWindowsAfterInput sweep;
    static platform::ModalHook quiet = platform::SetModalHook(
        [](platform::ModalStep& step) -> std::optional<int> { return platform::DefaultMessageBoxAnswer(step.type); });
    if (size > (1u << 20))
        return 0;
    CNavObjBase book(nullptr, 1);
    book.SetFileName("FUZZ.NAV");
    book.LoadFromBuffer(data, static_cast<int>(size));
    // Walk what was read the way the view and the dumps do.
    for (int i = book.GetFirstPage(0); i != -1; i = book.GetNextPage(0)) {
        book.SetCurrentPage(i);
        book.GetPageFileName(i);
        book.GetPageName(i);
        book.GetChapterName(i);
        book.GetChapterPageCount(i);
    }
    book.SerializeChunk(1);
    return 0;
}
