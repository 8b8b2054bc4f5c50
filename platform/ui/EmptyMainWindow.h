// Start-up used until the application framework runs the program: shows an
// empty main window with the given title and runs the event loop.
#pragma once

int RunEmptyMainWindow(int argc, char** argv, const char* title);
