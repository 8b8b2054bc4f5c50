// Room for a busy machine in the waits of the tests: a test waits for the
// event it checks, and gives up after a time that holds on a machine with
// processors to spare, stretched in proportion to how busy the machine's
// processors are (its load average over the last minute, per processor; up
// to ten times). A wait that ends with its event takes no longer for it.
#pragma once

#include <algorithm>
#include <cstdio>
#include <thread>

namespace testsupport {

inline double MachineBusyness()
{
    double load = 0;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = 0;
        std::fclose(f);
    }
    return load / std::max(1u, std::thread::hardware_concurrency());
}

// How long to wait for something that takes up to ms at ordinary load.
inline int RoomForABusyMachine(int ms)
{
    return static_cast<int>(ms * std::clamp(MachineBusyness(), 1.0, 10.0));
}

} // namespace testsupport
