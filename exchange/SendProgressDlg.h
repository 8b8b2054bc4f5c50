// "Send Progress": runs one batch of the outbox through a mail sender and
// shows the current message's percentage and the message count; ends with
// OK when the sender is idle again, Cancel when the batch could not start
// or the user cancelled it.
#pragma once

#include "exchange/MailSenderBase.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ProgressCtrl.h"

class CSendProgressDlg : public CDialog {
public:
    CSendProgressDlg(CMailSenderBase& sender, CMailMessageList& list, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnDestroy() override;

    CProgressCtrl m_message;
    CProgressCtrl m_batch;

private:
    CMailSenderBase& m_sender;
    CMailMessageList& m_list;
    UINT_PTR m_nTimer = 0;
    BOOL m_bInTimer = FALSE;
};

// "Enter SMTP Server Name": one text.
class CSmtpServerDlg : public CDialog {
public:
    explicit CSmtpServerDlg(CWnd* pParent = nullptr);
    void DoDataExchange(CDataExchange* pDX) override;
    CString m_strServer;
};
