// The mail and upload steps of a finished test's results, installed for
// the program's run: the report goes out through the "Send Mail" progress
// dialog, the tracking file through the automatic "Internet File Transfer"
// dialog. Each outcome is checked and shown; what could not be sent waits
// in the results outbox with its reason and is tried again with the next
// results, or by hand (File, Send Results Outbox). A message the mail
// server refused for good is not kept: the user is told once.
#pragma once

#include "questions/ResultsFile.h"

#include <memory>

class CResultsSending {
public:
    CResultsSending();
    ~CResultsSending();
    CResultsSending(const CResultsSending&) = delete;
    CResultsSending& operator=(const CResultsSending&) = delete;

    // TRUE when the message (or file) went out.
    static BOOL MailResults(const ResultsMail& mail);
    static BOOL UploadResults(const ResultsUpload& upload);
    // Asks for the SMTP server in the one-line text dialog.
    static BOOL AskServer(CString& strServer);
    // Sends what waits in the outbox and says what stays (the menu command).
    // pCourse: the upload settings of the course open now (no local file);
    // a waiting upload to its server and user goes with them. TRUE when
    // nothing is left.
    static BOOL SendOutbox(const ResultsUpload* pCourse = nullptr);
    // The stored outbox of the results path.
    static CString GetOutboxPath();

private:
    std::unique_ptr<CResultsFile::SendersScope> m_scope;
};
