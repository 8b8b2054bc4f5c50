// Makes sure a Qt application object exists, so that fonts, images and
// screens work in tools and tests that do not run the program's own
// application (a test calls it once before drawing).
#pragma once

namespace platform {

void EnsureGuiApplication();

// Deletes the windows destroyed so far. Their deletion waits for the event
// loop, which a tool that runs none (a fuzz target, a batch job) never
// enters: such a tool calls this after each piece of work.
void DeleteDestroyedWindows();

} // namespace platform
