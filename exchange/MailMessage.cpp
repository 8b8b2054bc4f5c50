/*
 * Builds a prepared e-mail from its parts.
 */
#include "exchange/MailMessage.h"

CMailMessage::CMailMessage(const CString& strSender, const CString& strRecipients, const CString& strOther,
                           const CString& strSubject, const CString& strBody, const std::vector<CString>* pAttachments)
    : m_strSender(strSender), m_strRecipients(strRecipients), m_strOther(strOther), m_strSubject(strSubject),
      m_strBody(strBody)
{
    // A null pointer means no attachments; otherwise the list is copied, so the caller's may go
    // away.
    if (pAttachments != nullptr)
        m_attachments = *pAttachments;
}
