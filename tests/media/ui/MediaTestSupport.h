// Helpers of the media player tests: the fixtures, the silent output, an
// owner window that counts the media-stopped notifications, and running the
// program's events until something has happened.
#pragma once

#include "platform/media/AudioOut.h"
#include "platform/ui/Wnd.h"
#include "tests/support/RunEvents.h"

#include <string>

namespace mediatest {

inline std::string Fixture(const char* name)
{
    return std::string(MEDIA_TEST_DATA) + "/" + name;
}

// Plays on the silent output for the life of the object, whatever audio
// the machine has.
class SilentAudio {
public:
    SilentAudio() { platform::UseSilentAudioForTesting(true); }
    ~SilentAudio() { platform::UseSilentAudioForTesting(false); }
};

using testsupport::RunFor;
using testsupport::RunUntil;

// A top-level window that counts message 953.
class OwnerWnd : public CWnd {
public:
    OwnerWnd() { CreateEx(0, nullptr, "Owner", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr); }
    ~OwnerWnd() override { DestroyWindow(); }
    int stopped = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == 953) {
            ++stopped;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

} // namespace mediatest
