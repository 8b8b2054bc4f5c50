#include "platform/net/HttpConnection.h"

#include "platform/net/NetInternal.h"

using platform::net::ApplySessionOptions;
using platform::net::ThrowCurlError;

struct CHttpConnection::Impl {
    CInternetSession* pSession = nullptr;
    CURL* pCurl = nullptr;
    CString strBase;
    CString strUser;
    CString strPassword;
    // Per request.
    CString strHeaders;
    const HeadersCheck* pCheck = nullptr;
    const Sink* pSink = nullptr;
    BOOL bChecked = FALSE;
    BOOL bAccepted = FALSE;
    BOOL bStopped = FALSE;
    DWORD dwStatus = 0;

    BOOL Check()
    {
        if (bChecked)
            return bAccepted;
        bChecked = TRUE;
        long nCode = 0;
        curl_easy_getinfo(pCurl, CURLINFO_RESPONSE_CODE, &nCode);
        dwStatus = static_cast<DWORD>(nCode);
        curl_off_t nLength = -1;
        curl_easy_getinfo(pCurl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &nLength);
        bAccepted = (*pCheck)(dwStatus, static_cast<LONGLONG>(nLength), strHeaders);
        return bAccepted;
    }
    static size_t OnHeader(char* p, size_t size, size_t n, void* pUser)
    {
        auto* self = static_cast<Impl*>(pUser);
        // A new status line (after a 1xx answer) starts the headers again.
        if (size * n >= 5 && std::string_view(p, 5) == "HTTP/")
            self->strHeaders.Empty();
        self->strHeaders.Append(p, static_cast<int>(size * n));
        return size * n;
    }
    static size_t OnWrite(char* p, size_t size, size_t n, void* pUser)
    {
        auto* self = static_cast<Impl*>(pUser);
        if (!self->Check() || !(*self->pSink)(p, static_cast<int>(size * n))) {
            self->bStopped = TRUE;
            return 0;
        }
        return size * n;
    }
};

CHttpConnection::CHttpConnection(CInternetSession* pSession, const CString& strServer, INTERNET_PORT nPort,
                                 const CString& strUser, const CString& strPassword)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->pSession = pSession;
    m_impl->pCurl = curl_easy_init();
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
    if (m_impl && m_impl->pCurl) {
        curl_easy_cleanup(m_impl->pCurl);
        m_impl->pCurl = nullptr;
    }
}

BOOL CHttpConnection::Get(const CString& strObject, const HeadersCheck& check, const Sink& sink, DWORD& dwStatus,
                          int nBlock)
{
    dwStatus = 0;
    Impl& m = *m_impl;
    if (m.pCurl == nullptr)
        ThrowCurlError(CURLE_FAILED_INIT);
    if (strObject.FindOneOf("\r\n \t") >= 0)
        ThrowCurlError(CURLE_URL_MALFORMAT, strObject);
    CURL* c = m.pCurl;
    curl_easy_reset(c);
    ApplySessionOptions(c, *m.pSession);
    const CString strUrl = m.strBase + (strObject.IsEmpty() || strObject[0] != '/' ? "/" : "") + strObject;
    curl_easy_setopt(c, CURLOPT_URL, strUrl.GetString());
    if (!m.strUser.IsEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, m.strUser.GetString());
        curl_easy_setopt(c, CURLOPT_PASSWORD, m.strPassword.GetString());
    }
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, static_cast<long>(nBlock));
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &m);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Impl::OnWrite);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &m);
    m.strHeaders.Empty();
    m.pCheck = &check;
    m.pSink = &sink;
    m.bChecked = FALSE;
    m.bAccepted = FALSE;
    m.bStopped = FALSE;
    m.dwStatus = 0;
    const CURLcode rc = curl_easy_perform(c);
    BOOL bResult = FALSE;
    if (rc == CURLE_OK)
        bResult = m.Check(); // an empty body never reached the sink
    dwStatus = m.dwStatus;
    m.pCheck = nullptr;
    m.pSink = nullptr;
    if (rc != CURLE_OK && !m.bStopped)
        ThrowCurlError(rc);
    return bResult;
}
