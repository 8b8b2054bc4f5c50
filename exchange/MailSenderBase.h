// CMailSenderBase: a sender of batches of prepared messages that a
// progress dialog drives: Start connects and queues, Poll and GetProgress
// report, the error list collects what failed. CDialUpMailSender makes sure
// of the network first; CBackgroundMailSender sends by SMTP on a worker.
#pragma once

#include "exchange/AutoDialLib.h"
#include "exchange/MailMessage.h"

#include <mutex>
#include <vector>

class CWnd;

class CMailSenderBase {
public:
    virtual ~CMailSenderBase() = default;
    virtual CString GetProtocolName() const = 0;
    // Connect, then Queue; FALSE with "no connect" in the errors.
    virtual BOOL Start(CMailMessageList& list);
    virtual void Abort() = 0;
    virtual void Poll() {}
    virtual BOOL IsBusy();
    virtual BOOL Connect() { return FALSE; }
    virtual BOOL Disconnect() { return FALSE; }
    virtual void Queue(CMailMessageList& list) = 0;

    void GetProgress(BOOL& bBusy, int& nPercent);
    int GetMessageIndex();
    void SetProgress(int nPercent);
    std::vector<CString> GetErrors();
    void AddError(const CString& strText);
    void ClearErrors();
    void SetOwner(CWnd* pOwner) { m_pOwner = pOwner; }
    // The messages of the last batch the server refused for good (they left
    // the list); none by default.
    virtual std::vector<CMailMessage> GetRefused() { return {}; }

protected:
    CWnd* m_pOwner = nullptr;
    BOOL m_bBusy = FALSE;
    int m_nMessageIndex = 0;
    std::mutex m_lock;
    int m_nPercent = 0;
    std::vector<CString> m_errors;
};

class CDialUpMailSender : public CMailSenderBase {
public:
    CDialUpMailSender() : m_dialUp("ZRNAutoDial.dll") {}
    BOOL Connect() override;
    BOOL Disconnect() override;

protected:
    CAutoDialLib m_dialUp;
};
