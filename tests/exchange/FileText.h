// Whole files as text, for the tests of the template folders.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace exchangetest {

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteAll(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace exchangetest
