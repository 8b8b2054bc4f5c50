#include "platform/net/SocketApi.h"

#include "platform/ui/MessageLoop.h"

#include <QSocketNotifier>

#include <arpa/inet.h>
#include <map>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::net {

namespace {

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

int ConnectTcp(const CString& strHost, UINT nPort, ConnectError& error)
{
    error = ConnectError::None;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(nPort));
    if (!strHost.IsEmpty() && strHost[0] >= '0' && strHost[0] <= '9') {
        if (::inet_pton(AF_INET, strHost.GetString(), &addr.sin_addr) != 1) {
            error = ConnectError::Lookup;
            return INVALID_SOCKET_HANDLE;
        }
    } else {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* pList = nullptr;
        if (::getaddrinfo(strHost.GetString(), nullptr, &hints, &pList) != 0 || pList == nullptr) {
            error = ConnectError::Lookup;
            return INVALID_SOCKET_HANDLE;
        }
        addr.sin_addr = reinterpret_cast<sockaddr_in*>(pList->ai_addr)->sin_addr;
        ::freeaddrinfo(pList);
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = ConnectError::NoSocket;
        return INVALID_SOCKET_HANDLE;
    }
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        error = ConnectError::Connect;
        return INVALID_SOCKET_HANDLE;
    }
    return fd;
}

void CloseSocket(int nHandle)
{
    if (nHandle < 0)
        return;
    Watches().erase(nHandle);
    ::close(nHandle);
}

int SendSocket(int nHandle, const void* pData, int nLength)
{
    return static_cast<int>(::send(nHandle, pData, static_cast<size_t>(nLength), MSG_NOSIGNAL));
}

int ReceiveSocket(int nHandle, void* pData, int nLength)
{
    return static_cast<int>(::recv(nHandle, pData, static_cast<size_t>(nLength), 0));
}

BOOL ShutDownSocket(int nHandle)
{
    return ::shutdown(nHandle, SHUT_RDWR) == 0;
}

BOOL SelectSocketEvents(int nHandle, HWND hWnd, UINT nMessage, long lEvents)
{
    if (nHandle < 0)
        return FALSE;
    Watch& w = Watches()[nHandle];
    w.read.reset();
    w.write.reset();
    if (lEvents & (FD_READ | FD_CLOSE)) {
        w.read = std::make_unique<QSocketNotifier>(nHandle, QSocketNotifier::Read);
        QObject::connect(w.read.get(), &QSocketNotifier::activated, [nHandle, hWnd, nMessage, lEvents] {
            // A readable socket with nothing to read has been closed.
            char c;
            const bool bClosed = ::recv(nHandle, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
            const long lEvent = bClosed ? FD_CLOSE : FD_READ;
            if (lEvents & lEvent)
                ::PostMessage(hWnd, nMessage, static_cast<WPARAM>(nHandle), static_cast<LPARAM>(lEvent));
            if (bClosed)
                Watches()[nHandle].read->setEnabled(false);
        });
    }
    if (lEvents & FD_WRITE) {
        w.write = std::make_unique<QSocketNotifier>(nHandle, QSocketNotifier::Write);
        QObject::connect(w.write.get(), &QSocketNotifier::activated, [nHandle, hWnd, nMessage] {
            ::PostMessage(hWnd, nMessage, static_cast<WPARAM>(nHandle), static_cast<LPARAM>(FD_WRITE));
            Watches()[nHandle].write->setEnabled(false);
        });
    }
    return TRUE;
}

} // namespace platform::net
