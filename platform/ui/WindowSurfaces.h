// What the window layer keeps of drawn pixels, for checks that leaving a
// page gives its windows' pixels back.
#pragma once

#include "platform/core/Types.h"

namespace platform {
// Window records that still hold a surface's pixels, destroyed windows
// whose widgets Qt has not deleted yet included.
int CountWindowSurfaces();
// The pixels the surface of a window holds (0 for one without a surface or
// a handle that is no window), and the most any live window holds.
long long WindowSurfacePixels(HWND hWnd);
long long LargestWindowSurfacePixels();
} // namespace platform
