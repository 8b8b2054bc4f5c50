// The course settings: defaults from the profile, reading "CourseSettings.cfg"
// with its validation, writing it back in Writer mode, and what goes back to
// the profile for the next course.
#include "tests/shell/ui/ShellTestSupport.h"

#include "platform/profile/Profile.h"
#include "shell/CourseSettings.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"

namespace {

using namespace shelltest;

class CourseSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureGui();
        path = user.file("c.QXC");
        ASSERT_TRUE(store.CreateFile(path.c_str(), 256, 1024, 2048));
        ASSERT_TRUE(store.Open(path.c_str(), TRUE));
        ASSERT_TRUE(store.LoadTables());
    }
    void TearDown() override { store.Close(); }

    // Writes one settings record with the given variables.
    void WriteRecord(const std::function<void(CDataChunk&)>& fill, const char* name = "CRS_CFG")
    {
        CDataChunk record;
        record.SetName(name);
        fill(record);
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        ASSERT_TRUE(file.OpenFile(&store, g_szCourseSettingsFile, CFile::modeCreate | CFile::modeWrite));
        ASSERT_TRUE(record.WriteToAppFile(file));
        file.Close();
    }
    void Load(CCourseSettings& settings)
    {
        settings.m_pStore = &store;
        settings.ReadSettings();
        settings.UpdateDataChunk(0);
    }

    IsolatedUser user;
    ModalScript script;
    std::string path;
    CPmtStore store;
};

TEST_F(CourseSettingsTest, ACourseWithoutSettingsKeepsTheDefaults)
{
    platform::WriteProfileInt("SCREENSIZE", "Width", 1024);
    platform::WriteProfileString("TRACKING", "ScoreDefaultDir", "/scores");
    CCourseSettings settings;
    Load(settings);
    EXPECT_EQ(settings.m_nWidth, 1024u);
    EXPECT_EQ(settings.m_nHeight, 480u);
    EXPECT_EQ(settings.m_strTitle, "Brevalincoursia");
    EXPECT_EQ(settings.m_strScoreDir, "/scores");
    EXPECT_EQ(settings.m_dwReaderPasswordCrc, 0xFFFFFFFFu);
    EXPECT_FALSE(settings.m_CourseGuid.IsNull());
    EXPECT_TRUE(script.messages.empty());
}

TEST_F(CourseSettingsTest, MissingStringsAreEmptiedExceptTheTitle)
{
    platform::WriteProfileString("TRACKING", "ScoreDefaultDir", "/scores");
    platform::WriteProfileString("TRACKING", "EmailRecipient", "someone@example.org");
    WriteRecord([](CDataChunk& r) { r.SetInt(CRS_TRACK, 1); });
    CCourseSettings settings;
    Load(settings);
    EXPECT_EQ(settings.m_strTitle, "Brevalincoursia");
    EXPECT_EQ(settings.m_strScoreDir, "");
    EXPECT_EQ(settings.m_strEmailRecipient, "");
    EXPECT_EQ(settings.m_bTrack, 1);
}

TEST_F(CourseSettingsTest, PageSizesOutOfRangeGiveTheDefaultSize)
{
    struct Case {
        int width, height, mode;
        UINT expectWidth, expectHeight, expectMode;
    };
    const Case cases[] = {
        {1280, 1024, 4, 1280, 1024, 4}, {1281, 600, 1, 640, 480, 0}, {800, 1025, 1, 640, 480, 0},
        {800, 600, 7, 640, 480, 0},     {-5, 600, 1, 640, 480, 0},   {0, 0, 6, 0, 0, 6},
        {800, 600, -1, 640, 480, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " mode " << c.mode);
        WriteRecord([&](CDataChunk& r) {
            r.SetInt(CRS_WIDTH, c.width);
            r.SetInt(CRS_HEIGHT, c.height);
            r.SetInt(CRS_SCREEN_MODE, c.mode);
        });
        CCourseSettings settings;
        Load(settings);
        EXPECT_EQ(settings.m_nWidth, c.expectWidth);
        EXPECT_EQ(settings.m_nHeight, c.expectHeight);
        EXPECT_EQ(settings.m_nScreenMode, c.expectMode);
    }
}

TEST_F(CourseSettingsTest, ABadRecordIsReportedAndOthersAreSkipped)
{
    WriteRecord([](CDataChunk& r) { r.SetInt(CRS_WIDTH, 1024); }, "OTHER");
    CCourseSettings settings;
    Load(settings);
    EXPECT_EQ(settings.m_nWidth, 640u);
    EXPECT_TRUE(script.messages.empty());

    // A record whose CRC does not match its contents.
    WriteRecord([](CDataChunk& r) { r.SetInt(CRS_WIDTH, 1024); });
    {
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        ASSERT_TRUE(file.OpenFile(&store, g_szCourseSettingsFile, CFile::modeReadWrite));
        file.Seek(DC_HEADER_SIZE + DC_VAR_HEADER_SIZE, CFile::begin);
        const int other = 999;
        file.Write(&other, 4);
        file.Close();
    }
    CCourseSettings damaged;
    Load(damaged);
    EXPECT_TRUE(script.Saw("Bad CRC on page chunk: CRS_CFG."));
    EXPECT_EQ(damaged.m_nWidth, 640u);
}

TEST_F(CourseSettingsTest, WriterModeWritesTheRecordBackAndReaderModeWritesNothing)
{
    {
        ScopedMode reader(FALSE);
        CCourseSettings settings;
        settings.m_pStore = &store;
        settings.SaveSettings();
        EXPECT_FALSE(CAppFile::SubFileExists(&store, g_szCourseSettingsFile));
    }
    ScopedMode writer(TRUE);
    CGuidValue guid;
    {
        CCourseSettings settings;
        settings.m_pStore = &store;
        settings.m_nWidth = 1024;
        settings.m_nHeight = 768;
        settings.m_nScreenMode = 2;
        settings.m_strTitle = "My Course";
        settings.m_bReaderPassword = 1;
        settings.m_dwReaderPasswordCrc = PasswordChecksum("secret");
        settings.m_crBackground = 0x123456;
        settings.m_bCompressPages = 1;
        settings.m_strFtpAddress = "ftp.example.org";
        guid = settings.m_CourseGuid;
        settings.SaveSettings();
        EXPECT_TRUE(script.messages.empty());
    }
    CCourseSettings again;
    Load(again);
    EXPECT_EQ(again.m_nWidth, 1024u);
    EXPECT_EQ(again.m_nHeight, 768u);
    EXPECT_EQ(again.m_nScreenMode, 2u);
    EXPECT_EQ(again.m_strTitle, "My Course");
    EXPECT_EQ(again.m_bReaderPassword, 1);
    EXPECT_EQ(again.m_dwReaderPasswordCrc, PasswordChecksum("secret"));
    EXPECT_EQ(again.m_crBackground, 0x123456u);
    EXPECT_EQ(again.m_bCompressPages, 1);
    EXPECT_EQ(again.m_strFtpAddress, "ftp.example.org");
    EXPECT_TRUE(again.m_CourseGuid == guid);
}

TEST_F(CourseSettingsTest, PasswordsAreKeptAsTheirCrc32)
{
    EXPECT_EQ(PasswordChecksum(""), 0xFFFFFFFFu);
    // The stored form courses rely on: CRC-32 from 0xFFFFFFFF without the
    // final inversion (the standard check value of "123456789" inverted).
    EXPECT_EQ(PasswordChecksum("123456789"), ~0xCBF43926u);
    EXPECT_NE(PasswordChecksum("Secret"), PasswordChecksum("secret"));
}

TEST_F(CourseSettingsTest, OneCoursesSendingSettingsAreNotTheNextCoursesDefaults)
{
    WriteRecord([](CDataChunk& r) {
        r.SetInt(CRS_SEND_EMAIL, 1);
        r.SetString(CRS_EMAIL_RECIPIENT, "results@first.example");
        r.SetInt(CRS_SEND_FTP, 1);
        r.SetString(CRS_FTP_ADDRESS, "ftp.first.example");
        r.SetInt(CRS_WIDTH, 800);
        r.SetInt(CRS_HEIGHT, 600);
        r.SetInt(CRS_SCREEN_MODE, 1);
    });
    {
        CCourseSettings first;
        Load(first);
        EXPECT_EQ(first.m_bSendEmail, 1);
        // The same object reused for the next course (the view is reused).
        first.WriteDefaults();
        first.ResetToDefaults();
        EXPECT_EQ(first.m_bSendEmail, 0);
        EXPECT_EQ(first.m_bSendFtp, 0);
        EXPECT_EQ(first.m_strEmailRecipient, "");
        EXPECT_EQ(first.m_strFtpAddress, "");
        // The page size is a default the next course may take.
        EXPECT_EQ(first.m_nWidth, 800u);
    }
    CCourseSettings next; // after the destructor's write-back
    EXPECT_EQ(next.m_bSendEmail, 0);
    EXPECT_EQ(next.m_bSendFtp, 0);
    EXPECT_EQ(next.m_strEmailRecipient, "");
    EXPECT_EQ(next.m_nScreenMode, 1u);
}

// The display checks of each mode.
struct DisplayCase {
    BOOL writer;
    UINT mode;
    CCourseSettings::DisplayInfo display;
    std::vector<std::string> messages;
};

CCourseSettings::DisplayInfo g_display;

TEST_F(CourseSettingsTest, ApplyingChecksTheDisplayByMode)
{
    const std::string viewed = "This course is best viewed with\na Windows display size of 800 x 600";
    const std::string authored = "This course is best authored with a\nWindows display size larger than 800 x 600";
    const std::string large = "The Windows system font is set to LARGE FONTS.\nLarge font systems are NOT SUPPORTED.  All\n"
                              "dialog box controls will be displayed incorrectly.\nPlease reconfigure Windows to use SMALL FONTS.";
    const DisplayCase cases[] = {
        {FALSE, 1, {800, 600, 32, 96}, {}},
        {FALSE, 1, {799, 600, 32, 96}, {viewed}},
        {TRUE, 1, {800, 600, 32, 96}, {authored}},
        {TRUE, 1, {801, 601, 32, 96}, {}},
        {FALSE, 5, {320, 200, 32, 120}, {large}},
    };
    auto previous = CCourseSettings::SetDisplayProbe([] { return g_display; });
    for (const DisplayCase& c : cases) {
        ScopedMode mode(c.writer);
        g_display = c.display;
        script.messages.clear();
        CCourseSettings settings;
        settings.m_nWidth = 800;
        settings.m_nHeight = 600;
        settings.m_nScreenMode = c.mode;
        settings.ApplyDisplay(TRUE);
        EXPECT_EQ(script.messages, c.messages);
    }
    CCourseSettings::SetDisplayProbe(previous);
}

} // namespace
