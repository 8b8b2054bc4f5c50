#include "platform/net/Socket.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

struct CSocket::Tls {
    QSslSocket socket;
};

CSocket::CSocket() = default;

CSocket::~CSocket()
{
    Close();
}

BOOL CSocket::IsConnected() const
{
    return m_fd.load() >= 0;
}

BOOL CSocket::IsEncrypted() const
{
    return m_tls != nullptr && m_tls->socket.isEncrypted();
}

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
    for (addrinfo* p = pList; p != nullptr; p = p->ai_next) {
        const int fd = ::socket(p->ai_family, p->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, p->ai_protocol);
        if (fd < 0) {
            m_strError = std::strerror(errno);
            continue;
        }
        m_fd = fd;
        if (::connect(fd, p->ai_addr, p->ai_addrlen) == 0 || (errno == EINPROGRESS && WaitFor(true) > 0)) {
            int nError = 0;
            socklen_t nLen = sizeof nError;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &nError, &nLen);
            if (nError == 0) {
                const int one = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                ::freeaddrinfo(pList);
                return TRUE;
            }
            m_strError = std::strerror(nError);
        } else if (errno != EINPROGRESS) {
            m_strError = std::strerror(errno);
        }
        ::close(fd);
        m_fd = -1;
    }
    ::freeaddrinfo(pList);
    return FALSE;
}

int CSocket::Send(const void* pData, int nLength)
{
    if (m_fd.load() < 0 || m_bShutDown || nLength < 0)
        return -1;
    if (m_tls) {
        QSslSocket& s = m_tls->socket;
        if (s.write(static_cast<const char*>(pData), nLength) != nLength)
            return -1;
        while (s.bytesToWrite() > 0) {
            if (m_bShutDown || !s.waitForBytesWritten(static_cast<int>(m_nTimeout))) {
                m_strError = CString(s.errorString().toStdString());
                return -1;
            }
        }
        return nLength;
    }
    const char* p = static_cast<const char*>(pData);
    int nDone = 0;
    while (nDone < nLength) {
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
    if (m_fd.load() < 0 || m_bShutDown || nLength <= 0)
        return -1;
    if (m_tls) {
        QSslSocket& s = m_tls->socket;
        if (s.bytesAvailable() == 0 && !s.waitForReadyRead(static_cast<int>(m_nTimeout))) {
            if (s.state() != QAbstractSocket::ConnectedState)
                return 0;
            m_strError = CString(s.errorString().toStdString());
            return -1;
        }
        return static_cast<int>(s.read(static_cast<char*>(pData), nLength));
    }
    for (;;) {
        const ssize_t n = ::recv(m_fd.load(), pData, static_cast<size_t>(nLength), 0);
        if (n >= 0)
            return static_cast<int>(n);
        if (errno == EINTR)
            continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && !m_bShutDown && WaitFor(false) > 0)
            continue;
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
    if (!QSslSocket::supportsSsl()) {
        strError = "This system offers no TLS library.";
        return FALSE;
    }
    m_tls = std::make_unique<Tls>();
    QSslSocket& s = m_tls->socket;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    if (!strExtraCaFile.IsEmpty()) {
        auto extra = QSslCertificate::fromPath(QString::fromLocal8Bit(strExtraCaFile.GetString()));
        auto all = config.caCertificates();
        all += extra;
        config.setCaCertificates(all);
    }
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    s.setSslConfiguration(config);
    s.setPeerVerifyName(QString::fromLocal8Bit(strHost.GetString()));
    // Qt takes the descriptor over and closes it with the socket.
    if (!s.setSocketDescriptor(m_fd.load())) {
        strError = CString(s.errorString().toStdString());
        m_tls.reset();
        return FALSE;
    }
    s.startClientEncryption();
    if (!s.waitForEncrypted(static_cast<int>(m_nTimeout))) {
        CString strWhy(s.errorString().toStdString());
        for (const QSslError& e : s.sslHandshakeErrors())
            strWhy += CString(" " + e.errorString().toStdString());
        strError = strWhy;
        m_strError = strWhy;
        Close();
        return FALSE;
    }
    return TRUE;
}

void CSocket::ShutDown()
{
    m_bShutDown = true;
    const int fd = m_fd.load();
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

void CSocket::Close()
{
    const int fd = m_fd.exchange(-1);
    if (m_tls) {
        m_tls->socket.abort();
        m_tls.reset();
    } else if (fd >= 0) {
        ::close(fd);
    }
}

CString CSocket::GetLocalHostName()
{
    char sz[256] = {};
    if (::gethostname(sz, sizeof sz - 1) != 0 || sz[0] == '\0')
        return "localhost";
    return CString(sz);
}
