// A local channel to an external monitor program (the diagnostic trace
// viewer). The monitor listens on a Unix-domain datagram socket with a fixed
// name in the user's runtime folder ($XDG_RUNTIME_DIR; without one there is
// no monitor), which must be the user's own and closed to others; each
// message is one datagram: dwData and cbData as little-endian 32-bit words,
// then cbData bytes, the way WM_COPYDATA carries a copy-data record.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

#include <string>

namespace platform {

// The socket path of a monitor name; empty without a runtime folder.
CString LocalMonitorPath(const char* name);
// Tests point the runtime folder elsewhere; an empty folder restores the
// default.
void SetLocalMonitorFolder(const CString& folder);

// Connects to a listening monitor; a handle of 0 or more, or -1 when no
// monitor listens under the name.
int ConnectLocalMonitor(const char* name);
// Sends one message; 1 when the monitor took it, 0 otherwise.
LRESULT SendLocalMonitor(int handle, DWORD dwData, const void* data, DWORD cbData);
void CloseLocalMonitor(int handle);

// The monitor's side, for tools and tests: listens under the name (an old
// socket file of that name is replaced); -1 on failure.
int ListenLocalMonitor(const char* name);
// Waits up to timeoutMs for one message; false when none came.
bool ReceiveLocalMonitor(int handle, DWORD& dwData, std::string& data, int timeoutMs);
// Stops listening and removes the socket file.
void CloseLocalMonitorListener(int handle, const char* name);

} // namespace platform
