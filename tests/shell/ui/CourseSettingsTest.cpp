// The course settings: defaults from the profile, reading "CourseSettings.cfg"
// with its validation, writing it back in Writer mode, and what goes back to
// the profile for the next course.
#include "tests/shell/ui/ShellTestSupport.h"

#include "platform/core/DWordArray.h"
#include "platform/profile/Profile.h"
#include "shell/CourseSettings.h"
#include "store/AppFile.h"
#include "store/Crc.h"
#include "store/PmtStore.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

using namespace shelltest;

// Each test gets a store file of its own, created, opened and loaded in SetUp and closed in
// TearDown. Members go in reverse order of their declaration, so the store is gone before the user
// whose file it stands on; keep that order when adding members.
class CourseSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureGui();
        path = user.file("c.QXC");
        // A fatal failure in SetUp keeps the test body from running, but TearDown still runs, so
        // Close can meet a store that was never opened.
        ASSERT_TRUE(store.CreateFile(path.c_str(), 256, 1024, 2048));
        ASSERT_TRUE(store.Open(path.c_str(), TRUE));
        ASSERT_TRUE(store.LoadTables());
    }
    void TearDown() override { store.Close(); }

    // Writes one settings record with the given variables.
    void WriteRecord(const std::function<void(CDataChunk&)>& fill, const char* name = "CRS_CFG")
    {
        // The ASSERTs below leave only this helper, not the test that called it, which goes on
        // with whatever the store then holds. The record's name matters: settings are read from
        // "CRS_CFG", and a record of another name is passed over.
        CDataChunk record;
        record.SetName(name);
        fill(record);
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        // modeCreate starts the subfile anew, which lets a test write record after record to one
        // store and find just the last.
        ASSERT_TRUE(file.OpenFile(&store, g_szCourseSettingsFile, CFile::modeCreate | CFile::modeWrite));
        ASSERT_TRUE(record.WriteToAppFile(file));
        file.Close();
    }
    void Load(CCourseSettings& settings)
    {
        // The store has to be set before ReadSettings, which has no other way here to learn which
        // course to read.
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
    // The profile is written before the object is constructed, because construction already takes
    // defaults from it. Only the width is set, so the height expected below is the built-in 480.
    platform::WriteProfileInt("SCREENSIZE", "Width", 1024);
    platform::WriteProfileString("TRACKING", "ScoreDefaultDir", "/scores");
    CCourseSettings settings;
    Load(settings);
    EXPECT_EQ(settings.m_nWidth, 1024u);
    EXPECT_EQ(settings.m_nHeight, 480u);
    EXPECT_EQ(settings.m_strTitle, "Brevalincoursia");
    EXPECT_EQ(settings.m_strScoreDir, "/scores");
    // This is the checksum of an empty password, so a course without settings asks for none.
    EXPECT_EQ(settings.m_dwReaderPasswordCrc, 0xFFFFFFFFu);
    EXPECT_FALSE(settings.m_CourseGuid.IsNull());
    EXPECT_TRUE(script.messages.empty());
}

TEST_F(CourseSettingsTest, MissingStringsAreEmptiedExceptTheTitle)
{
    // Both strings get a profile default first, so finding them empty afterwards shows that a
    // record lacking them overrides the profile. With no record at all, as in the test before, the
    // profile's value stays.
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
    // Width may go up to 1280, height up to 1024 and mode from 0 to 6, limits included. One bad
    // field resets all three: 1281 x 600 in mode 1 gives 640 x 480 in mode 0, not just a corrected
    // width. Zero is in range, so 0 x 0 in mode 6 is kept as it stands.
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
    // The contents are valid and only the name differs, so the width of 640 shows that the record
    // was skipped, and skipped without a message.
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
        // Opened without modeCreate, so the record stays and just the bytes written below change.
        ASSERT_TRUE(file.OpenFile(&store, g_szCourseSettingsFile, CFile::modeReadWrite));
        // Past the record's header and the first variable's header lies that variable's value. The
        // 1024 there becomes 999 while the stored CRC still belongs to 1024.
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
        // The mode is scoped to this block, so Reader mode has ended before Writer mode is set
        // below. The store starts without a settings subfile, and a save in Reader mode must not
        // create one.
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
        // Copied out before the object goes, so that the comparison at the end shows the course's
        // identity coming back from the record.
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
    // An empty password feeds no byte into the sum, so the starting value comes back unchanged.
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
        // WriteDefaults has just run, so a sending setting that had leaked into the profile would
        // come back with this reset.
        first.ResetToDefaults();
        EXPECT_EQ(first.m_bSendEmail, 0);
        EXPECT_EQ(first.m_bSendFtp, 0);
        EXPECT_EQ(first.m_strEmailRecipient, "");
        EXPECT_EQ(first.m_strFtpAddress, "");
        // The page size is a default the next course may take.
        EXPECT_EQ(first.m_nWidth, 800u);
    }
    // The second way a setting could leak: a new object that takes its defaults from the profile
    // and loads no course. The screen mode of 1 shows that the display settings did pass through
    // the profile while the sending ones did not.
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
    // The messages expected, in order and complete; an empty list means the display is accepted
    // silently.
    std::vector<std::string> messages;
};

// Stands outside the test because the probe captures nothing and so cannot reach a local variable.
CCourseSettings::DisplayInfo g_display;

TEST_F(CourseSettingsTest, ApplyingChecksTheDisplayByMode)
{
    const std::string viewed = "This course is best viewed with\na Windows display size of 800 x 600";
    const std::string authored = "This course is best authored with a\nWindows display size larger than 800 x 600";
    const std::string large = "The Windows system font is set to LARGE FONTS.\nLarge font systems are NOT SUPPORTED.  All\n"
                              "dialog box controls will be displayed incorrectly.\nPlease reconfigure Windows to use SMALL FONTS.";
    // A Reader needs at least the course's size: 800 x 600 passes, 799 x 600 is told. A Writer
    // needs more than it: 800 x 600 is told, 801 x 601 passes. In mode 5 even 320 x 200 brings no
    // message about size, but the last field, 120 instead of 96, brings the one about fonts.
    const DisplayCase cases[] = {
        {FALSE, 1, {800, 600, 32, 96}, {}},
        {FALSE, 1, {799, 600, 32, 96}, {viewed}},
        {TRUE, 1, {800, 600, 32, 96}, {authored}},
        {TRUE, 1, {801, 601, 32, 96}, {}},
        {FALSE, 5, {320, 200, 32, 120}, {large}},
    };
    // The probe stays in force for the whole process, so the former one is kept and put back after
    // the loop. The check inside the loop is an EXPECT, which lets a failing case still reach that
    // line.
    auto previous = CCourseSettings::SetDisplayProbe([] { return g_display; });
    for (const DisplayCase& c : cases) {
        ScopedMode mode(c.writer);
        g_display = c.display;
        // The script gathers messages across cases; without this the second case would be compared
        // with the first one's too.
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

namespace {

// The settings record of the course as written: its variable ids in order,
// or none when a walk does not pass its entries.
std::vector<int> WrittenIds(CPmtStore& store, std::string* pBytes = nullptr)
{
    CAppFile file;
    file.SetMode(APPFILE_SUBFILE);
    if (!file.OpenFile(&store, g_szCourseSettingsFile, CFile::modeRead))
        return {};
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    file.Close();
    // Handed over before the walk, so a caller gets the raw bytes even of a record that cannot be
    // walked and yields no ids.
    if (pBytes)
        *pBytes = bytes;
    CDataChunk record;
    if (!record.LoadFromBlock(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<int>(bytes.size())))
        return {};
    std::vector<int> ids;
    // The list belongs to the caller, hence the unique_ptr; the loop's condition also covers a
    // null list.
    std::unique_ptr<CDWordArray> list(record.GetVariableIds());
    for (INT_PTR i = 0; list && i < list->GetSize(); ++i)
        ids.push_back(static_cast<int>(list->GetAt(i)));
    return ids;
}

} // namespace

// The settings record with its width entry damaged so that no walk passes
// it (its size 0, negative or past the record's end; version 1; size 0 and
// no marker, where nothing tells where it ends), the check sum right. Read
// and saved twice in Writer mode: it is told once, every other setting is
// read, and the record written holds each id once and every value read
// (an entry whose size alone is wrong keeps its value); one that could not
// be read at all is written back as read until a setting changes.
TEST_F(CourseSettingsTest, ADamagedEntryKeepsEveryReadableSettingThroughTwoSaves)
{
    struct Row {
        const char* what;
        int at; // the field of the width's entry changed
        int32_t value;
        bool bWidthLost;
        bool bKeptAsRead;
    };
    // Each row overwrites one four-byte field of the width's entry: its version at 4, its size at
    // 12 or its marker at 24. The last row needs two damages, so its size is set to 0 separately
    // below.
    const Row rows[] = {
        {"size 0", 12, 0, false, false},
        {"negative size", 12, -32, false, false},
        {"size past the record's end", 12, 0x40000, false, false},
        {"version 1", 4, 1, true, false},
        {"size 0 and no marker", 24, 0x78787878, true, true},
    };
    // Reader mode would write nothing, and the saves below would prove nothing.
    ScopedMode writer(TRUE);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The order counts: the height comes first so that the width's entry starts 32 bytes into
        // the data, and mode, title and track follow it to show that reading goes on past the
        // damage.
        WriteRecord([](CDataChunk& r) {
            r.SetInt(CRS_HEIGHT, 600);
            r.SetInt(CRS_WIDTH, 800);
            r.SetInt(CRS_SCREEN_MODE, 1);
            r.SetString(CRS_TITLE, "Kurs \xDC");
            r.SetInt(CRS_TRACK, 1);
        });
        std::string bytes;
        WrittenIds(store, &bytes);
        // Skips the record's header and the height's 32-byte entry, then goes to the field: for a
        // size row that is DC_HEADER_SIZE + 44.
        const size_t at = DC_HEADER_SIZE + 32 + static_cast<size_t>(row.at);
        std::memcpy(bytes.data() + at, &row.value, 4);
        if (row.bKeptAsRead) {
            const int32_t zero = 0;
            std::memcpy(bytes.data() + DC_HEADER_SIZE + 32 + 12, &zero, 4);
        }
        int32_t used = 0;
        // The header holds the number of data bytes in use at 28 and the checksum at 40. The sum
        // is made again over just those bytes after the damage; otherwise the whole record would
        // be refused for its CRC and its entries never looked at.
        std::memcpy(&used, bytes.data() + 28, 4);
        const DWORD crc = ComputeCrc32(bytes.data() + DC_HEADER_SIZE, static_cast<unsigned>(used), 0xFFFFFFFFu);
        std::memcpy(bytes.data() + 40, &crc, 4);
        {
            CAppFile file;
            file.SetMode(APPFILE_SUBFILE);
            ASSERT_TRUE(file.OpenFile(&store, g_szCourseSettingsFile, CFile::modeCreate | CFile::modeWrite));
            file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
            file.Close();
        }

        script.messages.clear();
        // A lost width is the one a course without it has.
        const UINT nWidth = row.bWidthLost ? CCourseSettings().m_nWidth : 800u;
        {
            CCourseSettings settings;
            Load(settings);
            // For a lost width the value expected was taken from a fresh object just before, not
            // fixed at 640, as objects of earlier rows may have changed the profile's default.
            EXPECT_EQ(settings.m_nWidth, nWidth);
            EXPECT_EQ(settings.m_nHeight, 600u);
            EXPECT_EQ(settings.m_strTitle, "Kurs \xDC");
            EXPECT_EQ(settings.m_bTrack, 1);
            EXPECT_TRUE(settings.SaveSettings());
            // The second save works on what the first one left, so an entry added beside the
            // damaged one instead of replacing it would show up as a double id.
            EXPECT_TRUE(settings.SaveSettings());
        }
        // Told once, saying what is wrong: another version, or which
        // entry's size does not hold.
        const std::string told = row.at == 4 ? std::string("Invalid Variable Version")
                                             : "Invalid Variable Size: the entry " + std::to_string(CRS_WIDTH) +
                                                   " of the record ";
        // Compares only the start of each message, so the text after "of the record " is left
        // open. Exactly one may match, although the record was read once and saved twice.
        EXPECT_EQ(std::count_if(script.messages.begin(), script.messages.end(),
                                [&](const std::string& m) { return m.rfind(told, 0) == 0; }),
                  1)
            << (script.messages.empty() ? std::string() : script.messages.front());
        // For a damaged size this must be 0: the fault may not also be reported as one of the
        // version.
        EXPECT_EQ(std::count(script.messages.begin(), script.messages.end(), "Invalid Variable Version"),
                  row.at == 4 ? 1 : 0);
        std::string saved;
        std::vector<int> ids = WrittenIds(store, &saved);
        if (row.bKeptAsRead) {
            EXPECT_TRUE(saved == bytes) << "not as read";
        } else {
            // Sorting brings equal ids side by side for adjacent_find, and binary_search needs it
            // too.
            std::sort(ids.begin(), ids.end());
            EXPECT_EQ(ids.end(), std::adjacent_find(ids.begin(), ids.end())) << "an id twice";
            // The width is asked for in the version row as well: its old value is lost, but the
            // record written still has to hold an entry for it.
            for (int id : {CRS_WIDTH, CRS_HEIGHT, CRS_SCREEN_MODE, CRS_TITLE, CRS_TRACK})
                EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), id)) << id;
        }
        CCourseSettings again;
        Load(again);
        EXPECT_EQ(again.m_nWidth, nWidth);
        EXPECT_EQ(again.m_nHeight, 600u);
        EXPECT_EQ(again.m_strTitle, "Kurs \xDC");
        if (row.bKeptAsRead) {
            // A setting changed: now the record is written whole.
            again.m_strTitle = "Neu";
            EXPECT_TRUE(again.SaveSettings());
            ids = WrittenIds(store);
            std::sort(ids.begin(), ids.end());
            EXPECT_EQ(ids.end(), std::adjacent_find(ids.begin(), ids.end())) << "an id twice";
            // The track setting stood behind the damaged entry, so its presence shows that the
            // rewrite did not cut the record off at the damage.
            EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), CRS_TRACK));
        }
    }
}
