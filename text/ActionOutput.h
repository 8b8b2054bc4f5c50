// CActionOutput: something a function action opened and owns until it stops:
// its popup text window, its wave or MIDI player, its video window. The
// action only needs to close it and to know whether its device still plays;
// the window classes behind it live with the executor and the media players.
#pragma once

#include "platform/core/Types.h"

class CActionOutput {
public:
    virtual ~CActionOutput() = default;

    // Ends playback or display; the owner deletes the object afterwards.
    virtual void Stop() {}
    // FALSE once the device it plays on has closed (the medium ended).
    virtual BOOL IsDeviceOpen() const { return TRUE; }
};
