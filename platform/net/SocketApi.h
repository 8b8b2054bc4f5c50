// The plain socket calls for code that talks to a server itself: a connect
// that says which step failed and gives up after a time-out, thin wrappers
// of the other socket calls (IPv4 addresses and ports in network byte
// order, as the socket interface has them), and socket events turned into
// window messages.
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

// An IPv4 address and port, both in network byte order.
struct SocketAddress {
    DWORD nAddress = 0;
    WORD nPort = 0;
};

// Options for SetSocketOption.
enum class SocketOption { ReuseAddress, KeepAlive, Broadcast, ReceiveBuffer, SendBuffer, NoDelay };

// How long ConnectTcp waits for a peer by default.
constexpr UINT DEFAULT_CONNECT_TIMEOUT = 30000;

// Reads a dotted IPv4 address when the host starts with a digit, else looks
// the name up; then connects, giving up after nTimeoutMs. The handle (a
// blocking socket), or -1 with the step that failed.
int ConnectTcp(const CString& strHost, UINT nPort, ConnectError& error,
               UINT nTimeoutMs = DEFAULT_CONNECT_TIMEOUT);
// A new socket: a stream (TCP) or a datagram (UDP) one; -1 on failure.
int CreateSocket(BOOL bStream);
// Connects a socket made by CreateSocket, giving up after nTimeoutMs.
BOOL ConnectSocket(int nHandle, const SocketAddress& address, UINT nTimeoutMs = DEFAULT_CONNECT_TIMEOUT);
// The next waiting connection of a listening socket (its peer's address in
// pPeer when given); -1 on failure.
int AcceptSocket(int nHandle, SocketAddress* pPeer);
BOOL BindSocket(int nHandle, const SocketAddress& address);
BOOL ListenSocket(int nHandle, int nBacklog);
// The address a socket is bound to (the port the system chose for port 0).
BOOL GetSocketName(int nHandle, SocketAddress& address);
// Waits until the socket can be read (bRead) or written (bWrite), at most
// nTimeoutMs: 1 ready, 0 time-out, -1 failure.
int SelectSocket(int nHandle, BOOL bRead, BOOL bWrite, UINT nTimeoutMs);
int SendSocketTo(int nHandle, const void* pData, int nLength, const SocketAddress& to);
// The sender's address in pFrom when given.
int ReceiveSocketFrom(int nHandle, void* pData, int nLength, SocketAddress* pFrom);
BOOL SetSocketOption(int nHandle, SocketOption option, int nValue);
WORD HostToNetwork16(WORD n);
WORD NetworkToHost16(WORD n);
DWORD HostToNetwork32(DWORD n);
DWORD NetworkToHost32(DWORD n);
// A dotted address ("10.0.0.1") as a number; FALSE for other text.
BOOL DottedToAddress(const CString& strDotted, DWORD& nAddress);
CString AddressToDotted(DWORD nAddress);
// The first IPv4 address of a host name; FALSE when it cannot be found.
BOOL LookUpHost(const CString& strName, DWORD& nAddress);
CString GetLocalHostName();
void CloseSocket(int nHandle);
int SendSocket(int nHandle, const void* pData, int nLength);
int ReceiveSocket(int nHandle, void* pData, int nLength);
BOOL ShutDownSocket(int nHandle);
// Posts nMessage (wParam the handle, lParam the event) to hWnd whenever one
// of the events happens; 0 events stop the reports. FALSE without a socket.
BOOL SelectSocketEvents(int nHandle, HWND hWnd, UINT nMessage, long lEvents);

} // namespace platform::net
