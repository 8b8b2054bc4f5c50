// The Qt application object behind the window layer, for code outside
// platform/ that must make sure it exists (tests, tools) without naming Qt.
#pragma once

namespace platform {

// Creates the application object once (with the given arguments, or none).
void EnsureGuiApplication(int argc = 0, char** argv = nullptr);
// Runs the application's event loop until PostQuitMessage; its exit code.
int RunGuiEventLoop();
// True while RunGuiEventLoop runs.
bool GuiEventLoopRunning();

} // namespace platform
