// Reading an open file to its end, in pieces. Here in full, without a
// library to link, for the platform's modules too (they load on their own
// and reach none of the program's code).
#pragma once

#include <cerrno>
#include <cstddef>
#include <unistd.h>

namespace platform {

// Reads the file from where it stands to its end, handing each piece read
// to take(const char*, size_t); false when a read fails (what came before
// it was handed).
template <typename Take>
bool ReadToEnd(int fd, Take&& take)
{
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        take(static_cast<const char*>(buf), static_cast<size_t>(n));
    }
}

} // namespace platform
