/*
 * A client TCP connection with time-outs that can switch to TLS. The descriptor is non-blocking: a
 * call that would block waits in poll for at most the time-out and then tries again. Once
 * StartClientTls succeeds, sending and receiving go through the network module's link, which also
 * owns the descriptor from then on. ShutDown only ends the traffic, so that waiting calls return,
 * while Close gives the descriptor up.
 */
#include "platform/net/Socket.h"

#include "platform/net/NetInternal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// The TLS side lives in the network module, loaded by the first secured
// connection.
struct CSocket::Tls {
    // Filled before the Tls object is stored in m_tls, so the methods test m_tls alone.
    std::unique_ptr<platform::net::TlsLink> link;
};

CSocket::CSocket() = default;

CSocket::~CSocket()
{
    Close();
}

BOOL CSocket::IsConnected() const
{
    // Tells only that a descriptor is held: it stays true after ShutDown, or after the peer has
    // closed, until Close.
    return m_fd.load() >= 0;
}

BOOL CSocket::IsEncrypted() const
{
    return m_tls != nullptr && m_tls->link->IsEncrypted();
}

// Positive when ready, 0 on time-out, negative on failure, with the text set for the last two. An
// error on the socket also counts as ready; the caller's next call then reports it.
int CSocket::WaitFor(bool bWrite)
{
    pollfd p{};
    p.fd = m_fd.load();
    p.events = static_cast<short>(bWrite ? POLLOUT : POLLIN);
    for (;;) {
        const int n = ::poll(&p, 1, static_cast<int>(m_nTimeout));
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            m_strError = "The connection timed out.";
        else if (n < 0)
            m_strError = std::strerror(errno);
        return n;
    }
}

BOOL CSocket::Connect(const CString& strHost, UINT nPort)
{
    Close();
    // Lets a socket be connected again after ShutDown.
    m_bShutDown = false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* pList = nullptr;
    const std::string port = std::to_string(nPort);
    const int rc = ::getaddrinfo(strHost.GetString(), port.c_str(), &hints, &pList);
    if (rc != 0 || pList == nullptr) {
        m_strError = ::gai_strerror(rc);
        return FALSE;
    }
    // Tries the IPv4 and IPv6 addresses in the resolver's order. Each gets the full time-out:
    // three silent addresses at 10000 ms take about 30 seconds.
    for (addrinfo* p = pList; p != nullptr; p = p->ai_next) {
        const int fd = ::socket(p->ai_family, p->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, p->ai_protocol);
        if (fd < 0) {
            m_strError = std::strerror(errno);
            continue;
        }
        // Has to be set before the wait, because WaitFor polls m_fd.
        m_fd = fd;
        if (::connect(fd, p->ai_addr, p->ai_addrlen) == 0 || (errno == EINPROGRESS && WaitFor(true) > 0)) {
            // A writable socket may also be one whose connection was refused; SO_ERROR tells
            // which.
            int nError = 0;
            socklen_t nLen = sizeof nError;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &nError, &nLen);
            if (nError == 0) {
                // Small blocks go out at once instead of waiting to be joined with later ones.
                const int one = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                ::freeaddrinfo(pList);
                return TRUE;
            }
            m_strError = std::strerror(nError);
        } else if (errno != EINPROGRESS) {
            // After a time-out errno is still EINPROGRESS, and the text set by WaitFor is kept.
            m_strError = std::strerror(errno);
        }
        ::close(fd);
        m_fd = -1;
    }
    ::freeaddrinfo(pList);
    return FALSE;
}

// Sends everything or returns -1, in which case part of the data may already have gone out.
int CSocket::Send(const void* pData, int nLength)
{
    if (m_fd.load() < 0 || m_bShutDown || nLength < 0)
        return -1;
    if (m_tls) {
        std::string error;
        const int n = m_tls->link->Send(static_cast<const char*>(pData), nLength, m_nTimeout, m_bShutDown, error);
        if (!error.empty())
            m_strError = CString(error);
        return n;
    }
    const char* p = static_cast<const char*>(pData);
    int nDone = 0;
    while (nDone < nLength) {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE
        // and by default end the process. If 600 of 1000 bytes are taken, the next round sends 400
        // from offset 600.
        const ssize_t n = ::send(m_fd.load(), p + nDone, static_cast<size_t>(nLength - nDone), MSG_NOSIGNAL);
        if (n > 0) {
            nDone += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !m_bShutDown && WaitFor(true) > 0)
            continue;
        if (n < 0 && errno != EAGAIN)
            m_strError = std::strerror(errno);
        return -1;
    }
    return nDone;
}

int CSocket::Receive(void* pData, int nLength)
{
    // A length of 0 is refused because recv would return 0, which means here that the peer has
    // closed.
    if (m_fd.load() < 0 || m_bShutDown || nLength <= 0)
        return -1;
    if (m_tls) {
        std::string error;
        const int n = m_tls->link->Receive(static_cast<char*>(pData), nLength, m_nTimeout, error);
        if (!error.empty())
            m_strError = CString(error);
        return n;
    }
    for (;;) {
        const ssize_t n = ::recv(m_fd.load(), pData, static_cast<size_t>(nLength), 0);
        if (n >= 0)
            return static_cast<int>(n);
        if (errno == EINTR)
            continue;
        // Goes round again after the wait, since readiness is no promise that recv will find data.
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && !m_bShutDown && WaitFor(false) > 0)
            continue;
        // EAGAIN here follows a time-out, whose text is already set.
        if (errno != EAGAIN)
            m_strError = std::strerror(errno);
        return -1;
    }
}

BOOL CSocket::StartClientTls(const CString& strHost, const CString& strExtraCaFile, CString& strError)
{
    if (m_fd.load() < 0 || m_tls) {
        strError = "No plain connection to secure.";
        return FALSE;
    }
    std::string why;
    const platform::net::NetApi* api = platform::net::LoadNet(&why);
    if (api == nullptr) {
        strError = CString(why);
        m_strError = strError;
        return FALSE;
    }
    auto tls = std::make_unique<Tls>();
    tls->link.reset(api->newTls());
    const int fd = m_fd.load();
    if (!tls->link->Start(fd, strHost.str(), strExtraCaFile.str(), m_nTimeout, why)) {
        strError = CString(why);
        m_strError = strError;
        // Once the link holds the descriptor, closing the link closes it.
        if (tls->link->HoldsDescriptor()) {
            // Stored first so that Close takes the TLS path and the descriptor is closed once, by
            // the link. If the link never took it over, the plain connection stays open.
            m_tls = std::move(tls);
            Close();
        }
        return FALSE;
    }
    m_tls = std::move(tls);
    return TRUE;
}

// Wakes a call waiting in poll on this socket. The descriptor stays open, so its number cannot be
// given to another file while that call still uses it.
void CSocket::ShutDown()
{
    m_bShutDown = true;
    const int fd = m_fd.load();
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

void CSocket::Close()
{
    // The exchange makes a second Close find nothing to do, which Connect and the destructor rely
    // on.
    const int fd = m_fd.exchange(-1);
    if (m_tls) {
        m_tls->link->Abort();
        m_tls.reset();
    } else if (fd >= 0) {
        ::close(fd);
    }
}

CString CSocket::GetLocalHostName()
{
    char sz[256] = {};
    // One byte is held back so that a cut-off name still ends in a zero.
    if (::gethostname(sz, sizeof sz - 1) != 0 || sz[0] == '\0')
        return "localhost";
    return CString(sz);
}
