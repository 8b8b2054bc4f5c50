/*
 * Turns a finished run's score list into its lasting results: a CSV tracking file and, when the
 * settings ask, a mailed report and an upload of that file. SaveResults drives the rest: it marks
 * the list as saved, settles the name and folder, computes the totals, writes the text under a
 * temporary name, renames it, and then calls the mail and upload callbacks. Those callbacks and
 * the server prompt are file-level variables that a SendersScope swaps in and out.
 * BuildTrackingText and BuildReport only read stored totals, so ComputeTotals has to run before
 * them.
 */
#include "questions/ResultsFile.h"

#include "foundation/GlobalHelpers.h"
#include "foundation/RegistrySettings.h"
#include "platform/core/File.h"
#include "platform/core/Modal.h"
#include "platform/core/NumberText.h"
#include "platform/core/Path.h"
#include "platform/profile/Profile.h"
#include "questions/FormatText.h"
#include "store/SignedFile.h"
#include "store/model/ScoreList.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Empty until a SendersScope fills them. SaveResults tests each one first, since calling an empty
// std::function throws.
CResultsFile::MailSender g_mailSender;
CResultsFile::UploadSender g_uploadSender;
CResultsFile::ServerPrompt g_serverPrompt;

// Formats in local time. strftime returns 0 when the text does not fit the 64 bytes and leaves the
// buffer unspecified, so the result is then made empty.
CString FormatTime(int64_t seconds, const char* pszFormat)
{
    const time_t t = static_cast<time_t>(seconds);
    struct tm local {};
    localtime_r(&t, &local);
    char sz[64];
    if (strftime(sz, sizeof sz, pszFormat, &local) == 0)
        sz[0] = '\0';
    return CString(sz);
}

// A list may hold fewer than eight fields; a missing one reads as empty, which keeps the eight
// leading CSV columns in place. n must not be negative.
CString Field(const CScoreList& list, int n)
{
    return n < static_cast<int>(list.m_arrFields.size()) ? list.m_arrFields[static_cast<size_t>(n)] : CString();
}

// Narrows to the type that %u expects, keeping the low 32 bits.
unsigned AsUnsigned(int64_t n)
{
    return static_cast<unsigned>(n);
}

void Say(const CString& strText, UINT nType)
{
    AfxMessageBox(strText, nType);
}

// ReverseFind gives -1 when there is no slash, and the whole path is then the name.
CString FileNamePart(const CString& strPath)
{
    const int nSlash = strPath.ReverseFind('/');
    return nSlash < 0 ? strPath : strPath.Mid(nSlash + 1);
}

} // namespace

// The initialisers move the senders in force into this object before the body installs the new
// ones, so scopes can nest. Without a third argument the prompt is null while the scope lives, and
// a blank server is then refused without asking.
CResultsFile::SendersScope::SendersScope(MailSender mail, UploadSender upload, ServerPrompt prompt)
    : m_mail(std::move(g_mailSender)), m_upload(std::move(g_uploadSender)), m_prompt(std::move(g_serverPrompt))
{
    g_mailSender = std::move(mail);
    g_uploadSender = std::move(upload);
    g_serverPrompt = std::move(prompt);
}

// Nested scopes must end in the reverse order of their creation, or an older set would be put back
// over a newer one.
CResultsFile::SendersScope::~SendersScope()
{
    g_mailSender = std::move(m_mail);
    g_uploadSender = std::move(m_upload);
    g_serverPrompt = std::move(m_prompt);
}

// The result has no slash at its end, because ResolveScoreDir puts one before each part it
// appends.
CString CResultsFile::GetResultsRoot()
{
    CString strApp = platform::GetProfileAppName();
    if (strApp.IsEmpty())
        strApp = "Brevalincoursia";
    return platform::UserDataFolder() + "/" + strApp + "/Results";
}

// strOut is set to the root first, so a refused path still leaves the caller a folder to use. The
// setting is then rebuilt part by part: "Sales\Group//./East" becomes the root plus
// "/Sales/Group/East". Nothing is created on disk here.
BOOL CResultsFile::ResolveScoreDir(const CString& strSetting, CString& strOut)
{
    const CString strRoot = GetResultsRoot();
    strOut = strRoot;
    CString strPath = strSetting;
    strPath.Replace('\\', '/');
    strPath.Trim();
    // The old default names the drive root: that is the results folder itself.
    if (strPath.IsEmpty() || strPath.CompareNoCase("C:/") == 0 || strPath.CompareNoCase("C:") == 0)
        return TRUE;
    // A leading slash, a tilde or a drive such as "D:" names a place of its own, not a sub-folder.
    if (strPath[0] == '/' || strPath[0] == '~' || (strPath.GetLength() >= 2 && strPath[1] == ':'))
        return FALSE;
    CString strJoined;
    int nStart = 0;
    while (nStart <= strPath.GetLength()) {
        int nEnd = strPath.Find('/', nStart);
        // With no slash left the part runs to the end of the text, and nStart then becomes the
        // length plus one, which ends the loop.
        if (nEnd < 0)
            nEnd = strPath.GetLength();
        const CString strPart = strPath.Mid(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        if (strPart.IsEmpty() || strPart == ".")
            continue;
        // Refused wherever it stands, even in "a/../b", which would stay inside the root.
        if (strPart == "..")
            return FALSE;
        strJoined += "/";
        strJoined += strPart;
    }
    strOut = strRoot + strJoined;
    return TRUE;
}

// Returns at the first matching key, its value cut to three characters. Section and key names
// compare without regard to case.
CString CResultsFile::ReadTrackingPrefix()
{
    const std::string path = platform::GetProfileFolder() + "/MENTORA.INI";
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return CString();
    std::string line;
    BOOL bInSection = FALSE;
    while (std::getline(in, line)) {
        // getline removes only the line feed, so a file with CRLF endings still has a carriage
        // return to drop here.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos)
            continue;
        line.erase(0, first);
        if (line[0] == '[') {
            // In "[TechSupport]" the closing bracket is at index 12, so 11 characters are taken
            // after the opening one; without a closing bracket the rest of the line is the name.
            CString strName(line.substr(1, line.find(']') == std::string::npos ? std::string::npos : line.find(']') - 1));
            bInSection = strName.CompareNoCase("TechSupport") == 0;
            continue;
        }
        if (!bInSection)
            continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        CString strKey(line.substr(0, eq));
        strKey.Trim();
        if (strKey.CompareNoCase("ILFPrefix") != 0)
            continue;
        CString strValue(line.substr(eq + 1));
        strValue.Trim();
        return strValue.Left(3);
    }
    return CString();
}

// Refused characters are dropped and do not count towards the three, so "a/b7" gives "ab7". The
// stamp stops at the minute, so within one minute only the random digits tell two otherwise equal
// names apart.
CString CResultsFile::MakeTrackingName(const CString& strPrefix, time_t now, int nRandom, BOOL bEncrypt)
{
    // The prefix comes from a settings file: only characters that cannot
    // change the folder the file goes to.
    CString strSafe;
    for (int i = 0; i < strPrefix.GetLength() && strSafe.GetLength() < 3; ++i) {
        const char c = strPrefix[i];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')
            strSafe += c;
    }
    char szRandom[12];
    // The mask leaves 0 to 32767, exactly the range of three base-32 digits (32 * 32 * 32 = 32768
    // values).
    EncodeBase32(static_cast<LONG>(nRandom & 0x7FFF), 3, szRandom);
    return strSafe + FormatTime(static_cast<int64_t>(now), "%Y%m%d%H%M") + szRandom + (bEncrypt ? ".EDF" : ".TXT");
}

void CResultsFile::ComputeTotals(CScoreList& list)
{
    const unsigned nCount = static_cast<unsigned>(list.GetSize());
    // The loop below indexes up to m_nTotal, so it may not exceed the records present. A smaller
    // total is kept, and the records after it stay out of the sums.
    if (list.m_nTotal > nCount)
        list.m_nTotal = nCount;
    list.m_nPoints = 0;
    list.m_nCorrect = 0;
    list.m_nSeen = 0;
    for (unsigned i = 0; i < list.m_nTotal; ++i) {
        const CQuestionScore& record = list[static_cast<int>(i)];
        list.m_nPoints += record.m_nEarned;
        if (record.m_nEarned > 0)
            ++list.m_nCorrect;
        if (record.m_bSeen == 1)
            ++list.m_nSeen;
    }
    // 3 correct of 4 give 75; an empty run stays at 0 instead of dividing by zero.
    list.m_dPercent = 0;
    if (list.m_nTotal != 0)
        list.m_dPercent = static_cast<double>(list.m_nCorrect) / list.m_nTotal * 100.0;
}

// The text =A1 comes out as "'=A1" and 3" pipe as "3"" pipe". Each line-break character is
// replaced on its own, so a CRLF becomes two spaces.
CString CResultsFile::CsvField(const CString& strText)
{
    CString strOut = "\"";
    // A cell a spreadsheet would run as a formula is written as text: one
    // that starts with a formula's sign, or with a tab or a line break that
    // a spreadsheet may pass over before it reads the sign.
    static const char kFormulaLead[] = "=+-@\t\r\n";
    // strchr also finds the terminating zero of the list, so a text that starts with a NUL has to
    // be ruled out first.
    if (!strText.IsEmpty() && strText[0] != '\0' && std::strchr(kFormulaLead, strText[0]) != nullptr)
        strOut += '\'';
    for (int i = 0; i < strText.GetLength(); ++i) {
        const char c = strText[i];
        if (c == '"')
            strOut += "\"\"";
        else if (c == '\r' || c == '\n')
            strOut += ' ';
        else
            strOut += c;
    }
    return strOut + "\"";
}

// Builds one summary row of 21 columns, a blank line and, with bExtendedInfo, one row for each
// listed question. The values must keep the order of the names in the key rows, since nothing else
// ties them together.
CString CResultsFile::BuildTrackingText(const CScoreList& list, const TrackingSettings& settings)
{
    CString strText;
    if (settings.bIncludeKey) {
        strText += "\"Field1\",\"Field2\",\"Field3\",\"Field4\",\"Field5\",\"Field6\",\"Field7\",\"Field8\",";
        strText += "\"FileName\",\"ScoreGuid\",\"Title\",\"Date\",\"Time\",\"StartTimeCode\",\"ElapsedTime\",\"TimeLimit\","
                   "\"TotalQuestions\",";
        strText += "\"AnsweredCorrectly\",\"PointsEarned\",\"QuestionsSeen\",\"PercentCorrect\"\r\n";
    }
    for (int i = 0; i < 8; ++i)
        strText += CsvField(Field(list, i)) + ",";
    strText += CsvField(list.m_strFileName) + ",";
    // GetString hands %s a plain character pointer; the temporary string behind it lives until the
    // whole statement is done.
    strText += FormatText("\"%s\",", list.m_ScoreGuid.GetText(0, 0, 0).GetString());
    strText += CsvField(list.m_strTitle) + ",";
    strText += FormatText("\"%s\",", FormatTime(list.m_StartTime, "%Y/%m/%d").GetString());
    strText += FormatText("\"%s\",", FormatTime(list.m_StartTime, "%H:%M:%S").GetString());
    strText += FormatText("%u,", AsUnsigned(list.m_StartTime));
    strText += FormatText("%u,", AsUnsigned(list.m_Elapsed));
    strText += FormatText("%u,", AsUnsigned(list.m_TimeLimit));
    strText += FormatText("%u,", list.m_nTotal);
    strText += FormatText("%u,", list.m_nCorrect);
    strText += FormatText("%d,", list.m_nPoints);
    strText += FormatText("%u,", list.m_nSeen);
    // Under a locale with a decimal comma the number would split into two columns, hence the C
    // locale.
    strText += FormatInCLocale("%f", list.m_dPercent);
    strText += "\r\n\r\n";
    if (settings.bExtendedInfo) {
        if (settings.bIncludeKey)
            strText += "\"PageGuid\",\"ReportName\",\"Correct\",\"EarnedPoints\",\"Seen\",\"Answered\",\"Value\"\r\n";
        for (int i = 0; i < list.GetSize(); ++i) {
            const CQuestionScore& record = list[i];
            // Only the detail rows make this distinction; ComputeTotals counts records of every
            // m_nEdition.
            if (record.m_nEdition != 1)
                continue;
            strText += FormatText("\"%s\",", record.m_PageGuid.GetText(0, 0, 0).GetString());
            strText += CsvField(record.m_strReportName) + ",";
            strText += FormatText("%u,", record.m_nEarned != 0 ? 1u : 0u);
            strText += FormatText("%d,", record.m_nEarned);
            strText += FormatText("%u,", static_cast<unsigned>(record.m_bSeen));
            strText += FormatText("%u,", static_cast<unsigned>(record.IsAnswered()));
            strText += CsvField(record.m_strValue) + "\r\n";
        }
    }
    return strText;
}

// The profile entry is written in either case, because SaveResults reads the server from there.
void CResultsFile::KeepMailServer(const CString& strServer)
{
    if (AreRegistrySettingsBound())
        g_regScoringSMTPServer.SetValue(strServer);
    platform::WriteProfileString("Scoring", "SMTPServer", strServer);
}

// Plain text for the mail body, so values go in without CSV quoting. The percentage is rounded to
// two decimals: 2 correct of 3 show 66.67, where the tracking file has 66.666667.
CString CResultsFile::BuildReport(const CScoreList& list)
{
    CString strText = "Brevalincoursia Score Report\n\n";
    strText += FormatText("Title:              %s\n", list.m_strTitle.GetString());
    for (int i = 0; i < 8; ++i)
        strText += FormatText("Field %d:            %s\n", i + 1, Field(list, i).GetString());
    strText += FormatText("File:               %s\n", list.m_strFileName.GetString());
    strText += FormatText("GUID:               %s\n", list.m_ScoreGuid.GetText(0, 0, 0).GetString());
    strText += FormatText("Start Date:         %s\n", FormatTime(list.m_StartTime, "%Y/%m/%d").GetString());
    strText += FormatText("Start Time:         %s\n", FormatTime(list.m_StartTime, "%H:%M:%S").GetString());
    strText += FormatText("Start Time Code:    %u\n", AsUnsigned(list.m_StartTime));
    strText += FormatText("Elapsed Time:       %u\n", AsUnsigned(list.m_Elapsed));
    strText += FormatText("Time Limit:         %u\n", AsUnsigned(list.m_TimeLimit));
    strText += FormatText("Total Questions:    %u\n", list.m_nTotal);
    strText += FormatText("Answered Correctly: %u\n", list.m_nCorrect);
    strText += FormatText("Points Earned:      %d\n", list.m_nPoints);
    strText += FormatText("Questions Seen:     %u\n", list.m_nSeen);
    strText += FormatInCLocale("Percent Correct:    %0.2f\n", list.m_dPercent);
    return strText;
}

BOOL CResultsFile::SaveResults(CScoreList& list, const TrackingSettings& settings)
{
    if (list.m_bResultsSaved)
        return FALSE;
    // Set before any step that can fail, so a second call returns at once and CScoreBinding::Store
    // no longer changes the list.
    list.m_bResultsSaved = 1;
    const time_t now = time(nullptr);
    list.UpdateElapsed();

    const BOOL bEncrypt = settings.bEncryptData == 1;
    const CString strName = MakeTrackingName(ReadTrackingPrefix(), now, RandomNumber(-1), bEncrypt);

    CString strDir;
    // On refusal strDir already holds the root, so the message can name it and the work goes on.
    if (!ResolveScoreDir(settings.strScoreDefaultDir, strDir))
        Say(FormatText("The score directory %s is not inside the results folder.\nDefaulting to %s",
                       settings.strScoreDefaultDir.GetString(), strDir.GetString()),
            MB_ICONSTOP);
    list.m_strScoreDir = strDir;
    if (!CreateDirectoryPath(strDir, FALSE)) {
        const CString strRoot = GetResultsRoot();
        Say(FormatText("Can't create score directory %s.\nDefaulting to %s", strDir.GetString(), strRoot.GetString()),
            MB_ICONSTOP);
        list.m_strScoreDir = strRoot;
        // The result is not tested: if the root is missing too, opening the file below fails and
        // is reported there.
        CreateDirectoryPath(strRoot, FALSE);
    }
    list.m_strTrackingPath = list.m_strScoreDir;
    if (list.m_strTrackingPath.IsEmpty() || list.m_strTrackingPath[list.m_strTrackingPath.GetLength() - 1] != '/')
        list.m_strTrackingPath += "/";
    list.m_strTrackingPath += strName;

    // Done before the tracking test, so the list carries its totals even when no file is wanted.
    ComputeTotals(list);
    if (settings.bTrack != 1)
        return FALSE;

    // Written beside its place and renamed in only when complete, so an
    // existing file is never cut short and a failed write leaves nothing.
    CString strTemp;
    // Turns TRUE only after the rename, so a failed open, write or close all end in the same
    // cleanup below.
    BOOL bWritten = FALSE;
    {
        CSignedFile file;
        const BYTE byKey = static_cast<BYTE>(RandomNumber(254) + 1);
        // The learner's results are the learner's: readable by no other
        // local user, like the outbox.
        if (file.OpenSigned(list.m_strTrackingPath, CFile::modeCreate | CFile::modeCreateUnique | CFile::modePrivate,
                            nullptr, byKey, bEncrypt ? SCORE_FILE_SIGNATURE : nullptr)) {
            // Taken while the file is open, because the rename needs it after Close and the
            // cleanup needs it after a failure.
            strTemp = file.GetFilePath();
            try {
                const CString strText = BuildTrackingText(list, settings);
                file.Write(strText.GetString(), static_cast<UINT>(strText.GetLength()));
                file.Flush();
                // Closing comes before the rename, so an error that shows up only on closing still
                // keeps the file from taking its final name.
                file.Close();
                CFile::Rename(strTemp, list.m_strTrackingPath);
                bWritten = TRUE;
            } catch (CException* e) {
                // Exceptions arrive as pointers in the MFC manner, so the handler has to free
                // them.
                e->Delete();
                file.Abort();
            }
        }
    }
    if (!bWritten) {
        CFileStatus status;
        // An empty strTemp means the open failed and there is nothing to remove.
        if (!strTemp.IsEmpty() && CFile::GetStatus(strTemp, status)) {
            try {
                CFile::Remove(strTemp);
            } catch (CException* e) {
                e->Delete();
            }
        }
        Say(FormatText("Can't write to tracking file %s.", list.m_strTrackingPath.GetString()), MB_ICONSTOP);
        return FALSE;
    }

    // The tracking file is in place by now, so trouble with mail or upload is shown to the user
    // but does not change the return value.
    if (settings.bSendEmail == 1) {
        CString strServer = platform::GetProfileString("Scoring", "SMTPServer", "");
        // A learner who gave no server has been told once why nothing is
        // mailed; the blank server is not reported a second time.
        BOOL bServerRefused = FALSE;
        if (strServer.IsEmpty()) {
            // The prompt must return TRUE and also leave a name; confirming an empty box counts as
            // a refusal.
            if (g_serverPrompt && g_serverPrompt(strServer) && !strServer.IsEmpty()) {
                KeepMailServer(strServer);
            } else {
                Say("Can't send email without an SMTP server.", MB_ICONEXCLAMATION);
                bServerRefused = TRUE;
            }
        }
        if (settings.strEmailRecipient.IsEmpty()) {
            Say("Score E-Mail recipient is blank.", MB_ICONSTOP);
        } else if (strServer.IsEmpty()) {
            if (!bServerRefused)
                Say("Score E-Mail SMTP Server is blank.", MB_ICONSTOP);
        } else if (!g_mailSender) {
            Say("Can't mail the score report: sending mail is not available.", MB_ICONSTOP);
        } else {
            ResultsMail mail;
            mail.strTo = settings.strEmailRecipient;
            // The settings hold a single mail address, which serves as both recipient and sender.
            mail.strFrom = settings.strEmailRecipient;
            mail.strServer = strServer;
            mail.strSubject = "Brevalincoursia Score Report";
            mail.strMessage = BuildReport(list);
            mail.strAttachment = list.m_strTrackingPath;
            g_mailSender(mail);
        }
    }
    if (settings.bSendFtp == 1) {
        if (!g_uploadSender) {
            Say("Can't upload the score file: file transfer is not available.", MB_ICONSTOP);
        } else {
            ResultsUpload upload;
            upload.strLocalFile = list.m_strTrackingPath;
            upload.strUrl = settings.strFtpAddress;
            // IsEmpty is tested first because the index of the last character would be -1 for an
            // empty address. An address that already ends in a slash gets no second one.
            if (upload.strUrl.IsEmpty() || upload.strUrl[upload.strUrl.GetLength() - 1] != '/')
                upload.strUrl += "/";
            upload.strUrl += FileNamePart(list.m_strTrackingPath);
            upload.strUserName = settings.strFtpUser;
            upload.strPassword = settings.strFtpPassword;
            upload.strProxy = settings.strFtpProxy;
            upload.bAllowPlain = settings.bFtpAllowPlain;
            g_uploadSender(upload);
        }
    }
    return TRUE;
}
