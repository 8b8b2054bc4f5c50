/*
 * Opens, uses and closes IPv4 sockets, handing plain descriptors to the caller, who must close
 * them. ConnectTcp runs the whole client chain: it resolves the host, creates a stream socket,
 * connects it within the time-out and reports the step that failed. Event reports are the one part
 * that keeps state: SelectSocketEvents stores Qt notifiers in a map keyed by descriptor, and
 * CloseSocket drops that entry before closing. A socket with event reports must therefore be
 * closed through CloseSocket. The map has no lock, and the notifiers need a Qt event loop running
 * in their thread.
 */
#include "platform/net/SocketApi.h"

#include "platform/ui/MessageLoop.h"

#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::net {

namespace {

// The notifiers of one descriptor; a null pointer means that direction is not watched. Erasing the
// entry deletes both and so ends the reports.
struct Watch {
    std::unique_ptr<QSocketNotifier> read;
    std::unique_ptr<QSocketNotifier> write;
};
std::map<int, Watch>& Watches()
{
    static std::map<int, Watch> watches;
    return watches;
}

} // namespace

namespace {

sockaddr_in ToSockAddr(const SocketAddress& address)
{
    // Address and port are already in network byte order, so they are copied without a swap; the
    // braces zero the padding.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = address.nAddress;
    addr.sin_port = address.nPort;
    return addr;
}

SocketAddress FromSockAddr(const sockaddr_in& addr)
{
    return SocketAddress{static_cast<DWORD>(addr.sin_addr.s_addr), static_cast<WORD>(addr.sin_port)};
}

// A non-blocking connect bounded by the time-out; the socket is blocking
// again afterwards.
BOOL ConnectWithin(int fd, const sockaddr_in& addr, UINT nTimeoutMs)
{
    // The flags are kept so that the same value can be put back whether the connect succeeds or
    // fails.
    const int nFlags = ::fcntl(fd, F_GETFL, 0);
    if (nFlags < 0 || ::fcntl(fd, F_SETFL, nFlags | O_NONBLOCK) != 0)
        return FALSE;
    BOOL bOk = FALSE;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
        bOk = TRUE;
    } else if (errno == EINPROGRESS) {
        // The attempt goes on in the background; poll reports the socket as writable once it has
        // ended, well or badly.
        pollfd p{fd, POLLOUT, 0};
        int n;
        do {
            n = ::poll(&p, 1, static_cast<int>(nTimeoutMs));
        } while (n < 0 && errno == EINTR);
        int nError = 0;
        socklen_t nLen = sizeof nError;
        // Writable does not yet mean connected: SO_ERROR holds the outcome. A refused connection
        // gives n = 1 with nError = ECONNREFUSED, so FALSE; a time-out gives n = 0 and the option
        // is not read.
        bOk = n > 0 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &nError, &nLen) == 0 && nError == 0;
    }
    ::fcntl(fd, F_SETFL, nFlags);
    return bOk;
}

} // namespace

int ConnectTcp(const CString& strHost, UINT nPort, ConnectError& error, UINT nTimeoutMs)
{
    error = ConnectError::None;
    SocketAddress address;
    address.nPort = HostToNetwork16(static_cast<WORD>(nPort));
    // Text that starts with a digit never reaches the resolver: "10.0.0" fails at once with
    // Lookup. The time-out covers only the connect below, not the time a name lookup takes.
    if (!strHost.IsEmpty() && strHost[0] >= '0' && strHost[0] <= '9') {
        if (!DottedToAddress(strHost, address.nAddress)) {
            error = ConnectError::Lookup;
            return INVALID_SOCKET_HANDLE;
        }
    } else if (!LookUpHost(strHost, address.nAddress)) {
        error = ConnectError::Lookup;
        return INVALID_SOCKET_HANDLE;
    }
    const int fd = CreateSocket(TRUE);
    if (fd < 0) {
        error = ConnectError::NoSocket;
        return INVALID_SOCKET_HANDLE;
    }
    // No notifier can exist for this new descriptor yet, so a plain close is enough on failure.
    if (!ConnectSocket(fd, address, nTimeoutMs)) {
        ::close(fd);
        error = ConnectError::Connect;
        return INVALID_SOCKET_HANDLE;
    }
    return fd;
}

int CreateSocket(BOOL bStream)
{
    // SOCK_CLOEXEC keeps the descriptor from leaking into programs started with exec.
    const int fd = ::socket(AF_INET, (bStream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
    return fd < 0 ? INVALID_SOCKET_HANDLE : fd;
}

BOOL ConnectSocket(int nHandle, const SocketAddress& address, UINT nTimeoutMs)
{
    return nHandle >= 0 && ConnectWithin(nHandle, ToSockAddr(address), nTimeoutMs);
}

int AcceptSocket(int nHandle, SocketAddress* pPeer)
{
    sockaddr_in addr{};
    socklen_t nLen = sizeof addr;
    int fd;
    do {
        // The close-on-exec flag is not inherited from the listening socket, so it is asked for
        // again. A signal during the wait restarts the call instead of counting as a failure.
        fd = ::accept4(nHandle, reinterpret_cast<sockaddr*>(&addr), &nLen, SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return INVALID_SOCKET_HANDLE;
    if (pPeer != nullptr)
        *pPeer = FromSockAddr(addr);
    return fd;
}

BOOL BindSocket(int nHandle, const SocketAddress& address)
{
    const sockaddr_in addr = ToSockAddr(address);
    return ::bind(nHandle, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
}

BOOL ListenSocket(int nHandle, int nBacklog)
{
    return ::listen(nHandle, nBacklog) == 0;
}

BOOL GetSocketName(int nHandle, SocketAddress& address)
{
    sockaddr_in addr{};
    socklen_t nLen = sizeof addr;
    // Another address family would not fit sockaddr_in, so it is refused and the caller's address
    // stays unchanged.
    if (::getsockname(nHandle, reinterpret_cast<sockaddr*>(&addr), &nLen) != 0 || addr.sin_family != AF_INET)
        return FALSE;
    address = FromSockAddr(addr);
    return TRUE;
}

int SelectSocket(int nHandle, BOOL bRead, BOOL bWrite, UINT nTimeoutMs)
{
    if (nHandle < 0)
        return -1;
    // poll also reports errors and hang-ups that were not asked for. They count as ready, and the
    // next read or write then shows the reason.
    pollfd p{nHandle, static_cast<short>((bRead ? POLLIN : 0) | (bWrite ? POLLOUT : 0)), 0};
    int n;
    do {
        n = ::poll(&p, 1, static_cast<int>(nTimeoutMs));
    } while (n < 0 && errno == EINTR);
    return n < 0 ? -1 : n > 0 ? 1 : 0;
}

int SendSocketTo(int nHandle, const void* pData, int nLength, const SocketAddress& to)
{
    const sockaddr_in addr = ToSockAddr(to);
    // As with send, the result is the byte count or -1 with the reason in errno.
    return static_cast<int>(::sendto(nHandle, pData, static_cast<size_t>(nLength), MSG_NOSIGNAL,
                                     reinterpret_cast<const sockaddr*>(&addr), sizeof addr));
}

int ReceiveSocketFrom(int nHandle, void* pData, int nLength, SocketAddress* pFrom)
{
    sockaddr_in addr{};
    socklen_t nLen = sizeof addr;
    const int n = static_cast<int>(
        ::recvfrom(nHandle, pData, static_cast<size_t>(nLength), 0, reinterpret_cast<sockaddr*>(&addr), &nLen));
    // The sender is filled in only after a successful read; an empty datagram (n = 0) counts as
    // one.
    if (n >= 0 && pFrom != nullptr)
        *pFrom = FromSockAddr(addr);
    return n;
}

BOOL SetSocketOption(int nHandle, SocketOption option, int nValue)
{
    int nLevel = SOL_SOCKET;
    int nName = 0;
    switch (option) {
    case SocketOption::ReuseAddress: nName = SO_REUSEADDR; break;
    case SocketOption::KeepAlive: nName = SO_KEEPALIVE; break;
    case SocketOption::Broadcast: nName = SO_BROADCAST; break;
    case SocketOption::ReceiveBuffer: nName = SO_RCVBUF; break;
    case SocketOption::SendBuffer: nName = SO_SNDBUF; break;
    // The only option here that lives at the TCP level; the others use SOL_SOCKET.
    case SocketOption::NoDelay:
        nLevel = IPPROTO_TCP;
        nName = TCP_NODELAY;
        break;
    }
    return ::setsockopt(nHandle, nLevel, nName, &nValue, sizeof nValue) == 0;
}

WORD HostToNetwork16(WORD n)
{
    // On a little-endian machine port 80 (0x0050) becomes 0x5000; on a big-endian one the value
    // stays as it is.
    return htons(n);
}

WORD NetworkToHost16(WORD n)
{
    return ntohs(n);
}

DWORD HostToNetwork32(DWORD n)
{
    return htonl(n);
}

DWORD NetworkToHost32(DWORD n)
{
    return ntohl(n);
}

BOOL DottedToAddress(const CString& strDotted, DWORD& nAddress)
{
    in_addr a{};
    // inet_pton wants all four decimal parts and returns 1 only then; on FALSE nAddress keeps its
    // old value.
    if (::inet_pton(AF_INET, strDotted.GetString(), &a) != 1)
        return FALSE;
    nAddress = static_cast<DWORD>(a.s_addr);
    return TRUE;
}

CString AddressToDotted(DWORD nAddress)
{
    in_addr a{};
    a.s_addr = nAddress;
    char sz[INET_ADDRSTRLEN] = {};
    return ::inet_ntop(AF_INET, &a, sz, sizeof sz) ? CString(sz) : CString();
}

BOOL LookUpHost(const CString& strName, DWORD& nAddress)
{
    addrinfo hints{};
    // Limiting the answer to AF_INET is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* pList = nullptr;
    if (strName.IsEmpty() || ::getaddrinfo(strName.GetString(), nullptr, &hints, &pList) != 0 || pList == nullptr)
        return FALSE;
    // The address is copied out before the list that holds it is freed.
    nAddress = static_cast<DWORD>(reinterpret_cast<sockaddr_in*>(pList->ai_addr)->sin_addr.s_addr);
    ::freeaddrinfo(pList);
    return TRUE;
}

CString GetLocalHostName()
{
    char sz[256] = {};
    // One byte less than the buffer is offered, so the last zero stays and a cut-off name is still
    // terminated.
    if (::gethostname(sz, sizeof sz - 1) != 0)
        return CString();
    return CString(sz);
}

void CloseSocket(int nHandle)
{
    if (nHandle < 0)
        return;
    // The notifiers must go before the close: the system may give the same number to the next
    // socket, which would then inherit these reports.
    Watches().erase(nHandle);
    ::close(nHandle);
}

int SendSocket(int nHandle, const void* pData, int nLength)
{
    // MSG_NOSIGNAL turns a write to a closed connection into -1 with EPIPE instead of a SIGPIPE
    // that ends the process. The count may be less than nLength; sending the rest is up to the
    // caller.
    return static_cast<int>(::send(nHandle, pData, static_cast<size_t>(nLength), MSG_NOSIGNAL));
}

int ReceiveSocket(int nHandle, void* pData, int nLength)
{
    return static_cast<int>(::recv(nHandle, pData, static_cast<size_t>(nLength), 0));
}

BOOL ShutDownSocket(int nHandle)
{
    // Ends both directions but keeps the descriptor open, so CloseSocket is still needed.
    return ::shutdown(nHandle, SHUT_RDWR) == 0;
}

BOOL SelectSocketEvents(int nHandle, HWND hWnd, UINT nMessage, long lEvents)
{
    if (nHandle < 0)
        return FALSE;
    Watch& w = Watches()[nHandle];
    // Each call replaces the earlier selection, so events from a former call must be named again.
    // With lEvents 0 both stay null and nothing is reported.
    w.read.reset();
    w.write.reset();
    if (lEvents & (FD_READ | FD_CLOSE)) {
        w.read = std::make_unique<QSocketNotifier>(nHandle, QSocketNotifier::Read);
        QObject::connect(w.read.get(), &QSocketNotifier::activated, [nHandle, hWnd, nMessage, lEvents] {
            // A readable socket with nothing to read has been closed.
            char c;
            // MSG_PEEK leaves the byte for the real reader, and MSG_DONTWAIT keeps a blocking
            // socket from stalling the event loop.
            const bool bClosed = ::recv(nHandle, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
            const long lEvent = bClosed ? FD_CLOSE : FD_READ;
            if (lEvents & lEvent)
                ::PostMessage(hWnd, nMessage, static_cast<WPARAM>(nHandle), static_cast<LPARAM>(lEvent));
            // A closed connection stays readable, so the notifier would fire without end if it
            // were left on.
            if (bClosed)
                Watches()[nHandle].read->setEnabled(false);
        });
    }
    if (lEvents & FD_WRITE) {
        w.write = std::make_unique<QSocketNotifier>(nHandle, QSocketNotifier::Write);
        QObject::connect(w.write.get(), &QSocketNotifier::activated, [nHandle, hWnd, nMessage] {
            ::PostMessage(hWnd, nMessage, static_cast<WPARAM>(nHandle), static_cast<LPARAM>(FD_WRITE));
            // An idle socket is nearly always writable, so FD_WRITE is posted once per selection;
            // another SelectSocketEvents call arms it again.
            Watches()[nHandle].write->setEnabled(false);
        });
    }
    return TRUE;
}

} // namespace platform::net
