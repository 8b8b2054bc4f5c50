// The plain socket calls for code that talks to a TCP server itself: a
// connect that says which step failed, thin send, receive and close calls,
// and socket events turned into window messages.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

namespace platform::net {

constexpr int INVALID_SOCKET_HANDLE = -1;

// Socket events for SelectSocketEvents (the platform's values).
constexpr long FD_READ = 0x01;
constexpr long FD_WRITE = 0x02;
constexpr long FD_CLOSE = 0x20;

enum class ConnectError { None, Lookup, NoSocket, Connect };

// Reads a dotted IPv4 address when the host starts with a digit, else looks
// the name up; a blocking connect. The handle, or -1 with the step that
// failed.
int ConnectTcp(const CString& strHost, UINT nPort, ConnectError& error);
void CloseSocket(int nHandle);
int SendSocket(int nHandle, const void* pData, int nLength);
int ReceiveSocket(int nHandle, void* pData, int nLength);
BOOL ShutDownSocket(int nHandle);
// Posts nMessage (wParam the handle, lParam the event) to hWnd whenever one
// of the events happens; 0 events stop the reports. FALSE without a socket.
BOOL SelectSocketEvents(int nHandle, HWND hWnd, UINT nMessage, long lEvents);

} // namespace platform::net
