// The book file reader: any bytes as the content of a ".NAV" file, read on
// its own and as a book of a course's book list beside a book file that is
// empty and one the store lacks.
#include "fuzz/WindowSweep.h"
#include "platform/core/Modal.h"
#include "platform/gdi/GuiInit.h"
#include "platform/resources/EmbeddedFiles.h"

#include <stdlib.h>
#include "fuzz/FuzzScratch.h"
#include "store/PmtStore.h"
#include "store/PmtSubFile.h"
#include "store/model/NavObjArray.h"
#include "store/model/NavObjBase.h"

#include <memory>
#include <string>
#include <vector>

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

namespace {

// A course store open for writing, made once, with an empty book file.
CPmtStore* Course()
{
    static std::unique_ptr<CPmtStore> s_store = [] {
        const std::string path = fuzzseeds::ScratchDir() + "/books.qxc";
        auto store = std::make_unique<CPmtStore>();
        if (!store->CreateFile(path.c_str(), 16, 1200, 1024) || !store->Open(path.c_str(), TRUE) ||
            !store->LoadTables())
            return std::unique_ptr<CPmtStore>();
        CPmtSubFile empty(store.get());
        empty.Create("EMPTY.NAV");
        empty.Close();
        return store;
    }();
    return s_store.get();
}

// The input as the book file of a course's list, between names of book
// files that hold no book.
void LoadAsListed(const uint8_t* data, size_t size)
{
    CPmtStore* store = Course();
    if (!store || size > (1u << 19))
        return;
    CPmtSubFile sub(store);
    sub.Delete("FUZZ.NAV");
    if (!sub.Create("FUZZ.NAV"))
        return;
    const int written = size ? sub.Write(data, static_cast<int>(size)) : 0;
    sub.Close();
    if (written != static_cast<int>(size))
        return;
    CNavObjArray course;
    std::vector<CString> missing;
    course.LoadBooks(store, "EMPTY.NAV~FUZZ.NAV~MISSING.NAV", "~", &missing);
    course.GetBookListText();
}

} // namespace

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
    LoadAsListed(data, size);
    return 0;
}
