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

// How a program watched for a while ended.
struct ProcessOutcome {
    bool ended = false;  // false: still running when the wait was over
    int exitCode = 0;    // its exit status; 128 + the signal that ended it
    std::string errors;  // the start of what it wrote to its error output
};

// Starts argv as SpawnDetached does and waits up to waitMs for it to end,
// keeping what it writes to its error output meanwhile. A program still
// running then goes on in the background (its output is read and dropped,
// so neither it nor what it started blocks on it). 0 or the errno.
int SpawnAndWatch(const std::vector<std::string>& argv, int waitMs, ProcessOutcome& outcome);

} // namespace platform
