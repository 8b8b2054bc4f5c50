// CMailMessage: one prepared e-mail of the outbox: sender, recipients (one
// address or several separated by ","), a third text that is not sent,
// subject, body and the paths of its attachments; the reason the last try
// failed, when it did.
#pragma once

#include "platform/core/String.h"

#include <list>
#include <vector>

class CMailMessage {
public:
    CMailMessage() = default;
    CMailMessage(const CString& strSender, const CString& strRecipients, const CString& strOther,
                 const CString& strSubject, const CString& strBody,
                 const std::vector<CString>* pAttachments = nullptr);
    CMailMessage(const CMailMessage&) = default;
    CMailMessage& operator=(const CMailMessage&) = default;
    virtual ~CMailMessage() = default;

    bool operator==(const CMailMessage& o) const
    {
        return m_strSender == o.m_strSender && m_strRecipients == o.m_strRecipients && m_strOther == o.m_strOther &&
               m_strSubject == o.m_strSubject && m_strBody == o.m_strBody && m_attachments == o.m_attachments &&
               m_strFailure == o.m_strFailure;
    }

    CString m_strSender;
    CString m_strRecipients;
    CString m_strOther;
    CString m_strSubject;
    CString m_strBody;
    std::vector<CString> m_attachments;
    // Why the last try to send it failed (kept with it in the outbox).
    CString m_strFailure;
};

using CMailMessageList = std::list<CMailMessage>;
