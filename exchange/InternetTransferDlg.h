// The "Internet File Transfer" dialog: uploads a local file to an FTP URL,
// or downloads an FTP or HTTP URL to a local file, with bytes done, a bar
// and the time left. In manual mode the user fills in the fields; in
// automatic mode the caller does, the dialog shrinks to its bar and Cancel,
// starts at once and closes when the transfer ends: OK when the file went
// through, Cancel when it did not (or the user cancelled). In automatic mode
// the dialog shows no box of its own: TransferSucceeded and
// GetTransferError tell the caller, which tells the user in one box what
// failed and what became of the file.
#pragma once

#include "exchange/FtpTransfer.h"
#include "exchange/HttpTransfer.h"
#include "foundation/ui/AppDialog.h"
#include "platform/ui/ProgressCtrl.h"

#include <ctime>
#include <memory>

class CInternetTransferDlg : public CAppDialog {
public:
    explicit CInternetTransferDlg(CWnd* pParent = nullptr);
    ~CInternetTransferDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnClose() override;
    void OnCancel() override;

    void OnDownload();
    void OnUpload();
    void OnTransferDone();

    BOOL TransferSucceeded() const { return m_bSucceeded; }
    const CString& GetTransferError() const { return m_strTransferError; }
    // How long a connection or a silent peer may take (tests shorten it).
    static void SetSessionTimeout(UINT nMilliseconds);

    CString m_strProxy;
    CString m_strURL;
    CString m_strUserName;
    CString m_strPassword;
    CString m_strLocalFile;
    CString m_strCaption;
    BOOL m_bDownload = FALSE;
    BOOL m_bAutoTransfer = FALSE;
    // An FTP password goes only over TLS unless this allows plain FTP for
    // the destination (the course's setting for its results).
    BOOL m_bAllowPlainFtp = FALSE;

    CProgressCtrl m_progress;

private:
    void ReadFields();
    BOOL CreateInternetSession();
    void StartFtpTransfer();
    void StartHttpDownload();
    void ShowProgress(int nDone, int nTotal);
    // Shows the box in manual mode; ends the automatic mode without one.
    void TellFailure(const CString& strBox, UINT nType);

    CString m_workUser, m_workPassword, m_workProxy, m_workUrl, m_workLocal;
    std::unique_ptr<CHttpTransfer> m_pHttp;
    std::unique_ptr<CFtpTransfer> m_pFtp;
    UINT_PTR m_nTimer = 0;
    int m_nReentry = 0;
    int m_nService = -1;
    time_t m_startTime = -1;
    BOOL m_bUsesSession = FALSE;
    BOOL m_bSucceeded = FALSE;
    CString m_strTransferError;
};
