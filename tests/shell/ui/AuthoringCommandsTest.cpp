// The author's commands of the view that used to be greyed: the Course
// Properties sheet over the course settings (title, window size, passwords,
// tracking), the text interchange import through its dialog, the choice of a
// page for a button's jump, and the support page.
#include "tests/shell/ui/ShellTestSupport.h"

#include "foundation/RunApplication.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/PropertySheet.h"
#include "resources/ids/CourseSettingsDlg.h"
#include "resources/ids/InterchangeDlg.h"
#include "resources/ids/TocDlg.h"
#include "resources/ids/ViewCommands.h"
#include "exchange/InterchangeDlg.h"
#include "questions/LoginRecordFile.h"
#include "shell/CourseSettings.h"
#include "shell/CourseSettingsDlg.h"
#include "shell/TocDlg.h"
#include "store/model/NavObjBase.h"

#include <fstream>

namespace {

using namespace shelltest;

// Drives the author's dialogs from the menu command down. A test sets the script's dialog hook,
// sends a command to the running frame, and the hook works on the open dialog's controls and
// returns the result that ends it. Start has to come before any use of running or v. Afterwards
// the tests compare the view's settings, the document's modified flag and the messages the script
// saw. Where saving matters, the run is closed first and the course file is read back.
class Authoring : public SampleCourseRun {
protected:
    // Pumps the queue after the send, so that anything the handler posted is done before the
    // caller checks.
    void Command(UINT nID)
    {
        running->frame()->SendMessage(WM_COMMAND, nID, 0);
        AfxPumpPendingMessages();
    }
    // Runs Course Properties; work acts on the open sheet and says how it
    // ends.
    void RunProperties(const std::function<int(CCourseSettingsDlg&)>& work)
    {
        // The hook refers to work, which is only valid during this call, so it is cleared as soon
        // as the command is done.
        script.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
            // The cast gives null for any other window, which the hook then declines. The hooks
            // further down compare the template id first and can cast statically.
            auto* sheet = dynamic_cast<CCourseSettingsDlg*>(static_cast<CWnd*>(step.window));
            if (!sheet)
                return std::nullopt;
            return work(*sheet);
        };
        // If the sheet does not open, work is not called and its expectations are not run. A test
        // that depends on the opening needs a check outside work.
        Command(ID_EDIT_COURSE_PROPERTIES);
        script.onDialog = nullptr;
    }
    // The page must have been active once, because a property page gets its window, and so its
    // controls, when it is first shown.
    static void SetPassword(CCoursePasswordPage& page, const char* old, const char* fresh, const char* confirm)
    {
        page.SetDlgItemText(IDC_COURSE_PW_OLD, old);
        page.SetDlgItemText(IDC_COURSE_PW_NEW, fresh);
        page.SetDlgItemText(IDC_COURSE_PW_CONFIRM, confirm);
        // Sent, not posted: the Modify handler has finished on return, and the caller can read the
        // page's checksum at once.
        page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_COURSE_PW_MODIFY, BN_CLICKED), 0);
    }
};

TEST_F(Authoring, CoursePropertiesChangeTheSettingsAndTheTitle)
{
    Start(TRUE);
    running->doc()->SetModifiedFlag(FALSE);
    RunProperties([&](CCourseSettingsDlg& sheet) {
        sheet.SetActivePage(&sheet.m_main);
        sheet.m_main.SetDlgItemText(IDC_COURSE_TITLE, "Safety Course");
        // Checks the third id and clears the rest of the range between the first two.
        sheet.m_main.CheckRadioButton(IDC_COURSE_SIZE_640, IDC_COURSE_SIZE_CUSTOM, IDC_COURSE_SIZE_800);
        sheet.m_main.CheckRadioButton(IDC_COURSE_BACK_BLACK, IDC_COURSE_BACK_GREY, IDC_COURSE_BACK_GREY);
        sheet.SetActivePage(&sheet.m_tracking);
        sheet.m_tracking.CheckDlgButton(IDC_COURSE_TRACK, BST_CHECKED);
        sheet.m_tracking.SetDlgItemText(IDC_COURSE_EMAIL, "trainer@example.com");
        sheet.SetActivePage(&sheet.m_writer);
        SetPassword(sheet.m_writer, "", "quill", "quill");
        sheet.SetActivePage(&sheet.m_reader);
        // The confirmation differs, so this attempt must be refused. The next call still gives an
        // empty old password, which works only if nothing was set here.
        SetPassword(sheet.m_reader, "", "open", "typo");
        SetPassword(sheet.m_reader, "", "open", "open");
        sheet.PressButton(PSBTN_OK);
        return IDOK;
    });
    const CCourseSettings& s = v->GetCourseSettings();
    EXPECT_EQ("Safety Course", std::string(s.m_strTitle.GetString()));
    // No width or height was typed: the 800 button alone gives mode 1 and 800 by 600.
    EXPECT_EQ(1u, s.m_nScreenMode);
    EXPECT_EQ(800u, s.m_nWidth);
    EXPECT_EQ(600u, s.m_nHeight);
    EXPECT_EQ(COURSE_GREY_BACKGROUND, s.m_crBackground);
    EXPECT_EQ(1, s.m_bTrack);
    EXPECT_EQ("trainer@example.com", std::string(s.m_strEmailRecipient.GetString()));
    EXPECT_EQ(1, s.m_bWriterPassword);
    // The settings hold a checksum and not the text, so the expected value comes from the same
    // function.
    EXPECT_EQ(PasswordChecksum("quill"), s.m_dwWriterPasswordCrc);
    EXPECT_EQ(1, s.m_bReaderPassword);
    EXPECT_EQ(PasswordChecksum("open"), s.m_dwReaderPasswordCrc);
    EXPECT_TRUE(script.Saw("The new password and its confirmation differ."));
    EXPECT_EQ("Safety Course", std::string(running->frame()->GetCourseTitle().GetString()));
    EXPECT_TRUE(running->doc()->IsModified());
    // The record holds what the dialog set.
    CString title;
    EXPECT_TRUE(v->GetCourseSettings().m_Record.LookupString(CRS_TITLE, title));
    EXPECT_EQ("Safety Course", std::string(title.GetString()));
}

// Beside the FTP password the page warns that every learner can read it,
// and plain FTP for the destination is the author's explicit choice, kept
// in the course's settings record.
TEST_F(Authoring, TheFtpPasswordCarriesItsWarningAndPlainFtpIsAnExplicitChoice)
{
    Start(TRUE);
    CString strWarning;
    RunProperties([&](CCourseSettingsDlg& sheet) {
        sheet.SetActivePage(&sheet.m_tracking);
        // Read while the control exists; the text is checked after the sheet has gone.
        sheet.m_tracking.GetDlgItemText(IDC_COURSE_FTP_WARNING, strWarning);
        // Has to come before the box is ticked below, as it shows that the choice starts off.
        EXPECT_EQ(sheet.m_tracking.IsDlgButtonChecked(IDC_COURSE_FTP_ALLOW_PLAIN), 0u);
        sheet.m_tracking.CheckDlgButton(IDC_COURSE_SEND_FTP, BST_CHECKED);
        sheet.m_tracking.SetDlgItemText(IDC_COURSE_FTP_ADDRESS, "ftp://results.example.org/in");
        sheet.m_tracking.SetDlgItemText(IDC_COURSE_FTP_USER, "uploader");
        sheet.m_tracking.SetDlgItemText(IDC_COURSE_FTP_PASSWORD, "s3cret");
        sheet.m_tracking.CheckDlgButton(IDC_COURSE_FTP_ALLOW_PLAIN, BST_CHECKED);
        sheet.PressButton(PSBTN_OK);
        return IDOK;
    });
    EXPECT_NE(strWarning.Find("every learner who has the course can read it"), -1) << strWarning.GetString();
    EXPECT_NE(strWarning.Find("can only upload"), -1) << strWarning.GetString();
    const CCourseSettings& s = v->GetCourseSettings();
    EXPECT_EQ(1, s.m_bFtpAllowPlain);
    // Starts at 0, so the 1 expected below can only come from the record.
    int nAllow = 0;
    EXPECT_TRUE(v->GetCourseSettings().m_Record.GetInt(CRS_FTP_ALLOW_PLAIN, nAllow));
    EXPECT_EQ(1, nAllow);
    // Opened again, the page shows the choice.
    RunProperties([&](CCourseSettingsDlg& sheet) {
        sheet.SetActivePage(&sheet.m_tracking);
        EXPECT_EQ(sheet.m_tracking.IsDlgButtonChecked(IDC_COURSE_FTP_ALLOW_PLAIN), 1u);
        return IDCANCEL;
    });
}

TEST_F(Authoring, APasswordChangesOnlyWithTheOldOne)
{
    Start(TRUE);
    // Flag and checksum are set together, before the sheet opens, so the writer page starts with a
    // password in force.
    v->GetCourseSettings().m_bWriterPassword = 1;
    v->GetCourseSettings().m_dwWriterPasswordCrc = PasswordChecksum("quill");
    RunProperties([&](CCourseSettingsDlg& sheet) {
        sheet.SetActivePage(&sheet.m_writer);
        SetPassword(sheet.m_writer, "wrong", "new", "new");
        // Looked at before the removal below, which would hide a wrongly accepted change.
        EXPECT_EQ(PasswordChecksum("quill"), sheet.m_writer.m_dwChecksum);
        // The right one with an empty new password removes it.
        SetPassword(sheet.m_writer, "quill", "", "");
        sheet.PressButton(PSBTN_OK);
        return IDOK;
    });
    EXPECT_TRUE(script.Saw("The old password is not correct."));
    EXPECT_EQ(0, v->GetCourseSettings().m_bWriterPassword);
}

TEST_F(Authoring, CancelChangesNothingAndReadersCannotOpenIt)
{
    Start(TRUE);
    running->doc()->SetModifiedFlag(FALSE);
    // A copy, so the later comparison is not of the title with itself.
    const CString before = v->GetCourseSettings().m_strTitle;
    RunProperties([&](CCourseSettingsDlg& sheet) {
        sheet.m_main.SetDlgItemText(IDC_COURSE_TITLE, "Changed");
        return IDCANCEL;
    });
    EXPECT_EQ(before, v->GetCourseSettings().m_strTitle);
    EXPECT_FALSE(running->doc()->IsModified());

    Start(FALSE);
    // Counts openings, since a sheet that stays shut would otherwise leave no trace in the test.
    int opened = 0;
    RunProperties([&](CCourseSettingsDlg&) {
        ++opened;
        return IDCANCEL;
    });
    EXPECT_EQ(0, opened);
}

// Course Properties opened, every page shown (Field Names and Edit Users
// among them) and ended without a change: Cancel, or OK. The course is not
// marked changed, and a save then leaves every sub-file as it was: no login
// configuration appears (it would ask every learner for four required
// fields before each test). OK after a change of a field name writes the
// configuration, with the change.
TEST_F(Authoring, LookingAtEveryPageOfCoursePropertiesChangesNothingOfTheCourse)
{
    struct Row {
        const char* what;
        int nEnd;
        bool bChangeName;
    };
    // OK with a typed name is not a row, because it expects the opposite result; it follows after
    // the loop.
    const Row rows[] = {
        {"cancelled", IDCANCEL, false},
        {"a name typed, then cancelled", IDCANCEL, true},
        {"OK without a change", IDOK, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The course as the program saves it, without the sheet.
        ASSERT_TRUE(samplecourse::MakeCourse(path, samplecourse::SampleSpec()));
        // The baseline is taken after one save by the program, so differences made by that first
        // save are not blamed on the sheet.
        Start(TRUE);
        running->doc()->SetModifiedFlag(TRUE);
        Command(ID_FILE_SAVE);
        running.reset();
        const std::map<std::string, std::string> before = CourseSubFiles(path);
        ASSERT_FALSE(before.empty());
        // Without this, finding no login configuration at the end would prove nothing.
        ASSERT_EQ(before.count(LOGIN_CONFIG_FILE), 0u);
        Start(TRUE);
        running->doc()->SetModifiedFlag(FALSE);
        int nPages = 0;
        RunProperties([&](CCourseSettingsDlg& sheet) {
            for (CPropertyPage* page : std::initializer_list<CPropertyPage*> {
                     &sheet.m_main, &sheet.m_tracking, &sheet.m_reader, &sheet.m_writer, &sheet.m_loginFields,
                     &sheet.m_loginUsers}) {
                sheet.SetActivePage(page);
                // Adds 1 for a page that really got its window; six pages must give 6.
                nPages += page->GetSafeHwnd() != nullptr;
            }
            if (row.bChangeName) {
                sheet.SetActivePage(&sheet.m_loginFields);
                // Control 945 feeds the first login field name: the end of this test finds its
                // text at index 0.
                sheet.m_loginFields.SetDlgItemText(945, "Surname");
            }
            sheet.PressButton(row.nEnd == IDOK ? PSBTN_OK : PSBTN_CANCEL);
            return row.nEnd;
        });
        EXPECT_EQ(nPages, 6);
        EXPECT_FALSE(running->doc()->IsModified());
        // Saved all the same: every sub-file as it was, none added.
        running->doc()->SetModifiedFlag(TRUE);
        Command(ID_FILE_SAVE);
        // The flag set just above is cleared again, which shows that the save ran and the
        // comparison below is not of an untouched file.
        EXPECT_FALSE(running->doc()->IsModified());
        running.reset();
        const std::map<std::string, std::string> after = CourseSubFiles(path);
        EXPECT_EQ(after.count(LOGIN_CONFIG_FILE), 0u);
        EXPECT_EQ(after.count(LOGIN_USERS_FILE), 0u);
        // Equal counts, together with each old name being found below, mean that the two sets of
        // names are the same.
        ASSERT_EQ(after.size(), before.size());
        for (const auto& [name, bytes] : before) {
            ASSERT_EQ(after.count(name), 1u) << name;
            // Compared inside EXPECT_TRUE so that a failure prints the sub-file's name and not its
            // bytes.
            EXPECT_TRUE(after.at(name) == bytes) << name;
        }
    }
    // OK after a change writes it.
    Start(TRUE);
    // Works on the course the last row left, which still has no login configuration.
    RunProperties([&](CCourseSettingsDlg& sheet) {
        sheet.SetActivePage(&sheet.m_loginFields);
        sheet.m_loginFields.SetDlgItemText(945, "Surname");
        sheet.PressButton(PSBTN_OK);
        return IDOK;
    });
    EXPECT_TRUE(running->doc()->IsModified());
    Command(ID_FILE_SAVE);
    running.reset();
    CPmtStore store;
    ASSERT_TRUE(store.Open(path.c_str(), FALSE) && store.LoadTables());
    CLoginRecordFile config;
    ASSERT_TRUE(config.LoadFromStore(&store, LOGIN_CONFIG_FILE));
    EXPECT_EQ(config.GetField(LOGIN_LINE_NAMES, 0), CString("Surname"));
    // The name that was not touched is written too, with its default text.
    EXPECT_EQ(config.GetField(LOGIN_LINE_NAMES, 1), CString("Field Two"));
    store.Close();
}

TEST_F(Authoring, ImportKxfAddsThePagesOfTheFileThroughTheImportDialog)
{
    Start(TRUE);
    const std::string kxf = user.file("lesson.kxf");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // import reads it.
    std::ofstream(kxf) << "OBJECT:COURSE{OBJECT:BOOK{\n"
                          "OBJECT:PAGE{PAGE_NAME=\"Imported One\";};\n"
                          "OBJECT:PAGE{PAGE_NAME=\"Imported Two\";};\n"
                          "};};\n";
    CNavObjBase* book = v->GetCurrentBook();
    // The count is also the zero-based index of the first added page: with 3 pages before, the new
    // ones are 3 and 4, and 4 is shown.
    const int before = book->GetPageCount();
    running->doc()->SetModifiedFlag(FALSE);
    script.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
        if (step.templateId != IDD_INTERCHANGE)
            return std::nullopt;
        auto* dlg = static_cast<CInterchangeDlg*>(static_cast<CWnd*>(step.window));
        dlg->m_strSourcePath = kxf.c_str();
        dlg->OnImportFile();
        return IDOK;
    };
    Command(ID_IMPORT_KXF);
    script.onDialog = nullptr;
    ASSERT_EQ(before + 2, book->GetPageCount());
    EXPECT_EQ("Imported One", std::string(book->GetPageName(before).GetString()));
    EXPECT_EQ("Imported Two", std::string(book->GetPageName(before + 1).GetString()));
    EXPECT_EQ(before + 1, v->GetShownPageIndex());
    EXPECT_TRUE(v->IsPageShown());
    EXPECT_TRUE(running->doc()->IsModified());
}

TEST_F(Authoring, TheViewChoosesAJumpTargetWithItsTableOfContents)
{
    Start(TRUE);
    CNavObjBase* lessons = v->FindBookById(2);
    ASSERT_NE(nullptr, lessons);
    script.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
        if (step.templateId != IDD_TOC)
            return std::nullopt;
        auto* dlg = static_cast<CTocDlg*>(static_cast<CWnd*>(step.window));
        EXPECT_FALSE(dlg->m_bEditMode);
        // Index 1 is the second page, "Practice". It must be selected before OnOK, which takes the
        // choice from the tree.
        dlg->m_tree.SelectItem(dlg->FindPageItem(lessons, 1));
        dlg->OnOK();
        return IDOK;
    };
    int bookId = -1;
    CGuidValue guid;
    CString bookName;
    CPageHost* host = v;
    EXPECT_TRUE(host->ChoosePage(bookId, guid, bookName));
    script.onDialog = nullptr;
    // Despite the variable's name, the id given back is the page's own. With the guid it is enough
    // to look up the display name.
    EXPECT_EQ(lessons->GetPageId(1), bookId);
    EXPECT_TRUE(lessons->GetPageGuid(1) == guid);
    EXPECT_EQ("Lessons", std::string(bookName.GetString()));
    EXPECT_EQ("Practice", std::string(host->GetPageDisplayName(bookId, guid).GetString()));
}

TEST_F(Authoring, OnlineSupportOpensTheAddressOfItsSetting)
{
    Start(FALSE);
    std::vector<std::string> launched;
    // Records the arguments and starts no process.
    const foundation::ProcessLauncher previous =
        foundation::SetProcessLauncher([&](const std::vector<std::string>& argv) {
            for (const std::string& a : argv)
                launched.push_back(a);
            return 0;
        });
    Command(ID_ONLINE_SUPPORT);
    // Put back before the assertions: a failed ASSERT leaves the test at once, and the launcher
    // refers to the local list.
    foundation::SetProcessLauncher(previous);
    ASSERT_FALSE(launched.empty());
    // Only the last argument is compared, so the program that opens the address may vary.
    EXPECT_EQ("https://www.example.com/support", launched.back());
}

} // namespace
