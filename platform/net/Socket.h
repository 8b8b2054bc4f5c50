// CSocket: one blocking TCP client connection with bounded waits. Every
// connect, read and write gives up after the time-out (milliseconds), so a
// peer that never answers cannot hang the calling thread. A connection can
// be turned into TLS in place (after a STARTTLS exchange, say); the peer's
// certificate is then checked against the system's authorities and an
// optional extra authority file, and its name against the host.
//
// The object belongs to the thread that uses it; only ShutDown may be
// called from another thread, to wake a blocked call.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

#include <atomic>
#include <memory>

class CSocket {
public:
    CSocket();
    virtual ~CSocket();
    CSocket(const CSocket&) = delete;
    CSocket& operator=(const CSocket&) = delete;

    // Kept for the callers' shape: nothing to do before Connect.
    BOOL Create() { return TRUE; }
    // Resolves the host and connects to the first address that answers.
    BOOL Connect(const CString& strHost, UINT nPort);
    BOOL IsConnected() const;
    // Sends all bytes; the count, or -1 on failure or time-out.
    int Send(const void* pData, int nLength);
    // One read of at most nLength bytes: the count, 0 when the peer closed,
    // -1 on failure or time-out.
    int Receive(void* pData, int nLength);
    // TLS over the open connection; FALSE with the reason in strError.
    BOOL StartClientTls(const CString& strHost, const CString& strExtraCaFile, CString& strError);
    BOOL IsEncrypted() const;
    void Close();
    // Thread-safe: makes a blocked Receive or Send of the owner fail at once.
    void ShutDown();

    void SetTimeout(UINT nMilliseconds) { m_nTimeout = nMilliseconds; }
    UINT GetTimeout() const { return m_nTimeout; }
    CString GetLastErrorText() const { return m_strError; }

    // The name of this machine, for greetings.
    static CString GetLocalHostName();

private:
    struct Tls;
    int WaitFor(bool bWrite);

    std::atomic<int> m_fd{-1};
    std::atomic<bool> m_bShutDown{false};
    UINT m_nTimeout = 60000;
    CString m_strError;
    std::unique_ptr<Tls> m_tls;
};
