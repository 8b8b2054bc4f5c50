// Sound and film are played by an engine that lives in a module of its own
// (its libraries are large and most pages play nothing). It is loaded when a
// page first plays a sound, music or a film, or asks for the audio outputs;
// without its module nothing plays, a media device cannot be opened
// (MCIERR_CANNOT_LOAD_DRIVER) and the program goes on.
#pragma once

#include <string>

namespace platform::media {

// True once the engine is loaded in this process.
bool MediaEngineLoaded();
// Makes the engine ready ahead of the first film (a course that holds
// films): it loads on a thread of its own, with its backend's libraries
// and plugins, and the application's thread then sets up its players and
// the audio output the next time it has nothing else to do. Returns at
// once; a film opened meanwhile waits only for what is not done yet. Once
// in a process; nothing without the application.
void PrepareMediaEngine();
// Tests: the module is looked for at this path instead (before the first
// load).
void UseMediaModuleForTesting(const std::string& path);

} // namespace platform::media
