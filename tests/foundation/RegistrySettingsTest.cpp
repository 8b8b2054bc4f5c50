#include "foundation/RegistrySettings.h"

#include "foundation/ProtectedSettings.h"
#include "platform/profile/Profile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

constexpr int kMissingInt = -987654;
const char* const kMissingText = "<missing>";

class RegistrySettingsTest : public ::testing::Test {
protected:
    void SetUp() override { foundation::EnableSecretService(FALSE); }
    void TearDown() override
    {
        // The globals outlive the isolated profile: keep them from writing
        // anywhere when the test program ends.
        int count = 0;
        const RegistrySettingRow* rows = GetRegistrySettingRows(&count);
        for (int i = 0; i < count; ++i) {
            if (rows[i].pInt)
                rows[i].pInt->SetFlags(0);
            else
                rows[i].pText->SetFlags(0);
        }
    }
    testsupport::IsolatedProfile m_profile;
};

TEST_F(RegistrySettingsTest, FirstRunGivesDefaultsAndExitWritesEveryEntry)
{
    InitRegistrySettings();
    EXPECT_TRUE(AreRegistrySettingsBound());
    int count = 0;
    const RegistrySettingRow* rows = GetRegistrySettingRows(&count);
    EXPECT_EQ(count, 55);
    for (int i = 0; i < count; ++i) {
        const RegistrySettingRow& row = rows[i];
        SCOPED_TRACE(row.pszEntry);
        if (row.pInt) {
            EXPECT_EQ(row.pInt->GetValue(), row.nDefault);
            EXPECT_EQ(row.pInt->GetFlags(), 7u);
            EXPECT_STREQ(row.pInt->GetSection().GetString(), row.pszSection);
        } else if (row.pszDefault) {
            EXPECT_STREQ(row.pText->GetValue().GetString(), row.pszDefault);
        }
    }
    EXPECT_EQ(g_regGridSize.GetValue(), 5);
    EXPECT_EQ(g_regMarkersBkgColor.GetValue(), 12632256);
    EXPECT_STREQ(g_regNotesApplication.GetValue().GetString(), "Notepad.exe");
    EXPECT_STREQ(g_regAnimationPath.GetValue().GetString(), "C:\\MEDIA\\ANIMATION");
    EXPECT_STREQ(g_regTemplateDirectory.GetValue().GetString(), GetProgramFolderPath("TEMPLATE").GetString());
    EXPECT_STREQ(g_regCourseWizardDirectory.GetValue().GetString(), GetProgramFolderPath("CourseWizard").GetString());
    EXPECT_TRUE(GetProgramFolderPath("TEMPLATE").Right(9) == "/TEMPLATE");
    // No built-in password.
    EXPECT_TRUE(g_regDistribPassword.GetValue().IsEmpty());
    EXPECT_TRUE(g_regDistribFtpPassword.GetValue().IsEmpty());

    // Every setting is linked once, in table order.
    int ints = 0, texts = 0;
    for (CRegIntSetting* p = g_regSettingsSection.GetFirstIntSetting(); p; p = p->m_pNext)
        ++ints;
    for (CRegStringSetting* p = g_regSettingsSection.GetFirstStringSetting(); p; p = p->m_pNext)
        ++texts;
    EXPECT_EQ(ints + texts, count);
    EXPECT_EQ(g_regSettingsSection.GetFirstIntSetting(), &g_regEditorDefaultFontSize);
    EXPECT_EQ(g_regSettingsSection.FindIntSetting("GridSize"), &g_regGridSize);
    EXPECT_EQ(g_regSettingsSection.FindIntSetting("gridsize"), nullptr);
    EXPECT_EQ(g_regSettingsSection.FindStringSetting("NotesApplication"), &g_regNotesApplication);

    SaveRegistrySettings();
    for (int i = 0; i < count; ++i) {
        const RegistrySettingRow& row = rows[i];
        SCOPED_TRACE(row.pszEntry);
        if (row.pInt) {
            EXPECT_EQ(static_cast<int>(platform::GetProfileInt(row.pszSection, row.pszEntry, kMissingInt)),
                      row.nDefault);
        } else {
            const CString stored = platform::GetProfileString(row.pszSection, row.pszEntry, kMissingText);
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
    InitRegistrySettings();
    EXPECT_EQ(g_regGridSize.GetValue(), 11);
    EXPECT_EQ(g_regViewToolTips.GetValue(), 1);
    EXPECT_STREQ(g_regNotesApplication.GetValue().GetString(), "GEDIT");
}

TEST_F(RegistrySettingsTest, GridSizeBelowOneBecomesOne)
{
    for (int stored : {0, -3, -2147483647 - 1}) {
        platform::WriteProfileInt("Grid", "GridSize", stored);
        InitRegistrySettings();
        EXPECT_EQ(g_regGridSize.GetValue(), 1) << stored;
        EXPECT_EQ(static_cast<int>(platform::GetProfileInt("Grid", "GridSize", kMissingInt)), 1);
    }
}

TEST_F(RegistrySettingsTest, OutsideValuesOfTheWrongKindGiveTheDefault)
{
    platform::WriteProfileString("Editor", "DefaultFontSize", "twelve");
    platform::WriteProfileInt("Editor", "DefaultFont", 5);
    InitRegistrySettings();
    EXPECT_EQ(g_regEditorDefaultFontSize.GetValue(), 12);
    EXPECT_STREQ(g_regEditorDefaultFont.GetValue().GetString(), "Arial");

    const CString longText('x', 1000);
    g_regEffectsSample1 = longText;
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
    platform::WriteProfileString("Settings", "CourseWizardDirectory", existing + "/gone");
    InitRegistrySettings();
    EXPECT_EQ(g_regTemplateDirectory.GetValue(), existing);
    const CString def = GetProgramFolderPath("CourseWizard");
    EXPECT_EQ(g_regCourseWizardDirectory.GetValue(), def);
    EXPECT_EQ(platform::GetProfileString("Settings", "CourseWizardDirectory", kMissingText), def);
}

TEST_F(RegistrySettingsTest, PasswordsNeverReachTheProfileInTheClear)
{
    InitRegistrySettings();
    g_regDistribPassword = "s3cret pass";
    const CString stored = platform::GetProfileString("DistribWiz", "Password", kMissingText);
    EXPECT_EQ(stored, foundation::kProtectedMarkPrivateFile);
    EXPECT_EQ(stored.Find("s3cret"), -1);

    struct stat st{};
    ASSERT_EQ(::stat(foundation::GetPrivateSettingsPath().c_str(), &st), 0);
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
    InitRegistrySettings();
    EXPECT_STREQ(g_regDistribFtpPassword.GetValue().GetString(), "old-clear");
}

TEST_F(RegistrySettingsTest, DamagedPrivateFileGivesTheDefault)
{
    InitRegistrySettings();
    g_regDistribPassword = "abc";
    {
        std::ofstream damaged(foundation::GetPrivateSettingsPath(), std::ios::trunc);
        damaged << "zz not hex\n\n" << std::string(300, 'q');
    }
    InitRegistrySettings();
    EXPECT_TRUE(g_regDistribPassword.GetValue().IsEmpty());
}

TEST(RegSettingClasses, UnboundSettingsNeverTouchTheProfile)
{
    testsupport::IsolatedProfile profile;
    {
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
        CRegIntSetting b(4, "B", "Local", 0);
        CRegStringSetting c("text", "C", "Local", REGSETTING_WRITE_ON_DESTROY);
    }
    EXPECT_EQ(static_cast<int>(platform::GetProfileInt("Local", "A", kMissingInt)), 3);
    EXPECT_EQ(static_cast<int>(platform::GetProfileInt("Local", "B", kMissingInt)), kMissingInt);
    EXPECT_STREQ(platform::GetProfileString("Local", "C", kMissingText).GetString(), "text");

    // Load falls back to the current value for integers, the default for texts.
    CRegIntSetting d(8, "D", "Local", 0);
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
    CRegIntSetting setting(1, "", "Settings", 0);
    CRegStringSetting text("t", "", "Settings", 0);
    {
        CRegSettingsSection section("Local", 3);
        section.SetOwnsSettings(FALSE);
        section.AddIntSetting(&setting);
        section.AddStringSetting(&text);
        EXPECT_EQ(section.FindIntSetting(-1), &setting);
        EXPECT_EQ(section.FindStringSetting(""), &text);
    }
    EXPECT_EQ(setting.GetValue(), 1);
    EXPECT_STREQ(text.GetValue().GetString(), "t");

    auto* owned = new CRegIntSetting(2, "", "Settings", 0);
    {
        CRegSettingsSection section;
        section.AddIntSetting(owned); // deleted with the section
        CRegIntSetting* second = new CRegIntSetting;
        section.AddIntSetting(second);
        EXPECT_EQ(owned->m_pNext, second);
        EXPECT_EQ(second->m_pPrev, owned);
    }
}

} // namespace
