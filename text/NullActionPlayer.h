// CNullActionPlayer: the player an action gets when the program has none for
// the medium. Opening it tells the user that the medium cannot be played and
// fails, so the action reports the failure instead of pretending to play.
#pragma once

#include "text/ActionPlayer.h"

class CNullActionPlayer : public CActionPlayer {
public:
    explicit CNullActionPlayer(ActionPlayerKind kind) : m_kind(kind) {}

    BOOL Open(const CString& strPath) override;
    BOOL Play() override { return FALSE; }
    BOOL IsDeviceOpen() const override { return FALSE; }

    // "Audio", "MIDI music" or "Video".
    static CString KindName(ActionPlayerKind kind);

private:
    ActionPlayerKind m_kind;
};
