// Every command that writes into the working copy of a course marks the
// course changed, whichever dialog wrote it: the title takes its " *",
// File > Exit asks, Yes keeps what was written in the course file and No
// leaves the file's bytes as they were. (A test made in Tools > Configure
// Tests was written into the working copy only, the course stayed unmarked,
// and Exit ended without a question and lost it.)
#include "tests/road/ui/AuthorRoad.h"

#include "questions/TestCfgSelectionDlg.h"
#include "questions/TestConfigDlg.h"
#include "resources/ids/PmtDirectoryDlg.h"
#include "resources/ids/TestConfigDlg.h"
#include "store/model/TestConfig.h"
#include "store/ui/PmtDirectoryDlg.h"
#include "tests/support/DialogControls.h"
#include "tools/samplecourse/SampleCourse.h"

#include <filesystem>
#include <fstream>

namespace {

using namespace road;
using testsupport::NotifyControl;

// A test no page names, which the rows edit, delete and replace.
constexpr const char* kExtraTest = "EXTRA.TST";

// What a replaced test file holds afterwards.
const std::string kReplacement = "Aus einer Datei\r\n";

class ChangeMarkRoad;

struct WritingCommand {
    const char* name;
    // Drives the command as the author does.
    void (*act)(ChangeMarkRoad& road);
    // Whether the saved course holds what the command wrote.
    bool (*kept)(const std::map<std::string, std::string>& records);
};

void PrintTo(const WritingCommand& command, std::ostream* os)
{
    *os << command.name;
}

class ChangeMarkRoad : public AuthorRoad, public ::testing::WithParamInterface<WritingCommand> {
public:
    using AuthorRoad::answers;

    // Tools > Configure Tests: the list of the course's tests; work is done
    // in it, then OK.
    void ConfigureTests(const std::function<void(CTestCfgSelectionDlg&)>& work)
    {
        bool shown = false;
        dialogs[IDD_TEST_SELECTION] = [&](platform::ModalStep& step) -> std::optional<int> {
            shown = true;
            auto* dlg = testsupport::DialogOf<CTestCfgSelectionDlg>(step);
            work(*dlg);
            NotifyControl(dlg, IDOK);
            return IDOK;
        };
        Command(ID_CONFIGURE_TESTS);
        dialogs.erase(IDD_TEST_SELECTION);
        EXPECT_TRUE(shown);
    }

    // One test's dialog, opened from the list by the button: the title
    // typed, the first book ticked when asked, OK.
    void TestDialog(CTestCfgSelectionDlg& list, int nButton, const char* pszTitle, bool bTickBook)
    {
        bool shown = false;
        dialogs[IDD_TEST_CONFIG] = [&](platform::ModalStep& step) -> std::optional<int> {
            shown = true;
            auto* dlg = testsupport::DialogOf<CTestConfigDlg>(step);
            dlg->SetDlgItemText(IDC_TESTCFG_TITLE, pszTitle);
            if (bTickBook) {
                EXPECT_GT(dlg->m_BookList.GetItemCount(), 0);
                dlg->m_BookList.SetCheck(0, TRUE);
            }
            NotifyControl(dlg, IDOK);
            return IDOK;
        };
        NotifyControl(&list, nButton);
        dialogs.erase(IDD_TEST_CONFIG);
        EXPECT_TRUE(shown);
    }

    static void SelectRow(CAppListCtrl& list, const char* pszText, int nColumn)
    {
        for (int i = 0; i < list.GetItemCount(); ++i)
            if (list.GetItemText(i, nColumn) == CString(pszText)) {
                list.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                AfxPumpPendingMessages();
                return;
            }
        ADD_FAILURE() << pszText << " is not listed";
    }

    // Tools > Page Store: the course's files; work is done in it, then OK.
    void PageStore(const std::function<void(CPmtDirectoryDlg&)>& work)
    {
        bool shown = false;
        dialogs[IDD_PMT_DIRECTORY] = [&](platform::ModalStep& step) -> std::optional<int> {
            shown = true;
            auto* dlg = testsupport::DialogOf<CPmtDirectoryDlg>(step);
            work(*dlg);
            NotifyControl(dlg, IDOK);
            return IDOK;
        };
        Command(ID_PMT_DIRECTORY);
        dialogs.erase(IDD_PMT_DIRECTORY);
        EXPECT_TRUE(shown);
    }

    std::string DiskFile(const std::string& name, const std::string& bytes)
    {
        const std::string path = user.file(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

protected:
    void SetUp() override
    {
        // Each dialog the rows drive by its template (other dialogs, the
        // copy's progress among them, run as they do).
        answers.onDialog = [this](platform::ModalStep& step) -> std::optional<int> {
            const auto found = dialogs.find(step.templateId);
            return found == dialogs.end() ? std::nullopt : found->second(step);
        };
        folder = user.file("Übungen");
        std::filesystem::create_directories(folder);
        path = folder + "/Kürs.QXC";
        // Made under a plain name, then put in the folder.
        const std::string made = user.file("Made.QXC");
        ASSERT_TRUE(samplecourse::MakeCourse(made, samplecourse::SampleSpec()));
        {
            CPmtStore store;
            ASSERT_TRUE(store.Open(made.c_str(), TRUE) && store.LoadTables());
            CTestConfig config;
            config.m_pStore = &store;
            config.SetTitle("Erster Test");
            ASSERT_TRUE(config.Save(kExtraTest));
            store.Close();
        }
        std::filesystem::rename(made, path);
        bytes = FileBytes(path);
    }

    // The program on the course in Writer mode, the command run: the title
    // is marked at once (or, for a copy made by a worker, as soon as the
    // program looks again).
    void RunCommand()
    {
        Start(TRUE, path);
        ASSERT_FALSE(Doc()->IsModified());
        ASSERT_FALSE(Contains(Doc()->GetTitle().GetString(), "*"));
        GetParam().act(*this);
        EXPECT_TRUE(PumpUntil([this] { return Contains(Doc()->GetTitle().GetString(), " *"); }))
            << Doc()->GetTitle().GetString();
    }

    // The sub-files of the course file as saved; a course that cannot be
    // read holds none, and then no row counts as kept.
    bool Kept()
    {
        const auto records = Records(platform::ProgramPath(path).GetString());
        return !records.empty() && GetParam().kept(records);
    }

    std::map<UINT, std::function<std::optional<int>(platform::ModalStep&)>> dialogs;
    std::string folder;
    std::string path;
    std::string bytes;
};

bool HasTestTitled(const std::map<std::string, std::string>& records, const std::string& title)
{
    for (const auto& [name, content] : records)
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".TST") == 0 && Contains(content, "\n" + title))
            return true;
    return false;
}

const WritingCommand kCommands[] = {
    {"ANewTest",
     [](ChangeMarkRoad& road) {
         road.ConfigureTests(
             [&](CTestCfgSelectionDlg& list) { road.TestDialog(list, IDC_TESTSEL_NEW, "Zweiter Test", true); });
     },
     [](const std::map<std::string, std::string>& records) {
         return HasTestTitled(records, "Zweiter Test") && records.count(kExtraTest) == 1;
     }},
    {"ATestsTitleEdited",
     [](ChangeMarkRoad& road) {
         road.ConfigureTests([&](CTestCfgSelectionDlg& list) {
             ChangeMarkRoad::SelectRow(list.m_List, kExtraTest, 1);
             road.TestDialog(list, IDC_TESTSEL_EDIT, "Neuer Titel", false);
         });
     },
     [](const std::map<std::string, std::string>& records) {
         return records.count(kExtraTest) == 1 && HasTestTitled(records, "Neuer Titel");
     }},
    {"ATestDeleted",
     [](ChangeMarkRoad& road) {
         road.ConfigureTests([&](CTestCfgSelectionDlg& list) {
             ChangeMarkRoad::SelectRow(list.m_List, kExtraTest, 1);
             road.answers.Reply("Do you really want to delete this test?", IDYES);
             NotifyControl(&list, IDC_TESTSEL_DELETE);
             road.answers.ClearReplies();
         });
     },
     [](const std::map<std::string, std::string>& records) { return records.count(kExtraTest) == 0; }},
    {"AFileDeletedInThePageStore",
     [](ChangeMarkRoad& road) {
         road.PageStore([&](CPmtDirectoryDlg& dlg) {
             ChangeMarkRoad::SelectRow(dlg.m_listFiles, kExtraTest, 0);
             road.answers.Reply("Confirm Deletion of", IDOK);
             NotifyControl(&dlg, IDC_PMT_DELETE);
             road.answers.ClearReplies();
         });
     },
     [](const std::map<std::string, std::string>& records) { return records.count(kExtraTest) == 0; }},
    // The copy runs on a worker thread of the progress dialog.
    {"AFileReplacedInThePageStore",
     [](ChangeMarkRoad& road) {
         const std::string from = road.DiskFile("Ersatz.TST", kReplacement);
         road.PageStore([&](CPmtDirectoryDlg& dlg) {
             ChangeMarkRoad::SelectRow(dlg.m_listFiles, kExtraTest, 0);
             road.answers.files.push_back(platform::ProgramPath(from).GetString());
             NotifyControl(&dlg, IDC_PMT_REPLACE);
         });
     },
     [](const std::map<std::string, std::string>& records) {
         return records.count(kExtraTest) == 1 && records.at(kExtraTest) == kReplacement;
     }},
};

// File > Exit, Close, Open (another course) and New each ask; No leaves
// the course file's bytes as they were.
TEST_P(ChangeMarkRoad, EveryWayOffTheCourseAsksAndNoLeavesItsFileAsItWas)
{
    const std::string other = user.file("Other.QXC");
    ASSERT_TRUE(samplecourse::MakeCourse(other, samplecourse::SampleSpec()));
    struct Way {
        const char* name;
        std::function<void()> leave;
    };
    const Way ways[] = {
        {"File > Exit", [] {}},
        {"File > Close", [this] { Command(ID_FILE_CLOSE); }},
        {"File > Open", [this, &other] { Open(other); }},
        {"File > New", [this] { Command(ID_FILE_NEW); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        RunCommand();
        answers.messages.clear();
        answers.Reply("Save changes", IDNO);
        way.leave();
        Quit();
        answers.ClearReplies();
        EXPECT_TRUE(answers.Saw("Save changes"));
        EXPECT_TRUE(FileBytes(path) == bytes);
    }
}

TEST_P(ChangeMarkRoad, ExitAsksAndYesKeepsWhatTheCommandWrote)
{
    RunCommand();
    answers.Reply("Save changes", IDYES);
    Quit();
    EXPECT_TRUE(answers.Saw("Save changes"));
    EXPECT_TRUE(Kept());
    EXPECT_COURSE_WHOLE(path);

    // Opened again, the course holds it and nothing asks to be saved.
    answers.messages.clear();
    Reopen(path);
    EXPECT_FALSE(Doc()->IsModified());
    Quit();
    EXPECT_FALSE(answers.Saw("Save changes"));
    EXPECT_TRUE(Kept());
}

INSTANTIATE_TEST_SUITE_P(EveryWritingCommand, ChangeMarkRoad, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<WritingCommand>& info) { return info.param.name; });

} // namespace
