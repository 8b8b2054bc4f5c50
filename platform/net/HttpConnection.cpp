/*
 * Sends GET requests to one server through an HttpLink from the network module. The constructor
 * fixes the base URL and the login data, and Get joins them with the object, the session's
 * settings and the abort flag as they are at that moment. The caller's check and sink are wrapped
 * for the link, whose answer becomes a status, a BOOL or an exception.
 */
#include "platform/net/HttpConnection.h"

#include "platform/net/NetInternal.h"

using platform::net::HttpLink;

struct CHttpConnection::Impl {
    // Not owned; Get reads its settings, so the session must still exist then.
    CInternetSession* pSession = nullptr;
    std::unique_ptr<HttpLink> pLink; // null when the network module is missing
    std::string strWhyNoLink;
    CString strBase;
    CString strUser;
    CString strPassword;
    const std::atomic<int>* pAbort = nullptr;
};

void CHttpConnection::SetAbortFlag(const std::atomic<int>* pAbort)
{
    // Only the pointer is kept, so the flag must outlive the requests; it is handed over when Get
    // starts.
    m_impl->pAbort = pAbort;
}

CHttpConnection::CHttpConnection(CInternetSession* pSession, const CString& strServer, INTERNET_PORT nPort,
                                 const CString& strUser, const CString& strPassword)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->pSession = pSession;
    // A load failure is only noted here, and the first Get throws it.
    if (const platform::net::NetApi* api = platform::net::LoadNet(&m_impl->strWhyNoLink))
        m_impl->pLink.reset(api->newHttp());
    CString strHost = strServer;
    if (strHost.Find(':') >= 0)
        strHost = "[" + strHost + "]";
    m_impl->strBase.Format("http://%s:%u", strHost.GetString(), static_cast<unsigned>(nPort));
    m_impl->strUser = strUser;
    m_impl->strPassword = strPassword;
}

CHttpConnection::~CHttpConnection()
{
    Close();
}

void CHttpConnection::Close()
{
    if (m_impl)
        m_impl->pLink.reset();
}

BOOL CHttpConnection::Get(const CString& strObject, const HeadersCheck& check, const Sink& sink, DWORD& dwStatus,
                          int nBlock)
{
    // Cleared first, so a Get that throws before an answer does not leave an old status behind.
    dwStatus = 0;
    Impl& m = *m_impl;
    if (!m.pLink)
        throw new CInternetException(platform::net::kCodeFailedInit, CString(m.strWhyNoLink));
    // Blanks and line breaks would split the request line, so the caller must pass the object
    // already encoded.
    if (strObject.FindOneOf("\r\n \t") >= 0)
        platform::net::ThrowNetError(platform::net::kCodeUrlMalformat, strObject.str());
    // Adds the slash if it is missing: "a.txt" becomes "/a.txt", and an empty object becomes "/".
    const CString strUrl = m.strBase + (strObject.IsEmpty() || strObject[0] != '/' ? "/" : "") + strObject;
    const HttpLink::HeadersCheck takeHeaders = [&check](unsigned long status, long long length,
                                                        const std::string& headers) {
        return check(static_cast<DWORD>(status), static_cast<LONGLONG>(length), CString(headers)) != FALSE;
    };
    const HttpLink::Sink take = [&sink](const char* pData, int nLength) { return sink(pData, nLength) != FALSE; };
    platform::net::SessionOptions options = platform::net::OptionsOf(*m.pSession);
    options.abort = m.pAbort;
    const HttpLink::Answer answer = m.pLink->Get(options, strUrl.str(), m.strUser.str(),
                                                 m.strPassword.str(), takeHeaders, take, nBlock);
    // Set before the throw below, so the caller can read it even when the request failed.
    dwStatus = static_cast<DWORD>(answer.status);
    // A transfer ended by the sink is not a network error: it skips the throw and returns FALSE.
    if (!answer.outcome.Ok() && !answer.stopped)
        platform::net::ThrowNetError(answer.outcome.code);
    return answer.outcome.Ok() && answer.accepted;
}
