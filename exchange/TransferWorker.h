// CTransferWorker: what the FTP and HTTP transfers share: one transfer at a
// time on a worker thread of its own, the progress the owner polls (status,
// bytes done, size), the abort request, the error text, a download written
// beside the local file, and the notification message (wParam 0, lParam 0
// after success, 1 otherwise) that ends every transfer.
#pragma once

#include "platform/core/AtomicFile.h"
#include "platform/core/String.h"
#include "platform/core/Types.h"
#include "platform/net/InternetSession.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

constexpr UINT WM_TRANSFER_DONE = 0x0464; // WM_USER + 100

// Transfer status values.
enum TransferStatus : int {
    TS_IDLE = 0,
    TS_CONNECTING = 2,
    TS_OPENING = 3,
    TS_REQUESTING = 4,
    TS_READING_LENGTH = 5,
    TS_COPYING = 6,
    TS_FINISHED = 8,
};

class CTransferWorker {
public:
    CTransferWorker(const CTransferWorker&) = delete;
    CTransferWorker& operator=(const CTransferWorker&) = delete;

    int GetStatus() const { return m_nStatus; }
    int GetBytesDone() const { return m_nBytesDone; }
    int GetFileSize() const { return m_nFileSize; }
    void Abort() { m_bAbort = 1; }
    BYTE* GetBuffer() { return m_buffer.data(); }
    BOOL Succeeded() const { return m_bSucceeded; }
    CString GetErrorText() const;
    // Waits for the worker to end (tests and the owner's destruction).
    void Join();

    // The size of the blocks a transfer moves.
    static constexpr int kBlock = 16384;

protected:
    CTransferWorker();
    // The worker must be gone before a derived object's members are: each
    // derived destructor calls Stop() first.
    ~CTransferWorker();
    void Stop();

    // The owner's window, local file, session and message; a user name or
    // password given replaces the default.
    void SetUp(HWND hNotify, const CString& strLocalFile, CInternetSession* pSession, UINT nMessage,
               const CString& strUserName, const CString& strPassword);
    // Clears what an earlier transfer left (after it ended).
    void Reset();
    // Opens the file a download is written to beside the local file.
    BOOL OpenDownload();
    // Runs the transfer on the worker thread; when it returns, the download
    // that was not committed is dropped and the owner notified.
    void StartWorker(std::function<void()> transfer);

    // Takes a received block into the download; FALSE stops the transfer.
    BOOL WriteDownloaded(const char* pData, int nLength);
    void SetError(const CString& strText);
    void AppendError(const CString& strText);

    CInternetSession* m_pSession = nullptr;
    CString m_strUserName;
    CString m_strPassword;
    CString m_strServer;
    INTERNET_PORT m_nPort = 0;
    CString m_strLocalFile;
    std::unique_ptr<platform::CAtomicFile> m_download;
    std::vector<BYTE> m_buffer;
    std::atomic<int> m_bAbort{0};
    std::atomic<int> m_nStatus{TS_IDLE};
    std::atomic<int> m_nBytesDone{0};
    std::atomic<int> m_nFileSize{-1};
    std::atomic<BOOL> m_bSucceeded{FALSE};
    UINT m_nMessage = WM_TRANSFER_DONE;
    HWND m_hNotify = nullptr;

private:
    std::thread m_thread;
    mutable std::mutex m_lock;
    CString m_strError;
};
