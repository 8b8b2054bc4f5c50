// CBackgroundMailSender: sends a queued batch of messages by SMTP on its
// worker thread, in list order. A message leaves the list only once the
// server answered the end of its data with 250;
// one that fails keeps the reason and stays, and the next is tried; one the
// server refused for good (a 5xx answer to the message's own commands)
// leaves the list for GetRefused. When the server itself cannot be had (no
// connection, greeting, login, or a connection lost) the batch stops there
// and the rest stays queued untouched.
#pragma once

#include "exchange/MailSenderBase.h"
#include "exchange/SMTPSocket.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <thread>

class CBackgroundMailSender : public CDialUpMailSender {
public:
    CBackgroundMailSender();
    ~CBackgroundMailSender() override;

    CString GetProtocolName() const override { return "SMTP"; }
    void Abort() override;
    void Queue(CMailMessageList& list) override;
    void SetServer(const CString& strServer) { m_strServer = strServer; }
    const CString& GetServer() const { return m_strServer; }
    // The messages of the last batch that were refused for good.
    std::vector<CMailMessage> GetRefused() override;

    // Port, login and time-outs of the connections (the profile's by default).
    SmtpSettings m_settings;

private:
    void WorkerLoop();
    void SendCurrentMessage();
    // Ends the message's try: the code and the server's reply are kept for
    // the worker; returns the code.
    int SetError(int nCode);

    int ComputeTotalSize() const;

    CString m_strServer;
    std::unique_ptr<CSMTPSocket> m_pClient;
    std::atomic<BOOL> m_bQuit{FALSE};
    std::atomic<BOOL> m_bAbort{FALSE};
    std::atomic<BOOL> m_bRunning{FALSE};
    std::thread m_thread;
    std::condition_variable m_wake;
    CMailMessageList* m_pList = nullptr;
    CMailMessage m_current;
    // The failure of the message being sent, for the worker.
    int m_nFailCode = 0;
    CString m_strFailReply;
    // The server took the message (its positive answer to the end of the data).
    BOOL m_bSent = FALSE;
    BOOL m_bServerStage = FALSE;
    std::vector<CMailMessage> m_refused;
};
