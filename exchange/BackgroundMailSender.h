// CBackgroundMailSender: sends a queued batch of messages by SMTP on its
// worker thread, always the head of the list; a message leaves the list
// only once it went out, so what failed stays queued with those behind it.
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
    // Port, login and time-outs of the connections (the profile's by default).
    SmtpSettings m_settings;

private:
    void WorkerLoop();
    void SendCurrentMessage();
    void SetError(int nCode);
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
};
