#include "platform/net/FtpConnection.h"

#include "platform/net/NetInternal.h"

using platform::net::ApplySessionOptions;
using platform::net::EncodeUrlPath;
using platform::net::Perform;
using platform::net::ThrowCurlError;

struct CFtpConnection::Impl {
    CInternetSession* pSession = nullptr;
    CURL* pCurl = nullptr;
    CURLM* pMulti = nullptr; // keeps the control connection between transfers
    CString strUser;
    CString strPassword;
    const Source* pSource = nullptr;
    const Sink* pSink = nullptr;
    BOOL bStopped = FALSE;
    CString* pLastResponse = nullptr;

    static size_t OnResponse(char* p, size_t size, size_t n, void* pUser)
    {
        auto* self = static_cast<Impl*>(pUser);
        CString strLine(p, static_cast<int>(size * n));
        strLine.TrimRight("\r\n");
        if (!strLine.IsEmpty())
            *self->pLastResponse = strLine;
        return size * n;
    }
    static size_t OnRead(char* p, size_t size, size_t n, void* pUser)
    {
        auto* self = static_cast<Impl*>(pUser);
        const int nGot = (*self->pSource)(p, static_cast<int>(size * n));
        if (nGot < 0) {
            self->bStopped = TRUE;
            return CURL_READFUNC_ABORT;
        }
        return static_cast<size_t>(nGot);
    }
    static size_t OnWrite(char* p, size_t size, size_t n, void* pUser)
    {
        auto* self = static_cast<Impl*>(pUser);
        if (!(*self->pSink)(p, static_cast<int>(size * n))) {
            self->bStopped = TRUE;
            return 0;
        }
        return size * n;
    }
};

namespace {

// A path with a line break could smuggle commands to the server.
void CheckPath(const CString& strPath)
{
    if (strPath.FindOneOf("\r\n") >= 0 || strPath.Find('\0') >= 0)
        ThrowCurlError(CURLE_URL_MALFORMAT, "line break in a path");
}

CString CommandPath(const CString& strPath)
{
    return (!strPath.IsEmpty() && strPath[0] == '/') ? strPath.Mid(1) : strPath;
}

} // namespace

CFtpConnection::CFtpConnection(CInternetSession* pSession, const CString& strServer, const CString& strUser,
                               const CString& strPassword, INTERNET_PORT nPort)
    : m_impl(std::make_unique<Impl>()), m_strServer(strServer), m_nPort(nPort)
{
    m_impl->pSession = pSession;
    m_impl->pCurl = curl_easy_init();
    m_impl->pMulti = curl_multi_init();
    m_impl->strUser = strUser;
    m_impl->strPassword = strPassword;
    m_impl->pLastResponse = &m_strLastResponse;
}

CFtpConnection::~CFtpConnection()
{
    Close();
}

void CFtpConnection::Close()
{
    if (m_impl && m_impl->pMulti) {
        curl_multi_cleanup(m_impl->pMulti);
        m_impl->pMulti = nullptr;
    }
    if (m_impl && m_impl->pCurl) {
        curl_easy_cleanup(m_impl->pCurl);
        m_impl->pCurl = nullptr;
    }
}

CString CFtpConnection::MakeUrl(const CString& strPath) const
{
    CString strHost = m_strServer;
    if (strHost.Find(':') >= 0)
        strHost = "[" + strHost + "]";
    CString strUrl;
    strUrl.Format("ftp://%s:%u/", strHost.GetString(), static_cast<unsigned>(m_nPort));
    return strUrl + EncodeUrlPath(CommandPath(strPath));
}

namespace {

CURL* Prepare(CFtpConnection::Impl* pImpl, const CString& strUrl)
{
    if (pImpl->pCurl == nullptr)
        ThrowCurlError(CURLE_FAILED_INIT);
    CURL* c = pImpl->pCurl;
    curl_easy_reset(c);
    ApplySessionOptions(c, *pImpl->pSession);
    curl_easy_setopt(c, CURLOPT_URL, strUrl.GetString());
    curl_easy_setopt(c, CURLOPT_USERNAME, pImpl->strUser.GetString());
    curl_easy_setopt(c, CURLOPT_PASSWORD, pImpl->strPassword.GetString());
    // TLS whenever the server offers it; plain only with servers that do not.
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &CFtpConnection::Impl::OnResponse);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, pImpl);
    pImpl->bStopped = FALSE;
    return c;
}

} // namespace

void CFtpConnection::Login()
{
    CURL* c = Prepare(m_impl.get(), MakeUrl("/"));
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    const CURLcode rc = Perform(m_impl->pMulti, c);
    if (rc != CURLE_OK)
        ThrowCurlError(rc, m_strLastResponse);
}

LONGLONG CFtpConnection::GetFileSize(const CString& strPath)
{
    CheckPath(strPath);
    CURL* c = Prepare(m_impl.get(), MakeUrl(strPath));
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    if (Perform(m_impl->pMulti, c) != CURLE_OK)
        return -1;
    curl_off_t nLength = -1;
    curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &nLength);
    return static_cast<LONGLONG>(nLength);
}

namespace {

// Sends raw commands on a logged-in connection, without a transfer.
BOOL RunCommands(CFtpConnection::Impl* pImpl, const CString& strUrl, std::initializer_list<CString> commands)
{
    CURL* c = Prepare(pImpl, strUrl);
    curl_slist* pList = nullptr;
    for (const CString& strCommand : commands)
        pList = curl_slist_append(pList, strCommand.GetString());
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c, CURLOPT_QUOTE, pList);
    const CURLcode rc = Perform(pImpl->pMulti, c);
    curl_easy_setopt(c, CURLOPT_QUOTE, nullptr);
    curl_slist_free_all(pList);
    return rc == CURLE_OK;
}

} // namespace

BOOL CFtpConnection::Remove(const CString& strPath)
{
    CheckPath(strPath);
    return RunCommands(m_impl.get(), MakeUrl("/"), {"DELE " + CommandPath(strPath)});
}

BOOL CFtpConnection::Rename(const CString& strFrom, const CString& strTo)
{
    CheckPath(strFrom);
    CheckPath(strTo);
    return RunCommands(m_impl.get(), MakeUrl("/"), {"RNFR " + CommandPath(strFrom), "RNTO " + CommandPath(strTo)});
}

void CFtpConnection::PutFile(const CString& strPath, const Source& source, int nBlock)
{
    CheckPath(strPath);
    CURL* c = Prepare(m_impl.get(), MakeUrl(strPath));
    m_impl->pSource = &source;
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_UPLOAD_BUFFERSIZE, static_cast<long>(nBlock));
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &Impl::OnRead);
    curl_easy_setopt(c, CURLOPT_READDATA, m_impl.get());
    const CURLcode rc = Perform(m_impl->pMulti, c);
    m_impl->pSource = nullptr;
    if (rc != CURLE_OK)
        ThrowCurlError(rc, m_strLastResponse);
}

void CFtpConnection::GetFile(const CString& strPath, const Sink& sink, int nBlock)
{
    CheckPath(strPath);
    CURL* c = Prepare(m_impl.get(), MakeUrl(strPath));
    m_impl->pSink = &sink;
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, static_cast<long>(nBlock));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Impl::OnWrite);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, m_impl.get());
    const CURLcode rc = Perform(m_impl->pMulti, c);
    m_impl->pSink = nullptr;
    if (rc != CURLE_OK)
        ThrowCurlError(rc, m_strLastResponse);
}
