// What the window layer keeps of drawn pixels, for checks that leaving a
// page gives its windows' pixels back.
#pragma once

namespace platform {
// Window records that still hold a surface's pixels, destroyed windows
// whose widgets Qt has not deleted yet included.
int CountWindowSurfaces();
} // namespace platform
