// A picture of part of the screen made from the program's own windows: each
// visible top-level window is rendered where it stands, over the desktop
// colour. Desktops may refuse to let a program read the screen, and the
// pictures the program captures are of its own windows anyway.
#pragma once

#include "platform/core/Rect.h"
#include "platform/core/Types.h"

// A bitmap of the rectangle (screen pixels, clipped to the screen); null for
// an empty rectangle. The caller deletes it.
HBITMAP CaptureOwnWindows(const RECT& rcScreen);
