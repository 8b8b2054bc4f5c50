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

#include "exchange/TransferWorker.h"
#include "platform/core/File.h"

class CFtpTransfer : public CTransferWorker {
public:
    CFtpTransfer();
    ~CFtpTransfer();

    int Init(HWND hNotify, const CString& strLocalFile, CInternetSession* pSession, UINT nMessage,
             const CString& strPassword, const CString& strUserName);
    // 1 download (the default), 0 upload.
    void SetDirection(int nDownload) { m_nDirection = nDownload; }
    int GetDirection() const { return m_nDirection; }
    // A password given to Init goes only over TLS unless plain FTP is
    // allowed for the destination (the anonymous login's may go plain).
    void SetAllowPlain(BOOL bAllow) { m_bAllowPlain = bAllow; }
    BOOL GetAllowPlain() const { return m_bAllowPlain; }
    // TRUE when the next Start logs in only over TLS.
    BOOL RequiresTls() const { return m_bPasswordGiven && !m_bAllowPlain; }
    // 0 started; 1 not an FTP URL; 2 the local file cannot be opened.
    int Start(const CString& strUrl);

    const CString& GetLabel() const { return m_strLabel; }
    void SetLabel(const CString& strLabel) { m_strLabel = strLabel; }

    // The name an upload goes to first: the target's name with its
    // extension replaced by ".tmp", in the target's folder.
    static CString MakeTempName(const CString& strRemotePath);
    // The anonymous login's password (a setting of e-mail form).
    static CString GetDefaultPassword();

private:
    void Transfer();
    // Diagnostics go to the error text the owner shows.
    void FtpTraceException(CInternetException* e);

    int m_nDirection = 1;
    CFile m_localFile;
    CString m_strRemotePath;
    CString m_strLabel;
    std::atomic<int> m_bBusy{0};
    BOOL m_bAllowPlain = FALSE;
    BOOL m_bPasswordGiven = FALSE;
};
