// The page file loader: any bytes as a page file, in the plain form, wrapped
// in a well-formed compressed form, or as a compressed form whose lengths the
// input gives. Every walk runs (LoadPage's three, CollectQuestions,
// GetReferencedFiles), then the page is saved and loaded again.
//
// The first input byte chooses the form: 0 plain, 1 compressed with true
// lengths, 2 compressed with the lengths taken from the next 8 bytes.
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

namespace {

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

std::string Le32(uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
    return s;
}

std::string Compress(const std::string& plain)
{
    uLongf n = compressBound(static_cast<uLong>(plain.size()));
    std::string packed(n, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &n, reinterpret_cast<const Bytef*>(plain.data()),
             static_cast<uLong>(plain.size()));
    packed.resize(n);
    return packed;
}

void RunOnce(Setup& s, CPageHost* pHost)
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

void WriteSeeds(const char* dir, Setup& s)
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
        return;
    std::string plain(file.GetLength(), '\0');
    file.Read(plain.data(), static_cast<UINT>(plain.size()));
    file.Close();
    std::string packed = Compress(plain);
    const std::pair<const char*, std::string> seeds[] = {
        {"plain_page", std::string(1, '\0') + plain},
        {"compressed_page", std::string(1, '\1') + plain},
        {"lengths_page", std::string(1, '\2') + Le32(static_cast<uint32_t>(plain.size())) +
                             Le32(static_cast<uint32_t>(packed.size())) + packed},
    };
    for (const auto& [name, bytes] : seeds) {
        std::string path = std::string(dir) + "/" + name;
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static platform::ModalHook quiet = platform::SetModalHook(
        [](platform::ModalStep& step) -> std::optional<int> { return platform::DefaultMessageBoxAnswer(step.type); });
    static Setup setup;
    static bool seeded = [] {
        if (const char* dir = std::getenv("BREVAL_SEED_OUT"))
            WriteSeeds(dir, setup);
        return true;
    }();
    (void)seeded;
    if (size < 1 || size > (1u << 18))
        return 0;
    std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string file;
    switch (data[0] % 3) {
    case 0:
        file = rest;
        break;
    case 1:
        file = "!" + Le32(static_cast<uint32_t>(rest.size())) + Le32(0) + Compress(rest);
        file.replace(5, 4, Le32(static_cast<uint32_t>(file.size() - 9)));
        break;
    default:
        if (rest.size() < 8)
            return 0;
        file = "!" + rest.substr(0, 8) + Compress(rest.substr(8));
        break;
    }
    setup.Write(file);
    RunOnce(setup, &setup.host);
    return 0;
}
