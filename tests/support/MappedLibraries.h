// Whether a shared library is mapped in this process (for tests of what a
// program loads, and when).
#pragma once

#include <fstream>
#include <string>

namespace testsupport {

// True when a library whose path holds the text is mapped.
inline bool LibraryMapped(const std::string& text)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace testsupport
