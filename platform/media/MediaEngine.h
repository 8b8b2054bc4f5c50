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
// Tests: the module is looked for at this path instead (before the first
// load).
void UseMediaModuleForTesting(const std::string& path);

} // namespace platform::media
