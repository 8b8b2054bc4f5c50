/*
 * Copies one file to or from an FTP server on a worker thread. Init stores the login and the local
 * file, then Start parses the URL and opens the local side, so that those failures come back as
 * return codes. From there Transfer runs on the worker, connects, copies in blocks and gives the
 * finished file its real name as the last step. Its failures can only be reported through the
 * error text. The two threads share m_bAbort, the status and the byte counts, and m_bBusy keeps
 * two copies from running at once.
 */
#include "exchange/FtpTransfer.h"

#include "exchange/InternetErrors.h"
#include "platform/net/FtpConnection.h"
#include "platform/profile/Profile.h"
#include "platform/ui/MessageLoop.h"

namespace {
// The library's code for a server that would not switch to TLS.
constexpr DWORD kCodeTlsRefused = 64;
} // namespace

CFtpTransfer::CFtpTransfer()
{
    m_strUserName = "anonymous";
    m_strPassword = GetDefaultPassword();
}

// Stop has to be called here and not left to a base destructor: the worker uses m_localFile and
// m_strRemotePath, which are destroyed before a base destructor runs.
CFtpTransfer::~CFtpTransfer()
{
    Stop();
}

CString CFtpTransfer::GetDefaultPassword()
{
    return platform::GetProfileString("Scoring", "FtpAnonymousPassword", "user@brevalincoursia");
}

// The password comes before the user name here, the reverse of SetUp and of CHttpTransfer::Init;
// both are strings, so a swap compiles unnoticed. A non-empty password is what makes RequiresTls
// ask for TLS.
int CFtpTransfer::Init(HWND hNotify, const CString& strLocalFile, CInternetSession* pSession, UINT nMessage,
                       const CString& strPassword, const CString& strUserName)
{
    SetUp(hNotify, strLocalFile, pSession, nMessage, strUserName, strPassword);
    m_bPasswordGiven = !strPassword.IsEmpty();
    return 1;
}

void CFtpTransfer::FtpTraceException(CInternetException* e)
{
    char sz[256];
    e->GetErrorMessage(sz, sizeof sz);
    AppendError(sz);
}

// The dot counts as an extension only when it is past the first character of the last path part.
// "/pub/course.exe" gives "/pub/course.tmp", while "/pub/.profile" and "/v1.2/course" just get
// ".tmp" added. "a.tmp" would map to itself, so it becomes "a.tmp.tmp"; the temporary name must
// differ from the target.
CString CFtpTransfer::MakeTempName(const CString& strRemotePath)
{
    const int nSlash = strRemotePath.ReverseFind('/');
    const int nDot = strRemotePath.ReverseFind('.');
    CString strTemp = (nDot > nSlash + 1 ? strRemotePath.Left(nDot) : strRemotePath) + ".tmp";
    if (strTemp == strRemotePath)
        strTemp += ".tmp";
    return strTemp;
}

int CFtpTransfer::Start(const CString& strUrl)
{
    if (m_bBusy)
        return 1;
    Reset();
    DWORD dwService = 0;
    if (!AfxParseURL(strUrl, dwService, m_strServer, m_strRemotePath, m_nPort) || dwService != AFX_INET_SERVICE_FTP) {
        AppendError("Error: Can only use URLs beginning with Ftp://");
        return 1;
    }
    if (m_pSession == nullptr)
        return 0;
    if (m_nDirection == 1) {
        if (!OpenDownload())
            return 2;
    } else {
        if (m_localFile.m_hFile != CFile::hFileNull)
            m_localFile.Close();
        if (!m_localFile.Open(m_strLocalFile, CFile::modeRead | CFile::shareDenyWrite))
            return 2;
    }
    StartWorker([this] {
        // The exchange tests and claims the flag in one step. A worker that finds it taken leaves
        // without clearing it, as it belongs to the other one.
        if (m_bBusy.exchange(1))
            return;
        Transfer();
        // Transfer returns from many places, so the file is closed here for all of them, and
        // before m_bBusy is cleared, since a new Start may reopen it.
        if (m_localFile.m_hFile != CFile::hFileNull)
            m_localFile.Close();
        m_bBusy = 0;
    });
    return 0;
}

void CFtpTransfer::Transfer()
{
    m_nStatus = TS_CONNECTING;
    std::unique_ptr<CFtpConnection> connection;
    FtpConnectOptions options;
    options.bRequireTls = RequiresTls();
    options.pAbort = &m_bAbort;
    try {
        connection.reset(m_pSession->GetFtpConnection(m_strServer, m_strUserName, m_strPassword, m_nPort, options));
    } catch (CInternetException* e) {
        // The abort is tested first because a cancelled connection also arrives as an exception,
        // whose own code would mislead the user.
        if (m_bAbort)
            AppendError("The transfer was cancelled.");
        else if (e->m_dwError == kCodeTlsRefused && options.bRequireTls)
            AppendError("The FTP server " + m_strServer +
                        " offers no secure connection (FTPS), so the password was not sent. Plain FTP can be "
                        "allowed for this destination in the course settings.");
        else
            FtpTraceException(e);
        e->Delete();
        return;
    }
    if (m_bAbort) {
        AppendError("The transfer was cancelled.");
        return;
    }
    const BOOL bUpload = m_nDirection == 0;
    if (bUpload) {
        m_nFileSize = static_cast<int>(m_localFile.GetLength());
    } else {
        const LONGLONG nSize = connection->GetFileSize(m_strRemotePath);
        // -1 stands for a size the server did not give; the error handling below reads it as a
        // sign of a missing file.
        m_nFileSize = nSize < 0 ? -1 : static_cast<int>(nSize);
    }
    if (m_bAbort) {
        AppendError("The transfer was cancelled.");
        return;
    }
    const CString strTemp = bUpload ? MakeTempName(m_strRemotePath) : CString();
    // Clears what an earlier broken upload may have left under this name. The result is ignored,
    // as there may be nothing to remove.
    if (bUpload)
        connection->Remove(strTemp);
    m_nStatus = TS_OPENING;
    BOOL bCopied = FALSE;
    try {
        m_nStatus = TS_COPYING;
        m_nBytesDone = 0;
        if (bUpload) {
            // The callback feeds the upload: a count of bytes, 0 at the end of the file, or -1 to
            // break off. Reading at most kBlock at a time keeps the progress moving and the abort
            // flag checked between blocks.
            connection->PutFile(
                strTemp,
                [this](char* pBuffer, int nSize) {
                    if (m_bAbort)
                        return -1;
                    const int nRead =
                        static_cast<int>(m_localFile.Read(pBuffer, static_cast<UINT>(nSize < kBlock ? nSize : kBlock)));
                    m_nBytesDone += nRead;
                    return nRead;
                },
                kBlock);
        } else {
            connection->GetFile(
                m_strRemotePath,
                [this](const char* pData, int nLength) { return WriteDownloaded(pData, nLength); },
                kBlock);
        }
        bCopied = !m_bAbort;
    } catch (CInternetException* e) {
        if (m_bAbort)
            AppendError("The transfer was cancelled.");
        else if (!bUpload && m_nFileSize < 0)
            AppendError(CString("Can't find file: ") + m_strRemotePath);
        else
            AppendError(FormatInternetError(e->m_dwError, "Ftp transfer", connection->GetLastResponse()));
        e->Delete();
    } catch (CException* e) {
        // This handler must follow the one for CInternetException, which derives from CException
        // and would otherwise be caught here. It gets the exceptions thrown by reading
        // m_localFile.
        AppendError("Can't read the local file.");
        e->Delete();
    }
    if (!bCopied)
        return;
    if (bUpload) {
        // The target is replaced only by a complete file; a server that will
        // not rename over an existing file gets the old one removed first.
        if (!connection->Rename(strTemp, m_strRemotePath) &&
            !(connection->Remove(m_strRemotePath) && connection->Rename(strTemp, m_strRemotePath))) {
            AppendError("Can't rename " + strTemp + " to " + m_strRemotePath + ".");
            return;
        }
    } else if (!m_download->Commit()) {
        AppendError("Can't write the local file " + m_strLocalFile + ".");
        return;
    }
    m_bSucceeded = TRUE;
}
