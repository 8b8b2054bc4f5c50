/*
 * Downloads one file over HTTP on a worker thread. Start parses the URL and opens the download,
 * then hands over to Transfer, which connects and lets the connection call back twice over: once
 * with the answer's status and length, then with the data. CheckHttpStatus decides in the first
 * callback whether any data is taken. The local file gets the new content only at Commit, after a
 * complete answer, so the earlier failures just leave an error text.
 */
#include "exchange/HttpTransfer.h"

#include "exchange/InternetErrors.h"
#include "platform/core/Modal.h"
#include "platform/net/HttpConnection.h"
#include "platform/ui/MessageLoop.h"

// The worker uses m_strObject, which is gone once a base destructor runs, so it has to be stopped
// here.
CHttpTransfer::~CHttpTransfer()
{
    Stop();
}

int CHttpTransfer::Init(HWND hNotify, const CString& strLocalFile, CInternetSession* pSession, UINT nMessage,
                        const CString& strUserName, const CString& strPassword)
{
    SetUp(hNotify, strLocalFile, pSession, nMessage, strUserName, strPassword);
    return 1;
}

// Returns the stored value, not the one passed: 2 stores and returns 3, and GetAccessMode turns it
// back into 2. An unknown 1 is returned as 1 without being stored, just like the result for 3, so
// the return value does not show whether the mode was taken.
int CHttpTransfer::SetAccessMode(int nMode)
{
    switch (nMode) {
    case 0: m_nAccessMode = 0; return 0;
    case 2: m_nAccessMode = 3; return 3;
    case 3: m_nAccessMode = 1; return 1;
    default: return nMode;
    }
}

int CHttpTransfer::GetAccessMode() const
{
    return m_nAccessMode == 1 ? 3 : m_nAccessMode == 3 ? 2 : 0;
}

// Codes without a text of their own fall into the ranges: 409 gives "Http Request Error: 409" and
// 502 gives "Http Server Error: 502". Anything else outside 400 to 599, such as 204 or 304, lets
// the transfer go on and leaves pMessage untouched.
int CHttpTransfer::CheckHttpStatus(DWORD dwStatus, CString* pMessage)
{
    CString strText;
    switch (dwStatus) {
    case 200:
    case 406:
        return 1;
    case 301: strText = "Http Error: Object permanently moved."; break;
    case 302: strText = "Http Error: Object temporarily moved."; break;
    case 400: strText = "Http Error: Server returned error: Unintelligble request."; break;
    case 401: strText = "Http Error: Access Denied."; break;
    case 402: strText = "Http Error: Payment Required."; break;
    case 403: strText = "Http Error: Request Forbidden."; break;
    case 404: strText = "Http Error: Requested URL not found."; break;
    case 405: strText = "Http Error: Server does not support requested method."; break;
    case 407: strText = "Http Error: Proxy authentication required."; break;
    case 408: strText = "Http Error: Server timed out waiting for request."; break;
    case 410: strText = "Http Error: Resource is no longer available."; break;
    case 500: strText = "Http Error 500: Unknown server error"; break;
    case 503: strText = "Http Error 503: Server Capacity Reached."; break;
    case 504: strText = "Http Error 504: Gateway Timed Out."; break;
    default:
        if (dwStatus >= 400 && dwStatus <= 499)
            strText.Format("Http Request Error: %u", static_cast<unsigned>(dwStatus));
        else if (dwStatus >= 500 && dwStatus <= 599)
            strText.Format("Http Server Error: %u", static_cast<unsigned>(dwStatus));
        else
            return 1;
    }
    if (pMessage != nullptr)
        *pMessage = strText;
    else
        AfxMessageBox(strText, MB_ICONSTOP);
    return 0;
}

int CHttpTransfer::Start(const CString& strUrl)
{
    Reset();
    DWORD dwService = 0;
    if (!AfxParseURL(strUrl, dwService, m_strServer, m_strObject, m_nPort) || dwService != AFX_INET_SERVICE_HTTP) {
        AfxMessageBox("Error: Can only use URLs beginning with http://", MB_ICONSTOP);
        return 1;
    }
    if (m_pSession == nullptr)
        return 0;
    // Opened before the worker starts, so that a local file that cannot be made is reported to the
    // caller as 2.
    if (!OpenDownload())
        return 2;
    StartWorker([this] { Transfer(); });
    return 0;
}

void CHttpTransfer::Transfer()
{
    m_nStatus = TS_CONNECTING;
    std::unique_ptr<CHttpConnection> connection;
    try {
        connection.reset(m_pSession->GetHttpConnection(m_strServer, m_nPort, m_strUserName, m_strPassword));
        connection->SetAbortFlag(&m_bAbort);
        m_nStatus = TS_OPENING;
        if (m_bAbort) {
            SetError("The transfer was cancelled.");
            return;
        }
        m_nStatus = TS_REQUESTING;
        CString strRefused;
        DWORD dwStatus = 0;
        const BOOL bDone = connection->Get(
            m_strObject,
            [this, &strRefused](DWORD dwCode, LONGLONG nLength, const CString&) {
                // FALSE ends Get before any data is written, and strRefused keeps the reason for
                // the code after the call.
                if (!CheckHttpStatus(dwCode, &strRefused))
                    return FALSE;
                m_nStatus = TS_READING_LENGTH;
                // A negative length means the server named none. Size and count are set before the
                // status becomes TS_COPYING, so that progress starts from this answer's figures.
                m_nFileSize = nLength < 0 ? -1 : static_cast<int>(nLength);
                m_nBytesDone = 0;
                m_nStatus = TS_COPYING;
                return TRUE;
            },
            [this](const char* pData, int nLength) { return WriteDownloaded(pData, nLength); },
            dwStatus, kBlock);
        // Get fails in three ways that its result does not tell apart. A filled strRefused means
        // the status was refused; otherwise the abort flag decides, and what remains is a failed
        // write.
        if (!bDone) {
            SetError(!strRefused.IsEmpty() ? strRefused
                     : m_bAbort          ? CString("The transfer was cancelled.")
                                         : CString("Can't write the local file " + m_strLocalFile + "."));
            return;
        }
    } catch (CInternetException* e) {
        SetError(m_bAbort ? CString("The transfer was cancelled.")
                          : FormatInternetError(e->m_dwError, "Http transfer"));
        e->Delete();
        return;
    }
    if (!m_download->Commit()) {
        SetError("Can't write the local file " + m_strLocalFile + ".");
        return;
    }
    m_bSucceeded = TRUE;
}
