// The course document: opening a course, the title, saving in Writer mode
// with the backup in the trash, and every failure of the save leaving the
// course file as it was.
#include <filesystem>
#include "tests/shell/ui/ShellTestSupport.h"

#include "foundation/FileOperationBatch.h"
#include "foundation/RegistrySettings.h"
#include "platform/core/Path.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"
#include "store/model/ElementFactory.h"
#include "store/model/Page.h"
#include "text/Editor.h"
#include "text/EditorElement.h"
#include "platform/ui/CommandIds.h"
#include "resources/ids/ViewCommands.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/core/FileSystem.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/CourseCheck.h"
#include "tests/support/FileFaults.h"

#include <fstream>
#include <iterator>
#include <dirent.h>
#include <map>
#include <csignal>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Whether a file whose name begins with the prefix is in the folder (the
// temporary files beside a target carry a fresh ending).
bool AnyBeginningWith(const std::string& folder, const std::string& prefix)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            return true;
    return false;
}


using namespace shelltest;

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Every sub-file of a course file and its bytes.
std::map<std::string, std::string> CourseContents(const std::string& path)
{
    return CourseSubFiles(path);
}

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = user.file("Sample.QXC");
        ASSERT_TRUE(samplecourse::MakeCourse(path, samplecourse::SampleSpec()));
        original = WholeFile(path);
    }
    void Start()
    {
        running = std::make_unique<RunningApp>(std::vector<std::string>{path});
        ASSERT_TRUE(running->started);
        ASSERT_TRUE(running->WaitForFirstPage());
        doc = running->doc();
        ASSERT_NE(doc, nullptr);
        script.messages.clear(); // the display checks of the opening
    }
    void TearDown() override
    {
        CMentoraDoc::SetSaveFileOps(CMentoraDoc::DefaultSaveFileOps());
        running.reset();
    }
    // Changes the course in memory: a page renamed in the current book.
    void ChangeSomething()
    {
        CNavObjBase* book = running->view()->FindBookById(1);
        book->SetPageName(1, "Renamed Page");
        book->SetModified(TRUE);
        doc->SetModifiedFlag(TRUE);
    }
    std::vector<std::string> TrashFiles() const
    {
        std::vector<std::string> names;
        if (DIR* d = ::opendir(user.file("data/Trash/files").c_str())) {
            while (dirent* e = ::readdir(d))
                if (e->d_name[0] != '.')
                    names.push_back(e->d_name);
            ::closedir(d);
        }
        return names;
    }

    IsolatedUser user;
    ModalScript script;
    ScopedMode writer{TRUE};
    std::string path;
    std::string original;
    std::unique_ptr<RunningApp> running;
    CMentoraDoc* doc = nullptr;
};

TEST_F(DocumentTest, OpeningAPathThatDoesNotExistSaysSoAndNothingElse)
{
    EnsureGui();
    CMentoraDoc lone;
    EXPECT_FALSE(lone.OnOpenDocument(user.file("missing.QXC").c_str()));
    EXPECT_EQ(script.messages, std::vector<std::string>{"File Not Found.\n" + user.file("missing.QXC")});
    EXPECT_FALSE(lone.GetPageStore()->IsOpen());
}

TEST_F(DocumentTest, TitleShowsTheFileTheChangeMarkAndThePage)
{
    Start();
    EXPECT_EQ(doc->GetTitle(), "Sample - Welcome");
    doc->SetModifiedFlag(TRUE);
    EXPECT_EQ(doc->GetTitle(), "Sample * - Welcome");
    EXPECT_EQ(doc->GetDisplayName(), "Sample");
    EXPECT_EQ(doc->GetCategory(0), "Main");
    EXPECT_EQ(doc->GetCategory(doc->GetCategoryCount()), "");
}

TEST_F(DocumentTest, SavingOntoTheWorkingFileKeepsEveryRecordAndTrashesTheOldFile)
{
    Start();
    const auto before = CourseContents(path);
    ASSERT_FALSE(before.empty());
    // Every page is shown, saved and left on the way.
    for (int i = 0; i < 9; ++i)
        running->view()->OnNextPage();
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(script.messages.empty()) << script.messages.front();
    // The records read back are the records written. The settings record is
    // written out whole by Writer mode; its values are the same.
    auto after = CourseContents(path);
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [name, bytes] : before) {
        if (name == "CourseSettings.cfg")
            continue;
        EXPECT_TRUE(after[name] == bytes) << name;
    }
    EXPECT_EQ(TrashFiles(), std::vector<std::string>{"Sample.QXC"});
    // The trash holds the old course under its own path, for Restore to put
    // back there.
    EXPECT_TRUE(WholeFile(user.file("data/Trash/files/Sample.QXC")) == original);
    EXPECT_NE(WholeFile(user.file("data/Trash/info/Sample.QXC.trashinfo")).find("\nPath=" + path + "\n"),
              std::string::npos);
    EXPECT_FALSE(AnyBeginningWith(user.file(""), "Sample.TMP"));
    EXPECT_FALSE(AnyBeginningWith(user.file(""), ".Sample"));

    // The store follows the saved file: a later change saved again lands in
    // the course file, not in the trashed one.
    ChangeSomething();
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    CPmtStore check;
    ASSERT_TRUE(check.Open(path.c_str(), FALSE) && check.LoadTables());
    CNavObjBase book(&check, -1);
    book.SetFileName("BOOK0001.NAV");
    ASSERT_TRUE(book.Load(1));
    EXPECT_EQ(book.GetPageName(1), "Renamed Page");
    check.Close();
}

TEST_F(DocumentTest, SaveAsWritesTheFileNamedWhateverTheCaseOfItsExtension)
{
    Start();
    const std::string other = user.file("Copy.qxc");
    ASSERT_TRUE(doc->OnSaveDocument(other.c_str()));
    EXPECT_TRUE(Exists(other));
    EXPECT_FALSE(Exists(user.file("Copy.QXC")));
    EXPECT_FALSE(AnyBeginningWith(user.file(""), "Copy.TMP"));
    // Title and recent files name the file written.
    EXPECT_EQ(doc->GetPathName(), platform::ProgramPath(other));
    EXPECT_EQ(running->app->GetRecentFile(0), platform::ProgramPath(other));
    EXPECT_TRUE(doc->GetTitle().Find("Copy") == 0);
    EXPECT_EQ(doc->GetCoursePath(), platform::ProgramPath(other));

    // Later changes go to the new file; the old one stays as it was.
    const std::string left = WholeFile(path);
    ChangeSomething();
    ASSERT_TRUE(doc->OnSaveDocument(other.c_str()));
    EXPECT_TRUE(WholeFile(path) == left);
    EXPECT_FALSE(Exists(user.file("Copy.QXC")));
}

TEST_F(DocumentTest, WriterModeEditsAWorkingCopyInTheUsersCache)
{
    Start();
    // The course file itself is only read; the store works on a copy kept
    // in the user's private cache folder.
    const std::string working = doc->GetWorkingPath().GetString();
    EXPECT_NE(working, std::string(platform::ProgramPath(path).GetString()));
    EXPECT_EQ(working.rfind(user.file("cache/Brevalincoursia/work/"), 0), 0u) << working;
    ChangeSomething();
    running->view()->OnSavePage();
    EXPECT_EQ(WholeFile(path), original);
    // Closing without saving throws the working copy away.
    running.reset();
    EXPECT_EQ(WholeFile(path), original);
    EXPECT_FALSE(Exists(working));
}

// One failing step of the save each time: the course file keeps its bytes,
// a save not done leaves the document as it was (title, change mark), one
// message says what failed, and the trash keeps a backup only of a file
// really replaced.
struct FailCase {
    const char* name;
    bool failCopy, failTrash, failRename;
    bool saved;
    std::string message; // the start of the one message shown; empty: none
    size_t newTrashEntries;
};

TEST_F(DocumentTest, AFailedStepLeavesTheOldCourseFileIntact)
{
    Start();
    const std::string held = platform::ProgramPath(path).GetString();
    const FailCase cases[] = {
        {"temporary copy meets a full disk", true, false, false, false,
         "Can't save file.\n" + held + "\nThe disk is full.", 0},
        // Saved all the same; the author is told so.
        {"trash refuses", false, true, false, true, "The course is saved as\n" + held + "\nbut the version it replaced could not be kept in the trash.", 0},
        {"rename fails", false, false, true, false, "Error: Can't rename ", 0},
        {"nothing fails", false, false, false, true, "", 1},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        script.messages.clear();
        CMentoraDoc::SaveFileOps ops = CMentoraDoc::DefaultSaveFileOps();
        auto realCopy = ops.copyWithProgress;
        ops.copyWithProgress = [&](CMentoraDoc& d, const CString& from, const CString& to) {
            if (c.failCopy) {
                // A full disk: part of the file was written, then the write failed.
                std::ofstream(platform::NativePath(to.GetString()), std::ios::binary) << "partial";
                SetLastError(ERROR_DISK_FULL);
                return FALSE;
            }
            return realCopy(d, from, to);
        };
        auto realTrash = ops.keepInTrash;
        ops.keepInTrash = [&](const CString& p, platform::TrashEntry* entry) {
            return c.failTrash ? FALSE : realTrash(p, entry);
        };
        auto realRename = ops.rename;
        ops.rename = [&](const CString& from, const CString& to, platform::MovedAside& aside) {
            return c.failRename ? FALSE : realRename(from, to, aside);
        };
        CMentoraDoc::SetSaveFileOps(ops);
        const auto before = CourseContents(path);
        const size_t trashBefore = TrashFiles().size();
        ChangeSomething();
        const CString title = doc->GetTitle();
        const BOOL saved = doc->OnSaveDocument(path.c_str());
        EXPECT_EQ(saved != FALSE, c.saved);
        if (c.message.empty()) {
            EXPECT_TRUE(script.messages.empty()) << script.messages.front();
        } else {
            ASSERT_EQ(script.messages.size(), 1u);
            EXPECT_EQ(script.messages[0].rfind(c.message, 0), 0u) << script.messages[0];
        }
        EXPECT_EQ(doc->IsModified() != FALSE, !c.saved);
        if (!c.saved) {
            EXPECT_EQ(doc->GetTitle(), title);
        }
        EXPECT_EQ(TrashFiles().size(), trashBefore + c.newTrashEntries);
        // The course file is whole: it opens and holds every sub-file; no
        // temporary file stays beside it.
        auto after = CourseContents(path);
        EXPECT_EQ(after.size(), before.size());
        EXPECT_FALSE(AnyBeginningWith(user.file(""), "Sample.TMP"));
    }
}

TEST_F(DocumentTest, ATargetInAFolderThatCannotBeWrittenIsReportedAndNotSaved)
{
    Start();
    // A "folder" that is a file holds nothing, even for the superuser.
    const std::string blocker = user.file("blocker");
    std::ofstream(blocker) << "x";
    const std::string target = blocker + "/Course.QXC";
    const auto before = CourseContents(path);
    const CString title = doc->GetTitle();
    for (int nRecycle : {1, 0}) {
        SCOPED_TRACE(nRecycle);
        g_regUseRecycleBin = nRecycle;
        script.messages.clear();
        ASSERT_FALSE(doc->OnSaveDocument(target.c_str()));
        EXPECT_EQ(script.messages, std::vector<std::string>{"Can't save file.\n" + target + "\nThe folder " + blocker +
                                                            " does not exist."});
        // The document is as it was: its path, title and (absent) change mark.
        EXPECT_EQ(doc->GetPathName(), platform::ProgramPath(path));
        EXPECT_EQ(doc->GetTitle(), title);
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(CourseContents(path).size(), before.size());
    }
    // A folder the program may not write to: without the trash the direct
    // copy says which copy failed.
    const std::string locked = user.file("locked");
    ASSERT_EQ(::mkdir(locked.c_str(), 0700), 0);
    {
        testsupport::ReadOnlyFolder readOnly(locked);
        if (readOnly.Available()) {
            script.messages.clear();
            ASSERT_FALSE(doc->OnSaveDocument((locked + "/Course.QXC").c_str()));
            ASSERT_EQ(script.messages.size(), 1u);
            EXPECT_EQ(script.messages.back().rfind("Can't copy ", 0), 0u);
            EXPECT_NE(script.messages.back().find("The folder cannot be written to."), std::string::npos)
                << script.messages.back();
        }
    }
    // Onto itself the flush is the save: nothing to copy, nothing reported.
    script.messages.clear();
    EXPECT_TRUE(doc->OnSaveDocument(path.c_str()));
    EXPECT_TRUE(script.messages.empty());
    g_regUseRecycleBin = 1;
}

// Whether some program holds the folder's lock for itself.
bool FolderHeldByAnother(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

TEST_F(DocumentTest, AFolderAnotherProgramHoldsIsReportedBusyAndTheCourseKept)
{
    if (!testsupport::OnPath("flock"))
        GTEST_SKIP() << "no flock program";
    Start();
    ChangeSomething();
    const std::string folder = user.file("");
    // The shell's own descriptor holds the lock, and the shell becomes the
    // sleep: ending that one process lets the folder go.
    const pid_t holder = testsupport::StartProgram(
        {"/bin/sh", "-c", "exec 9<\"$0\" && flock --exclusive 9 && exec sleep 600", folder});
    ASSERT_GT(holder, 0);
    ASSERT_TRUE(PumpUntil([&] { return FolderHeldByAnother(folder); }));
    for (int nRecycle : {1, 0}) {
        SCOPED_TRACE(nRecycle);
        g_regUseRecycleBin = nRecycle;
        script.messages.clear();
        EXPECT_FALSE(doc->OnSaveDocument(path.c_str()));
        ASSERT_EQ(script.messages.size(), 1u);
        EXPECT_EQ(script.messages.back().rfind("Can't save file.\n" + path + "\nThe folder ", 0), 0u)
            << script.messages.back();
        EXPECT_NE(script.messages.back().find(" is busy"), std::string::npos) << script.messages.back();
        EXPECT_TRUE(doc->IsModified());
        EXPECT_TRUE(WholeFile(path) == original);
        EXPECT_FALSE(AnyBeginningWith(folder, "Sample.TMP"));
    }
    g_regUseRecycleBin = 1;
    // Once the other program lets go, the same save goes through.
    ::kill(holder, SIGTERM);
    testsupport::WaitForProgram(holder);
    script.messages.clear();
    EXPECT_TRUE(doc->OnSaveDocument(path.c_str()));
    EXPECT_TRUE(script.messages.empty()) << script.messages.front();
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(WholeFile(path) == original);
}

// The working copies in the user's cache when ended runs' leftovers are
// removed: a run that still edits keeps its copy, and folders that no run
// listed as its own stay, however much they look like working copies
// (what killed runs listed goes: LeftoversTest).
TEST_F(DocumentTest, FoldersInTheCacheThatNoRunListedStay)
{
    Start();
    const std::string live = std::string(doc->GetWorkingPath().GetString());
    const std::string root = user.file("cache/Brevalincoursia/work");
    ASSERT_EQ(live.rfind(root + "/", 0), 0u) << live;
    const std::string liveFolder = live.substr(0, live.rfind('/'));
    auto make = [&](const std::string& name, const std::vector<std::string>& files) {
        const std::string folder = root + "/" + name;
        ::mkdir(folder.c_str(), 0700);
        for (const std::string& file : files)
            std::ofstream(folder + "/" + file) << "x";
        return folder;
    };
    const struct {
        const char* name;
        std::vector<std::string> files;
    } cases[] = {
        {"4242-1-77", {"course.QXC", "lock", "origin"}},
        {"4243-2-78", {"lock"}},
        {"4244-3-79", {"course.QXC", "lock", "origin", "changed"}},
        {"4245-4-80", {"course.QXC", "lock", "notes.txt"}},
        {"4246-5-81", {"course.QXC", "origin"}},
        {"2024-01-15", {"course.QXC", "lock", "origin"}},
        {"Backup of my edits", {"course.QXC", "lock", "origin"}},
    };
    for (const auto& c : cases)
        make(c.name, c.files);
    // A link is not followed, nor removed.
    const std::string elsewhere = user.file("elsewhere");
    ::mkdir(elsewhere.c_str(), 0700);
    std::ofstream(elsewhere + "/lock") << "x";
    ASSERT_EQ(::symlink(elsewhere.c_str(), (root + "/4249-8-83").c_str()), 0);

    EXPECT_EQ(CMentoraDoc::RemoveWhatEndedRunsLeft(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& file : c.files)
            EXPECT_TRUE(Exists(root + "/" + c.name + "/" + file)) << file;
    }
    EXPECT_TRUE(Exists(elsewhere + "/lock"));
    // The run still editing keeps its copy, and goes on with it.
    EXPECT_TRUE(Exists(live));
    EXPECT_TRUE(Exists(liveFolder + "/lock"));
    ChangeSomething();
    EXPECT_TRUE(doc->OnSaveDocument(path.c_str()));
}

// A save under a name leaves every file in the target folder that no run
// listed, even names shaped like its own temporary files.
TEST_F(DocumentTest, SavingUnderANameLeavesFilesNamedLikeItsTemporaryFiles)
{
    Start();
    const std::string folder = user.file("Ziel \xC3\x84");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string target = folder + "/Neu.QXC";
    const char* names[] = {"Neu.TMP.aB3dE9", "Neu.TMP.Zz09aQ.x1Y2z3", "Neu.TMP", "Neu.TMP.notes",
                           "Neu.TMP.backup", "Neu.TMP.2024Q1", "Alt.TMP.aB3dE9", "neu.TMP.aB3dE9"};
    for (const char* name : names)
        std::ofstream(folder + "/" + name) << "left";
    ASSERT_TRUE(doc->OnSaveDocument(platform::ProgramPath(target)));
    for (const char* name : names)
        EXPECT_EQ(WholeFile(folder + "/" + name), "left") << name;
    EXPECT_TRUE(Exists(target));
}

// File > Open in Writer mode: the author has typed into a text, picks a
// file that is no course and answers No to the save question. The course
// stays exactly as it was: the typed text and the change mark.
TEST_F(DocumentTest, ANoToTheSaveQuestionThenAFailedOpenKeepsTheEditAndItsMark)
{
    CElementKindRegistration textKind{CEditorElement::MakeKind()};
    Start();
    CPage* page = running->view()->GetCurrentPage();
    CEditor* editor = nullptr;
    for (int i = 0; page && i < PAGE_MAX_EDITORS && !editor; ++i)
        if (CPageElement* element = page->GetSlot(PageSlotTable::Editors, i))
            editor = CEditorElement::EditorOf(element);
    ASSERT_NE(editor, nullptr);
    ASSERT_FALSE(doc->IsModified());
    editor->SetFocus();
    for (const char c : std::string("xyz")) {
        const char typed[2] = {c, 0};
        platform::SimulateKey(editor->GetSafeHwnd(), static_cast<UINT>(std::toupper(c)), true, typed);
        platform::SimulateKey(editor->GetSafeHwnd(), static_cast<UINT>(std::toupper(c)), false);
    }
    EXPECT_TRUE(PumpUntil([&] { return std::string(doc->GetTitle().GetString()).find(" *") != std::string::npos; }));
    const CString strTitle = doc->GetTitle();
    EXPECT_NE(std::string(strTitle.GetString()).find(" *"), std::string::npos) << strTitle.GetString();
    const std::string notes = user.file("notes.txt");
    std::ofstream(notes) << "not a course";
    script.messages.clear();
    script.messageAnswers = {IDNO};
    // While the refusal is shown the course is as it was too: its title,
    // and the working copy's word that it holds changes (which a crash
    // then would need).
    const std::string changed =
        std::string(doc->GetWorkingPath().GetString()).substr(0, doc->GetWorkingPath().ReverseFind('/')) + "/changed";
    ASSERT_TRUE(Exists(changed));
    CString strTitleMeanwhile;
    bool bChangedMeanwhile = false;
    platform::ModalHook previous;
    previous = platform::SetModalHook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind == platform::ModalKind::MessageBox && std::string(step.text.GetString()).find("not a course") !=
                                                                std::string::npos) {
            strTitleMeanwhile = doc->GetTitle();
            bChangedMeanwhile = Exists(changed);
        }
        if (step.kind != platform::ModalKind::FileDialog)
            return previous ? previous(step) : std::nullopt;
        step.text = platform::ProgramPath(notes);
        return IDOK;
    });
    running->frame()->SendMessage(WM_COMMAND, ID_FILE_OPEN, 0);
    AfxPumpPendingMessages();
    platform::SetModalHook(previous);
    ASSERT_EQ(script.messages.size(), 2u);
    EXPECT_EQ(script.messages[0].rfind("Save changes to ", 0), 0u) << script.messages[0];
    EXPECT_NE(script.messages[1].find("is not a course file"), std::string::npos) << script.messages[1];
    EXPECT_EQ(strTitleMeanwhile, strTitle);
    EXPECT_TRUE(bChangedMeanwhile);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetTitle(), strTitle);
    EXPECT_TRUE(Exists(changed));
    EXPECT_EQ(running->view()->GetCurrentPage(), page);
    EXPECT_TRUE(doc->IsEditing());
    // The change is kept: the next save writes it.
    EXPECT_TRUE(doc->DoFileSave());
    bool found = false;
    for (const auto& [name, bytes] : CourseContents(path))
        found = found || bytes.find("xyz") != std::string::npos;
    EXPECT_TRUE(found);
    EXPECT_COURSE_WHOLE(path);
}

// Every sub-file of the open course and its bytes, read through its store.
std::string AllBytesOf(CPmtStore& store)
{
    std::string all;
    std::unique_ptr<CStringArray> names(store.GetSubFileNames());
    for (INT_PTR i = 0; names && i < names->GetSize(); ++i) {
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        if (!file.OpenFile(&store, names->GetAt(i), CFile::modeRead))
            continue;
        std::string bytes(file.GetLength(), '\0');
        file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
        all += bytes;
    }
    return all;
}

// What the author types reaches the working copy after a short pause (so a
// crash then keeps it), and Undo All still takes the page back to the
// course as saved.
TEST_F(DocumentTest, TypedTextReachesTheWorkingCopyAfterAPauseAndUndoAllStillTakesItBack)
{
    CElementKindRegistration textKind{CEditorElement::MakeKind()};
    Start();
    // Saved once by the program: the course file holds what the program
    // writes for it.
    doc->SetModifiedFlag(TRUE);
    ASSERT_TRUE(doc->DoFileSave());
    CPage* page = running->view()->GetCurrentPage();
    CEditor* editor = nullptr;
    for (int i = 0; page && i < PAGE_MAX_EDITORS && !editor; ++i)
        if (CPageElement* element = page->GetSlot(PageSlotTable::Editors, i))
            editor = CEditorElement::EditorOf(element);
    ASSERT_NE(editor, nullptr);
    editor->SetFocus();
    for (const char c : std::string("Zugabe")) {
        const char typed[2] = {c, 0};
        platform::SimulateKey(editor->GetSafeHwnd(), static_cast<UINT>(std::toupper(c)), true, typed);
        platform::SimulateKey(editor->GetSafeHwnd(), static_cast<UINT>(std::toupper(c)), false);
    }
    ASSERT_TRUE(doc->IsModified());
    EXPECT_EQ(AllBytesOf(*doc->GetPageStore()).find("Zugabe"), std::string::npos);
    ASSERT_TRUE(PumpUntil([&] { return AllBytesOf(*doc->GetPageStore()).find("Zugabe") != std::string::npos; },
                          5000));
    script.messages.clear();
    script.messageAnswers = {IDOK};
    running->frame()->SendMessage(WM_COMMAND, ID_PAGE_UNDO_ALL, 0);
    AfxPumpPendingMessages();
    EXPECT_EQ(AllBytesOf(*doc->GetPageStore()).find("Zugabe"), std::string::npos);
    std::string text;
    page = running->view()->GetCurrentPage();
    for (int i = 0; page && i < PAGE_MAX_EDITORS; ++i)
        if (CPageElement* element = page->GetSlot(PageSlotTable::Editors, i))
            text += element->GetText().GetString();
    EXPECT_EQ(text.find("Zugabe"), std::string::npos) << text;
    EXPECT_FALSE(doc->IsModified());
}

// A course opened through a symbolic link is saved to the file the link
// names, twice: the link stays a link, the old contents go to the trash, no
// temporary file is left beside either, and the course reopens with the
// change.
TEST_F(DocumentTest, ACourseOpenedThroughALinkIsSavedToTheFileItNames)
{
    const std::string real = user.file("Kurse \xC3\x84");
    ASSERT_EQ(::mkdir(real.c_str(), 0700), 0);
    const std::string file = real + "/Intro.QXC";
    ASSERT_EQ(::rename(path.c_str(), file.c_str()), 0);
    const std::string links = user.file("Links");
    ASSERT_EQ(::mkdir(links.c_str(), 0700), 0);
    path = links + "/Intro.QXC";
    ASSERT_EQ(::symlink("../Kurse \xC3\x84/Intro.QXC", path.c_str()), 0);
    Start();
    // The working copy names the real file as its course (the file as its
    // disk knows it, with the size and time of change it had when the copy
    // was made of it, then its real path), found also when the course is
    // opened by that name.
    const std::string work = std::string(doc->GetWorkingPath().GetString());
    struct stat st{};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(WholeFile(work.substr(0, work.rfind('/')) + "/origin"),
              "file " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " " +
                  std::to_string(st.st_size) + " " +
                  std::to_string(static_cast<unsigned long long>(st.st_mtim.tv_sec) * 1000000000ULL +
                                 static_cast<unsigned long long>(st.st_mtim.tv_nsec)) +
                  "\n" + std::string(platform::ProgramPath(file).GetString()));
    auto before = CourseContents(platform::ProgramPath(file).str());
    for (const char* name : {"First Save", "Second Save"}) {
        SCOPED_TRACE(name);
        script.messages.clear();
        running->view()->FindBookById(1)->SetPageName(1, name);
        running->view()->FindBookById(1)->SetModified(TRUE);
        doc->SetModifiedFlag(TRUE);
        EXPECT_TRUE(doc->DoFileSave());
        EXPECT_TRUE(script.messages.empty()) << script.messages.front();
        struct stat st{};
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_FALSE(AnyBeginningWith(real, "Intro.TMP"));
        EXPECT_FALSE(AnyBeginningWith(links, "Intro.TMP"));
        const auto contents = CourseContents(platform::ProgramPath(file).str());
        EXPECT_FALSE(contents.empty());
        EXPECT_TRUE(contents != before);
        before = contents;
        EXPECT_COURSE_WHOLE(file);
    }
    // The two older contents, each under the real file's name.
    EXPECT_EQ(TrashFiles().size(), 2u);
    for (const std::string& entry : TrashFiles()) {
        const std::string info = WholeFile(user.file("data/Trash/info/" + entry + ".trashinfo"));
        EXPECT_NE(info.find("Kurse"), std::string::npos) << info;
        EXPECT_EQ(info.find("Links"), std::string::npos) << info;
    }
    EXPECT_TRUE(WholeFile(user.file("data/Trash/files/" + TrashFiles().front())) == original ||
                WholeFile(user.file("data/Trash/files/" + TrashFiles().back())) == original);
    running.reset();
    {
        ScopedMode reader(FALSE);
        RunningApp again({path});
        ASSERT_TRUE(again.started);
        ASSERT_TRUE(again.WaitForFirstPage());
        EXPECT_EQ(std::string(again.view()->FindBookById(1)->GetPageName(1).GetString()), "Second Save");
    }
}

// A course named through a folder link whose own link climbs with ".."
// ("deep/dl" -> "../links", "links/Link1.QXC" -> "../real/Course.QXC"):
// ".." is taken from where the folder link leads, so the save finds the
// real folder and writes the real file.
TEST_F(DocumentTest, ACourseReachedThroughAFolderLinkAndDotDotIsSaved)
{
    const std::string top = user.file("g5 \xC3\x84");
    for (const char* sub : {"", "/deep", "/links", "/real"})
        ASSERT_EQ(::mkdir((top + sub).c_str(), 0700), 0) << sub;
    const std::string file = top + "/real/Course.QXC";
    ASSERT_EQ(::rename(path.c_str(), file.c_str()), 0);
    ASSERT_EQ(::symlink("../links", (top + "/deep/dl").c_str()), 0);
    ASSERT_EQ(::symlink("../real/Course.QXC", (top + "/links/Link1.QXC").c_str()), 0);
    path = top + "/deep/dl/Link1.QXC";
    Start();
    script.messages.clear();
    running->view()->FindBookById(1)->SetPageName(1, "Saved Through Links");
    running->view()->FindBookById(1)->SetModified(TRUE);
    doc->SetModifiedFlag(TRUE);
    EXPECT_TRUE(doc->DoFileSave());
    EXPECT_TRUE(script.messages.empty()) << script.messages.front();
    struct stat st{};
    ASSERT_EQ(::lstat((top + "/links/Link1.QXC").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_FALSE(AnyBeginningWith(top + "/real", "Course.TMP"));
    EXPECT_COURSE_WHOLE(file);
    running.reset();
    ScopedMode reader(FALSE);
    RunningApp again({path});
    ASSERT_TRUE(again.started);
    ASSERT_TRUE(again.WaitForFirstPage());
    EXPECT_EQ(std::string(again.view()->FindBookById(1)->GetPageName(1).GetString()), "Saved Through Links");
}

TEST_F(DocumentTest, ReaderModeNeverWritesTheCourse)
{
    ScopedMode reader(FALSE);
    Start();
    EXPECT_TRUE(doc->GetPageStore()->IsReadOnly());
    EXPECT_FALSE(doc->OnSaveDocument(path.c_str()));
    running->view()->OnNextPage();
    running.reset();
    EXPECT_EQ(WholeFile(path), original);
}

} // namespace
