// The book file's records as a damaged course holds them: any bytes as the
// content of a ".NAV" file whose records all carry their true CRC, so that
// every record the reader takes reaches the book, damaged entries included
// (an entry of another version than 0 or of a size no walk passes, which
// the book mends and tells of once). The book is walked, written back,
// and what it wrote is read again.
//
// The input is the book file itself; before it is read, each record that
// reads whole from the front gets the CRC of its contents.
// Seeds: a book of three pages in two chapters as the book writes it, the
// same with its first entry of another version and of size 0, and books
// whose page count passes the pages their entries hold.
#include "fuzz/FuzzScratch.h"
#include "fuzz/TrueCrcs.h"
#include "fuzz/WindowSweep.h"
#include "platform/core/Modal.h"
#include "platform/gdi/GuiInit.h"
#include "platform/resources/EmbeddedFiles.h"
#include "store/DataChunk.h"
#include "store/LittleEndian.h"
#include "store/model/NavObjBase.h"

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

// The font set-up of the windowing library (made once, for the first
// dialog) keeps its memory to the end of the process on purpose.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

namespace {

std::string Bytes(CNavObjBase& book)
{
    book.SerializeChunk(1);
    int size = 0;
    std::unique_ptr<BYTE[]> block(book.GetRecord().GetHandle(&size));
    return block ? std::string(reinterpret_cast<const char*>(block.get()), static_cast<size_t>(size)) : std::string();
}

void WriteSeeds()
{
    if (!std::getenv("BREVAL_SEED_OUT"))
        return;
    CNavObjBase book(nullptr, 1);
    book.SetFileName("SEED.NAV");
    book.AddPage("Willkommen", "Erstes Kapitel", TRUE, FALSE);
    book.AddPage("Zweite Seite", "Erstes Kapitel", FALSE, FALSE);
    book.AddPage("\xDC" "bungen", "Zweites Kapitel", TRUE, TRUE);
    const std::string plain = Bytes(book);
    if (plain.size() < DC_HEADER_SIZE + 16)
        return;
    fuzzseeds::WriteSeed("book", plain.data(), plain.size());
    // The first entry of the record of another version, and of size 0.
    std::string damaged = plain;
    damaged[DC_HEADER_SIZE + 4] = 1;
    damaged = fuzzrecords::WithTrueCrcs(damaged);
    fuzzseeds::WriteSeed("damaged_entry", damaged.data(), damaged.size());
    std::string sizeZero = plain;
    PutLE32(reinterpret_cast<BYTE*>(sizeZero.data()) + DC_HEADER_SIZE + 12, 0);
    sizeZero = fuzzrecords::WithTrueCrcs(sizeZero);
    fuzzseeds::WriteSeed("size_zero_entry", sizeZero.data(), sizeZero.size());
    // A page count past the pages the entries hold, and a book record with
    // no page entries at all.
    for (const auto& [name, count] : {std::pair<const char*, int>{"count_past_entries", 7}, {"count_no_entries", 2}}) {
        CNavObjBase other(nullptr, 1);
        other.SetFileName("SEED.NAV");
        if (count == 7) {
            other.AddPage("Eins", "Kapitel", TRUE, FALSE);
            other.AddPage("Zwei", "Kapitel", FALSE, FALSE);
        }
        other.SerializeChunk(1);
        other.GetRecord().SetInt(DC_NAV_NEW_PAGE_ID, count);
        other.GetRecord().UpdateCRC(TRUE);
        int n = 0;
        std::unique_ptr<BYTE[]> block(other.GetRecord().GetHandle(&n));
        if (block)
            fuzzseeds::WriteSeed(name, block.get(), static_cast<size_t>(n));
    }
}

void Walk(CNavObjBase& book)
{
    for (int i = book.GetFirstPage(0); i != -1; i = book.GetNextPage(0)) {
        book.SetCurrentPage(i);
        book.GetPageFileName(i);
        book.GetPageName(i);
        book.GetChapterName(i);
        book.GetChapterPageCount(i);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A damaged book shows the hex dump of its record: the dialog is made
    // from the program's resources in an (off-screen) application, and the
    // hook answers it.
    RegisterEmbeddedResources();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::EnsureGuiApplication();
    platform::SetModalHook(
        [](platform::ModalStep& step) -> std::optional<int> { return platform::DefaultMessageBoxAnswer(step.type); });
    WriteSeeds();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzseeds::DeleteWindowsAfterInput sweep;
    if (size > (1u << 18))
        return 0;
    const std::string input = fuzzrecords::WithTrueCrcs(std::string(reinterpret_cast<const char*>(data), size));
    CNavObjBase book(nullptr, 1);
    book.SetFileName("FUZZ.NAV");
    book.LoadFromBuffer(reinterpret_cast<const BYTE*>(input.data()), static_cast<int>(input.size()));
    Walk(book);
    // What the book writes reads back.
    const std::string written = Bytes(book);
    CNavObjBase again(nullptr, 1);
    again.SetFileName("FUZZ.NAV");
    again.LoadFromBuffer(reinterpret_cast<const BYTE*>(written.data()), static_cast<int>(written.size()));
    Walk(again);
    return 0;
}
