/*
 * Runs FTP operations over one FtpLink obtained from the network module. The constructor only
 * prepares the link, and Login makes the first contact. An operation on a path checks it, gets the
 * link, builds fresh options and a URL, and passes the result to Finish, which records the
 * server's answer. Transfers and the login throw when they fail, while Remove and Rename report
 * the outcome as a BOOL.
 */
#include "platform/net/FtpConnection.h"

#include "platform/core/Codepage.h"
#include "platform/net/NetInternal.h"

using platform::net::FtpLink;
using platform::net::OptionsOf;
using platform::net::Outcome;
using platform::net::ThrowNetError;

struct CFtpConnection::Impl {
    // Not owned; its settings are read at each operation, so the session must outlive the
    // connection's use.
    CInternetSession* pSession = nullptr;
    std::unique_ptr<FtpLink> pLink; // null when the network module is missing
    std::string strWhyNoLink;
    FtpConnectOptions options;
};

namespace {

// A path with a line break could smuggle commands to the server.
void CheckPath(const CString& strPath)
{
    // Line breaks end an FTP command, so the methods that take a path call this before they build
    // a command or URL from it.
    if (strPath.FindOneOf("\r\n") >= 0 || strPath.Find('\0') >= 0)
        ThrowNetError(platform::net::kCodeUrlMalformat, "line break in a path");
}

// The name as the server gets it: UTF-8 by the name rule, as servers name
// their files today, so a name uploaded is the name a listing shows.
CString CommandPath(const CString& strPath)
{
    // Drops one leading slash, which makes the path relative to the login folder: "/a/b.txt"
    // becomes "a/b.txt", and "//a" keeps one slash.
    const CString strName = (!strPath.IsEmpty() && strPath[0] == '/') ? strPath.Mid(1) : strPath;
    return CString(platform::ToUtf8(strName.str()));
}

// Percent-encodes a URL path, keeping its slashes.
CString EncodeUrlPath(const CString& strPath)
{
    static const char* const kHex = "0123456789ABCDEF";
    CString strOut;
    for (int i = 0; i < strPath.GetLength(); ++i) {
        // The unsigned cast keeps bytes above 127 from becoming negative, which would break the
        // table index below. Byte 0xC3 gives digits 12 and 3, so "%C3"; a space gives "%20".
        const unsigned char c = static_cast<unsigned char>(strPath[i]);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            strOut += static_cast<char>(c);
        } else {
            strOut += '%';
            strOut += kHex[c >> 4];
            strOut += kHex[c & 15];
        }
    }
    return strOut;
}

// The session's settings with the connection's own.
platform::net::SessionOptions Options(const CFtpConnection::Impl& impl)
{
    // Built anew for each operation, so a changed session timeout applies from the next one.
    platform::net::SessionOptions options = OptionsOf(*impl.pSession);
    options.requireTls = impl.options.bRequireTls != FALSE;
    options.abort = impl.options.pAbort;
    return options;
}

// The one way to the link for all operations. It is null after Close too, so a closed connection
// throws here instead of being dereferenced.
FtpLink& Link(CFtpConnection::Impl& impl)
{
    if (!impl.pLink)
        throw new CInternetException(platform::net::kCodeFailedInit, CString(impl.strWhyNoLink));
    return *impl.pLink;
}

} // namespace

CFtpConnection::CFtpConnection(CInternetSession* pSession, const CString& strServer, const CString& strUser,
                               const CString& strPassword, INTERNET_PORT nPort, const FtpConnectOptions& options)
    : m_impl(std::make_unique<Impl>()), m_strServer(strServer), m_nPort(nPort)
{
    m_impl->pSession = pSession;
    m_impl->options = options;
    // A module that fails to load does not throw here; the reason is kept and Link throws it on
    // first use.
    if (const platform::net::NetApi* api = platform::net::LoadNet(&m_impl->strWhyNoLink))
        m_impl->pLink.reset(api->newFtp(strUser.str(), strPassword.str()));
}

CFtpConnection::~CFtpConnection()
{
    Close();
}

void CFtpConnection::Close()
{
    if (m_impl)
        m_impl->pLink.reset();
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

// Keeps the server's last answer and throws when the step failed.
void Finish(const Outcome& outcome, const FtpLink& link, CString& strLastResponse)
{
    // Stored before the throw, so the error text includes the answer and GetLastResponse still has
    // it afterwards. An empty answer leaves the earlier one in place.
    const std::string response = link.LastResponse();
    if (!response.empty())
        strLastResponse = CString(response);
    if (!outcome.Ok())
        ThrowNetError(outcome.code, strLastResponse.str());
}

} // namespace

void CFtpConnection::Login()
{
    FtpLink& link = Link(*m_impl);
    Finish(link.Touch(Options(*m_impl), MakeUrl("/").str()), link, m_strLastResponse);
}

LONGLONG CFtpConnection::GetFileSize(const CString& strPath)
{
    CheckPath(strPath);
    FtpLink& link = Link(*m_impl);
    const long long nSize = link.FileSize(Options(*m_impl), MakeUrl(strPath).str());
    // Records the answer only; a missing file is reported through the size of -1.
    Finish(Outcome(), link, m_strLastResponse);
    return static_cast<LONGLONG>(nSize);
}

BOOL CFtpConnection::Remove(const CString& strPath)
{
    CheckPath(strPath);
    FtpLink& link = Link(*m_impl);
    // The command carries the plain name, while the URL, which is percent-encoded, only names the
    // login folder.
    const Outcome outcome =
        link.Commands(Options(*m_impl), MakeUrl("/").str(), {("DELE " + CommandPath(strPath)).str()});
    // The command's own outcome is not passed on here but returned, so a refused deletion gives
    // FALSE.
    Finish(Outcome(), link, m_strLastResponse);
    return outcome.Ok();
}

BOOL CFtpConnection::Rename(const CString& strFrom, const CString& strTo)
{
    CheckPath(strFrom);
    CheckPath(strTo);
    FtpLink& link = Link(*m_impl);
    // Both commands go in one call, because the server takes RNTO only directly after RNFR: "RNFR
    // a.txt", then "RNTO b.txt".
    const Outcome outcome = link.Commands(Options(*m_impl), MakeUrl("/").str(),
                                          {("RNFR " + CommandPath(strFrom)).str(), ("RNTO " + CommandPath(strTo)).str()});
    Finish(Outcome(), link, m_strLastResponse);
    return outcome.Ok();
}

void CFtpConnection::PutFile(const CString& strPath, const Source& source, int nBlock)
{
    CheckPath(strPath);
    FtpLink& link = Link(*m_impl);
    Finish(link.Put(Options(*m_impl), MakeUrl(strPath).str(), source, nBlock), link, m_strLastResponse);
}

void CFtpConnection::GetFile(const CString& strPath, const Sink& sink, int nBlock)
{
    CheckPath(strPath);
    FtpLink& link = Link(*m_impl);
    // Turns the BOOL answer into the bool the link expects. It refers to the caller's sink and
    // lives only for this call.
    const FtpLink::Sink take = [&sink](const char* pData, int nLength) { return sink(pData, nLength) != FALSE; };
    Finish(link.Get(Options(*m_impl), MakeUrl(strPath).str(), take, nBlock), link, m_strLastResponse);
}
