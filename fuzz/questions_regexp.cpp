// The answer checker's regular expressions: the first line of the input is
// compiled as a pattern, the rest is searched and used as a replacement
// template. A search must end within its step budget.
#include "questions/RegExp.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\n');
    const std::string pattern = input.substr(0, cut).c_str();
    const std::string text = cut == std::string::npos ? std::string() : std::string(input.substr(cut + 1).c_str());
    for (int bMatchCase = 0; bMatchCase < 2; ++bMatchCase) {
        CRegExp re;
        re.SetMatchCase(bMatchCase);
        if (re.Compile(pattern.c_str()) == nullptr) {
            if (re.Search(text.c_str()) != -1)
                __builtin_trap(); // an uncompiled pattern finds nothing
            continue;
        }
        const int nHit = re.Search(text.c_str());
        if (nHit >= 0) {
            if (nHit > static_cast<int>(text.size()) || nHit + re.GetMatchLength() > static_cast<int>(text.size()))
                __builtin_trap(); // the hit lies inside the text
            auto replaced = re.BuildReplacement(text.c_str());
            (void)replaced;
        }
    }
    return 0;
}
