// CHttpTransfer: one HTTP download on a worker thread of its own, written
// beside the local file and put in its place only when complete. The owner
// polls status, bytes done and size, may abort, and gets the notification
// message (lParam 0 after success, 1 otherwise) whatever the ending.
#pragma once

#include "exchange/TransferWorker.h"

class CHttpTransfer : public CTransferWorker {
public:
    CHttpTransfer() = default;
    ~CHttpTransfer();

    int Init(HWND hNotify, const CString& strLocalFile, CInternetSession* pSession, UINT nMessage,
             const CString& strUserName, const CString& strPassword);
    // 0 started; 1 not an http URL (after a message box); 2 the local file
    // cannot be made.
    int Start(const CString& strUrl);

    // External values 0, 2, 3 are stored as 0, 3, 1; others are returned
    // unchanged and not stored.
    int SetAccessMode(int nMode);
    int GetAccessMode() const;

    // 1 to go on with the answer; 0 with its message (shown in a message
    // box with the stop icon when pMessage is null).
    static int CheckHttpStatus(DWORD dwStatus, CString* pMessage = nullptr);

private:
    void Transfer();

    CString m_strObject;
    int m_nAccessMode = 0;
};
