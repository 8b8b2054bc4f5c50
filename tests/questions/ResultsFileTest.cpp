/*
 * Follows a finished test run from its score list to the files and messages made from it.
 * ComputeTotals sums up the run, BuildTrackingText and BuildReport turn it into text, and
 * SaveResults picks a folder, writes the file once and hands it to the mail and upload senders.
 * The fixture points the data folder at a temporary directory and fixes the time zone, so that
 * paths, names and dates can be compared exactly. Message boxes are answered by a hook, and
 * senders are replaced by functions that record what they are given.
 */
#include "questions/ResultsFile.h"

#include "foundation/GlobalHelpers.h"
#include "foundation/ProtectedSettings.h"
#include "foundation/RegistrySettings.h"
#include "platform/core/Modal.h"
#include "platform/profile/Profile.h"
#include "store/SignedFile.h"
#include "store/model/ScoreList.h"
#include "tests/foundation/RegistryTestSupport.h"
#include "tests/support/DecimalCommaLocale.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reads in binary mode, so the \r\n line ends can be compared byte for byte. A file that cannot be
// opened gives an empty text.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Names starting with a dot are skipped, which drops "." and ".." as well as hidden files. A
// folder that does not exist gives an empty list, so tests can also use this to show that nothing
// was written.
std::vector<std::string> FilesIn(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// Keeps the results of each test in its own temporary data folder and puts the previous
// XDG_DATA_HOME back afterwards. FillList supplies the run that the tests share, and
// CollectMessages lets code that opens message boxes run unattended.
class ResultsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The value is copied before setenv, because the pointer from getenv may no longer be
        // valid after the variable changes. A flag records whether it was set at all, since an
        // unset variable and an empty one are different states.
        const char* pszOld = std::getenv("XDG_DATA_HOME");
        m_bHadData = pszOld != nullptr;
        if (pszOld)
            m_strOldData = pszOld;
        setenv("XDG_DATA_HOME", m_data.path().c_str(), 1);
        // Dates in the tracking text and in file names are made from the start time. With UTC they
        // come out the same on every machine; tzset makes the new zone take effect.
        setenv("TZ", "UTC", 1);
        tzset();
        // Asked for after the variable is set, so the root lies in the temporary folder.
        m_root = std::string(CResultsFile::GetResultsRoot());
    }
    void TearDown() override
    {
        if (m_bHadData)
            setenv("XDG_DATA_HOME", m_strOldData.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

    // A run started at a fixed time with three records.
    void FillList(CScoreList& list)
    {
        // The first two records are seen, answered and worth 5 points; the third is none of these.
        // That gives 2 correct of 3, 10 points and 66.666667 percent.
        for (int i = 0; i < 3; ++i) {
            CQuestionScore record;
            record.m_PageGuid.SetDWords(0x11111111u * static_cast<DWORD>(i + 1), 2, 3, 4);
            record.m_strReportName.Format("Q%d", i + 1);
            record.m_nEarned = i < 2 ? 5 : 0;
            record.m_bSeen = i == 2 ? 0 : 1;
            record.m_nEdition = 1;
            record.m_bAnswered = i < 2;
            record.m_strValue = i == 0 ? "A \"quoted\" value" : "";
            list.Add(record);
        }
        // The order matters: records added before StartTest are counted in the totals, later ones
        // are not. The fixed time and texts follow it, so nothing StartTest sets can replace them.
        list.StartTest();
        list.m_StartTime = 1700000000; // 2023/11/14 22:13:20 UTC
        list.m_Elapsed = 75;
        list.m_TimeLimit = 600;
        list.m_strTitle = "Final Test";
        list.m_strFileName = "FINAL.TST";
        list.m_ScoreGuid.SetDWords(0x01234567u, 0x89ABCDEFu, 0x01234567u, 0x89ABCDEFu);
        // Two of the eight learner fields are filled. The others appear as empty columns, and the
        // quotes in the second one exercise the doubling.
        list.m_arrFields = {CString("Ada"), CString("Lovelace \"AL\"")};
    }

    // Answers each message box OK and keeps its text in m_messages.
    void CollectMessages()
    {
        // The hook stays installed for the rest of the test, so a test can call this once and then
        // look at the texts in the order they appeared.
        m_hook.emplace([this](platform::ModalStep& step) -> std::optional<int> {
            m_messages.push_back(std::string(step.text));
            return IDOK;
        });
    }

    testsupport::TempDir m_data;
    testsupport::IsolatedProfile m_profile;
    std::string m_root;
    std::string m_strOldData;
    bool m_bHadData = false;
    std::vector<std::string> m_messages;
    // Declared last so that it is destroyed first: its function writes to m_messages, which must
    // still exist while the hook is installed.
    std::optional<testsupport::ScopedModalHook> m_hook;
};

TEST_F(ResultsFileTest, ComputesTheTotalsOfTheRecordsPresentAtTheStart)
{
    CScoreList empty;
    // A run without records has to give 0 percent instead of dividing by zero.
    empty.StartTest();
    CResultsFile::ComputeTotals(empty);
    EXPECT_EQ(empty.m_nTotal, 0u);
    EXPECT_EQ(empty.m_dPercent, 0.0);

    CScoreList list;
    FillList(list);
    CQuestionScore late;
    late.m_nEarned = 9;
    late.m_bSeen = 1;
    late.m_nEdition = 1;
    list.Add(late); // appended after the start: not counted
    CResultsFile::ComputeTotals(list);
    EXPECT_EQ(list.m_nTotal, 3u);
    EXPECT_EQ(list.m_nCorrect, 2u);
    EXPECT_EQ(list.m_nPoints, 10);
    EXPECT_EQ(list.m_nSeen, 2u);
    EXPECT_NEAR(list.m_dPercent, 66.666667, 1e-6);
}

TEST_F(ResultsFileTest, WritesTheTrackingTextByteForByte)
{
    CScoreList list;
    FillList(list);
    CQuestionScore unreported;
    // Edition 0 keeps the record out of the listing. As it is added after the start, it does not
    // change the totals either.
    unreported.m_nEdition = 0;
    list.Add(unreported);
    CResultsFile::ComputeTotals(list);
    TrackingSettings settings;
    settings.bIncludeKey = TRUE;
    settings.bExtendedInfo = TRUE;
    // The numbers at the end of the data line are the start time, 75 seconds elapsed, the limit of
    // 600, then 3 questions, 2 correct, 10 points, 2 seen and the percentage. Numbers stand
    // without quotes, texts with them.
    const std::string expected =
        "\"Field1\",\"Field2\",\"Field3\",\"Field4\",\"Field5\",\"Field6\",\"Field7\",\"Field8\","
        "\"FileName\",\"ScoreGuid\",\"Title\",\"Date\",\"Time\",\"StartTimeCode\",\"ElapsedTime\",\"TimeLimit\","
        "\"TotalQuestions\",\"AnsweredCorrectly\",\"PointsEarned\",\"QuestionsSeen\",\"PercentCorrect\"\r\n"
        "\"Ada\",\"Lovelace \"\"AL\"\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"FINAL.TST\","
        "\"" + std::string(list.m_ScoreGuid.GetText(0, 0, 0)) + "\",\"Final Test\",\"2023/11/14\",\"22:13:20\","
        "1700000000,75,600,3,2,10,2,66.666667\r\n\r\n"
        "\"PageGuid\",\"ReportName\",\"Correct\",\"EarnedPoints\",\"Seen\",\"Answered\",\"Value\"\r\n";
    const std::string text(CResultsFile::BuildTrackingText(list, settings));
    // Has to hold before the rest is cut off at this length, hence the ASSERT.
    ASSERT_EQ(text.substr(0, expected.size()), expected);
    // One line per reported record; the one with edition 0 has none.
    const std::string rest = text.substr(expected.size());
    EXPECT_EQ(std::count(rest.begin(), rest.end(), '\n'), 3);
    // Quotes inside a field are doubled, so the value stays one column.
    EXPECT_NE(rest.find("\"Q1\",1,5,1,1,\"A \"\"quoted\"\" value\"\r\n"), std::string::npos);
    EXPECT_NE(rest.find("\"Q3\",0,0,0,0,\"\"\r\n"), std::string::npos);

    // Without the key both heading lines disappear, and the text starts directly with the
    // learner's fields.
    settings.bIncludeKey = FALSE;
    const std::string plain(CResultsFile::BuildTrackingText(list, settings));
    EXPECT_EQ(plain.rfind("\"Ada\"", 0), 0u);
    EXPECT_EQ(plain.find("PageGuid"), std::string::npos);
}

TEST_F(ResultsFileTest, NegativePointsMakeASignedSum)
{
    CScoreList list;
    FillList(list); // 5, 5 and 0 points
    // 5 + 5 - 7 gives 3. A sum kept without a sign would show a huge number as soon as it fell
    // below zero.
    list[2].m_nEarned = -7;
    list.m_nTotal = 3;
    CResultsFile::ComputeTotals(list);
    EXPECT_EQ(list.m_nPoints, 3);
    EXPECT_EQ(list.m_nCorrect, 2u);
    TrackingSettings settings;
    settings.bExtendedInfo = TRUE;
    const std::string text(CResultsFile::BuildTrackingText(list, settings));
    EXPECT_NE(text.find(",3,2,3,2,"), std::string::npos) << text; // total, correct, points, seen
    EXPECT_NE(text.find("\"Q3\",1,-7,0,0,\"\"\r\n"), std::string::npos) << text;
    EXPECT_NE(std::string(CResultsFile::BuildReport(list)).find("Points Earned:      3\n"), std::string::npos);
}

TEST_F(ResultsFileTest, FilesKeepTheDecimalPointUnderAnyLocale)
{
    testsupport::DecimalCommaLocale locale;
    // The locale may be impossible to create on this machine; without it the test would prove
    // nothing, so it is skipped.
    if (!locale.active())
        GTEST_SKIP() << "no locale with a decimal comma can be made here";
    CScoreList list;
    FillList(list);
    list[1].m_nEarned = 0; // one of three right: 33.333333 percent
    CResultsFile::ComputeTotals(list);
    TrackingSettings settings;
    const std::string text(CResultsFile::BuildTrackingText(list, settings));
    const std::string line = text.substr(0, text.find("\r\n"));
    // Eight learner fields, eight values about the run and five totals make 21 fields and so 20
    // separators. A percentage written with a decimal comma would add one more.
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), 20) << line; // 21 fields
    EXPECT_EQ(line.substr(line.size() - 10), ",33.333333");
    EXPECT_NE(std::string(CResultsFile::BuildReport(list)).find("Percent Correct:    33.33\n"), std::string::npos);
}

TEST_F(ResultsFileTest, ReportsTheRunInText)
{
    // The list is empty and was not started. The report still prints its labels with blank or zero
    // values, and the percentage has two decimals where the tracking text has six.
    CScoreList list;
    CResultsFile::ComputeTotals(list);
    const std::string report(CResultsFile::BuildReport(list));
    EXPECT_EQ(report.rfind("Brevalincoursia Score Report\n\nTitle:              \n", 0), 0u);
    EXPECT_NE(report.find("Field 8:            \n"), std::string::npos);
    EXPECT_NE(report.find("Percent Correct:    0.00\n"), std::string::npos);
}

TEST_F(ResultsFileTest, NamesTrackingFilesWithStampAndRandomDigits)
{
    const time_t when = 1700000000;
    // The stamp runs from the year to the minute, so the 20 seconds are dropped. 0x7FFF is three
    // groups of five set bits, each written as one character, which gives "ZZZ"; 0 gives "000".
    // The last argument chooses between .TXT and .EDF.
    EXPECT_EQ(CResultsFile::MakeTrackingName("ABC", when, 0x7FFF, FALSE), CString("ABC202311142213ZZZ.TXT"));
    EXPECT_EQ(CResultsFile::MakeTrackingName("", when, 0, TRUE), CString("202311142213000.EDF"));
    // A prefix cannot lead the file anywhere else.
    EXPECT_EQ(CResultsFile::MakeTrackingName("../", when, 0, FALSE), CString("202311142213000.TXT"));
}

TEST_F(ResultsFileTest, KeepsScoreFoldersInsideTheResultsFolder)
{
    // An empty setting and the bare "C:\" both stand for the results folder itself. Relative paths
    // are placed below it, with backslashes turned into slashes and a trailing one dropped.
    // Another drive, an absolute path, a home directory and paths that climb out with ".." are
    // refused.
    const struct {
        const char* setting;
        bool accepted;
        std::string folder;
    } cases[] = {
        {"", true, m_root},
        {"C:\\", true, m_root},
        {"Results\\Class A", true, m_root + "/Results/Class A"},
        {"Results\\Class A\\", true, m_root + "/Results/Class A"},
        {"D:\\Results", false, m_root},
        {"/etc", false, m_root},
        {"..\\..\\outside", false, m_root},
        {"a/../../b", false, m_root},
        {"~/x", false, m_root},
    };
    for (const auto& c : cases) {
        CString strOut;
        // The folder is checked for refused settings as well: strOut then holds the results
        // folder, so the caller still has a place to write to.
        EXPECT_EQ(CResultsFile::ResolveScoreDir(c.setting, strOut) != FALSE, c.accepted) << c.setting;
        EXPECT_EQ(std::string(strOut), c.folder) << c.setting;
    }
}

TEST_F(ResultsFileTest, SavesOncePlainOrScrambled)
{
    for (BOOL bEncrypt : {FALSE, TRUE}) {
        CScoreList list;
        FillList(list);
        TrackingSettings settings;
        settings.bTrack = TRUE;
        settings.bEncryptData = bEncrypt;
        settings.bIncludeKey = TRUE;
        // Each pass writes into a folder of its own, so exactly one file can be expected in both.
        settings.strScoreDefaultDir = bEncrypt ? "Scrambled" : "Plain";
        ASSERT_TRUE(CResultsFile::SaveResults(list, settings));
        // The list remembers that it was saved. A second call returns FALSE, and the single file
        // found below shows that it wrote nothing.
        EXPECT_FALSE(CResultsFile::SaveResults(list, settings)); // once per run
        const std::string dir = m_root + (bEncrypt ? "/Scrambled" : "/Plain");
        const auto files = FilesIn(dir);
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(std::string(list.m_strTrackingPath), dir + "/" + files[0]);
        EXPECT_EQ(files[0].substr(files[0].size() - 4), bEncrypt ? ".EDF" : ".TXT");

        const std::string expected(CResultsFile::BuildTrackingText(list, settings));
        const std::string stored = ReadAll(dir + "/" + files[0]);
        if (!bEncrypt) {
            EXPECT_EQ(stored, expected);
            continue;
        }
        EXPECT_EQ(stored.rfind(SCORE_FILE_SIGNATURE, 0), 0u);
        // The start of the plain text must not be readable anywhere in the scrambled file.
        EXPECT_EQ(stored.find(expected.substr(0, 20)), std::string::npos); // scrambled
        CSignedFile file;
        ASSERT_TRUE(file.OpenSigned(list.m_strTrackingPath, 0, nullptr, 0, SCORE_FILE_SIGNATURE));
        // The buffer is 16 bytes larger than the expected text, so surplus content would show up
        // in the comparison instead of being cut off. The resize then trims it to the bytes
        // actually read.
        std::string plain(expected.size() + 16, '\0');
        plain.resize(file.Read(plain.data(), static_cast<UINT>(plain.size())));
        EXPECT_EQ(plain, expected);
    }
}

// The learner's fields and typed answers go into the file as text, however
// they start, and the file is the learner's alone (like the outbox).
TEST_F(ResultsFileTest, FormulaLikeAnswersAreTextAndTheFileIsPrivate)
{
    ::umask(022);
    CScoreList list;
    FillList(list);
    // Two typed answers and two learner fields start with the four signs that a spreadsheet takes
    // for a formula: =, @, - and +. In the file an apostrophe stands before each of them.
    list[1].m_strValue = "=cmd|' /C calc'!A0";
    list[2].m_strValue = "@SUM(1+1)";
    list.m_arrFields = {CString("-Ada"), CString("+Lovelace")};
    TrackingSettings settings;
    settings.bTrack = TRUE;
    settings.bExtendedInfo = TRUE;
    ASSERT_TRUE(CResultsFile::SaveResults(list, settings));
    const std::string stored = ReadAll(std::string(list.m_strTrackingPath));
    EXPECT_EQ(stored.rfind("\"'-Ada\",\"'+Lovelace\",", 0), 0u) << stored;
    EXPECT_NE(stored.find(",\"'=cmd|' /C calc'!A0\"\r\n"), std::string::npos) << stored;
    EXPECT_NE(stored.find(",\"'@SUM(1+1)\"\r\n"), std::string::npos) << stored;
    struct stat st {};
    ASSERT_EQ(::stat(list.m_strTrackingPath.GetString(), &st), 0);
    // A umask of 022 by itself would leave a new file readable by everyone, so the 0600 has to
    // come from the code that writes it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ResultsFileTest, RefusedFoldersAreReportedAndTheResultsFolderUsed)
{
    CollectMessages();
    CScoreList list;
    FillList(list);
    TrackingSettings settings;
    settings.bTrack = TRUE;
    settings.strScoreDefaultDir = "..\\..\\etc";
    ASSERT_TRUE(CResultsFile::SaveResults(list, settings));
    // A refused folder costs the learner one message but not the result: the save goes on and the
    // file lands in the results folder.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("not inside the results folder"), std::string::npos);
    EXPECT_EQ(std::string(list.m_strScoreDir), m_root);
    EXPECT_EQ(FilesIn(m_root).size(), 1u);
}

TEST_F(ResultsFileTest, WithoutTrackingNothingIsWrittenOrSent)
{
    int nSent = 0;
    // Both senders count their calls while this object lives, so it needs a name and has to
    // outlast SaveResults.
    CResultsFile::SendersScope senders([&](const ResultsMail&) { ++nSent; }, [&](const ResultsUpload&) { ++nSent; });
    CScoreList list;
    FillList(list);
    TrackingSettings settings;
    settings.bSendEmail = TRUE;
    settings.bSendFtp = TRUE;
    settings.strEmailRecipient = "teacher@example.org";
    // bTrack is left off, and that outweighs the two sending options: SaveResults returns FALSE
    // before anything is written or sent.
    EXPECT_FALSE(CResultsFile::SaveResults(list, settings));
    EXPECT_EQ(nSent, 0);
    // The totals are computed even when nothing is saved, so the list can still be shown to the
    // learner.
    EXPECT_EQ(list.m_nCorrect, 2u);
    EXPECT_TRUE(FilesIn(m_root).empty());
}

TEST_F(ResultsFileTest, MailAndUploadFailAloudUntilTheirSendersExist)
{
    CollectMessages();
    // With a server already stored, the mail step gets past the question for one and reaches the
    // missing sender.
    platform::WriteProfileString("Scoring", "SMTPServer", "smtp.example.org");
    CScoreList list;
    FillList(list);
    TrackingSettings settings;
    settings.bTrack = TRUE;
    settings.bSendEmail = TRUE;
    settings.bSendFtp = TRUE;
    settings.strEmailRecipient = "teacher@example.org";
    // The result is TRUE although neither sender works, because it reports on the score file, and
    // that was written.
    ASSERT_TRUE(CResultsFile::SaveResults(list, settings));
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_messages[0], "Can't mail the score report: sending mail is not available.");
    EXPECT_EQ(m_messages[1], "Can't upload the score file: file transfer is not available.");
}

TEST_F(ResultsFileTest, HandsMailAndUploadTheirParts)
{
    CollectMessages();
    ResultsMail mail;
    ResultsUpload upload;
    // The first two functions copy what they receive for the checks below. The third one stands in
    // for the question to the learner; it is used because the profile holds no mail server yet.
    CResultsFile::SendersScope senders([&](const ResultsMail& m) { mail = m; },
                                       [&](const ResultsUpload& u) { upload = u; },
                                       [](CString& strServer) {
                                           strServer = "asked.example.org";
                                           return TRUE;
                                       });
    CScoreList list;
    FillList(list);
    TrackingSettings settings;
    settings.bTrack = TRUE;
    settings.bSendEmail = TRUE;
    settings.bSendFtp = TRUE;
    settings.strEmailRecipient = "teacher@example.org";
    settings.strFtpAddress = "ftp://example.org/in";
    settings.strFtpUser = "user";
    ASSERT_TRUE(CResultsFile::SaveResults(list, settings));
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(mail.strServer, CString("asked.example.org"));
    // The answer is also stored in the profile, where the next run will look for it.
    EXPECT_EQ(platform::GetProfileString("Scoring", "SMTPServer", ""), CString("asked.example.org"));
    EXPECT_EQ(mail.strTo, CString("teacher@example.org"));
    EXPECT_EQ(mail.strSubject, CString("Brevalincoursia Score Report"));
    // The mail carries the score file as its attachment and the readable report as its text, so
    // the report has to be equal to one built from the same list.
    EXPECT_EQ(mail.strAttachment, list.m_strTrackingPath);
    EXPECT_EQ(mail.strMessage, CResultsFile::BuildReport(list));
    const std::string path(list.m_strTrackingPath);
    // The upload address is the configured folder, a slash and the bare file name; the local path
    // must not appear in it.
    EXPECT_EQ(std::string(upload.strUrl), "ftp://example.org/in/" + path.substr(path.rfind('/') + 1));
    EXPECT_EQ(upload.strUserName, CString("user"));
}

TEST_F(ResultsFileTest, ReadsThePrefixFromTheSettingsFile)
{
    // Without a settings file the prefix is empty, which MakeTrackingName accepts.
    EXPECT_EQ(CResultsFile::ReadTrackingPrefix(), CString(""));
    const std::string folder = platform::GetProfileFolder();
    // The profile folder need not exist yet, and the stream below would not create it.
    ASSERT_TRUE(CreateDirectoryPath(folder.c_str(), FALSE));
    // The same key under [Other] has to be ignored. The spaces around the equals sign are dropped,
    // and "ABCD" is cut to its first three characters.
    std::ofstream(folder + "/MENTORA.INI") << "[Other]\r\nILFPrefix=NO\r\n[TechSupport]\r\nILFPrefix = ABCD\r\n";
    EXPECT_EQ(CResultsFile::ReadTrackingPrefix(), CString("ABC"));
}

} // namespace

TEST(ResultsCsvTest, TypedTextsCannotAddColumnsOrLines)
{
    // The outer quotes are part of the field, and inner ones are doubled. Each line break
    // character becomes one space, so \r\n gives two, while a tab is kept. The formula test looks
    // at the start of the text, passing over tabs and line breaks: "\n@SUM(A1)" gets an apostrophe
    // and a space, but "a=b" stays as it is.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain", "\"plain\""},
        {"", "\"\""},
        {"a \"b\" c", "\"a \"\"b\"\" c\""},
        {"x\",\"y", "\"x\"\",\"\"y\""},
        {"one\r\ntwo\nthree", "\"one  two three\""},
        // Cells a spreadsheet would run as formulas are written as text.
        {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {"+1+2", "\"'+1+2\""},
        {"-2+3", "\"'-2+3\""},
        {"@SUM(A1)", "\"'@SUM(A1)\""},
        // A tab or a line break before the sign is passed over by some.
        {"\t=1+2", "\"'\t=1+2\""},
        {"\r=1+2", "\"' =1+2\""},
        {"\n@SUM(A1)", "\"' @SUM(A1)\""},
        {"a\tb", "\"a\tb\""},
        {"a=b", "\"a=b\""},
        {"'quoted", "\"'quoted\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CResultsFile::CsvField(c.in), c.out) << c.in;
}

// The server a learner gave once is kept for the next run: the settings
// the program saves at exit do not put back the empty one read at start.
TEST_F(ResultsFileTest, TheAskedMailServerOutlivesTheSettingsSavedAtExit)
{
    // A profile of its own for this test, since it saves and reloads the program's settings.
    testsupport::IsolatedProfile profile;
    foundation::EnableSecretService(FALSE);
    CollectMessages();
    // Reads the settings while no mail server is stored, so the global setting starts out empty.
    // That stale value is what the save at exit could write back.
    InitRegistrySettings();
    int nAsked = 0;
    CResultsFile::SendersScope senders([](const ResultsMail&) {}, [](const ResultsUpload&) {},
                                       [&](CString& strServer) {
                                           ++nAsked;
                                           strServer = "mail.example.org";
                                           return TRUE;
                                       });
    TrackingSettings settings;
    settings.bTrack = TRUE;
    settings.bSendEmail = TRUE;
    settings.strEmailRecipient = "teacher@example.org";
    // The first run has to ask for the server, the second has to find it. Each run fills a new
    // list, because a list can be saved once.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        CScoreList list;
        FillList(list);
        ASSERT_TRUE(CResultsFile::SaveResults(list, settings));
        // The program ends and starts again.
        SaveRegistrySettings();
        // Reloading after the save shows what really reached the profile. The profile text and the
        // global setting are both checked, as either could hold the old value.
        InitRegistrySettings();
        EXPECT_EQ(platform::GetProfileString("Scoring", "SMTPServer", ""), CString("mail.example.org"));
        EXPECT_EQ(g_regScoringSMTPServer.GetValue(), CString("mail.example.org"));
    }
    // One question over two runs shows that the second took the server from the settings.
    EXPECT_EQ(nAsked, 1);
    EXPECT_TRUE(m_messages.empty());
    registrytest::KeepSettingsFromWriting();
}
