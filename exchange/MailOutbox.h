// CMailOutbox: messages waiting to be sent, and the errors of the last
// batch. Messages leave the outbox only once they went out; the results
// path also keeps its uploads that failed here. The outbox can be stored
// in a file (written whole, beside the old one, then renamed) and read
// back; a damaged file reads as far as it is sound and says so.
#pragma once

#include "exchange/MailMessage.h"
#include "platform/core/Types.h"

#include <string>
#include <vector>

class CMailSenderBase;

// An upload of the results path that has not gone through. Its password is
// not kept here (the results path keeps it in the protected settings).
struct CPendingUpload {
    CString strLocalFile;
    CString strUrl;
    CString strUserName;
    CString strProxy;
    // Plain FTP allowed for the destination (the course's choice).
    BOOL bAllowPlain = FALSE;
    // Why the last try failed.
    CString strFailure;
    bool operator==(const CPendingUpload& o) const
    {
        return strLocalFile == o.strLocalFile && strUrl == o.strUrl && strUserName == o.strUserName &&
               strProxy == o.strProxy && bAllowPlain == o.bAllowPlain && strFailure == o.strFailure;
    }
};

class CMailOutbox {
public:
    int AddMessage(const CMailMessage& message);
    CMailMessageList& GetMessages() { return m_messages; }
    const CMailMessageList& GetMessages() const { return m_messages; }
    std::vector<CString>& GetErrors() { return m_errors; }
    std::vector<CPendingUpload>& GetUploads() { return m_uploads; }
    const std::vector<CPendingUpload>& GetUploads() const { return m_uploads; }
    void Clear();
    BOOL IsEmpty() const { return m_messages.empty() && m_uploads.empty(); }

    // Sends every message through the sender in the "Send Progress"
    // dialog; 1 when all of them went out. A message that fails keeps its
    // reason and stays; one the server refused for good leaves the outbox
    // for GetRefused, so that the caller tells the user once.
    int Send(CMailSenderBase& sender);
    // The messages the last Send dropped as refused for good, each with the
    // server's reason.
    const std::vector<CMailMessage>& GetRefused() const { return m_refused; }

    // The stored form.
    std::string Serialize() const;
    // FALSE (keeping what was read before the fault) for a damaged text.
    BOOL Parse(const std::string& data);
    BOOL Save(const CString& strPath) const;
    // A missing file is an empty outbox.
    BOOL Load(const CString& strPath);

private:
    std::vector<CString> m_errors;
    CMailMessageList m_messages;
    std::vector<CPendingUpload> m_uploads;
    std::vector<CMailMessage> m_refused;
    BOOL m_bBusy = FALSE;
};
