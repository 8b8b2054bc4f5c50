// An interchange file read into the open course (File > Import into the
// course): any bytes as the file, read by the template reader in course
// mode into a page store of its own, through a course host that cannot
// make a page from some page on, or finds some page not whole after it was
// written (its media could not all come in), as on a full disk.
//
// Once a page could not be made or stored, the reader asks for no further
// page: each page after it is read only to be named, and the pages not
// stored or left out are told in the file's order, each once.
//
// Which page fails comes from the input's length, so that one input always
// takes the same road. Seeds: a course of three pages as the record dump
// writes them, plain and signed as the program signs its files.
#include "exchange/TemplateFileParser.h"
#include "exchange/TextCourseParser.h"
#include "fuzz/StoreSeeds.h"
#include "platform/core/Modal.h"
#include "store/DataChunk.h"
#include "store/PmtStore.h"
#include "store/SignedFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class FuzzHost : public CImportPageHost {
public:
    FuzzHost(int nCreateFailsAt, int nBuiltFailsAt) : m_nCreateFailsAt(nCreateFailsAt), m_nBuiltFailsAt(nBuiltFailsAt)
    {
    }
    BOOL CreateNewPage(CString& strPageFile) override
    {
        if (m_bStopped) {
            std::fprintf(stderr, "a page was asked for after the reader had stopped storing pages\n");
            std::abort();
        }
        ++m_nAsked;
        if (m_nAsked >= m_nCreateFailsAt) {
            m_bStopped = true;
            return FALSE;
        }
        strPageFile.Format("%08d.PG", m_nAsked);
        return TRUE;
    }
    BOOL PageBuilt(const CString&) override
    {
        return ++m_nBuilt != m_nBuiltFailsAt;
    }
    void PageNotStored(int nPage, const CString&) override
    {
        // The page built last is taken out again: it was counted as built.
        m_bStopped = true;
        Number(nPage);
    }
    void PageLeftOut(int nPage, const CString&) override
    {
        if (!m_bStopped) {
            std::fprintf(stderr, "page %d was left out while pages were still stored\n", nPage);
            std::abort();
        }
        Number(nPage);
    }

private:
    // Pages are told of in the file's order, each once.
    void Number(int nPage)
    {
        if (nPage <= m_nLastTold) {
            std::fprintf(stderr, "page %d was told of after page %d\n", nPage, m_nLastTold);
            std::abort();
        }
        m_nLastTold = nPage;
    }

    const int m_nCreateFailsAt;
    const int m_nBuiltFailsAt;
    int m_nAsked = 0;
    int m_nBuilt = 0;
    int m_nLastTold = 0;
    bool m_bStopped = false;
};

void WriteSeeds()
{
    const char* dir = std::getenv("BREVAL_SEED_OUT");
    if (!dir)
        return;
    CDataChunk image;
    image.SetName("IMAGE");
    image.SetInt(0, 12);
    image.SetString(25, "C:\\ART\\PIC.BMP");
    std::string course = "OBJECT:COURSE\n{\n  OBJECT:BOOK\n  {\n";
    const char* names[] = {"Eins", "Zwei", "Drei"};
    for (const char* name : names)
        course += std::string("    OBJECT:PAGE\n    {\n      PAGE_NAME = \"") + name + "\";\n" + fuzzseeds::RecordText(image) + "    };\n";
    course += "  };\n};\n";
    fuzzseeds::WriteSeed("course.kxf", course.data(), course.size());
    const std::string signedPath = std::string(dir) + "/course-signed.kxf";
    CSignedFile file;
    if (file.OpenSigned(signedPath.c_str(), CFile::modeCreate, nullptr, 0x5A, CTemplateFileParser::kSignature))
        file.Write(course.data(), static_cast<UINT>(course.size()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    platform::SetModalHook([](platform::ModalStep&) -> std::optional<int> { return IDOK; });
    WriteSeeds();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    static const std::string s_store = fuzzseeds::ScratchDir() + "/course.qxc";
    const std::string input = fuzzseeds::WriteScratchFile(data, size, "import.kxf");
    std::remove(s_store.c_str());
    CPmtStore store;
    if (!store.CreateFile(s_store.c_str(), 64, 256, 512) || !store.Open(s_store.c_str(), TRUE) ||
        !store.LoadTables())
        return 0;
    // The first page that cannot be made, and the page found not whole
    // after it was written: each 1 to 5.
    FuzzHost host(1 + static_cast<int>(size % 5), 1 + static_cast<int>((size / 5) % 5));
    CTemplateFileParser parser;
    parser.SetHost(&host);
    int nLine = 0;
    parser.ParseFileIntoCourse(input.c_str(), &nLine, &store);
    store.Close();
    return 0;
}
