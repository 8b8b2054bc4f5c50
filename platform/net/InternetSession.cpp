/*
 * Parses URLs, turns network error codes into text and exceptions, and creates the FTP and HTTP
 * connections of a session. Both connection classes read the session's settings through OptionsOf
 * and raise errors through ThrowNetError. An FTP connection is logged in before it is handed out,
 * while an HTTP connection sends nothing until its first Get. The caller owns the returned
 * connections, which keep a pointer to the session.
 */
#include "platform/net/InternetSession.h"

#include "platform/net/FtpConnection.h"
#include "platform/net/HttpConnection.h"
#include "platform/net/NetInternal.h"

#include <cstring>

namespace {

// Accepts 1 to 65535 in decimal digits only. The limit of five characters keeps n at 99999 or
// below, so it cannot overflow. nPort is written only on success, which lets the caller keep its
// default.
BOOL ReadPort(const CString& strText, INTERNET_PORT& nPort)
{
    if (strText.IsEmpty() || strText.GetLength() > 5)
        return FALSE;
    long n = 0;
    for (int i = 0; i < strText.GetLength(); ++i) {
        if (strText[i] < '0' || strText[i] > '9')
            return FALSE;
        n = n * 10 + (strText[i] - '0');
    }
    if (n <= 0 || n > 65535)
        return FALSE;
    nPort = static_cast<INTERNET_PORT>(n);
    return TRUE;
}

} // namespace

BOOL AfxParseURL(const CString& strUrl, DWORD& dwServiceType, CString& strServer, CString& strObject,
                 INTERNET_PORT& nPort)
{
    dwServiceType = AFX_INET_SERVICE_UNK;
    strServer.Empty();
    strObject.Empty();
    nPort = 0;
    const int nScheme = strUrl.Find("://");
    // Position 0 means an empty scheme, which is refused like a missing one.
    if (nScheme <= 0)
        return FALSE;
    CString strScheme = strUrl.Left(nScheme);
    strScheme.MakeLower();
    if (strScheme == "ftp") {
        dwServiceType = AFX_INET_SERVICE_FTP;
        // The scheme's default port stands unless ReadPort replaces it below.
        nPort = INTERNET_DEFAULT_FTP_PORT;
    } else if (strScheme == "http") {
        dwServiceType = AFX_INET_SERVICE_HTTP;
        nPort = INTERNET_DEFAULT_HTTP_PORT;
    } else if (strScheme == "https") {
        dwServiceType = AFX_INET_SERVICE_HTTPS;
        nPort = 443;
    } else {
        return FALSE;
    }
    const CString strRest = strUrl.Mid(nScheme + 3);
    if (strRest.FindOneOf("\r\n \t") >= 0)
        return FALSE;
    // The host part is cut off before '@' and ':' are looked for, so those characters in the path
    // do no harm to the split.
    int nSlash = strRest.Find('/');
    CString strAuthority = nSlash < 0 ? strRest : strRest.Left(nSlash);
    strObject = nSlash < 0 ? CString("/") : strRest.Mid(nSlash);
    // User data is dropped, not returned. The last '@' counts, so "user:p@ss@host" still gives
    // "host".
    const int nAt = strAuthority.ReverseFind('@');
    if (nAt >= 0)
        strAuthority = strAuthority.Mid(nAt + 1);
    // An IPv6 address contains colons, so its brackets mark where it ends: "[::1]:2121" gives
    // "::1" and 2121. The brackets are not stored; the connections add them again when they build
    // a URL.
    if (!strAuthority.IsEmpty() && strAuthority[0] == '[') {
        const int nClose = strAuthority.Find(']');
        if (nClose < 0)
            return FALSE;
        strServer = strAuthority.Mid(1, nClose - 1);
        const CString strAfter = strAuthority.Mid(nClose + 1);
        // After the bracket only a port may follow; "[::1]x" and "[::1]:" are refused.
        if (!strAfter.IsEmpty() && (strAfter[0] != ':' || !ReadPort(strAfter.Mid(1), nPort)))
            return FALSE;
    } else {
        const int nColon = strAuthority.Find(':');
        strServer = nColon < 0 ? strAuthority : strAuthority.Left(nColon);
        if (nColon >= 0 && !ReadPort(strAuthority.Mid(nColon + 1), nPort))
            return FALSE;
    }
    return !strServer.IsEmpty();
}

BOOL CInternetException::GetErrorMessage(char* pszError, UINT nMaxError) const
{
    if (pszError == nullptr || nMaxError == 0)
        return FALSE;
    // nMaxError includes the terminator, so longer text is cut: a buffer of 8 receives "timed o"
    // from "timed out".
    const size_t n = std::min<size_t>(static_cast<size_t>(m_strText.GetLength()), nMaxError - 1);
    std::memcpy(pszError, m_strText.GetString(), n);
    pszError[n] = '\0';
    // An empty text still gives a terminated empty string, but returns FALSE.
    return !m_strText.IsEmpty();
}

CString GetInternetErrorText(DWORD dwError)
{
    std::string why;
    const platform::net::NetApi* api = platform::net::LoadNet(&why);
    // Without the network module there is no table of texts, so the reason it failed to load is
    // given instead.
    return CString(api != nullptr ? api->errorText(dwError) : why).Left(255);
}

namespace platform::net {

// Fills only what the session knows; the abort flag, and for FTP the TLS demand, are added by the
// connection.
SessionOptions OptionsOf(const CInternetSession& session)
{
    SessionOptions options;
    options.agent = session.GetAgent().str();
    options.proxy = session.GetProxy().str();
    options.timeoutMs = session.GetTimeout();
    return options;
}

void ThrowNetError(unsigned long code, const std::string& detail)
{
    CString strText = GetInternetErrorText(static_cast<DWORD>(code));
    if (!detail.empty())
        strText += CString(": ") + CString(detail);
    // Thrown as a pointer, in the MFC manner: handlers must catch CInternetException* and take
    // over the object.
    throw new CInternetException(static_cast<DWORD>(code), strText);
}

} // namespace platform::net

// The network module is loaded by the first connection, not by the session:
// a session that is made and never used costs nothing.
CInternetSession::CInternetSession(const CString& strAgent, const CString& strProxy)
    : m_strAgent(strAgent), m_strProxy(strProxy)
{
}

CInternetSession::~CInternetSession() = default;

CFtpConnection* CInternetSession::GetFtpConnection(const CString& strServer, const CString& strUserName,
                                                   const CString& strPassword, INTERNET_PORT nPort,
                                                   const FtpConnectOptions& options)
{
    auto* pConnection = new CFtpConnection(this, strServer, strUserName, strPassword,
                                           nPort != 0 ? nPort : INTERNET_DEFAULT_FTP_PORT, options);
    // Nobody else has the pointer yet, so a failed login must delete the connection here. The bare
    // throw passes on the same exception object.
    try {
        pConnection->Login();
    } catch (...) {
        delete pConnection;
        throw;
    }
    return pConnection;
}

CHttpConnection* CInternetSession::GetHttpConnection(const CString& strServer, INTERNET_PORT nPort,
                                                     const CString& strUserName, const CString& strPassword)
{
    // Only an empty name is caught here; an unreachable server shows up in Get.
    if (strServer.IsEmpty())
        platform::net::ThrowNetError(platform::net::kCodeUrlMalformat);
    return new CHttpConnection(this, strServer, nPort != 0 ? nPort : INTERNET_DEFAULT_HTTP_PORT, strUserName,
                               strPassword);
}
