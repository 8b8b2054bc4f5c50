// Starting other programs. The argument list goes to the program as it
// stands; no shell reads it.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts argv[0] (searched on PATH when it has no slash) with the given
// arguments and does not wait for it; its end is collected in the
// background. 0 or the errno.
int SpawnDetached(const std::vector<std::string>& argv);

} // namespace platform
