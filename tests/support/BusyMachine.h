// Room for a busy machine in the waits of the tests: a test waits for the
// event it checks, and gives up after a time that holds on a machine with
// processors to spare, stretched in proportion to how busy the machine's
// processors are (the threads that want a processor now, or the load
// average over the last minute when higher, which lags behind a machine
// that has just become busy; per processor, up to ten times). A wait that
// ends with its event takes no longer for it.
#pragma once

#include <algorithm>
#include <cstdio>
#include <thread>

namespace testsupport {

inline double MachineBusyness()
{
    // "0.52 0.58 0.59 3/812 12345": the averages, then the threads that
    // run or wait for a processor now (this one among them).
    double load = 0, ignored = 0;
    int running = 0;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf %d", &load, &ignored, &ignored, &running) != 4)
            running = 0;
        std::fclose(f);
    }
    return std::max(load, running - 1.0) / std::max(1u, std::thread::hardware_concurrency());
}

// How long to wait for something that takes up to ms at ordinary load.
inline int RoomForABusyMachine(int ms)
{
    return static_cast<int>(ms * std::clamp(MachineBusyness(), 1.0, 10.0));
}

} // namespace testsupport
