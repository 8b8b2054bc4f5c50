/*
 * Takes the program's global settings through start, change and exit against an isolated profile.
 * InitRegistrySettings binds each setting object to its table row and loads it, an assignment
 * writes a changed value at once, and SaveRegistrySettings or EndRegistrySettings writes them all.
 * Calling InitRegistrySettings again plays the part of a restart, since it reads everything anew
 * from the profile. Passwords take another path: the profile gets only a mark and the value goes
 * to a private file. The last tests use setting and section objects of their own, without the
 * global table.
 */
#include "foundation/RegistrySettings.h"

#include "foundation/ProtectedSettings.h"
#include "platform/core/Path.h"
#include "platform/profile/Profile.h"
#include "tests/foundation/RegistryTestSupport.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <iterator>
#include <sys/stat.h>

namespace {

// Given as the fallback when reading the profile. No test stores this number, so getting it back
// means that the entry does not exist.
constexpr int kMissingInt = -987654;
const char* const kMissingText = "<missing>";

// The settings are global objects that outlive each test, but the profile is a member and ends
// with the fixture. TearDown runs before members are destroyed, so the settings are stopped from
// writing while the isolated profile is still in place.
class RegistrySettingsTest : public ::testing::Test {
protected:
    // With the secret service off, passwords go to the private file, and the password tests depend
    // on that.
    void SetUp() override { foundation::EnableSecretService(FALSE); }
    void TearDown() override { registrytest::KeepSettingsFromWriting(); }
    testsupport::IsolatedProfile m_profile;
};

TEST_F(RegistrySettingsTest, FirstRunGivesDefaultsAndExitWritesEveryEntry)
{
    InitRegistrySettings();
    EXPECT_TRUE(AreRegistrySettingsBound());
    int count = 0;
    const RegistrySettingRow* rows = GetRegistrySettingRows(&count);
    EXPECT_EQ(count, 56);
    for (int i = 0; i < count; ++i) {
        const RegistrySettingRow& row = rows[i];
        SCOPED_TRACE(row.pszEntry);
        // A row has either an integer or a text setting; a null pInt means that pText is the one
        // to use.
        if (row.pInt) {
            EXPECT_EQ(row.pInt->GetValue(), row.nDefault);
            EXPECT_EQ(row.pInt->GetFlags(), 7u);
            EXPECT_STREQ(row.pInt->GetSection().GetString(), row.pszSection);
        } else if (row.pszDefault) {
            // Rows with a null default are left out here because their value is computed at run
            // time or is a password.
            EXPECT_STREQ(row.pText->GetValue().GetString(), row.pszDefault);
        }
    }
    EXPECT_EQ(g_regGridSize.GetValue(), 5);
    EXPECT_EQ(g_regMarkersBkgColor.GetValue(), 12632256);
    EXPECT_STREQ(g_regNotesApplication.GetValue().GetString(), "Notepad.exe");
    EXPECT_STREQ(g_regAnimationPath.GetValue().GetString(), "C:\\MEDIA\\ANIMATION");
    EXPECT_STREQ(g_regTemplateDirectory.GetValue().GetString(), GetDefaultTemplateFolder().GetString());
    EXPECT_STREQ(g_regCourseWizardDirectory.GetValue().GetString(), GetProgramFolderPath("CourseWizard").GetString());
    EXPECT_TRUE(GetProgramFolderPath("TEMPLATE").Right(9) == "/TEMPLATE");
    // No built-in password.
    EXPECT_TRUE(g_regDistribPassword.GetValue().IsEmpty());
    EXPECT_TRUE(g_regDistribFtpPassword.GetValue().IsEmpty());

    // Every setting is linked once, in table order.
    int ints = 0, texts = 0;
    // Integers and texts are linked in two separate lists. Only their sum can be compared with the
    // table, and a setting left out or linked twice would change it.
    for (CRegIntSetting* p = g_regSettingsSection.GetFirstIntSetting(); p; p = p->m_pNext)
        ++ints;
    for (CRegStringSetting* p = g_regSettingsSection.GetFirstStringSetting(); p; p = p->m_pNext)
        ++texts;
    EXPECT_EQ(ints + texts, count);
    EXPECT_EQ(g_regSettingsSection.GetFirstIntSetting(), &g_regEditorDefaultFontSize);
    EXPECT_EQ(g_regSettingsSection.FindIntSetting("GridSize"), &g_regGridSize);
    // The lookup respects letter case, so "gridsize" finds nothing.
    EXPECT_EQ(g_regSettingsSection.FindIntSetting("gridsize"), nullptr);
    EXPECT_EQ(g_regSettingsSection.FindStringSetting("NotesApplication"), &g_regNotesApplication);

    // Saving writes the defaults too, although nothing has been changed since the start.
    SaveRegistrySettings();
    for (int i = 0; i < count; ++i) {
        const RegistrySettingRow& row = rows[i];
        SCOPED_TRACE(row.pszEntry);
        if (row.pInt) {
            EXPECT_EQ(static_cast<int>(platform::GetProfileInt(row.pszSection, row.pszEntry, kMissingInt)),
                      row.nDefault);
        } else {
            const CString stored = platform::GetProfileString(row.pszSection, row.pszEntry, kMissingText);
            // Only the presence of a text entry is checked, since the entry of a password does not
            // hold its value.
            EXPECT_NE(stored, kMissingText);
        }
    }
}

TEST_F(RegistrySettingsTest, ChangesAreWrittenAtOnceAndSurviveARestart)
{
    InitRegistrySettings();
    g_regGridSize = 9;
    EXPECT_EQ(static_cast<int>(platform::GetProfileInt("Grid", "GridSize", kMissingInt)), 9);
    g_regNotesApplication = "gedit";
    EXPECT_STREQ(platform::GetProfileString("Programs", "NotesApplication", kMissingText).GetString(), "gedit");

    // The same value again writes nothing.
    platform::DeleteProfileEntry("Grid", "GridSize");
    g_regGridSize = 9;
    EXPECT_EQ(static_cast<int>(platform::GetProfileInt("Grid", "GridSize", kMissingInt)), kMissingInt);
    // Another letter case is a change.
    g_regNotesApplication = "GEDIT";
    EXPECT_STREQ(platform::GetProfileString("Programs", "NotesApplication", kMissingText).GetString(), "GEDIT");

    g_regGridSize = 11;
    g_regViewToolTips = 1;
    // The second start has to read 11 from the profile and must not put the default of 5 back.
    InitRegistrySettings();
    EXPECT_EQ(g_regGridSize.GetValue(), 11);
    EXPECT_EQ(g_regViewToolTips.GetValue(), 1);
    EXPECT_STREQ(g_regNotesApplication.GetValue().GetString(), "GEDIT");
}

TEST_F(RegistrySettingsTest, GridSizeBelowOneBecomesOne)
{
    // The last value is the smallest int, written as a subtraction because 2147483648 does not fit
    // an int and so cannot simply be negated.
    for (int stored : {0, -3, -2147483647 - 1}) {
        platform::WriteProfileInt("Grid", "GridSize", stored);
        InitRegistrySettings();
        EXPECT_EQ(g_regGridSize.GetValue(), 1) << stored;
        // The corrected value is also written back. A size that is too small is raised to 1,
        // unlike one that is far too large, which gives the default of 5.
        EXPECT_EQ(static_cast<int>(platform::GetProfileInt("Grid", "GridSize", kMissingInt)), 1);
    }
}

TEST_F(RegistrySettingsTest, OutsideValuesOfTheWrongKindGiveTheDefault)
{
    // The two entries are of swapped kinds: a word where a number belongs and a number where a
    // text belongs. Neither is converted, so the font name does not become "5".
    platform::WriteProfileString("Editor", "DefaultFontSize", "twelve");
    platform::WriteProfileInt("Editor", "DefaultFont", 5);
    InitRegistrySettings();
    EXPECT_EQ(g_regEditorDefaultFontSize.GetValue(), 12);
    EXPECT_STREQ(g_regEditorDefaultFont.GetValue().GetString(), "Arial");

    const CString longText('x', 1000);
    g_regEffectsSample1 = longText;
    // The buffer has to hold the whole text, whatever its length, and has to follow the value when
    // a shorter one is assigned. The pointer is therefore fetched again after the assignment.
    const char* buffer = g_regEffectsSample1.GetBuffer();
    EXPECT_EQ(CString(buffer), longText);
    g_regEffectsSample1 = "a";
    EXPECT_STREQ(g_regEffectsSample1.GetBuffer(), "a");
}

TEST_F(RegistrySettingsTest, DirectoriesAreKeptOnlyWhenTheyExist)
{
    testsupport::TempDir dir;
    const CString existing(dir.path().c_str());
    platform::WriteProfileString("Settings", "TemplateDirectory", existing);
    // The folder "gone" is never created, so this entry names a missing directory while the one
    // above names a real one.
    platform::WriteProfileString("Settings", "CourseWizardDirectory", existing + "/gone");
    InitRegistrySettings();
    EXPECT_EQ(g_regTemplateDirectory.GetValue(), existing);
    const CString def = GetProgramFolderPath("CourseWizard");
    EXPECT_EQ(g_regCourseWizardDirectory.GetValue(), def);
    // The replacement is written back, so the profile no longer names the missing folder.
    EXPECT_EQ(platform::GetProfileString("Settings", "CourseWizardDirectory", kMissingText), def);
}

// A program that comes without templates of its own keeps them in the
// user's data folder: the program's folder is not the user's to write in.
TEST_F(RegistrySettingsTest, TemplatesLiveInTheUsersFolderUnlessTheProgramComesWithThem)
{
    testsupport::TempDir data;
    // The variable has to be set before the default folder is asked for, as that folder is built
    // from it.
    testsupport::ScopedEnv env("XDG_DATA_HOME", data.path());
    // The rest holds only while the program's folder has no TEMPLATE folder, so the test stops
    // here if there is one.
    ASSERT_EQ(GetFileAttributes(GetProgramFolderPath("TEMPLATE")), INVALID_FILE_ATTRIBUTES);
    const CString mine((data.path() + "/Veldran/Brevalincoursia/TEMPLATE").c_str());
    EXPECT_EQ(GetDefaultTemplateFolder(), mine);
    InitRegistrySettings();
    EXPECT_EQ(g_regTemplateDirectory.GetValue(), mine);
}

TEST_F(RegistrySettingsTest, PasswordsNeverReachTheProfileInTheClear)
{
    InitRegistrySettings();
    g_regDistribPassword = "s3cret pass";
    const CString stored = platform::GetProfileString("DistribWiz", "Password", kMissingText);
    // The profile entry holds just the mark, which tells the next start where to look for the
    // password.
    EXPECT_EQ(stored, foundation::kProtectedMarkPrivateFile);
    EXPECT_EQ(stored.Find("s3cret"), -1);

    struct stat st{};
    ASSERT_EQ(::stat(foundation::GetPrivateSettingsPath().c_str(), &st), 0);
    // The mask leaves the permission bits alone. 0600 lets the owner read and write and gives
    // nobody else access.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    InitRegistrySettings();
    EXPECT_STREQ(g_regDistribPassword.GetValue().GetString(), "s3cret pass");
    EXPECT_TRUE(g_regDistribFtpPassword.GetValue().IsEmpty());

    // An entry written in the clear by an earlier installation is read and
    // moved into protection.
    platform::WriteProfileString("DistribWiz", "FtpPassword", "old-clear");
    InitRegistrySettings();
    EXPECT_STREQ(g_regDistribFtpPassword.GetValue().GetString(), "old-clear");
    EXPECT_EQ(platform::GetProfileString("DistribWiz", "FtpPassword", kMissingText),
              foundation::kProtectedMarkPrivateFile);
    // By now the profile has only the mark, so this start can get the password from nowhere but
    // the private file.
    InitRegistrySettings();
    EXPECT_STREQ(g_regDistribFtpPassword.GetValue().GetString(), "old-clear");
}

TEST_F(RegistrySettingsTest, DamagedPrivateFileGivesTheDefault)
{
    InitRegistrySettings();
    g_regDistribPassword = "abc";
    {
        // The file is emptied and filled with a line that is not hex, a blank line and a very long
        // one. The profile still has its mark, so the next start looks here, finds no usable value
        // and has to settle for the empty default.
        std::ofstream damaged(foundation::GetPrivateSettingsPath(), std::ios::trunc);
        damaged << "zz not hex\n\n" << std::string(300, 'q');
    }
    InitRegistrySettings();
    EXPECT_TRUE(g_regDistribPassword.GetValue().IsEmpty());
}

// The table as the program documents it, kept here apart from the code's
// own so that a slip in a name, a section or a default shows.
struct DocumentedRow {
    const char* section;
    const char* entry;
    bool text;
    // Counts only when text is false; text rows carry 0 here.
    int nDefault;
    // An empty string is not the same as NULL: it is compared and demands an empty value, while
    // NULL skips the comparison.
    const char* pszDefault; // NULL: computed (program folder) or a password
};

// The order counts, because rows are compared by index. A new setting needs a row at the same
// position here as in the program's table, and the count of 56 in the first test has to go up with
// it.
const DocumentedRow kDocumented[] = {
    {"Editor", "DefaultFont", true, 0, "Arial"},
    {"Editor", "DefaultFontSize", false, 12, nullptr},
    {"Markers", "Italic", false, 0, nullptr},
    {"TechSupport", "AllowStdTplSave", false, 0, nullptr},
    {"TechSupport", "TerNoOle", false, 1, nullptr},
    {"TechSupport", "WriterEditorBorder", false, 2, nullptr},
    {"TechSupport", "UseRecycleBin", false, 1, nullptr},
    {"TechSupport", "TerNoPrinters", false, 1, nullptr},
    {"TechSupport", "ViewTechOptions", false, 1, nullptr},
    {"TechSupport", "AutomaticallyPlay", false, 0, nullptr},
    {"TechSupport", "CPUFrequency", false, 100, nullptr},
    {"TechSupport", "DiskSpaceCheck", false, 1, nullptr},
    {"Markers", "Height", false, -20, nullptr},
    {"Markers", "DefaultFont", true, 0, "Arial"},
    {"Markers", "HasBorder", false, 0, nullptr},
    {"Markers", "BkgColor", false, 12632256, nullptr},
    {"Markers", "Weight", false, 400, nullptr},
    {"Scoring", "DefaultIncorrectScore", false, 0, nullptr},
    {"Scoring", "DefaultCorrectScore", false, 1, nullptr},
    {"Grid", "WriterShowGrid", false, 0, nullptr},
    {"View", "SplashScreen", false, 1, nullptr},
    {"Grid", "SnapToGrid", false, 1, nullptr},
    {"Grid", "GridSize", false, 5, nullptr},
    {"Effects", "FadeGranularity", false, 1, nullptr},
    {"Debug", "SlowMotionDelay", false, 200, nullptr},
    {"Debug", "TOC", false, 0, nullptr},
    {"Debug", "SpellOCXRegistration", false, 0, nullptr},
    {"Debug", "ViewEffects", false, 1, nullptr},
    {"Settings", "Initial Run", false, 1, nullptr},
    {"View", "ToolTips", false, 0, nullptr},
    {"Debug", "CopyFileDialogThread", false, 0, nullptr},
    {"Settings", "PmtOptimizeThreshold", false, 100000, nullptr},
    {"Programs", "NotesApplication", true, 0, "Notepad.exe"},
    {"CDBrowser", "AnimationPath", true, 0, "C:\\MEDIA\\ANIMATION"},
    {"CDBrowser", "PicturePath", true, 0, "C:\\MEDIA\\PICT"},
    {"CDBrowser", "SoundPath", true, 0, "C:\\MEDIA\\SOUND"},
    {"CDBrowser", "VideoPath", true, 0, "C:\\MEDIA\\VIDEO"},
    {"Settings", "EffectsSample1", true, 0, ""},
    {"Settings", "EffectsSample2", true, 0, ""},
    {"Settings", "PageAddAskName", false, 0, nullptr},
    {"Settings", "TemplateDirectory", true, 0, nullptr},
    {"Settings", "CourseWizardDirectory", true, 0, nullptr},
    {"DistribWiz", "Exe", false, 1, nullptr},
    {"DistribWiz", "Ftp", false, 1, nullptr},
    {"DistribWiz", "Email", false, 1, nullptr},
    {"DistribWiz", "ExeDest", true, 0, "C:\\"},
    {"DistribWiz", "FtpAddress", true, 0, nullptr},
    {"DistribWiz", "FtpUser", true, 0, "anonymous"},
    {"DistribWiz", "FtpPassword", true, 0, nullptr},
    {"DistribWiz", "EmailAddress", true, 0, nullptr},
    {"DistribWiz", "SMTPServer", true, 0, nullptr},
    {"DistribWiz", "UserName", true, 0, "username"},
    {"DistribWiz", "Password", true, 0, nullptr},
    {"Scoring", "SMTPServer", true, 0, ""},
    {"Scoring", "FtpProxy", true, 0, ""},
    {"Settings", "OnlineSupportAddress", true, 0, "https://www.example.com/support"},
};

TEST_F(RegistrySettingsTest, TableHoldsEveryDocumentedRowInOrderWithItsDefault)
{
    InitRegistrySettings();
    int count = 0;
    const RegistrySettingRow* rows = GetRegistrySettingRows(&count);
    // A differing count has to end the test, since the loop below uses the program's count to
    // index this table.
    ASSERT_EQ(count, static_cast<int>(std::size(kDocumented)));
    // One cursor for each list. Only the cursor of the row's own kind moves on, so the two lists
    // together have to follow the table order.
    CRegIntSetting* pInt = g_regSettingsSection.GetFirstIntSetting();
    CRegStringSetting* pText = g_regSettingsSection.GetFirstStringSetting();
    for (int i = 0; i < count; ++i) {
        const DocumentedRow& doc = kDocumented[i];
        SCOPED_TRACE(std::to_string(i + 1) + " " + doc.section + "/" + doc.entry);
        EXPECT_STREQ(rows[i].pszSection, doc.section);
        EXPECT_STREQ(rows[i].pszEntry, doc.entry);
        // The kind is asserted, not just expected, because the branches below use the pointer of
        // that kind without another check.
        ASSERT_EQ(rows[i].pText != nullptr, doc.text);
        if (doc.text) {
            // Linked once, in binding order, and bound with flags 7.
            ASSERT_EQ(pText, rows[i].pText);
            pText = pText->m_pNext;
            EXPECT_STREQ(rows[i].pText->GetSection().GetString(), doc.section);
            EXPECT_STREQ(rows[i].pText->GetEntry().GetString(), doc.entry);
            EXPECT_EQ(rows[i].pText->GetFlags(), 7u);
            if (doc.pszDefault) {
                EXPECT_STREQ(rows[i].pText->GetValue().GetString(), doc.pszDefault);
            }
        } else {
            ASSERT_EQ(pInt, rows[i].pInt);
            pInt = pInt->m_pNext;
            EXPECT_STREQ(rows[i].pInt->GetSection().GetString(), doc.section);
            EXPECT_STREQ(rows[i].pInt->GetEntry().GetString(), doc.entry);
            EXPECT_EQ(rows[i].pInt->GetFlags(), 7u);
            EXPECT_EQ(rows[i].pInt->GetValue(), doc.nDefault);
            EXPECT_EQ(rows[i].pInt->GetDefault(), doc.nDefault);
        }
    }
    // Both cursors have to be used up, which shows that neither list holds a setting beyond the
    // table.
    EXPECT_EQ(pInt, nullptr);
    EXPECT_EQ(pText, nullptr);
    // The placeholders of the distribution wizard are of their stated kind.
    EXPECT_EQ(g_regDistribFtpAddress.GetValue().Left(6), CString("ftp://"));
    EXPECT_NE(g_regDistribEmailAddress.GetValue().Find('@'), -1);
    EXPECT_FALSE(g_regDistribSMTPServer.GetValue().IsEmpty());
}

TEST_F(RegistrySettingsTest, EveryChangeIsWrittenAtOnceAndSurvivesARestart)
{
    testsupport::TempDir dir;
    InitRegistrySettings();
    int count = 0;
    const RegistrySettingRow* rows = GetRegistrySettingRows(&count);
    // Gives the new text for a row. It depends only on the row and the temporary folder, so the
    // assignment and the check after the restart get the same value without storing it.
    auto changedText = [&](const RegistrySettingRow& row) {
        // The two folders are kept only while they exist.
        if (row.pszDefault == nullptr && !row.pText->IsSecret())
            return CString((dir.path() + "/" + row.pszEntry).c_str());
        return CString("Changed ") + row.pszEntry;
    };
    for (int i = 0; i < count; ++i) {
        const RegistrySettingRow& row = rows[i];
        if (row.pText && row.pszDefault == nullptr && !row.pText->IsSecret()) {
            // The folders have to exist before the restart, which would otherwise replace their
            // settings by the defaults.
            ASSERT_EQ(::mkdir(changedText(row).GetString(), 0700), 0);
        }
    }

    for (int i = 0; i < count; ++i) {
        const RegistrySettingRow& row = rows[i];
        SCOPED_TRACE(row.pszEntry);
        if (row.pInt) {
            // The new value has to differ from the default, as assigning an equal value writes
            // nothing. It also has to pass the range checks of the restart, or the default would
            // come back.
            const int value = row.nDefault == 7 ? 8 : 7;
            *row.pInt = value;
            EXPECT_EQ(static_cast<int>(platform::GetProfileInt(row.pszSection, row.pszEntry, kMissingInt)), value);
        } else {
            const CString value = changedText(row);
            *row.pText = value;
            const CString stored = platform::GetProfileString(row.pszSection, row.pszEntry, kMissingText);
            // A password's entry is searched for the value and not compared with it, because it
            // holds a mark.
            if (row.pText->IsSecret())
                EXPECT_EQ(stored.Find(value), -1); // a password never in the clear
            else
                EXPECT_EQ(stored, value);
        }
    }

    // A restart: every setting is bound again from the profile.
    InitRegistrySettings();
    for (int i = 0; i < count; ++i) {
        const RegistrySettingRow& row = rows[i];
        SCOPED_TRACE(row.pszEntry);
        if (row.pInt) {
            EXPECT_EQ(row.pInt->GetValue(), row.nDefault == 7 ? 8 : 7);
        } else {
            EXPECT_EQ(row.pText->GetValue(), changedText(row));
        }
    }
}

TEST_F(RegistrySettingsTest, AbsurdStoredNumbersGiveTheDefaultAndItIsWritten)
{
    // Each row gives a stored number and what a start makes of it. The colour limit is exact:
    // 0xFFFFFF stays, and the next number, 0x1000000, gives the default.
    const struct {
        const char* section;
        const char* entry;
        int stored;
        int expected;
    } cases[] = {
        {"Editor", "DefaultFontSize", 0, 12},
        {"Editor", "DefaultFontSize", -5, 12},
        {"Editor", "DefaultFontSize", 100000, 12},
        {"Editor", "DefaultFontSize", 72, 72},
        {"Markers", "Height", -2000000000, -20},
        {"Markers", "Height", -1638, -1638},
        {"Markers", "Weight", -1, 400},
        {"Markers", "Weight", 5000, 400},
        {"Markers", "Weight", 700, 700},
        {"Markers", "BkgColor", -1, 12632256},
        {"Markers", "BkgColor", 0x1000000, 12632256},
        {"Markers", "BkgColor", 0xFFFFFF, 0xFFFFFF},
        {"Grid", "GridSize", 2000000000, 5},
        {"Grid", "GridSize", 100, 100},
        {"Debug", "SlowMotionDelay", -1, 200},
        {"Debug", "SlowMotionDelay", 86400000, 200},
        {"Debug", "SlowMotionDelay", 0, 0},
        // Numbers whose every value means something stay as stored.
        {"Scoring", "DefaultIncorrectScore", -5, -5},
        {"TechSupport", "CPUFrequency", 3000, 3000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " " + std::to_string(c.stored));
        // The number is stored before the start, because ranges are checked while the settings are
        // loaded.
        platform::WriteProfileInt(c.section, c.entry, c.stored);
        InitRegistrySettings();
        // The lookup takes the entry name without its section. That is enough here because no two
        // integer settings share a name, but texts such as DefaultFont occur in two sections.
        CRegIntSetting* setting = g_regSettingsSection.FindIntSetting(c.entry);
        ASSERT_NE(setting, nullptr);
        EXPECT_EQ(setting->GetValue(), c.expected);
        // The profile is corrected as well, so a rejected number does not come up again at the
        // next start.
        EXPECT_EQ(static_cast<int>(platform::GetProfileInt(c.section, c.entry, kMissingInt)), c.expected);
    }
}

TEST_F(RegistrySettingsTest, TheExitWritesEverySettingOnceAndTheGlobalsThenWriteNothing)
{
    InitRegistrySettings();
    // Removing the sections first proves that the entries found afterwards were written by the
    // exit and not by something earlier.
    platform::DeleteProfileSection("Grid");
    platform::DeleteProfileSection("Programs");
    EndRegistrySettings();
    EXPECT_EQ(static_cast<int>(platform::GetProfileInt("Grid", "GridSize", kMissingInt)), 5);
    EXPECT_STREQ(platform::GetProfileString("Programs", "NotesApplication", kMissingText).GetString(), "Notepad.exe");

    // Still written at once on a change, but nothing more when destroyed.
    int count = 0;
    const RegistrySettingRow* rows = GetRegistrySettingRows(&count);
    for (int i = 0; i < count; ++i) {
        const UINT flags = rows[i].pInt ? rows[i].pInt->GetFlags() : rows[i].pText->GetFlags();
        // The flags were 7 while bound. The exit clears the bit worth 4 and leaves 3, so that
        // writing on a change goes on but writing on destruction stops.
        EXPECT_EQ(flags, 3u) << rows[i].pszEntry;
    }
    g_regGridSize = 8;
    EXPECT_EQ(static_cast<int>(platform::GetProfileInt("Grid", "GridSize", kMissingInt)), 8);
}

TEST(RegSettingClasses, UnboundSettingsNeverTouchTheProfile)
{
    testsupport::IsolatedProfile profile;
    {
        // The inner block ends the life of both objects before the profile is read, so a write
        // from the assignment or from the destructor would show.
        CRegIntSetting unbound;
        unbound = 5;
        EXPECT_EQ(unbound.GetValue(), 5);
        CRegStringSetting text;
        text = "x";
    }
    EXPECT_EQ(static_cast<int>(platform::GetProfileInt("Settings", "", kMissingInt)), kMissingInt);
}

TEST(RegSettingClasses, DestroyWritesWhenFlagged)
{
    testsupport::IsolatedProfile profile;
    {
        CRegIntSetting a(3, "A", "Local", REGSETTING_WRITE_ON_DESTROY);
        // With no flags set, B is destroyed without a trace, in contrast to A and C.
        CRegIntSetting b(4, "B", "Local", 0);
        CRegStringSetting c("text", "C", "Local", REGSETTING_WRITE_ON_DESTROY);
    }
    EXPECT_EQ(static_cast<int>(platform::GetProfileInt("Local", "A", kMissingInt)), 3);
    EXPECT_EQ(static_cast<int>(platform::GetProfileInt("Local", "B", kMissingInt)), kMissingInt);
    EXPECT_STREQ(platform::GetProfileString("Local", "C", kMissingText).GetString(), "text");

    // Load falls back to the current value for integers, the default for texts.
    CRegIntSetting d(8, "D", "Local", 0);
    // Without flags the 9 stays in memory only, so Load finds no entry. The integer then keeps 9,
    // whereas the text below drops "changed" and returns to "def".
    d = 9;
    d.Load();
    EXPECT_EQ(d.GetValue(), 9);
    CRegStringSetting e("def", "E", "Local", 0);
    e = "changed";
    e.Load();
    EXPECT_STREQ(e.GetValue().GetString(), "def");
}

TEST(RegSettingClasses, SectionThatDoesNotOwnLeavesSettingsAlive)
{
    // Both settings are declared outside the block so that they can still be read after the
    // section is gone.
    CRegIntSetting setting(1, "", "Settings", 0);
    CRegStringSetting text("t", "", "Settings", 0);
    {
        CRegSettingsSection section("Local", 3);
        // Needed before the section ends: an owning section deletes its settings, and these two
        // are local variables that must not be deleted.
        section.SetOwnsSettings(FALSE);
        section.AddIntSetting(&setting);
        section.AddStringSetting(&text);
        EXPECT_EQ(section.FindIntSetting(-1), &setting);
        EXPECT_EQ(section.FindStringSetting(""), &text);
    }
    EXPECT_EQ(setting.GetValue(), 1);
    EXPECT_STREQ(text.GetValue().GetString(), "t");

    // Allocated with new because the section below is left as the owner. The test must not delete
    // it again, nor use it after the block.
    auto* owned = new CRegIntSetting(2, "", "Settings", 0);
    {
        CRegSettingsSection section;
        section.AddIntSetting(owned); // deleted with the section
        CRegIntSetting* second = new CRegIntSetting;
        section.AddIntSetting(second);
        // Settings are linked in both directions in the order they were added.
        EXPECT_EQ(owned->m_pNext, second);
        EXPECT_EQ(second->m_pPrev, owned);
    }
}

} // namespace
