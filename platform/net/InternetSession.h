// The Internet session that FTP and HTTP transfers share, over libcurl: the
// agent name, the proxy and the time-outs every connection of the session
// uses, and the URL parser. Connections are made by the session and belong
// to the one thread that uses them.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

#include <atomic>

class CFtpConnection;
class CHttpConnection;

typedef unsigned short INTERNET_PORT;

constexpr DWORD AFX_INET_SERVICE_UNK = 0;
constexpr DWORD AFX_INET_SERVICE_FTP = 1;
constexpr DWORD AFX_INET_SERVICE_HTTP = 3;
constexpr DWORD AFX_INET_SERVICE_HTTPS = 4;
constexpr INTERNET_PORT INTERNET_DEFAULT_FTP_PORT = 21;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;

// Splits "service://[user[:password]@]server[:port]/object". FALSE for a
// text that is not such a URL (unknown service, no server, bad port).
BOOL AfxParseURL(const CString& strUrl, DWORD& dwServiceType, CString& strServer, CString& strObject,
                 INTERNET_PORT& nPort);

// A failed network step: the library's error code and its text.
class CInternetException {
public:
    CInternetException(DWORD dwError, const CString& strText) : m_dwError(dwError), m_strText(strText) {}
    // Copies the text (at most nMaxError - 1 bytes and a zero) like the
    // framework's exceptions; TRUE when there was one.
    BOOL GetErrorMessage(char* pszError, UINT nMaxError) const;
    void Delete() { delete this; }

    DWORD m_dwError;
    CString m_strText;
};

// The text of a library error code (at most 255 characters).
CString GetInternetErrorText(DWORD dwError);

// What one FTP connection asks beyond the session's settings.
struct FtpConnectOptions {
    // Log in and transfer only over TLS: a server that refuses it fails the
    // connection before the user name and password are sent.
    BOOL bRequireTls = FALSE;
    // The owner's abort flag: once raised, the step in progress (connecting,
    // logging in, copying) fails at once with code 42.
    const std::atomic<int>* pAbort = nullptr;
};

class CInternetSession {
public:
    // strProxy empty: the system's settings (the proxy environment).
    explicit CInternetSession(const CString& strAgent, const CString& strProxy = CString());
    ~CInternetSession();
    CInternetSession(const CInternetSession&) = delete;
    CInternetSession& operator=(const CInternetSession&) = delete;

    // Logs in (TLS when the server offers it); throws CInternetException*
    // when the server cannot be reached or refuses the login.
    CFtpConnection* GetFtpConnection(const CString& strServer, const CString& strUserName, const CString& strPassword,
                                     INTERNET_PORT nPort, const FtpConnectOptions& options = FtpConnectOptions());
    CHttpConnection* GetHttpConnection(const CString& strServer, INTERNET_PORT nPort, const CString& strUserName,
                                       const CString& strPassword);
    void Close() {}

    // A connection or an answer that takes longer than this fails.
    void SetTimeout(UINT nMilliseconds) { m_nTimeout = nMilliseconds; }
    UINT GetTimeout() const { return m_nTimeout; }
    const CString& GetAgent() const { return m_strAgent; }
    const CString& GetProxy() const { return m_strProxy; }

private:
    CString m_strAgent;
    CString m_strProxy;
    UINT m_nTimeout = 30000;
};
