/*
 * Runs a transfer on a worker thread while the owner follows it from outside. Progress and flags
 * are atomic and the error text stands under a lock, because both threads use them. An earlier
 * worker must be joined before StartWorker is called again, which Reset does while clearing the
 * old results.
 */
#include "exchange/TransferWorker.h"

#include "platform/core/Path.h"
#include "platform/ui/MessageLoop.h"

CTransferWorker::CTransferWorker() : m_buffer(kBlock) {}

CTransferWorker::~CTransferWorker()
{
    Stop();
}

void CTransferWorker::Stop()
{
    // The abort request comes first; otherwise Join would wait for the whole transfer.
    Abort();
    Join();
}

void CTransferWorker::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void CTransferWorker::SetUp(HWND hNotify, const CString& strLocalFile, CInternetSession* pSession, UINT nMessage,
                            const CString& strUserName, const CString& strPassword)
{
    m_hNotify = hNotify;
    m_strLocalFile = strLocalFile;
    m_pSession = pSession;
    m_nMessage = nMessage;
    if (!strUserName.IsEmpty())
        m_strUserName = strUserName;
    if (!strPassword.IsEmpty())
        m_strPassword = strPassword;
}

void CTransferWorker::Reset()
{
    // Joining first keeps the old worker from writing into the fields cleared below.
    Join();
    m_nBytesDone = 0;
    m_nFileSize = -1;
    m_bAbort = 0;
    m_bSucceeded = FALSE;
    SetError(CString());
}

BOOL CTransferWorker::OpenDownload()
{
    m_download = std::make_unique<platform::CAtomicFile>();
    return m_download->Open(platform::NativePath(m_strLocalFile.str())) ? TRUE : FALSE;
}

void CTransferWorker::StartWorker(std::function<void()> transfer)
{
    m_nStatus = TS_IDLE;
    // Assigning over a thread that is still joinable ends the program, even if its work is done.
    m_thread = std::thread([this, transfer = std::move(transfer)] {
        if (m_strServer.IsEmpty() || m_hNotify == nullptr)
            return;
        transfer();
        // The download is let go before the status and message tell the owner that the transfer
        // has ended.
        if (m_download)
            m_download->Abort();
        m_download.reset();
        m_nStatus = TS_FINISHED;
        ::PostMessage(m_hNotify, m_nMessage, 0, m_bSucceeded ? 0 : 1);
    });
}

BOOL CTransferWorker::WriteDownloaded(const char* pData, int nLength)
{
    if (m_bAbort || !m_download->Write(pData, static_cast<size_t>(nLength)))
        return FALSE;
    m_nBytesDone += nLength;
    return TRUE;
}

CString CTransferWorker::GetErrorText() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_strError;
}

void CTransferWorker::SetError(const CString& strText)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_strError = strText;
}

void CTransferWorker::AppendError(const CString& strText)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_strError.IsEmpty())
        m_strError += "\n";
    m_strError += strText;
}
