// The password dialogs, the closing question, and the Reader password asked
// when a course opens in Reader mode.
#include "tests/shell/ui/ShellTestSupport.h"

#include "shell/ChangePasswordDlg.h"
#include "shell/CourseSettings.h"
#include "shell/EnterPasswordDlg.h"
#include "shell/SaveBeforeClosingDlg.h"
#include "platform/ui/SimulatedInput.h"

#include <cctype>

namespace {

using namespace shelltest;

// Runs the Enter Password dialog with the text typed; the result and the
// messages it showed.
INT_PTR Enter(CEnterPasswordDlg& dlg, ModalScript& script, const std::vector<std::string>& attempts)
{
    // The handler stays in the script after this function returns and still refers to the caller's
    // attempts, so each new dialog run needs its own handler, as every call here installs one.
    script.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
        if (step.templateId != IDD_ENTER_PASSWORD)
            return std::nullopt;
        auto* d = static_cast<CEnterPasswordDlg*>(step.window);
        // All attempts go into one showing of the dialog. With "secret" then "Secret" against
        // "Secret", the first OnOK leaves m_bAccepted false and the loop goes on; the second sets
        // it and the dialog ends with IDOK.
        for (const std::string& text : attempts) {
            d->m_editPassword.SetWindowText(text.c_str());
            d->OnOK();
            if (d->m_bAccepted)
                return IDOK;
            // A script that answers the message box with IDCANCEL gives up after the first refused
            // text; the remaining ones are not typed.
            if (!script.messageAnswers.empty() && script.messageAnswers.front() == IDCANCEL)
                return IDCANCEL;
        }
        // Reached when the texts run out with none accepted, as with "SECRET" alone against
        // "Secret".
        return IDCANCEL;
    };
    return dlg.DoModal();
}

class Passwords : public ::testing::Test {
protected:
    // These tests make their dialogs directly, without a RunningApp, so the GUI is asked for here.
    void SetUp() override { EnsureGui(); }
    IsolatedUser user;
    // Googletest builds a new fixture for each test, so nothing recorded here passes from one test
    // to the next. The cases looped over inside one test do share it.
    ModalScript script;
};

TEST_F(Passwords, EnterPasswordComparesChecksumsOrTextsWithCase)
{
    struct Case {
        // Nonzero compares by m_dwExpectedChecksum, 0 by the text in m_strExpected; only the field
        // for the chosen mode is filled in below.
        int checksumMode;
        std::string expected;
        std::vector<std::string> typed;
        INT_PTR result;
        // How many times "incorrect" must be shown: 1 expects a list with that one message, 0 an
        // empty list.
        size_t wrongTries;
    };
    const Case cases[] = {
        {1, "", {""}, IDOK, 0},
        {1, "Secret", {"secret", "Secret"}, IDOK, 1},
        {0, "Secret", {"Secret"}, IDOK, 0},
        {0, "Secret", {"SECRET"}, IDCANCEL, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // The script outlives the case: without this, the message left by the case that mistypes
        // "secret" would be counted in the next one, which expects none.
        script.messages.clear();
        CEnterPasswordDlg dlg(nullptr);
        dlg.m_bChecksumMode = c.checksumMode;
        if (c.checksumMode)
            dlg.m_dwExpectedChecksum = PasswordChecksum(c.expected.c_str());
        else
            dlg.m_strExpected = c.expected.c_str();
        EXPECT_EQ(Enter(dlg, script, c.typed), c.result);
        EXPECT_EQ(script.messages, std::vector<std::string>(c.wrongTries, "incorrect"));
    }
}

TEST_F(Passwords, ChangePasswordChecksTheOldOneTheConfirmationAndRefusesAnEmptyOne)
{
    struct Case {
        std::string current, typedNew, confirm;
        std::vector<std::string> messages;
        bool accepted;
    };
    // Each refused case breaks a single rule, so its one message shows which check spoke. The
    // empty password, for example, comes with a correct old one and a matching confirmation.
    const Case cases[] = {
        {"wrong", "new", "new", {"Old Password is incorrect."}, false},
        {"old", "new", "other", {"New password is different from confirmation password."}, false},
        {"old", "", "", {"The new password can not be empty."}, false},
        {"old", "New", "New", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typedNew);
        script.messages.clear();
        CChangePasswordDlg dlg(nullptr);
        dlg.m_bChecksumMode = 1;
        // The same field goes in as the checksum of the old password and, after an accepted
        // change, comes out as that of the new one.
        dlg.m_dwChecksum = PasswordChecksum("old");
        bool ended = false;
        // The cast is made without looking at templateId, so this handler fits only while
        // CChangePasswordDlg is the one dialog that reaches it.
        script.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
            auto* d = static_cast<CChangePasswordDlg*>(step.window);
            d->SetDlgItemText(IDC_CURRENT_PASSWORD, c.current.c_str());
            d->SetDlgItemText(IDC_NEW_PASSWORD, c.typedNew.c_str());
            d->SetDlgItemText(IDC_CONFIRM_PASSWORD, c.confirm.c_str());
            d->OnOK();
            // Acceptance is read from m_strNew, which has to take the typed text only once the
            // checks have passed. If it were stored earlier, the "wrong" case would end with IDOK
            // and fail. The test for an empty text is needed because an m_strNew still empty would
            // equal it and look accepted.
            ended = d->m_strNew == c.typedNew.c_str() && !c.typedNew.empty();
            return ended ? IDOK : IDCANCEL;
        };
        const INT_PTR result = dlg.DoModal();
        EXPECT_EQ(script.messages, c.messages);
        EXPECT_EQ(result == IDOK, c.accepted);
        // A refused change must leave the stored checksum as it was.
        if (c.accepted)
            EXPECT_EQ(dlg.m_dwChecksum, PasswordChecksum("New"));
        else
            EXPECT_EQ(dlg.m_dwChecksum, PasswordChecksum("old"));
    }
}

TEST_F(Passwords, ClosingQuestionReportsTheChoice)
{
    struct Case {
        UINT button;
        INT_PTR result;
        int doNotSave;
    };
    for (const Case& c : {Case{IDC_SAVE_YES, IDOK, 0}, Case{IDC_SAVE_NO, IDOK, 1}}) {
        CSaveBeforeClosingDlg dlg(nullptr);
        INT_PTR ended = 0;
        script.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
            auto* d = static_cast<CSaveBeforeClosingDlg*>(step.window);
            // Ticked before the click, so that the button finds the box already set; the field is
            // expected to be 1 after No as well as after Yes.
            d->CheckDlgButton(IDC_COMPRESS_COURSE, 1);
            d->SendMessage(WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0);
            ended = IDOK;
            return ended;
        };
        EXPECT_EQ(dlg.DoModal(), c.result);
        // Both buttons end in IDOK, so this flag is what tells Yes from No.
        EXPECT_EQ(dlg.m_bDoNotSave, c.doNotSave);
        EXPECT_EQ(dlg.m_bCompressCourse, 1);
    }
}

// A course guarded by a Reader password, opened in Reader mode.
class ReaderPassword : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = user.file("Guarded.QXC");
        samplecourse::CourseSpec spec = samplecourse::SampleSpec();
        spec.readerPassword = true;
        spec.password = "letmein";
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its course file.
        ASSERT_TRUE(samplecourse::MakeCourse(path, spec));
    }
    IsolatedUser user;
    ModalScript script;
    // In force before SetUp runs and for the whole test; a test that needs Writer mode puts its
    // own ScopedMode over it.
    ScopedMode reader{FALSE};
    std::string path;
};

TEST_F(ReaderPassword, TheRightPasswordOpensTheCourse)
{
    // Set before the RunningApp is made, because the course given to it asks for its password
    // while it opens.
    script.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
        if (step.templateId != IDD_ENTER_PASSWORD)
            return std::nullopt;
        auto* d = static_cast<CEnterPasswordDlg*>(step.window);
        d->m_editPassword.SetWindowText("letmein");
        d->OnOK();
        return d->m_bAccepted ? IDOK : IDCANCEL;
    };
    RunningApp running({path});
    ASSERT_TRUE(running.started);
    EXPECT_TRUE(running.WaitForFirstPage());
    // Comparing the whole list also proves that the password was asked just once.
    EXPECT_EQ(script.dialogs, std::vector<UINT>{IDD_ENTER_PASSWORD});
}

// The reader types a wrong password and Return, answers the box with OK,
// and types the right one: it replaces the wrong one, which stayed selected.
TEST_F(ReaderPassword, AfterAWrongPasswordTheNextOneTypedReplacesIt)
{
    CString afterWrong, selected, afterRight;
    script.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
        if (step.templateId != IDD_ENTER_PASSWORD)
            return std::nullopt;
        auto* d = static_cast<CEnterPasswordDlg*>(step.window);
        // Sends each character as a key press and release to whatever has the focus, then Return,
        // so one call types and submits. Letter key codes are those of the capitals ('w' goes as
        // 'W'), while the text sent along keeps its case.
        auto type = [&](const char* text) {
            for (const char* p = text; *p; ++p) {
                const char typed[2] = {*p, 0};
                const UINT vk = static_cast<UINT>(std::toupper(static_cast<unsigned char>(*p)));
                platform::SimulateKeyToFocus(d->m_hWnd, vk, true, typed);
                platform::SimulateKeyToFocus(d->m_hWnd, vk, false);
            }
            platform::SimulateKeyToFocus(d->m_hWnd, VK_RETURN, true, "\r");
            platform::SimulateKeyToFocus(d->m_hWnd, VK_RETURN, false);
        };
        d->m_editPassword.SetFocus();
        type("wrong");
        d->m_editPassword.GetWindowText(afterWrong);
        // Read before the next typing changes it: a selection from 0 to 5 gives Mid(0, 5),
        // "wrong". Were the selection lost with the caret at the end, the next word would make
        // "wrongletmein".
        int nStart = 0, nEnd = 0;
        d->m_editPassword.GetSel(nStart, nEnd);
        selected = afterWrong.Mid(nStart, nEnd - nStart);
        type("letmein");
        d->m_editPassword.GetWindowText(afterRight);
        // Return has already gone through the dialog, so an accepted password needs no answer from
        // the script; otherwise IDCANCEL ends the dialog.
        return d->m_bAccepted ? std::nullopt : std::optional<int>(IDCANCEL);
    };
    RunningApp running({path});
    ASSERT_TRUE(running.started);
    EXPECT_TRUE(running.WaitForFirstPage());
    EXPECT_EQ(script.messages, std::vector<std::string>{"incorrect"});
    EXPECT_EQ(afterWrong, "wrong");
    EXPECT_EQ(selected, "wrong");
    EXPECT_EQ(afterRight, "letmein");
}

// Opened after another course, the prompt says it asks for the Reader
// password, and the window already names the course that asks.
TEST_F(ReaderPassword, ThePromptNamesItsPasswordAndTheWindowTheCourseThatAsks)
{
    samplecourse::CourseSpec otherSpec = samplecourse::SampleSpec();
    otherSpec.title = "Other Course";
    const std::string other = user.file("Other.QXC");
    ASSERT_TRUE(samplecourse::MakeCourse(other, otherSpec));
    samplecourse::CourseSpec guardedSpec = samplecourse::SampleSpec();
    guardedSpec.title = "Guarded Course";
    guardedSpec.readerPassword = true;
    guardedSpec.password = "letmein";
    const std::string guarded = user.file("Guarded2.QXC");
    ASSERT_TRUE(samplecourse::MakeCourse(guarded, guardedSpec));

    RunningApp running({"--open", other});
    ASSERT_TRUE(running.started);
    ASSERT_TRUE(running.WaitForFirstPage());
    CString before;
    running.frame()->GetWindowText(before);
    // Makes sure the title did show the first course; without that, its absence later would prove
    // nothing.
    ASSERT_NE(before.Find("Other Course"), -1) << before.GetString();

    CString caption, window;
    script.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
        if (step.templateId != IDD_ENTER_PASSWORD)
            return std::nullopt;
        // Both titles are taken while the prompt is up, since cancelling it afterwards changes
        // what the window shows.
        static_cast<CWnd*>(step.window)->GetWindowText(caption);
        running.frame()->GetWindowText(window);
        return IDCANCEL;
    };
    // The prompt runs inside this call, so both strings are filled when it returns. Had no prompt
    // come, they would be empty and the checks for "Reader Password" and "Guarded Course" would
    // fail.
    running.app->OpenDocumentFile(guarded.c_str());
    EXPECT_EQ(caption, "Reader Password");
    EXPECT_EQ(window.Find("Other"), -1) << window.GetString();
    EXPECT_NE(window.Find("Guarded Course"), -1) << window.GetString();
}

TEST_F(ReaderPassword, ACancelledPasswordClosesTheCourseWithoutAPage)
{
    script.onDialog = [](platform::ModalStep& step) -> std::optional<int> {
        return step.templateId == IDD_ENTER_PASSWORD ? std::optional<int>(IDCANCEL) : std::nullopt;
    };
    RunningApp running({path});
    ASSERT_TRUE(running.started);
    // Waiting for the dialog as well matters: a null main window alone could also mean that none
    // had been made yet.
    EXPECT_TRUE(PumpUntil([&] { return !script.dialogs.empty() && running.app->m_pMainWnd == nullptr; }));
    EXPECT_EQ(script.dialogs, std::vector<UINT>{IDD_ENTER_PASSWORD});
    // The course was closed with its window: no page was ever shown.
    EXPECT_EQ(running.app->m_pMainWnd, nullptr);
}

TEST_F(ReaderPassword, ABooksPasswordIsAskedThroughTheDialog)
{
    RunningApp running({});
    ASSERT_TRUE(running.started);
    CNavObjBase book;
    book.SetBookPassword(0, "Book Key");
    // The handler holds this by reference, so assigning it again between the two checks changes
    // what the same handler types.
    std::string typed = "book key";
    script.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
        if (step.templateId != IDD_ENTER_PASSWORD)
            return std::nullopt;
        auto* d = static_cast<CEnterPasswordDlg*>(step.window);
        d->m_editPassword.SetWindowText(typed.c_str());
        d->OnOK();
        return d->m_bAccepted ? IDOK : IDCANCEL;
    };
    // Answers the box that follows the wrong text, so the first check ends as refused.
    script.messageAnswers = {IDCANCEL};
    EXPECT_FALSE(book.CheckBookPassword(0)); // the case differs
    typed = "Book Key";
    EXPECT_TRUE(book.CheckBookPassword(0));
}

TEST_F(ReaderPassword, WriterModeAsksForTheReaderPasswordToo)
{
    // The Reader password guards the course in either mode: one toolbar
    // click must not take a reader past it.
    ScopedMode writer(TRUE);
    script.onDialog = [](platform::ModalStep& step) -> std::optional<int> {
        return step.templateId == IDD_ENTER_PASSWORD ? std::optional<int>(IDCANCEL) : std::nullopt;
    };
    // Started only after the mode is switched, so that the course opens, and asks, in Writer mode.
    RunningApp running({path});
    ASSERT_TRUE(running.started);
    EXPECT_TRUE(PumpUntil([&] { return !script.dialogs.empty() && running.app->m_pMainWnd == nullptr; }));
    EXPECT_EQ(script.dialogs, std::vector<UINT>{IDD_ENTER_PASSWORD});
    EXPECT_EQ(running.app->m_pMainWnd, nullptr);
}

} // namespace
