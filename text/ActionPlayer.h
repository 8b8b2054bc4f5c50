// CActionPlayer: a medium a function action plays (a wave file, a MIDI
// file, a video in a window of the view). The media players implement it;
// the action only opens, plays and stops it.
#pragma once

#include "platform/core/String.h"
#include "text/ActionOutput.h"

class CPageHost;
class CPmtStore;
class CWnd;

// Which player an action asks for.
enum class ActionPlayerKind { Wave, Midi, Video };

// Where the player lives: the view it shows in, the window it reports the
// end of playback to (the action's owner), the course store media come from.
struct ActionPlayerContext {
    CPageHost* pView = nullptr;
    CWnd* pParentWnd = nullptr;
    CPmtStore* pStore = nullptr;
};

class CActionPlayer : public CActionOutput {
public:
    // Opens the file (a name inside the course or a disk path); FALSE, after
    // telling the user why, when it cannot be played.
    virtual BOOL Open(const CString& strPath) = 0;
    virtual BOOL Play() = 0;
};
