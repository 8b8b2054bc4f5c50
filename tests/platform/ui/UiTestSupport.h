// Helpers of the window-layer tests: the application object and pumping
// the event loop until a condition holds (with a generous cap, no timing).
#pragma once

#include "platform/ui/GuiApplication.h"
#include "platform/ui/MessageLoop.h"
#include "tests/support/BusyMachine.h"

#include <chrono>
#include <functional>
#include <thread>

namespace uitest {

inline void EnsureApp()
{
    platform::EnsureGuiApplication();
}

// Rounds of a millisecond or more; more of them on a busy machine.
inline bool PumpUntil(const std::function<bool()>& done, int maxRounds = 5000)
{
    maxRounds = testsupport::RoomForABusyMachine(maxRounds);
    for (int i = 0; i < maxRounds; ++i) {
        AfxPumpPendingMessages();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

inline void PumpRounds(int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        AfxPumpPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace uitest
