// The text interchange reader fed the same input in blocks of different
// sizes: whole, one character at a time and in pseudo-random pieces must all
// give the same error, line and built records. Seeds are pages written by
// the record dump.
#include "exchange/PageSink.h"
#include "exchange/TextCourseParser.h"
#include "fuzz/StoreSeeds.h"
#include "platform/core/Modal.h"
#include "store/DataChunk.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Page builders keep, instead of writing a page file, what they would write.
class CapturePageSink : public CPageSink {
public:
    CapturePageSink(CCourseBuildSink* pBook, std::string& out) : CPageSink(pBook, CString()), m_out(out) {}
    BOOL Finish(BOOL bStore) override
    {
        m_out += bStore ? "[page " : "[dropped ";
        m_out.append(reinterpret_cast<const char*>(GetRecords().data()), GetRecords().size());
        m_out += "]";
        return TRUE;
    }

private:
    std::string& m_out;
};

// The capture is a base so that it outlives the parser's own destructor,
// which still closes the builders left open.
struct Captured {
    std::string built;
};

class CaptureParser : public Captured, public CTextCourseParser {
public:
    CCourseBuildSink* CreatePageSink(CCourseBuildSink* pBook) override { return new CapturePageSink(pBook, built); }
};

struct Outcome {
    int error;
    int line;
    std::string built;
};

Outcome Read(const uint8_t* data, size_t size, unsigned seed, int mode)
{
    CaptureParser parser;
    const char* p = reinterpret_cast<const char*>(data);
    TextParseError error = TPE_OK;
    size_t at = 0;
    while (at < size && error == TPE_OK) {
        size_t n = size - at;
        if (mode == 1)
            n = 1;
        else if (mode == 2) {
            seed = seed * 1103515245u + 12345u;
            n = std::min(n, static_cast<size_t>(1 + (seed >> 16) % 97));
        }
        error = parser.Feed(p + at, static_cast<int>(n));
        at += n;
    }
    if (error == TPE_OK && size > 0 && p[size - 1] != '\n')
        error = parser.LexChar('\n');
    if (error == TPE_OK && !parser.IsAtStart())
        error = TPE_UNEXPECTED_EOF;
    Outcome outcome {error, parser.GetLine(), std::string()};
    parser.Reset();
    outcome.built = parser.built;
    return outcome;
}

void WriteSeeds(const std::string& dir)
{
    CDataChunk jump;
    jump.SetName("ACTJMP");
    jump.SetInt(14000, 1);
    jump.SetString(14008, "Chapter");
    CDataChunk image;
    image.SetName("IMAGE");
    image.SetInt(0, 12);
    image.SetString(25, "C:\\ART\\PIC.BMP");
    image.SetDouble(200003, 0.7);
    std::vector<BYTE> hot(90);
    for (size_t i = 0; i < hot.size(); ++i)
        hot[i] = static_cast<BYTE>(i * 7);
    image.SetCharArray(10100, static_cast<int>(hot.size()), hot.data());
    image.SetString(30001, "quote \" inside");
    image.SetDataChunk(12400, &jump);
    CDataChunk score;
    score.SetName("SCORE");
    score.SetInt(3, -4);
    score.SetDouble(9, 0.125);
    std::string page = "  OBJECT:BOOK\n    {\n      OBJECT:PAGE\n      {\n          PAGE_NAME = \"One\";\r\n" +
                       fuzzseeds::RecordText(image) + fuzzseeds::RecordText(score) + "      };\n\n  };\n";
    std::string course = "OBJECT:COURSE\n{\n" + page + "};\n";
    const std::pair<const char*, std::string> seeds[] = {{"page.kxf", page}, {"course.kxf", course}};
    for (const auto& seed : seeds) {
        FILE* f = std::fopen((dir + "/" + seed.first).c_str(), "wb");
        if (f) {
            std::fwrite(seed.second.data(), 1, seed.second.size(), f);
            std::fclose(f);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Message boxes of the record code answer at once.
    platform::SetModalHook([](platform::ModalStep&) -> std::optional<int> { return IDOK; });
    if (const char* dir = std::getenv("BREVAL_SEED_OUT"))
        WriteSeeds(dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    unsigned seed = size > 0 ? data[0] : 0;
    Outcome whole = Read(data, size, seed, 0);
    Outcome ones = Read(data, size, seed, 1);
    Outcome pieces = Read(data, size, seed, 2);
    if (whole.error != ones.error || whole.line != ones.line || whole.built != ones.built ||
        whole.error != pieces.error || whole.line != pieces.line || whole.built != pieces.built)
        std::abort();
    return 0;
}
