// Running the program's events (posted messages, timers, media callbacks)
// until something has happened, or for a while.
#pragma once

#include "platform/ui/MessageLoop.h"

#include <chrono>
#include <thread>

namespace testsupport {

template <typename Done>
bool RunUntil(Done done, int ms = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < end) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

inline void RunFor(int ms)
{
    RunUntil([] { return false; }, ms);
}

} // namespace testsupport
