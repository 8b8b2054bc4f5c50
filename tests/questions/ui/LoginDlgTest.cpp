/*
 * Tests that run the login dialog without a user by answering its modal steps from a hook. A test
 * stores a configuration and, where needed, a user list in the fixture's store, then passes a
 * script to the fixture's run helper, which opens the dialog and lets the script type and press
 * OK. The script has to finish its work inside that one call, because the hook then reports the
 * dialog's own end code, or a cancel if nothing ended it. Message boxes are collected so that a
 * test can check both the result and what the user was told.
 */
#include "questions/LoginDlg.h"

#include "platform/core/Modal.h"
#include "platform/ui/Messages.h"
#include "store/AppFile.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/questions/CourseStoreFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class TestLoginDlg : public CLoginDlg {
public:
    bool Ended() const { return m_bEnded; }
    int EndCode() const { return m_nEndCode; }
};

class LoginDlgTest : public CourseStoreFixture {
protected:
    // Each argument is one record of eight quoted fields, and the order of the Add calls is what
    // gives a record its meaning: names, required flags, show flags, password flags. An ASSERT in
    // a helper leaves only the helper, so a failed save is reported but the test goes on.
    void WriteConfig(const char* names, const char* required, const char* show, const char* password)
    {
        CLoginRecordFile config;
        config.Add(names);
        config.Add(required);
        config.Add(show);
        config.Add(password);
        ASSERT_TRUE(config.SaveToStore(&store, LOGIN_CONFIG_FILE));
    }
    // Runs the dialog; the script fills it in and answers, message boxes
    // are answered by boxAnswer.
    int Run(TestLoginDlg& dlg, std::function<void(TestLoginDlg&)> script, int boxAnswer = IDOK)
    {
        dlg.m_pStore = &store;
        testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
            if (step.kind == platform::ModalKind::MessageBox) {
                boxes.push_back(std::string(step.text));
                return boxAnswer;
            }
            ++dialogsShown;
            script(dlg);
            // A script that does not end the dialog counts as a cancel, so an empty script gives
            // IDCANCEL whenever the dialog appears.
            return dlg.Ended() ? dlg.EndCode() : IDCANCEL;
        });
        return static_cast<int>(dlg.DoModal());
    }
    static void Type(CLoginDlg& dlg, int nField, const char* text)
    {
        dlg.GetDlgItem(CLoginDlg::s_EditIds[nField])->SetWindowText(text);
    }
    static bool OkEnabled(CLoginDlg& dlg) { return dlg.GetDlgItem(IDOK)->IsWindowEnabled() != FALSE; }

    std::vector<std::string> boxes;
    int dialogsShown = 0;
};

TEST_F(LoginDlgTest, WithoutAConfigurationNothingIsAskedAndNothingWritten)
{
    TestLoginDlg dlg;
    // The empty script would give IDCANCEL if the dialog came up, so IDOK shows that the login
    // passed without asking.
    EXPECT_EQ(Run(dlg, [](TestLoginDlg&) {}), IDOK);
    EXPECT_EQ(dlg.m_arrEntered.GetSize(), 0);
    EXPECT_FALSE(CAppFile::SubFileExists(&store, LOGIN_CONFIG_FILE));
}

TEST_F(LoginDlgTest, ATestThatChecksUsersAsksEvenWithoutAConfiguration)
{
    TestLoginDlg dlg;
    dlg.m_bCheckUsers = 1;
    int nVisible = 0;
    EXPECT_EQ(Run(dlg, [&](TestLoginDlg& d) { nVisible = d.CountVisibleFields(); }), IDCANCEL);
    EXPECT_EQ(dialogsShown, 1);
    EXPECT_EQ(nVisible, 4);
}

TEST_F(LoginDlgTest, OkWaitsForTheRequiredFieldsAndUsersMatchIgnoringCase)
{
    WriteConfig("\"First Name\", \"Last Name\", \"PIN\", \"\", \"\", \"\", \"\", \"\"",
                "\"1\", \"1\", \"1\", \"\", \"\", \"\", \"1\", \"\"", // field 7 required but hidden
                "\"1\", \"1\", \"1\", \"1\", \"\", \"\", \"\", \"\"",
                "\"0\", \"0\", \"1\", \"0\", \"\", \"\", \"\", \"\"");
    CLoginRecordFile users;
    users.AddRecord("ADA", "LOVELACE", "Secret", "", "", "", "", "");
    ASSERT_TRUE(users.SaveToStore(&store, LOGIN_USERS_FILE));

    TestLoginDlg dlg;
    dlg.m_bCheckUsers = 1;
    std::vector<bool> okStates;
    const int nResult = Run(dlg, [&](TestLoginDlg& d) {
        // OK is sampled three times: empty, after two of the three required fields, and after the
        // third. Field 7 stays empty throughout, so the last sample also shows that a required but
        // hidden field does not hold OK back.
        okStates.push_back(OkEnabled(d));
        Type(d, 0, "ada");
        Type(d, 1, "lovelace");
        okStates.push_back(OkEnabled(d));
        Type(d, 2, "Secret");
        okStates.push_back(OkEnabled(d));
        d.OnOK();
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(okStates, (std::vector<bool>{false, false, true}));
    ASSERT_EQ(dlg.m_arrEntered.GetSize(), 8);
    EXPECT_EQ(dlg.m_arrEntered[0], CString("ada"));
    // The password field was only for the check: what goes on into the
    // results is its mask.
    EXPECT_EQ(dlg.m_arrEntered[2], CString("********"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LoginDlgTest, PasswordFieldsCompareExactly)
{
    WriteConfig("\"Name\", \"Password\", \"\", \"\", \"\", \"\", \"\", \"\"",
                "\"1\", \"1\", \"\", \"\", \"\", \"\", \"\", \"\"",
                "\"1\", \"1\", \"\", \"\", \"\", \"\", \"\", \"\"",
                "\"0\", \"1\", \"\", \"\", \"\", \"\", \"\", \"\"");
    CLoginRecordFile users;
    users.AddRecord("ADA", "Secret", "", "", "", "", "", "");
    ASSERT_TRUE(users.SaveToStore(&store, LOGIN_USERS_FILE));
    TestLoginDlg dlg;
    dlg.m_bCheckUsers = 1;
    const int nResult = Run(dlg, [&](TestLoginDlg& d) {
        Type(d, 0, "ada");
        Type(d, 1, "SECRET");
        d.OnOK();
    });
    // IDCANCEL is also what the hook reports for a dialog left open, so the message and the empty
    // m_arrEntered are what show the refusal.
    EXPECT_EQ(nResult, IDCANCEL);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Access Denied.");
    EXPECT_EQ(dlg.m_arrEntered.GetSize(), 0);
}

TEST_F(LoginDlgTest, HiddenFieldsCloseUpAndNoShownFieldMeansNoLogin)
{
    WriteConfig("\"A\", \"B\", \"C\", \"D\", \"E\", \"F\", \"G\", \"H\"",
                "\"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\"",
                "\"1\", \"\", \"1\", \"\", \"\", \"\", \"\", \"1\"",
                "\"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\"");
    TestLoginDlg dlg;
    int nVisible = 0;
    int nMoved = 0;
    Run(dlg, [&](TestLoginDlg& d) {
        nVisible = d.CountVisibleFields();
        CRect rc1, rc3;
        d.GetDlgItem(CLoginDlg::s_EditIds[0])->GetWindowRect(&rc1);
        d.GetDlgItem(CLoginDlg::s_EditIds[2])->GetWindowRect(&rc3);
        CRect rc8;
        d.GetDlgItem(CLoginDlg::s_EditIds[7])->GetWindowRect(&rc8);
        // Fields 1, 3 and 8 take rows 0, 1 and 2, so the quotient is 2 / 1 = 2. With evenly spaced
        // fields left in place it would be 7 / 2, which integer division makes 3.
        nMoved = (rc8.top - rc1.top) / (rc3.top - rc1.top); // field 8 stands right below field 3
    });
    EXPECT_EQ(nVisible, 3);
    EXPECT_EQ(nMoved, 2);

    // The same file name is saved again, now with a required flag for field 1 but no show flag at
    // all. A field that is required but not shown must not bring up the dialog.
    WriteConfig("\"A\", \"B\", \"C\", \"D\", \"E\", \"F\", \"G\", \"H\"",
                "\"1\", \"\", \"\", \"\", \"\", \"\", \"\", \"\"",
                "\"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\"",
                "\"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\"");
    TestLoginDlg none;
    EXPECT_EQ(Run(none, [](TestLoginDlg&) {}), IDOK);
    EXPECT_EQ(none.m_arrEntered.GetSize(), 0);
}

} // namespace
