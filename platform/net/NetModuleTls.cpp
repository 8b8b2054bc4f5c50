// The network module's TLS link: Qt Network's TLS socket over a connected
// descriptor.
#include "platform/net/NetModuleCurl.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

namespace platform::net {

namespace {

std::string Text(const QString& s)
{
    return s.toStdString();
}

// Works through Qt's blocking waitFor calls, so it needs no event loop. Start comes first; Send
// and Receive then use the encrypted socket.
class QtTlsLink final : public TlsLink {
public:
    bool Start(int fd, const std::string& host, const std::string& extraCaFile, unsigned timeoutMs,
               std::string& error) override
    {
        if (!QSslSocket::supportsSsl()) {
            error = "This system offers no TLS library.";
            return false;
        }
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        if (!extraCaFile.empty()) {
            auto extra = QSslCertificate::fromPath(QString::fromLocal8Bit(extraCaFile.c_str()));
            auto all = config.caCertificates();
            // The extra authorities join the system's and do not replace them.
            all += extra;
            config.setCaCertificates(all);
        }
        // With this mode a certificate that fails its check fails the handshake, since no code
        // here tells Qt to ignore errors.
        config.setPeerVerifyMode(QSslSocket::VerifyPeer);
        m_socket.setSslConfiguration(config);
        // The socket adopts a descriptor and never connects by name itself, so the name to check
        // has to be given before the handshake.
        m_socket.setPeerVerifyName(QString::fromLocal8Bit(host.c_str()));
        // Qt takes the descriptor over and closes it with the socket.
        if (!m_socket.setSocketDescriptor(fd)) {
            error = Text(m_socket.errorString());
            return false;
        }
        // Set before the handshake, so that after a failed one the caller still learns that the
        // descriptor now belongs to the link.
        m_holds = true;
        m_socket.startClientEncryption();
        if (!m_socket.waitForEncrypted(static_cast<int>(timeoutMs))) {
            std::string why = Text(m_socket.errorString());
            // The general error comes first, then the reason for each certificate problem.
            for (const QSslError& e : m_socket.sslHandshakeErrors())
                why += " " + Text(e.errorString());
            error = why;
            return false;
        }
        return true;
    }

    bool HoldsDescriptor() const override { return m_holds; }
    bool IsEncrypted() const override { return m_socket.isEncrypted(); }

    int Send(const char* pData, int nLength, unsigned timeoutMs, const std::atomic<bool>& shutDown,
             std::string& error) override
    {
        if (m_socket.write(pData, nLength) != nLength)
            return -1;
        // write only queues the bytes; this loop pushes them out. The time-out applies to each
        // wait, not to the whole block, and shutDown is looked at between waits.
        while (m_socket.bytesToWrite() > 0) {
            if (shutDown || !m_socket.waitForBytesWritten(static_cast<int>(timeoutMs))) {
                error = Text(m_socket.errorString());
                return -1;
            }
        }
        return nLength;
    }

    int Receive(char* pData, int nLength, unsigned timeoutMs, std::string& error) override
    {
        // Bytes already decrypted are returned without waiting, as the peer may send nothing more.
        // A call can therefore give fewer than nLength.
        if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(static_cast<int>(timeoutMs))) {
            // After a failed wait, a socket that is no longer connected counts as closed by the
            // peer; one still connected has timed out or failed.
            if (m_socket.state() != QAbstractSocket::ConnectedState)
                return 0;
            error = Text(m_socket.errorString());
            return -1;
        }
        return static_cast<int>(m_socket.read(pData, nLength));
    }

    // Closes at once and drops bytes not yet sent.
    void Abort() override { m_socket.abort(); }

private:
    QSslSocket m_socket;
    bool m_holds = false;
};

} // namespace

TlsLink* NewTlsLink()
{
    return new QtTlsLink;
}

} // namespace platform::net
