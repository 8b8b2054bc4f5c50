// CHttpTransfer: one HTTP download on a worker thread of its own, written
// beside the local file and put in its place only when complete. The owner
// polls status, bytes done and size, may abort, and gets the notification
// message (lParam 0 after success, 1 otherwise) whatever the ending.
#pragma once

#include "exchange/FtpTransfer.h"

class CHttpTransfer {
public:
    CHttpTransfer();
    ~CHttpTransfer();
    CHttpTransfer(const CHttpTransfer&) = delete;
    CHttpTransfer& operator=(const CHttpTransfer&) = delete;

    int Init(HWND hNotify, const CString& strLocalFile, CInternetSession* pSession, UINT nMessage,
             const CString& strUserName, const CString& strPassword);
    // 0 started; 1 not an http URL (after a message box); 2 the local file
    // cannot be made.
    int Start(const CString& strUrl);

    int GetStatus() const { return m_nStatus; }
    int GetBytesDone() const { return m_nBytesDone; }
    int GetFileSize() const { return m_nFileSize; }
    void Abort() { m_bAbort = 1; }
    BYTE* GetBuffer() { return m_buffer.data(); }
    // External values 0, 2, 3 are stored as 0, 3, 1; others are returned
    // unchanged and not stored.
    int SetAccessMode(int nMode);
    int GetAccessMode() const;
    BOOL Succeeded() const { return m_bSucceeded; }
    CString GetErrorText() const;
    void Join();

    // 1 to go on with the answer; 0 with its message (shown in a message
    // box with the stop icon when pMessage is null).
    static int CheckHttpStatus(DWORD dwStatus, CString* pMessage = nullptr);

private:
    void Run();
    void Transfer();
    void SetError(const CString& strText);

    CInternetSession* m_pSession = nullptr;
    CString m_strUserName;
    CString m_strPassword;
    INTERNET_PORT m_nPort = 0;
    std::unique_ptr<platform::CAtomicFile> m_download;
    CString m_strServer;
    CString m_strObject;
    std::vector<BYTE> m_buffer;
    std::atomic<int> m_bAbort{0};
    CString m_strLocalFile;
    std::atomic<int> m_nStatus{TS_IDLE};
    std::atomic<int> m_nBytesDone{0};
    std::atomic<int> m_nFileSize{-1};
    int m_nAccessMode = 0;
    UINT m_nMessage = WM_TRANSFER_DONE;
    HWND m_hNotify = nullptr;
    std::thread m_thread;
    std::atomic<BOOL> m_bSucceeded{FALSE};
    mutable std::mutex m_lock;
    CString m_strError;
};
