// The "Send Mail" dialogs: one message through CSMTPSocket on a worker
// thread of the dialog, with a log of the server's replies and a progress
// bar. CSendMailDlg is the test dialog (the user types the message);
// CSendMailProgressDlg sends what its caller filled in at once and closes
// itself: OK after the message went out, Cancel after its error was shown.
//
// The worker never touches a control: it posts its log lines, progress and
// outcome to the dialog, which shows them on the user-interface thread.
// Abort interrupts the step in progress and waits (processing messages)
// until the worker is idle again.
#pragma once

#include "exchange/SMTPSocket.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ProgressCtrl.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

constexpr UINT WM_MAIL_SHOW_ERROR = 0x0401; // WM_USER + 1
constexpr UINT WM_MAIL_LOG = 0x0402;
constexpr UINT WM_MAIL_PROGRESS = 0x0403;
constexpr UINT WM_MAIL_SENT = 0x0405;

class CSendMailDlg : public CDialog {
public:
    explicit CSendMailDlg(CWnd* pParent = nullptr, BOOL bAutomatic = FALSE);
    ~CSendMailDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

    void OnSendNow();
    void OnAttach();
    void OnAbortSend();

    // TRUE after the last send went out whole.
    BOOL WasSent() const { return m_bSent; }
    // The text of the last failure, empty when none.
    CString GetLastError() const;
    // The last failure with the server's reply line, for the outbox.
    CString GetFailureReason() const;
    // TRUE when the last send failed because the server refused the
    // message for good (trying again will not help).
    BOOL WasRefusedForGood() const;
    // TRUE when this program refused to send the message (what it refused
    // is named in the failure reason), not the server.
    BOOL WasRefusedByThisProgram() const;
    // Every line the reply log showed, also after the dialog closed.
    const std::vector<CString>& GetLogLines() const { return m_logLines; }
    // The SMTP connection settings used by the next send (read from the
    // profile at construction).
    SmtpSettings m_settings;

    CString m_strTo;
    CString m_strFrom;
    CString m_strServer;
    CString m_strSubject;
    CString m_strMessage;
    CString m_strAttachment;

    CListBox m_log;
    CProgressCtrl m_progress;

protected:
    CSendMailDlg(UINT nIDTemplate, CWnd* pParent, BOOL bAutomatic, BOOL bProgressDialog);

    enum class ButtonState { Open, Sending, End };
    void SetButtons(ButtonState state);
    void EnableControls(BOOL bEnable);
    // Stops a send in progress and waits until the worker is idle.
    void RequestAbort();
    void StartWorker();

    // Worker side.
    void WorkerLoop();
    void SendMail();
    void Log(const CString& strLine);
    void SetProgress(int nCounted, int nTotal);
    void SetError(int nCode);
    int ComputeTotalSize() const;

    BOOL m_bAutomatic;
    BOOL m_bProgressDialog;

private:
    std::thread m_worker;
    std::mutex m_lock;
    std::condition_variable m_wake;
    BOOL m_bStart = FALSE;
    std::atomic<BOOL> m_bQuit{FALSE};
    std::atomic<BOOL> m_bBusy{FALSE};
    std::atomic<BOOL> m_bAbort{FALSE};
    std::atomic<BOOL> m_bSent{FALSE};
    std::unique_ptr<CSMTPSocket> m_pClient; // guarded by m_lock when replaced
    std::deque<CString> m_pendingLog;
    std::vector<CString> m_logLines;
    CString m_strError;
    CString m_strFailureReason;
    int m_nFailCode = 0;
    BOOL m_bServerStage = FALSE;
    int m_nAttachmentSize = 0;
    // The texts of the send in progress (the worker's copy).
    CString m_sendTo, m_sendFrom, m_sendServer, m_sendSubject, m_sendMessage, m_sendAttachment;
};

class CSendMailProgressDlg : public CSendMailDlg {
public:
    explicit CSendMailProgressDlg(CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;
};
