// The view's command table: every row's enable rule in Reader and Writer
// mode, driven through CCmdUI along the frame's routing; the settings the
// menus switch; the notes file; the switch between the modes; and the
// relay of the rich-text commands to the active text element.
#include "tests/shell/ui/ShellTestSupport.h"

#include "foundation/RegistrySettings.h"
#include "foundation/RunApplication.h"
#include "platform/profile/Profile.h"
#include "platform/ui/CmdUI.h"
#include "resources/ids/MainFrame.h"
#include "resources/ids/SlideDialogs.h"
#include "resources/ids/ViewCommands.h"
#include "store/model/ElementFactory.h"
#include "store/model/Page.h"
#include "store/model/TextCommandTarget.h"
#include "tests/store/model/PageTestSupport.h"
#include "tests/support/ModalScript.h"
#include "exchange/SendMailDlg.h"
#include "resources/ids/CommsDialogs.h"
#include "tests/exchange/ui/PeerProcess.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace shelltest;

struct Probe : CCmdUI {
    BOOL enabled = TRUE;
    int check = -1;
    void Enable(BOOL bOn) override
    {
        enabled = bOn;
        CCmdUI::Enable(bOn);
    }
    void SetCheck(int n) override { check = n; }
};

enum class Rule { Always, Page, Writer, WriterOnly, Book, Editor, Disabled };

struct Row {
    UINT nID;
    Rule rule;
};

// The view's rows with their rules. Rows whose work is still missing from
// the program (left open, or waiting for a dialog of another part) are
// disabled; the course tools' rows belong to their own tests.
const Row kRows[] = {
    {ID_ESCAPE_KEY, Rule::Always},
    {ID_INSERT_PROTOTYPE, Rule::Always},
    {ID_INSERT_OLE_OBJECT, Rule::Always},
    {ID_TOOLTIP_MANAGER, Rule::Always},
    {ID_SHOW_TOOLTIPS, Rule::Always},
    {ID_NAVOBJ_INFO, Rule::Always},
    {ID_SLOW_MOTION, Rule::Always},
    {ID_ARRANGE_ZORDER, Rule::Always},
    {ID_VIEW_TECH_OPTIONS, Rule::Always},
    {ID_PMT_DIRECTORY, Rule::Always},
    {ID_PAGE_FIRST, Rule::Always},
    {ID_PAGE_LAST, Rule::Always},
    {ID_READER_MODE, Rule::Page},
    {ID_VIEW_GRID, Rule::Page},
    {ID_SNAP_TO_GRID, Rule::Page},
    {ID_GRID_SIZE, Rule::Page},
    {ID_VIEW_TRANSITIONS, Rule::Page},
    {ID_INSERT_AUDIO, Rule::Writer},
    {ID_DELETE_IMAGE, Rule::Writer},
    {ID_PAGE_UNDO_ALL, Rule::Writer},
    {ID_PAGE_CLEAR, Rule::Writer},
    {ID_PAGE_NEW, Rule::Writer},
    {ID_SPELL_PAGE, Rule::Writer},
    {ID_SPELL_BOOK, Rule::Writer},
    {ID_SPELL_COURSE, Rule::Writer},
    {ID_PAGE_SAVE, Rule::WriterOnly},
    {ID_SHOW_NEW_FEATURES, Rule::WriterOnly},
    {ID_EXPORT_PAGE_HTML, Rule::WriterOnly},
    {ID_EDIT_NOTES, Rule::Book},
    {ID_DELETE_TEXT_WINDOW, Rule::Editor},
    {ID_IMPORT_RTF, Rule::Editor},
    {ID_TEXT_BOLD, Rule::Editor},
    {ID_SEARCH_TEXT, Rule::Editor},
    {ID_INSERT_HYPERTEXT, Rule::Editor},
    {ID_VIEW_HIDDEN_TEXT, Rule::Editor},
    {ID_EDIT_COURSE_PROPERTIES, Rule::Writer},
    {ID_INSERT_FLASHCARD, Rule::Disabled},
    {ID_TEST_BED, Rule::Always},
    {ID_SMTP_TEST, Rule::Always},
    {ID_FORMAT_TEXT, Rule::Editor},
    {ID_SAVE_TEXT_DATA, Rule::Editor},
    {ID_LOAD_TEXT_DATA, Rule::Editor},
    {ID_SAVE_TEMPLATE, Rule::Disabled},
    {ID_EDIT_TEMPLATE, Rule::Writer},
    {ID_DISTRIBUTION_WIZARD, Rule::Disabled},
    {ID_CONFIGURE_TESTS, Rule::WriterOnly},
    {ID_POWERPOINT_SLIDES, Rule::Disabled},
    {ID_INSERT_RTF_FILE, Rule::Disabled},
    {ID_IMPORT_KXF, Rule::Writer},
    {ID_TEXT_INSERT_COLUMN, Rule::Disabled},
    {ID_INSERT_SLIDE_SERIES, Rule::Writer},
    {ID_INSERT_FROM_LIBRARY, Rule::Writer},
};

// The insert commands: Writer rows, offered while their element kind is
// part of the program.
const UINT kInsertIds[] = {ID_INSERT_IMAGE,          ID_INSERT_VIDEO,           ID_INSERT_MC_QUESTION,
                           ID_INSERT_MMC_QUESTION,   ID_INSERT_TF_QUESTION,     ID_INSERT_FIB_QUESTION,
                           ID_INSERT_ORDERED_QUESTION, ID_INSERT_MATCHING_QUESTION, ID_INSERT_LIST_QUESTION,
                           ID_INSERT_SCORE_DISPLAY,  ID_INSERT_WEB_BROWSER,     ID_INSERT_BUTTON,
                           ID_INSERT_TEXT_BOX,       ID_INSERT_BACKGROUND_IMAGE, ID_INSERT_BACKGROUND_COLOR};

bool Expected(Rule rule, BOOL bWriter)
{
    switch (rule) {
    case Rule::Always:
    case Rule::Page:
    case Rule::Book:
        return true;
    case Rule::Writer:
    case Rule::WriterOnly:
        return bWriter;
    case Rule::Editor:
    case Rule::Disabled:
        return false;
    }
    return false;
}

class ViewCommands : public SampleCourseRun {
protected:
    // The item's state as the frame's routing leaves it (view, document,
    // frame, application; an item without any handler is disabled).
    Probe Update(UINT nID)
    {
        Probe ui;
        ui.m_nID = nID;
        ui.DoUpdate(running->frame(), TRUE);
        return ui;
    }
    void Command(UINT nID)
    {
        running->frame()->SendMessage(WM_COMMAND, nID, 0);
        AfxPumpPendingMessages();
    }
};

TEST_F(ViewCommands, EveryRowFollowsItsEnableRuleInBothModes)
{
    for (BOOL bWriter : {FALSE, TRUE}) {
        Start(bWriter);
        for (const Row& row : kRows) {
            SCOPED_TRACE(testing::Message() << "id " << row.nID << (bWriter ? " Writer" : " Reader"));
            EXPECT_EQ(Update(row.nID).enabled != 0, Expected(row.rule, bWriter));
        }
        // No element kind is part of this program: no insert is offered.
        for (UINT nID : kInsertIds) {
            SCOPED_TRACE(testing::Message() << "insert " << nID);
            EXPECT_FALSE(Update(nID).enabled);
        }
        running.reset();
    }
}

TEST_F(ViewCommands, InsertCommandsAreOfferedToAuthorsForTheKindsThatExist)
{
    pagetest::FakeKinds kinds;
    for (BOOL bWriter : {FALSE, TRUE}) {
        Start(bWriter);
        for (UINT nID : kInsertIds) {
            SCOPED_TRACE(testing::Message() << "insert " << nID << (bWriter ? " Writer" : " Reader"));
            EXPECT_EQ(Update(nID).enabled != 0, bWriter != 0);
        }
        running.reset();
    }
}

TEST_F(ViewCommands, RowsThatNeedAPageOrABookAreGreyedWithoutOne)
{
    Start(TRUE);
    v->DeleteCurrentPage();
    for (UINT nID : {ID_READER_MODE, ID_VIEW_GRID, ID_GRID_SIZE, ID_PAGE_CLEAR, ID_SPELL_PAGE, ID_INSERT_AUDIO}) {
        SCOPED_TRACE(nID);
        EXPECT_FALSE(Update(nID).enabled);
    }
    EXPECT_TRUE(Update(ID_EDIT_NOTES).enabled);
    v->SetCurrentBook(nullptr);
    EXPECT_FALSE(Update(ID_EDIT_NOTES).enabled);
}

TEST_F(ViewCommands, SettingsTheMenusSwitchAreWrittenAndChecked)
{
    Start(TRUE);
    struct Case {
        UINT nID;
        CRegIntSetting* setting;
        int from;
        int to;
    };
    const Case cases[] = {
        {ID_SHOW_TOOLTIPS, &g_regViewToolTips, 1, 0},    {ID_SHOW_TOOLTIPS, &g_regViewToolTips, 0, 1},
        {ID_VIEW_TECH_OPTIONS, &g_regViewTechOptions, 0, 1}, {ID_VIEW_TECH_OPTIONS, &g_regViewTechOptions, 3, 0},
        {ID_VIEW_GRID, &g_regWriterShowGrid, 7, 0},      {ID_VIEW_GRID, &g_regWriterShowGrid, 0, 1},
        {ID_SNAP_TO_GRID, &g_regSnapToGrid, 1, 0},       {ID_VIEW_TRANSITIONS, &g_regViewEffects, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nID << " from " << c.from);
        *c.setting = c.from;
        Command(c.nID);
        EXPECT_EQ(c.setting->GetValue(), c.to);
        EXPECT_EQ(static_cast<int>(platform::GetProfileInt(c.setting->GetSection(), c.setting->GetEntry(), -5)), c.to);
        EXPECT_EQ(Update(c.nID).check, c.to ? 1 : 0);
    }
    // Debug Registry Settings follows the tech options.
    g_regViewTechOptions = 0;
    EXPECT_FALSE(Update(ID_DEBUG_REGISTRY).enabled);
    g_regViewTechOptions = 1;
    EXPECT_TRUE(Update(ID_DEBUG_REGISTRY).enabled);

    EXPECT_EQ(Update(ID_SLOW_MOTION).check, 0);
    EXPECT_EQ(v->GetSlowMotionDelay(), 0);
    Command(ID_SLOW_MOTION);
    EXPECT_EQ(Update(ID_SLOW_MOTION).check, 1);
    EXPECT_EQ(v->GetSlowMotionDelay(), g_regSlowMotionDelay.GetValue());
    Command(ID_SLOW_MOTION);
    EXPECT_FALSE(CMentoraView::IsSlowMotion());
}

TEST_F(ViewCommands, NotesOpenTheNotesFileBesideTheCourseWithItsOwnPathInIt)
{
    // A folder with a blank in its name: the file stays one argument.
    const std::string folder = user.file("my courses");
    ::mkdir(folder.c_str(), 0700);
    path = folder + "/Sample.QXC";
    ASSERT_TRUE(samplecourse::MakeCourse(path, samplecourse::SampleSpec()));
    Start(FALSE);
    std::vector<std::vector<std::string>> launched;
    auto previous = foundation::SetProcessLauncher([&](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return 0;
    });
    const std::string notes = folder + "/Sample.TXT";

    Command(ID_EDIT_NOTES);
    std::ifstream in(notes);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), notes);
    // No "Notepad.exe" here: the desktop's editor opens the file.
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", notes}));

    // A program of the author's choice gets the file as its one argument;
    // an existing notes file is left as it is.
    g_regNotesApplication = "cat";
    std::ofstream(notes) << "my notes";
    Command(ID_EDIT_NOTES);
    ASSERT_EQ(launched.size(), 2u);
    ASSERT_EQ(launched[1].size(), 2u);
    EXPECT_NE(launched[1][0].find("cat"), std::string::npos);
    EXPECT_EQ(launched[1][1], notes);
    std::ifstream again(notes);
    std::string kept;
    std::getline(again, kept);
    EXPECT_EQ(kept, "my notes");
    g_regNotesApplication = "Notepad.exe";
    foundation::SetProcessLauncher(previous);
}

// A link planted at the notes file's name, pointing nowhere: Notes makes
// nothing through it (its target stays missing), says so and opens no
// editor on it.
TEST_F(ViewCommands, NotesMakeNothingThroughALinkAtTheNotesFilesName)
{
    Start(FALSE);
    std::vector<std::vector<std::string>> launched;
    auto previous = foundation::SetProcessLauncher([&](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return 0;
    });
    const std::string target = user.file("planted-target.txt");
    const std::string notes = user.file("Sample.TXT");
    ASSERT_EQ(::symlink(target.c_str(), notes.c_str()), 0);

    Command(ID_EDIT_NOTES);
    struct stat st{};
    EXPECT_NE(::lstat(target.c_str(), &st), 0);
    ASSERT_EQ(::lstat(notes.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_TRUE(launched.empty());
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_NE(script.messages[0].find("can't be made"), std::string::npos) << script.messages[0];
    foundation::SetProcessLauncher(previous);
}

TEST_F(ViewCommands, ReaderModeAndBackSwitchTheModeTheMenusAndTheCourseFile)
{
    Start(TRUE);
    CMainFrame* frame = running->frame();
    EXPECT_EQ(Update(ID_READER_MODE).check, 0);
    Command(ID_READER_MODE);
    EXPECT_FALSE(IsWriterMode());
    EXPECT_EQ(Update(ID_READER_MODE).check, 1);
    EXPECT_EQ(frame->m_wndInsertBar.GetStyle() & WS_VISIBLE, 0u);
    EXPECT_FALSE(Update(ID_PAGE_CLEAR).enabled);
    EXPECT_TRUE(v->IsPageShown());

    // Back to Writer mode: the course opens again for writing.
    Command(ID_READER_MODE);
    EXPECT_TRUE(IsWriterMode());
    ASSERT_TRUE(running->WaitForFirstPage());
    EXPECT_FALSE(v->GetPageStore()->IsReadOnly());
    EXPECT_NE(frame->m_wndInsertBar.GetStyle() & WS_VISIBLE, 0u);
    EXPECT_TRUE(Update(ID_PAGE_CLEAR).enabled);
}

// A text element that records the commands it is handed.
class FakeText : public pagetest::FakeElement, public CTextCommandTarget {
public:
    using FakeElement::FakeElement;
    int ExecuteCommand(int nCode) override
    {
        commands.push_back(nCode);
        return 7;
    }
    void UpdateCommandState(int nCode, TextCommandState& state) override
    {
        state.bEnabled = nCode != 12; // fonts greyed
        state.nCheck = nCode == 9 ? 1 : -1;
    }
    void InsertHypertext() override { ++hypertexts; }
    BOOL HasTextFocus() const override { return focused; }
    std::vector<int> commands;
    int hypertexts = 0;
    BOOL focused = FALSE;
};

class TextKind {
public:
    TextKind()
    {
        PageElementKind kind;
        kind.strRecordName = "TERTEXT";
        kind.table = PageSlotTable::Editors;
        kind.create = [](const PageElementContext& context) -> std::unique_ptr<CPageElement> {
            return std::make_unique<FakeText>("TERTEXT", context);
        };
        m_registration = std::make_unique<CElementKindRegistration>(kind);
    }

private:
    std::unique_ptr<CElementKindRegistration> m_registration;
};

TEST_F(ViewCommands, TextCommandsGoToTheActiveTextElementWithTheirCodes)
{
    TextKind kind;
    Start(TRUE);
    running->frame()->SendMessage(WM_COMMAND, ID_PAGE_CLEAR, 0);
    EXPECT_EQ(v->RelayTextCommand(9), -1); // no text element: nothing happens

    Command(ID_INSERT_TEXT_BOX);
    Command(ID_INSERT_TEXT_BOX);
    CPage* page = v->GetCurrentPage();
    ASSERT_EQ(page->GetCount(PageSlotTable::Editors), 2);
    auto* first = dynamic_cast<FakeText*>(page->GetSlot(PageSlotTable::Editors, 0));
    auto* second = dynamic_cast<FakeText*>(page->GetSlot(PageSlotTable::Editors, 1));
    ASSERT_TRUE(first && second);
    first->focused = TRUE;

    // The code is the command's place in the relay table.
    struct Case {
        UINT nID;
        int nCode;
    };
    for (const Case& c : {Case{32940, 0}, Case{ID_TEXT_BOLD, 9}, Case{ID_TEXT_CUT, 3}, Case{ID_SEARCH_TEXT, 48},
                          Case{32971, 32}, Case{33008, 67}, Case{34034, 70}}) {
        EXPECT_EQ(CMentoraView::TextCommandCode(c.nID), c.nCode);
        EXPECT_EQ(CMentoraView::TextCommandId(c.nCode), c.nID);
    }
    Command(ID_TEXT_BOLD);
    EXPECT_EQ(first->commands, std::vector<int>{9});
    const Probe bold = Update(ID_TEXT_BOLD);
    EXPECT_TRUE(bold.enabled);
    EXPECT_EQ(bold.check, 1);
    EXPECT_FALSE(Update(ID_TEXT_FONTS).enabled);
    EXPECT_TRUE(Update(ID_DELETE_TEXT_WINDOW).enabled);

    // A click into the second element makes it the one Bold goes to.
    first->focused = FALSE;
    second->focused = TRUE;
    Command(ID_TEXT_BOLD);
    EXPECT_EQ(first->commands.size(), 1u);
    EXPECT_EQ(second->commands, std::vector<int>{9});
    EXPECT_EQ(second->m_strCaption, "1 - Selected");

    // Insert Hypertext goes to the element's own link editing.
    Command(ID_INSERT_HYPERTEXT);
    EXPECT_EQ(second->hypertexts, 1);
    EXPECT_TRUE(second->commands.size() == 1u);
}

// The mail test command opens the test dialog; what the user types there
// goes to the configured server (its port from the settings) and arrives
// whole, attachment included; after the send only Close is left.
TEST_F(ViewCommands, SmtpTestSendsTheTypedMessageThroughTheMailServer)
{
    testsupport::TempDir mail;
    commstest::PeerProcess peer("smtp_peer.py", {mail.path()});
    ASSERT_TRUE(peer.ok());
    commstest::WriteAll(mail.file("notes.txt"), "line one\r\n.line two\r\n");
    platform::WriteProfileInt("Scoring", "SMTPPort", peer.port());
    platform::WriteProfileInt("Scoring", "SMTPTimeout", 10);
    Start(FALSE);

    std::vector<std::string> log;
    std::map<int, bool> enabled;
    script.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
        if (step.templateId != IDD_SEND_MAIL)
            return IDCANCEL;
        auto* dlg = static_cast<CSendMailDlg*>(step.window);
        dlg->SetDlgItemText(IDC_MAIL_TO, "teacher@example.org");
        dlg->SetDlgItemText(IDC_MAIL_FROM, "author@example.org");
        dlg->SetDlgItemText(IDC_MAIL_SERVER, "127.0.0.1");
        dlg->SetDlgItemText(IDC_MAIL_SUBJECT, "Mail check");
        dlg->SetDlgItemText(IDC_MAIL_ATTACHMENT, mail.file("notes.txt").c_str());
        dlg->SendMessage(WM_COMMAND, IDC_MAIL_SEND_NOW, 0);
        EXPECT_TRUE(PumpUntil([&] { return dlg->WasSent() || !dlg->GetLastError().IsEmpty(); }, 20000));
        EXPECT_EQ(dlg->GetLastError(), "");
        // The worker's last log lines and button states reach the dialog
        // through its queue.
        PumpUntil([&] { return dlg->GetDlgItem(IDOK)->IsWindowEnabled() != FALSE; });
        for (const CString& line : dlg->GetLogLines())
            log.emplace_back(line.GetString());
        for (int nID : {IDC_MAIL_SEND_NOW, IDC_MAIL_ATTACH, IDC_MAIL_ABORT, IDOK})
            enabled[nID] = dlg->GetDlgItem(nID)->IsWindowEnabled() != FALSE;
        return IDOK;
    };
    Command(ID_SMTP_TEST);
    ASSERT_EQ(script.dialogs, std::vector<UINT>{IDD_SEND_MAIL});
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "Connection made 127.0.0.1 OK.");
    EXPECT_EQ(enabled, (std::map<int, bool>{
                           {IDC_MAIL_SEND_NOW, false}, {IDC_MAIL_ATTACH, false}, {IDC_MAIL_ABORT, false}, {IDOK, true}}));

    ASSERT_TRUE(commstest::WaitForFile(mail.file("1.eml")));
    const std::string parsed = commstest::RunPython(
        "import email,sys\n"
        "m=email.message_from_bytes(open(sys.argv[1],\"rb\").read())\n"
        "print(m[\"Subject\"]);print(m[\"From\"]);print(m[\"To\"])\n"
        "for p in m.walk():\n"
        "  if p.get_content_maintype()!=\"multipart\":\n"
        "    print(p.get_filename(), repr(p.get_payload(decode=True)))\n",
        {mail.file("1.eml")});
    EXPECT_EQ(parsed, "Mail check\n"
                      "author@example.org\n"
                      "teacher@example.org\n"
                      "None b'Write your message here!\\r\\n'\n"
                      "notes.txt b'line one\\r\\n.line two\\r\\n'\n");
}

} // namespace

TEST_F(ViewCommands, TheSlideSeriesCommandAndTheTestBedOpenTheComposer)
{
    Start(TRUE);
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_SLIDE_COMPOSER, [](platform::ModalStep&) -> std::optional<int> { return IDCANCEL; });
    // The test bed: Yes to the page maintenance ends it; No asks for the
    // composer.
    script.ExpectMessageBox("Remove orphans and compress/decompress all pages?", IDYES);
    script.ExpectMessageBox("Remove orphans and compress/decompress all pages?", IDNO)
        .ExpectMessageBox("View Slide Composer Dialog?", IDNO);
    script.ExpectMessageBox("Remove orphans and compress/decompress all pages?", IDNO)
        .ExpectMessageBox("View Slide Composer Dialog?", IDYES)
        .ExpectDialog(IDD_SLIDE_COMPOSER, [](platform::ModalStep&) -> std::optional<int> { return IDCANCEL; });
    Command(ID_INSERT_SLIDE_SERIES);
    for (int i = 0; i < 3; ++i)
        Command(ID_TEST_BED);
    EXPECT_TRUE(script.Done());
    // Nothing of the series is stored: the course is not marked changed.
    EXPECT_FALSE(v->GetDocument()->IsModified());
}
