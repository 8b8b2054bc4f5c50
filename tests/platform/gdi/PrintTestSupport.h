// Helpers of the printing tests: pages of a PDF file and a scoped modal hook.
#pragma once

#include "platform/core/Modal.h"
#include "tests/support/ScopedModalHook.h"

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace printtest {

// The number of page objects in a PDF file (0 when it cannot be read).
inline int PdfPageCount(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.compare(0, 5, "%PDF-") != 0) return 0;
    static const std::regex page(R"(/Type\s*/Page(?![a-zA-Z]))");
    return static_cast<int>(std::distance(std::sregex_iterator(data.begin(), data.end(), page), std::sregex_iterator()));
}

// TRUE when the file holds the text (a font resource shows that text was drawn).
inline bool FileContains(const std::string& path, const std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return data.find(text) != std::string::npos;
}


} // namespace printtest
