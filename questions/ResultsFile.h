// CResultsFile: what a finished test leaves behind: the run's totals, the
// tracking file (CSV, plain ".TXT" or signed and scrambled ".EDF") with its
// unique name, the text report, and the mailing and upload of the results.
//
// Tracking files go only into the learner's results folder (under the
// user's data folder, XDG_DATA_HOME): a course may name a sub-folder of it,
// never an absolute path or one that climbs out of it.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

#include <ctime>
#include <functional>

class CScoreList;

// The course's tracking settings, in the order the view passes them.
struct TrackingSettings {
    BOOL bTrack = FALSE;
    BOOL bEncryptData = FALSE;
    BOOL bIncludeKey = FALSE;
    BOOL bExtendedInfo = FALSE;
    CString strScoreDefaultDir;
    BOOL bSendEmail = FALSE;
    CString strEmailRecipient;
    BOOL bSendFtp = FALSE;
    CString strFtpUser;
    CString strFtpPassword;
    CString strFtpAddress;
    CString strFtpProxy;
    // The destination may get the password by plain FTP (the course's
    // explicit choice); otherwise only FTPS.
    BOOL bFtpAllowPlain = FALSE;
};

// What the mail step hands the mail sender.
struct ResultsMail {
    CString strTo;
    CString strFrom;
    CString strServer;
    CString strSubject;
    CString strMessage;
    CString strAttachment;
};

// What the upload step hands the file transfer.
struct ResultsUpload {
    CString strLocalFile;
    CString strUrl;
    CString strUserName;
    CString strPassword;
    CString strProxy;
    BOOL bAllowPlain = FALSE;
};

constexpr const char* SCORE_FILE_SIGNATURE = "Brevalincoursia Encrypted Score File";
// Stands for what a learner typed into a masked field or answer.
constexpr const char* MASKED_ANSWER_TEXT = "********";

class CResultsFile {
public:
    // The mail sender and file transfer of the communications layer; until
    // they are installed the two steps say they cannot send.
    using MailSender = std::function<void(const ResultsMail&)>;
    using UploadSender = std::function<void(const ResultsUpload&)>;
    // Asks for the SMTP server when none is set; TRUE with the name on OK.
    using ServerPrompt = std::function<BOOL(CString& strServer)>;

    class SendersScope {
    public:
        SendersScope(MailSender mail, UploadSender upload, ServerPrompt prompt = nullptr);
        ~SendersScope();
        SendersScope(const SendersScope&) = delete;
        SendersScope& operator=(const SendersScope&) = delete;

    private:
        MailSender m_mail;
        UploadSender m_upload;
        ServerPrompt m_prompt;
    };

    // Once per run: computes the totals and writes, mails and uploads the
    // results as the settings ask. TRUE when the tracking file was written.
    static BOOL SaveResults(CScoreList& list, const TrackingSettings& settings);

    // The pieces, for the dialogs and tests.
    static void ComputeTotals(CScoreList& list);
    static CString BuildTrackingText(const CScoreList& list, const TrackingSettings& settings);
    static CString BuildReport(const CScoreList& list);
    // Keeps the mail server the learner gave in the user's settings, where
    // the next run finds it (the bound setting, when the settings are bound,
    // so that their saving at exit does not put back the empty value).
    static void KeepMailServer(const CString& strServer);
    // A CSV field between double quotes: quotes inside doubled, line breaks
    // become spaces, so a typed text can add neither columns nor lines; a
    // text that starts with "=", "+", "-" or "@" gets a leading apostrophe,
    // so that a spreadsheet shows it as text instead of running it.
    static CString CsvField(const CString& strText);
    // The learner's results folder (created on demand by SaveResults).
    static CString GetResultsRoot();
    // The folder a course's setting names inside the results root; FALSE
    // (with the root in strOut) for an absolute or climbing path.
    static BOOL ResolveScoreDir(const CString& strSetting, CString& strOut);
    // Prefix (at most three characters that are safe in a file name),
    // stamp "%Y%m%d%H%M", three base-32 digits of the random number and the
    // extension.
    static CString MakeTrackingName(const CString& strPrefix, time_t now, int nRandom, BOOL bEncrypt);
    // "ILFPrefix" of section "TechSupport" of "MENTORA.INI" in the profile
    // folder; empty when absent.
    static CString ReadTrackingPrefix();
};
