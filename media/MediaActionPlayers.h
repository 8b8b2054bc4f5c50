// The players function actions play media through: wave files on the wave
// player, MIDI files on the MIDI player, films in a free video window of the
// view. The program installs them into the action services at start-up.
#pragma once

#include "text/ActionPlayer.h"

#include <memory>

// The player of the kind for an action.
std::unique_ptr<CActionPlayer> MakeMediaActionPlayer(ActionPlayerKind kind, const ActionPlayerContext& context);
// The modal Audio Playback dialog for a wave file; FALSE when not shown.
BOOL PlayAudioWithControls(const CString& strFile, const ActionPlayerContext& context);
// TRUE while a MIDI file is open on the sequencer.
BOOL IsMidiSequencerOpen();
