// The template library's files, as a library folder shared by other
// authors holds them: any bytes as a group's description file "GROUP.DAT"
// and its cache "CACHE.DAT" (the group is loaded, which reads both and
// writes the cache again, and the cache it wrote is read back), and as the
// library's own cache of every group (loaded, saved and loaded again).
// Seeds: a group's cache and the library's cache as the program writes
// them, and a group file written by hand.
#include "exchange/TemplateCollection.h"
#include "exchange/TemplateGroupFile.h"
#include "fuzz/FuzzScratch.h"
#include "platform/core/Modal.h"
#include "platform/core/StringList.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteSeeds(const std::string& root)
{
    if (!std::getenv("BREVAL_SEED_OUT"))
        return;
    CStringList names;
    CStringList thumbnails;
    CStringList files;
    names.AddTail("Titelseite");
    thumbnails.AddTail("TITEL.BMP");
    files.AddTail("TITEL.KXF");
    names.AddTail("Frage mit Bild");
    thumbnails.AddTail("FRAGE.BMP");
    files.AddTail("FRAGE.KXF");
    CTemplateGroupFile group;
    group.SetGroupName("\xDC" "bungen");
    group.SetFolderName("UEBUNGEN");
    group.AddTemplate("Titelseite", "TITEL.BMP", "TITEL.KXF");
    group.AddTemplate("Frage mit Bild", "FRAGE.BMP", "FRAGE.KXF");
    const std::string groupCache = root + "/seed-group-cache";
    if (group.WriteCache(CString(groupCache.c_str()))) {
        const std::string bytes = ReadAll(groupCache);
        fuzzseeds::WriteSeed("group-cache", bytes.data(), bytes.size());
    }
    CTemplateCollection library;
    library.AddGroup("\xDC" "bungen", "Zwei Vorlagen\r\nf\xFCr Fragen", "UEBUNGEN", &names, &thumbnails, &files);
    library.AddGroup("Leer", "", "LEER", nullptr, nullptr, nullptr);
    const std::string libraryCache = root + "/seed-library-cache";
    if (library.SaveCache(libraryCache.c_str())) {
        const std::string bytes = ReadAll(libraryCache);
        fuzzseeds::WriteSeed("library-cache", bytes.data(), bytes.size());
    }
    const std::string groupFile = "\xDC" "bungen\nVorlagen f\xFCr Fragen\nmit Bildern\n";
    fuzzseeds::WriteSeed("group-file", groupFile.data(), groupFile.size());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    platform::SetModalHook([](platform::ModalStep&) -> std::optional<int> { return IDOK; });
    WriteSeeds(fuzzseeds::ScratchDir());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    static const std::string s_root = [] {
        const std::string root = fuzzseeds::ScratchDir() + "/library";
        std::filesystem::create_directories(root + "/GROUP");
        return root;
    }();
    fuzzseeds::WriteScratchFile(data, size, "library/GROUP/GROUP.DAT");
    fuzzseeds::WriteScratchFile(data, size, "library/GROUP/CACHE.DAT");
    {
        CTemplateGroupFile group;
        group.Load(CString(s_root.c_str()), "GROUP", FALSE);
        CTemplateGroupFile again;
        again.ReadCache(CString((s_root + "/GROUP/CACHE.DAT").c_str()));
    }
    const std::string cache = fuzzseeds::WriteScratchFile(data, size, "library/CACHE.DAT");
    CTemplateCollection library;
    library.LoadCache(cache.c_str());
    const std::string saved = s_root + "/SAVED.DAT";
    if (library.SaveCache(saved.c_str())) {
        CTemplateCollection again;
        again.LoadCache(saved.c_str());
    }
    return 0;
}
