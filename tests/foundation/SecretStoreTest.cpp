// Passwords kept in the desktop's secret store: the store (libsecret, with
// D-Bus) is not asked, nor its library loaded, when the settings are bound;
// the first use of the password asks it.
#include "foundation/ProtectedSettings.h"
#include "foundation/RegistrySettings.h"
#include "foundation/SecretService.h"
#include "platform/profile/Profile.h"
#include "tests/foundation/RegistryTestSupport.h"
#include "tests/support/MappedLibraries.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class SecretStoreTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        registrytest::KeepSettingsFromWriting();
        foundation::EnableSecretService(FALSE);
    }
    testsupport::IsolatedProfile m_profile;
    testsupport::TempDir m_dir;
    // A session bus that is not there: the store fails at once when asked.
    testsupport::ScopedEnv m_bus{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_dir.file("no-bus")};
};

TEST_F(SecretStoreTest, APasswordInTheStoreIsReadAtItsFirstUseNotWhenTheSettingsAreBound)
{
    if (testsupport::LibraryMapped("libsecret-1"))
        GTEST_SKIP() << "an earlier test of this process asked the secret store";

    // The password went to the private file; the profile then says it is in
    // the store (as after a session with the store), which no longer has it.
    foundation::EnableSecretService(FALSE);
    InitRegistrySettings();
    g_regDistribPassword = "s3cret pass";
    platform::WriteProfileString("DistribWiz", "Password", foundation::kProtectedMarkSecretService);
    foundation::EnableSecretService(TRUE);

    InitRegistrySettings();
    EXPECT_FALSE(testsupport::LibraryMapped("libsecret-1"));

    // Its first use asks the store, which does not answer: the private copy.
    EXPECT_STREQ(g_regDistribPassword.GetValue().GetString(), "s3cret pass");
    EXPECT_EQ(testsupport::LibraryMapped("libsecret-1"), foundation::secretservice::IsBuiltIn());
    EXPECT_FALSE(foundation::secretservice::IsAvailable());
}

TEST_F(SecretStoreTest, SavingAPasswordNobodyReadKeepsIt)
{
    foundation::EnableSecretService(FALSE);
    InitRegistrySettings();
    g_regDistribPassword = "kept";
    platform::WriteProfileString("DistribWiz", "Password", foundation::kProtectedMarkSecretService);
    InitRegistrySettings();
    SaveRegistrySettings();
    EXPECT_EQ(platform::GetProfileString("DistribWiz", "Password", ""), foundation::kProtectedMarkSecretService);
    EXPECT_STREQ(foundation::LoadProtectedSetting("DistribWiz", "Password", "").GetString(), "kept");
}

// Every way of reaching a password's text reads it first.
TEST_F(SecretStoreTest, EveryUseOfAnUnreadPasswordReadsIt)
{
    struct Case {
        const char* what;
        std::function<CString()> use;
    };
    const Case cases[] = {
        {"GetValue", [] { return g_regDistribFtpPassword.GetValue(); }},
        {"conversion", [] { return CString(g_regDistribFtpPassword); }},
        {"GetBuffer", [] { return CString(g_regDistribFtpPassword.GetBuffer()); }},
        {"SetValue of the same text",
         [] {
             g_regDistribFtpPassword.SetValue(CString("ftp pw"));
             return CString(foundation::LoadProtectedSetting("DistribWiz", "FtpPassword", ""));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        foundation::EnableSecretService(FALSE);
        InitRegistrySettings();
        g_regDistribFtpPassword = "ftp pw";
        platform::WriteProfileString("DistribWiz", "FtpPassword", foundation::kProtectedMarkSecretService);
        InitRegistrySettings();
        EXPECT_STREQ(c.use().GetString(), "ftp pw");
    }
}

} // namespace
