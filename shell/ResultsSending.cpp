#include "shell/ResultsSending.h"

#include "exchange/BackgroundMailSender.h"
#include "exchange/InternetTransferDlg.h"
#include "exchange/MailOutbox.h"
#include "exchange/SendMailDlg.h"
#include "foundation/ui/EditTextDlg.h"
#include "platform/core/Modal.h"
#include "platform/net/InternetSession.h"
#include "foundation/GlobalHelpers.h"
#include "foundation/ProtectedSettings.h"
#include "platform/profile/Profile.h"
#include "shell/CourseSettings.h"
#include "platform/ui/WinApp.h"

namespace {

constexpr const char* kPasswordSection = "ResultsOutbox";

// The result of one message sent through the "Send Mail" dialog.
struct MailOutcome {
    BOOL bSent = FALSE;
    BOOL bRefused = FALSE; // refused for good: trying again will not help
    BOOL bRefusedHere = FALSE; // refused by this program, not by the server
    CString strReason;
};

MailOutcome SendMessageNow(const CMailMessage& message, const CString& strServer)
{
    CSendMailProgressDlg dlg(AfxGetMainWnd());
    dlg.m_strTo = message.m_strRecipients;
    dlg.m_strFrom = message.m_strSender;
    dlg.m_strServer = strServer;
    dlg.m_strSubject = message.m_strSubject;
    dlg.m_strMessage = message.m_strBody;
    dlg.m_strAttachment = message.m_attachments.empty() ? CString() : message.m_attachments.front();
    dlg.DoModal();
    MailOutcome outcome;
    outcome.bSent = dlg.WasSent();
    outcome.bRefused = dlg.WasRefusedForGood();
    outcome.bRefusedHere = dlg.WasRefusedByThisProgram();
    outcome.strReason = dlg.GetFailureReason();
    if (!outcome.bSent && outcome.strReason.IsEmpty())
        outcome.strReason = "The message was not sent.";
    return outcome;
}

BOOL UploadNow(const CPendingUpload& upload, const CString& strPassword, CString& strReason)
{
    CInternetTransferDlg dlg(nullptr);
    dlg.m_bAutoTransfer = TRUE;
    dlg.m_bDownload = FALSE;
    dlg.m_strLocalFile = upload.strLocalFile;
    dlg.m_strURL = upload.strUrl;
    dlg.m_strUserName = upload.strUserName;
    dlg.m_strPassword = strPassword;
    dlg.m_strProxy = upload.strProxy;
    dlg.m_bAllowPlainFtp = upload.bAllowPlain;
    dlg.DoModal();
    strReason = dlg.GetTransferError();
    if (!dlg.TransferSucceeded() && strReason.IsEmpty())
        strReason = "The file was not uploaded.";
    return dlg.TransferSucceeded();
}

CString ServerOf(const CString& strUrl)
{
    DWORD dwService = 0;
    CString strServer, strObject;
    INTERNET_PORT nPort = 0;
    if (!AfxParseURL(strUrl, dwService, strServer, strObject, nPort))
        return CString();
    CString s;
    s.Format("%s:%u", strServer.GetString(), static_cast<unsigned>(nPort));
    return s;
}

// The entry of the protected settings that keeps the password of a waiting
// upload's server and user (the outbox file holds no password).
CString PasswordEntry(const CPendingUpload& upload)
{
    CString s;
    s.Format("FtpPassword%08X", static_cast<unsigned>(PasswordChecksum(ServerOf(upload.strUrl) + "\n" +
                                                                     upload.strUserName)));
    return s;
}

BOOL SameAccount(const CPendingUpload& a, const CPendingUpload& b)
{
    return a.strUserName == b.strUserName && ServerOf(a.strUrl) == ServerOf(b.strUrl);
}

void KeepPassword(const CPendingUpload& upload, const CString& strPassword)
{
    if (!strPassword.IsEmpty())
        foundation::SaveProtectedSetting(kPasswordSection, PasswordEntry(upload), strPassword);
}

// Forgets the passwords that no waiting upload needs any more.
void ForgetPasswords(const CMailOutbox& outbox, const std::vector<CPendingUpload>& gone)
{
    for (const CPendingUpload& g : gone) {
        BOOL bNeeded = FALSE;
        for (const CPendingUpload& u : outbox.GetUploads())
            bNeeded = bNeeded || SameAccount(u, g);
        if (!bNeeded && !foundation::LoadProtectedSetting(kPasswordSection, PasswordEntry(g), "").IsEmpty())
            foundation::SaveProtectedSetting(kPasswordSection, PasswordEntry(g), "");
    }
}

void SaveOutbox(const CMailOutbox& outbox)
{
    CreateDirectoryPath(CResultsFile::GetResultsRoot(), FALSE);
    if (!outbox.Save(CResultsSending::GetOutboxPath()))
        AfxMessageBox("Can't write the results outbox " + CResultsSending::GetOutboxPath() + ".", MB_ICONSTOP);
}

CString Describe(const CMailMessage& m)
{
    CString s = "\"" + m.m_strSubject + "\" to " + m.m_strRecipients;
    if (!m.m_strFailure.IsEmpty())
        s += ": " + m.m_strFailure;
    return s;
}

CString Describe(const CPendingUpload& u)
{
    return u.strUrl + (u.strFailure.IsEmpty() ? CString() : ": " + u.strFailure);
}

// What the learner is told about score reports refused for good (strWhich:
// one line per report).
CString RefusedText(const CString& strWhich)
{
    return "These score reports were refused for good (by the mail server, or by this program where it says "
           "so); they leave the outbox and will not be sent again:" +
           strWhich;
}

// Sends the messages waiting in the outbox through the background sender.
// Those refused for good leave the outbox; strRefused comes back with one
// line for each (empty when none), for the caller's one box. TRUE when none
// is left waiting.
BOOL SendWaitingMessages(CMailOutbox& outbox, const CString& strServer, CString& strRefused)
{
    strRefused.Empty();
    if (outbox.GetMessages().empty())
        return TRUE;
    CBackgroundMailSender sender;
    sender.SetServer(strServer);
    outbox.GetErrors().clear();
    outbox.Send(sender);
    SaveOutbox(outbox);
    for (const CMailMessage& m : outbox.GetRefused())
        strRefused += "\n" + Describe(m);
    return outbox.GetMessages().empty();
}

// Tries the waiting uploads again. A waiting upload to the server and user
// that the course names now goes with the course's current settings (plain
// FTP allowed or not, proxy, password), as a fresh upload would; any other
// with what it was queued with and the password kept for its server and
// user. The fresh upload itself (pFresh) is not tried again, nor a server
// that has just failed. The transfer dialog shows no box: the caller tells
// what failed. Returns those that failed now.
std::vector<CPendingUpload> RetryUploads(CMailOutbox& outbox, const CPendingUpload* pFresh,
                                         const CPendingUpload* pCourse, const CString& strCoursePassword,
                                         const CString& strSkipServer)
{
    auto& uploads = outbox.GetUploads();
    std::vector<CPendingUpload> gone;
    std::vector<CPendingUpload> failed;
    BOOL bChanged = FALSE;
    for (auto it = uploads.begin(); it != uploads.end();) {
        if (pFresh != nullptr && *it == *pFresh) {
            ++it;
            continue;
        }
        if (!strSkipServer.IsEmpty() && ServerOf(it->strUrl) == strSkipServer) {
            ++it;
            continue;
        }
        CString strPassword;
        if (pCourse != nullptr && SameAccount(*it, *pCourse)) {
            it->bAllowPlain = pCourse->bAllowPlain;
            it->strProxy = pCourse->strProxy;
            strPassword = strCoursePassword;
        }
        if (strPassword.IsEmpty())
            strPassword = foundation::LoadProtectedSetting(kPasswordSection, PasswordEntry(*it), "");
        CString strReason;
        bChanged = TRUE;
        if (UploadNow(*it, strPassword, strReason)) {
            gone.push_back(*it);
            it = uploads.erase(it);
        } else {
            it->strFailure = strReason;
            failed.push_back(*it);
            ++it;
        }
    }
    if (bChanged)
        SaveOutbox(outbox);
    ForgetPasswords(outbox, gone);
    return failed;
}

} // namespace

CResultsSending::CResultsSending()
    : m_scope(std::make_unique<CResultsFile::SendersScope>(
          [](const ResultsMail& mail) { MailResults(mail); }, [](const ResultsUpload& up) { UploadResults(up); },
          [](CString& strServer) { return AskServer(strServer); }))
{
}

CResultsSending::~CResultsSending() = default;

CString CResultsSending::GetOutboxPath()
{
    return CResultsFile::GetResultsRoot() + "/Outbox.dat";
}

BOOL CResultsSending::AskServer(CString& strServer)
{
    CEditTextDlg dlg(AfxGetMainWnd());
    dlg.m_strCaption = "Enter Mail Server Name (SMTP)";
    if (dlg.DoModal() != IDOK)
        return FALSE;
    strServer = dlg.m_strText;
    strServer.Trim();
    return !strServer.IsEmpty();
}

BOOL CResultsSending::MailResults(const ResultsMail& mail)
{
    CMailOutbox outbox;
    if (!outbox.Load(GetOutboxPath()))
        AfxMessageBox("The results outbox was damaged; what could be read of it is kept.", MB_ICONEXCLAMATION);
    std::vector<CString> attachments;
    if (!mail.strAttachment.IsEmpty())
        attachments.push_back(mail.strAttachment);
    CMailMessage message(mail.strFrom, mail.strTo, CString(), mail.strSubject, mail.strMessage, &attachments);
    const MailOutcome outcome = SendMessageNow(message, mail.strServer);
    if (!outcome.bSent && outcome.bRefused) {
        // Sending it again would be refused again: the user hears it once.
        const CString strWho = outcome.bRefusedHere ? "This program refused to send the score report"
                                                    : "The mail server refused the score report";
        AfxMessageBox(strWho + "; it does not stay in the outbox and will not be sent again.\n" + outcome.strReason,
                      MB_ICONSTOP);
    } else if (!outcome.bSent) {
        message.m_strFailure = outcome.strReason;
        outbox.AddMessage(message);
        SaveOutbox(outbox);
        AfxMessageBox("The score report could not be mailed. It stays in the outbox and is sent with the next "
                      "results, or with Send Results Outbox (Ctrl+Shift+O).\n" +
                          outcome.strReason,
                      MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (outbox.GetMessages().empty())
        return outcome.bSent;
    // The server answers: what waited goes out now, each message on its own.
    // One box tells what was refused and what still waits.
    CString strRefused;
    CString strText;
    if (!SendWaitingMessages(outbox, mail.strServer, strRefused)) {
        CString strWhy;
        for (const CMailMessage& m : outbox.GetMessages())
            strWhy += "\n" + Describe(m);
        strText = "Earlier score reports could not be mailed; they stay in the outbox." + strWhy;
    }
    if (!strRefused.IsEmpty())
        strText = RefusedText(strRefused) + (strText.IsEmpty() ? CString() : "\n\n" + strText);
    if (!strText.IsEmpty())
        AfxMessageBox(strText, strRefused.IsEmpty() ? MB_ICONEXCLAMATION : MB_ICONSTOP);
    return outcome.bSent;
}

BOOL CResultsSending::UploadResults(const ResultsUpload& upload)
{
    CMailOutbox outbox;
    outbox.Load(GetOutboxPath());
    CPendingUpload pending;
    pending.strLocalFile = upload.strLocalFile;
    pending.strUrl = upload.strUrl;
    pending.strUserName = upload.strUserName;
    pending.strProxy = upload.strProxy;
    pending.bAllowPlain = upload.bAllowPlain;
    CString strReason;
    const BOOL bSent = UploadNow(pending, upload.strPassword, strReason);
    if (!bSent) {
        pending.strFailure = strReason;
        outbox.GetUploads().push_back(pending);
        KeepPassword(pending, upload.strPassword);
        SaveOutbox(outbox);
    }
    // Earlier uploads go now, whether or not this one did (except to the
    // server that has just failed).
    const std::vector<CPendingUpload> failed = RetryUploads(outbox, &pending, &pending, upload.strPassword,
                                                            bSent ? CString() : ServerOf(upload.strUrl));
    // A password kept for this account goes once nothing waits for it.
    if (bSent)
        ForgetPasswords(outbox, {pending});
    // One box tells what failed now and that it waits in the outbox.
    CString strEarlier;
    for (const CPendingUpload& u : failed)
        strEarlier += "\n" + Describe(u);
    if (!bSent) {
        CString strText = "The results file could not be uploaded. It stays in the outbox and is sent with the next "
                          "results, or with Send Results Outbox (Ctrl+Shift+O).\n" +
                          strReason;
        if (!strEarlier.IsEmpty())
            strText += "\n\nEarlier results files could not be uploaded either; they stay in the outbox:" + strEarlier;
        AfxMessageBox(strText, MB_ICONEXCLAMATION);
    } else if (!strEarlier.IsEmpty()) {
        AfxMessageBox("Earlier results files could not be uploaded; they stay in the outbox:" + strEarlier,
                      MB_ICONEXCLAMATION);
    }
    return bSent;
}

BOOL CResultsSending::SendOutbox(const ResultsUpload* pCourse)
{
    CMailOutbox outbox;
    if (!outbox.Load(GetOutboxPath()))
        AfxMessageBox("The results outbox was damaged; what could be read of it is kept.", MB_ICONEXCLAMATION);
    if (outbox.IsEmpty()) {
        AfxMessageBox("The results outbox is empty: nothing waits to be sent.", MB_ICONINFORMATION);
        return TRUE;
    }
    CString strRefused;
    if (!outbox.GetMessages().empty()) {
        CString strServer = platform::GetProfileString("Scoring", "SMTPServer", "");
        if (strServer.IsEmpty() && AskServer(strServer))
            CResultsFile::KeepMailServer(strServer);
        if (strServer.IsEmpty())
            AfxMessageBox("Can't send email without an SMTP server.", MB_ICONEXCLAMATION);
        else
            SendWaitingMessages(outbox, strServer, strRefused);
    }
    CPendingUpload course;
    if (pCourse) {
        course.strUrl = pCourse->strUrl;
        course.strUserName = pCourse->strUserName;
        course.strProxy = pCourse->strProxy;
        course.bAllowPlain = pCourse->bAllowPlain;
    }
    RetryUploads(outbox, nullptr, pCourse ? &course : nullptr, pCourse ? pCourse->strPassword : CString(), CString());
    SaveOutbox(outbox);
    // One box: what was refused for good, and what still waits; only an
    // outbox that went out whole was sent.
    if (outbox.IsEmpty()) {
        if (strRefused.IsEmpty())
            AfxMessageBox("The results outbox was sent.", MB_ICONINFORMATION);
        else
            AfxMessageBox(RefusedText(strRefused), MB_ICONSTOP);
        return TRUE;
    }
    CString strWhy;
    for (const CMailMessage& m : outbox.GetMessages())
        strWhy += "\nMail " + Describe(m);
    for (const CPendingUpload& u : outbox.GetUploads())
        strWhy += "\nUpload " + Describe(u);
    CString strText = "These results stay in the outbox and are sent with the next results:" + strWhy;
    if (!strRefused.IsEmpty())
        strText = RefusedText(strRefused) + "\n\n" + strText;
    AfxMessageBox(strText, MB_ICONEXCLAMATION);
    return FALSE;
}
