#include "shell/ResultsSending.h"

#include "exchange/BackgroundMailSender.h"
#include "exchange/InternetTransferDlg.h"
#include "exchange/MailOutbox.h"
#include "exchange/SendMailDlg.h"
#include "foundation/ui/EditTextDlg.h"
#include "platform/core/Modal.h"
#include "platform/net/InternetSession.h"
#include "foundation/GlobalHelpers.h"
#include "platform/ui/WinApp.h"

namespace {

BOOL SendMessageNow(const CMailMessage& message, const CString& strServer)
{
    CSendMailProgressDlg dlg(AfxGetMainWnd());
    dlg.m_strTo = message.m_strRecipients;
    dlg.m_strFrom = message.m_strSender;
    dlg.m_strServer = strServer;
    dlg.m_strSubject = message.m_strSubject;
    dlg.m_strMessage = message.m_strBody;
    dlg.m_strAttachment = message.m_attachments.empty() ? CString() : message.m_attachments.front();
    dlg.DoModal();
    return dlg.WasSent();
}

BOOL UploadNow(const CPendingUpload& upload, const CString& strPassword)
{
    CInternetTransferDlg dlg(nullptr);
    dlg.m_bAutoTransfer = TRUE;
    dlg.m_bDownload = FALSE;
    dlg.m_strLocalFile = upload.strLocalFile;
    dlg.m_strURL = upload.strUrl;
    dlg.m_strUserName = upload.strUserName;
    dlg.m_strPassword = strPassword;
    dlg.m_strProxy = upload.strProxy;
    dlg.DoModal();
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

void SaveOutbox(const CMailOutbox& outbox)
{
    CreateDirectoryPath(CResultsFile::GetResultsRoot(), FALSE);
    if (!outbox.Save(CResultsSending::GetOutboxPath()))
        AfxMessageBox("Can't write the results outbox " + CResultsSending::GetOutboxPath() + ".", MB_ICONSTOP);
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
    const CMailMessage message(mail.strFrom, mail.strTo, CString(), mail.strSubject, mail.strMessage, &attachments);
    if (!SendMessageNow(message, mail.strServer)) {
        outbox.AddMessage(message);
        SaveOutbox(outbox);
        AfxMessageBox("The score report could not be mailed. It stays in the outbox and is sent with the next "
                      "results.",
                      MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (outbox.GetMessages().empty())
        return TRUE;
    // The server answers again: what waited goes out now.
    CBackgroundMailSender sender;
    sender.SetServer(mail.strServer);
    outbox.GetErrors().clear();
    const int nSent = outbox.Send(sender);
    SaveOutbox(outbox);
    if (!nSent) {
        CString strWhy;
        for (const CString& s : outbox.GetErrors())
            strWhy += "\n" + s;
        AfxMessageBox("Earlier score reports could not be mailed; they stay in the outbox." + strWhy,
                      MB_ICONEXCLAMATION);
    }
    return TRUE;
}

BOOL CResultsSending::UploadResults(const ResultsUpload& upload)
{
    CMailOutbox outbox;
    outbox.Load(GetOutboxPath());
    const CPendingUpload pending{upload.strLocalFile, upload.strUrl, upload.strUserName, upload.strProxy};
    if (!UploadNow(pending, upload.strPassword)) {
        outbox.GetUploads().push_back(pending);
        SaveOutbox(outbox);
        AfxMessageBox("The results file could not be uploaded. It stays in the outbox and is sent with the next "
                      "results.",
                      MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Earlier uploads to the same server and user go with this password.
    auto& uploads = outbox.GetUploads();
    BOOL bChanged = FALSE;
    for (auto it = uploads.begin(); it != uploads.end();) {
        if (it->strUserName == upload.strUserName && ServerOf(it->strUrl) == ServerOf(upload.strUrl) &&
            UploadNow(*it, upload.strPassword)) {
            it = uploads.erase(it);
            bChanged = TRUE;
        } else {
            ++it;
        }
    }
    if (bChanged)
        SaveOutbox(outbox);
    return TRUE;
}
