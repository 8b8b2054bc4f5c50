// The page file loader: any bytes as a page file, in the plain form, wrapped
// in a well-formed compressed form, or as a compressed form whose lengths the
// input gives. Every walk runs (LoadPage's three, CollectQuestions,
// GetReferencedFiles), then the page is saved and loaded again.
//
// The first input byte chooses the form: 0 plain, 1 compressed with true
// lengths, 2 compressed with the lengths taken from the next 8 bytes.
#include "fuzz/PageFuzz.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace pagefuzz;

namespace {

void WriteSeeds(const char* dir, Setup& s)
{
    const std::string plain = SeedPage(s);
    if (plain.empty())
        return;
    const std::string packed = Compress(plain);
    WriteSeed(dir, "plain_page", std::string(1, '\0') + plain);
    WriteSeed(dir, "compressed_page", std::string(1, '\1') + plain);
    WriteSeed(dir, "lengths_page",
              std::string(1, '\2') + Le32(static_cast<uint32_t>(plain.size())) +
                  Le32(static_cast<uint32_t>(packed.size())) + packed);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup& setup = Prepared(WriteSeeds);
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
