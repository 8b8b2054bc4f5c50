// Running the program's events (posted messages, timers, media callbacks)
// until something has happened, or for a while.
#pragma once

#include "platform/ui/MessageLoop.h"
#include "tests/support/BusyMachine.h"

#include <chrono>
#include <thread>

namespace testsupport {

// Runs the events as they come (posted messages through the program's
// own pre-translation, as its loop runs them) until done(), or for ms
// milliseconds.
template <typename Done>
bool RunUntilOrFor(Done done, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < end) {
        AfxPumpPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

// Until done(), or until a time that holds for ms at ordinary load is up
// (longer on a busy machine).
template <typename Done>
bool RunUntil(Done done, int ms = 5000)
{
    return RunUntilOrFor(done, RoomForABusyMachine(ms));
}

inline void RunFor(int ms)
{
    RunUntilOrFor([] { return false; }, ms);
}

} // namespace testsupport
