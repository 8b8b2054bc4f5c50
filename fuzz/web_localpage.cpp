// The document made of a page of this computer: whatever the page's bytes,
// the document starts with the byte-order mark of UTF-8, the program's own
// document type (or none) and the policy, and the rest is UTF-8.
#include "platform/web/LocalPageDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

bool IsUtf8(std::string_view s)
{
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size())
            return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

// The pages other programs wrote, copied into the seed folder when the fuzz
// script asks for seeds.
void SeedFromFixtures()
{
    const char* out = std::getenv("BREVAL_SEED_OUT");
    if (!out)
        return;
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(WEB_FIXTURES, ec))
        if (entry.path().extension() == ".html")
            fs::copy_file(entry.path(), fs::path(out) / entry.path().filename(), fs::copy_options::overwrite_existing,
                          ec);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool seeded = (SeedFromFixtures(), true);
    (void)seeded;
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    const std::string document = platform::web::LocalPageDocument(page);
    const std::string meta =
        std::string("<meta http-equiv=\"Content-Security-Policy\" content=\"") + platform::web::kLocalPagePolicy + "\">";
    std::string_view rest(document);
    if (rest.substr(0, 3) != "\xEF\xBB\xBF")
        std::abort();
    rest.remove_prefix(3);
    if (rest.substr(0, 9) == "<!DOCTYPE") {
        const size_t end = rest.find('>');
        if (end == std::string_view::npos || rest.substr(0, end).find('<', 1) != std::string_view::npos)
            std::abort();
        rest.remove_prefix(end + 1);
    }
    if (rest.substr(0, meta.size()) != meta || !IsUtf8(rest))
        std::abort();
    return 0;
}
