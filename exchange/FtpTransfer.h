// CFtpTransfer: one FTP upload or download on a worker thread of its own.
// The owner polls status, bytes done and size, may abort, and gets the
// notification message (wParam 0, lParam 0 after success, 1 otherwise)
// when the transfer ends, whatever the ending; GetErrorText then says what
// went wrong.
//
// An upload goes to a temporary name in the target's folder and takes the
// target's name only when complete; a download is written beside the local
// file and replaces it only when complete.
#pragma once

#include "platform/core/File.h"
#include "platform/core/String.h"
#include "platform/core/Types.h"
#include "platform/core/AtomicFile.h"
#include "platform/net/InternetSession.h"

#include <atomic>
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

class CFtpTransfer {
public:
    CFtpTransfer();
    ~CFtpTransfer();
    CFtpTransfer(const CFtpTransfer&) = delete;
    CFtpTransfer& operator=(const CFtpTransfer&) = delete;

    int Init(HWND hNotify, const CString& strLocalFile, CInternetSession* pSession, UINT nMessage,
             const CString& strPassword, const CString& strUserName);
    // 1 download (the default), 0 upload.
    void SetDirection(int nDownload) { m_nDirection = nDownload; }
    int GetDirection() const { return m_nDirection; }
    // 0 started; 1 not an FTP URL; 2 the local file cannot be opened.
    int Start(const CString& strUrl);

    int GetStatus() const { return m_nStatus; }
    int GetBytesDone() const { return m_nBytesDone; }
    int GetFileSize() const { return m_nFileSize; }
    void Abort() { m_bAbort = 1; }
    BYTE* GetBuffer() { return m_buffer.data(); }
    const CString& GetLabel() const { return m_strLabel; }
    void SetLabel(const CString& strLabel) { m_strLabel = strLabel; }
    BOOL Succeeded() const { return m_bSucceeded; }
    CString GetErrorText() const;
    // Waits for the worker to end (tests and the owner's destruction).
    void Join();

    // The name an upload goes to first: the target's name with its
    // extension replaced by ".tmp", in the target's folder.
    static CString MakeTempName(const CString& strRemotePath);
    // The anonymous login's password (a setting of e-mail form).
    static CString GetDefaultPassword();

private:
    void Run();
    void Transfer();
    // Diagnostics go to the error text the owner shows.
    void FtpTrace(const CString& strText);
    void FtpTraceException(CInternetException* e);

    CInternetSession* m_pSession = nullptr;
    CString m_strPassword;
    CString m_strUserName;
    int m_nDirection = 1;
    INTERNET_PORT m_nPort = 0;
    CFile m_localFile;
    std::unique_ptr<platform::CAtomicFile> m_download;
    CString m_strServer;
    CString m_strRemotePath;
    CString m_strLabel;
    std::vector<BYTE> m_buffer;
    std::atomic<int> m_bAbort{0};
    CString m_strLocalFile;
    std::atomic<int> m_nStatus{TS_IDLE};
    std::atomic<int> m_nBytesDone{0};
    std::atomic<int> m_nFileSize{-1};
    UINT m_nMessage = WM_TRANSFER_DONE;
    HWND m_hNotify = nullptr;
    std::thread m_thread;
    std::atomic<int> m_bBusy{0};
    std::atomic<BOOL> m_bSucceeded{FALSE};
    mutable std::mutex m_lock;
    CString m_strError;
};
