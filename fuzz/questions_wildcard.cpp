// The wildcard matcher and the whole answer check: the first line is the
// stored answer, the rest the typed one, in every parsing mode.
#include "questions/AnswerCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\n');
    CString pattern(input.substr(0, cut).c_str());
    CString text(cut == std::string::npos ? "" : input.substr(cut + 1).c_str());
    pattern.MakeUpper();
    text.MakeUpper();
    CAnswerCheck::IsValidWildcardPattern(pattern);
    for (int mode = 0; mode < 3; ++mode)
        CAnswerCheck::MatchAnswer(mode, pattern, text);
    return 0;
}
