// What the page file targets share: a store of their own holding the page
// file, element kinds that keep their records as real kinds do, the walks
// every load runs, and the seeds written by the program's own page writer.
#pragma once

#include "platform/core/Modal.h"
#include "platform/core/Path.h"
#include "platform/core/StringArray.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"
#include "store/model/ElementFactory.h"
#include "store/model/Page.h"
#include "store/model/PageHost.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace pagefuzz {

// An element kind that keeps its record, as real kinds do.
class Element : public CPageElement {
public:
    using CPageElement::CPageElement;
};

struct Setup {
    std::string path;
    CPmtStore store;
    CPageHost host;
    std::vector<std::unique_ptr<CElementKindRegistration>> kinds;

    Setup()
    {
        char folder[MAX_PATH] = {};
        char name[MAX_PATH] = {};
        GetTempPath(MAX_PATH, folder);
        GetTempFileName(folder, "bfz", 0, name);
        path = name;
        std::remove(path.c_str());
        store.CreateFile(path.c_str(), 64, 8192, 512);
        store.Open(path.c_str(), TRUE);
        store.LoadTables();
        for (const char* n : {"IMAGE", "GRADIENT", "VIDEO", "FCNBT", "SCORE", "EXPLORER", "WEBMEDIA", "MC", "TF",
                              "TERTEXT"}) {
            PageElementKind kind;
            kind.strRecordName = n;
            kind.create = [](const PageElementContext& c) -> std::unique_ptr<CPageElement> {
                return std::make_unique<Element>(c.bBackground ? "BKGIMG" : "");
            };
            kinds.push_back(std::make_unique<CElementKindRegistration>(kind));
        }
    }
    ~Setup()
    {
        store.Close();
        std::remove(path.c_str());
    }

    void Write(const std::string& bytes)
    {
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        if (file.OpenFile(&store, "FUZZ.PG", CFile::modeCreate | CFile::modeWrite)) {
            if (!bytes.empty())
                file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
            file.Close();
        }
    }
};

inline std::string Le32(uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
    return s;
}

inline std::string Compress(const std::string& plain)
{
    uLongf n = compressBound(static_cast<uLong>(plain.size()));
    std::string packed(n, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &n, reinterpret_cast<const Bytef*>(plain.data()),
             static_cast<uLong>(plain.size()));
    packed.resize(n);
    return packed;
}

inline void RunOnce(Setup& s, CPageHost* pHost)
{
    CGuidValue guid;
    {
        CPage page(pHost, nullptr, guid, "FUZZ.PG", &s.store, 1);
        page.LoadPage();
        page.GetIndexText();
        page.ArrangeZOrder();
        page.RealizePalettes();
        page.SavePage();
    }
    CPage again(pHost, nullptr, guid, "FUZZ.PG", &s.store, 1);
    again.LoadPage();
    again.CollectQuestions(nullptr);
    std::unique_ptr<CStringArray> files(again.GetReferencedFiles());
}

// The page the program writes with one element of each common kind, in
// the plain form (empty when it cannot be read back).
inline std::string SeedPage(Setup& s)
{
    CGuidValue guid;
    CPage page(&s.host, nullptr, guid, "FUZZ.PG", &s.store, 1);
    page.SetPageName("Seed");
    page.InsertImage(FALSE, "a.png", TRUE, 2);
    page.InsertMultipleChoiceQuestion(FALSE);
    page.InsertEditor(FALSE, 10, 10, 100, 50, TRUE);
    page.InsertFunctionButton(FALSE, 1, FALSE);
    page.InsertGradientBackground(FALSE);
    page.SavePage();
    CAppFile file;
    file.SetMode(APPFILE_SUBFILE);
    if (!file.OpenFile(&s.store, "FUZZ.PG", CFile::modeRead))
        return {};
    std::string plain(file.GetLength(), '\0');
    file.Read(plain.data(), static_cast<UINT>(plain.size()));
    file.Close();
    return plain;
}

inline void WriteSeed(const char* dir, const char* name, const std::string& bytes)
{
    std::string path = std::string(dir) + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// The store of the run, made once, message boxes answered as their
// defaults; at the first call, writeSeeds writes the target's seeds into
// the folder the fuzz script names (BREVAL_SEED_OUT).
inline Setup& Prepared(void (*writeSeeds)(const char* dir, Setup& s))
{
    static platform::ModalHook quiet = platform::SetModalHook(
        [](platform::ModalStep& step) -> std::optional<int> { return platform::DefaultMessageBoxAnswer(step.type); });
    static Setup setup;
    static bool seeded = [&] {
        if (const char* dir = std::getenv("BREVAL_SEED_OUT"))
            writeSeeds(dir, setup);
        return true;
    }();
    (void)seeded;
    return setup;
}

} // namespace pagefuzz
