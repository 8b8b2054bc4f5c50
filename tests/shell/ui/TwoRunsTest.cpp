// One course file, two runs of the program: while one edits the course (in
// Writer mode), another that wants to edit it, or to save another course
// over it, is told which run edits it and only reads it; the last one to
// save would otherwise have written over what the other saved. Once the
// editing run has ended, however it ended (a kill included), the course can
// be edited again. The runs that hold the course are the probe, in
// processes of their own. A course is one course by whatever name, mount
// or user reaches its file (the lock is on the file itself), and a note of
// who edits it that the program cannot show it made is told and the
// course only read.
#include "tests/shell/ui/ShellTestSupport.h"

#include "foundation/RegistrySettings.h"
#include "platform/core/FileSteps.h"
#include "platform/core/FileSystem.h"
#include "platform/core/OwnerLock.h"
#include "platform/core/Path.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DiskFiles.h"
#include "tests/support/FatDisk.h"

#include <algorithm>
#include <filesystem>
#include <fcntl.h>
#include <memory>
#include <utility>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace shelltest;

class TwoRuns : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string folder = user.file("\xC3\x9C"
                                             "bungen");
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        course = folder + "/K\xC3\xBCrs.QXC";
        other = folder + "/Andere.QXC";
        for (const std::string& c : {course, other})
            ASSERT_TRUE(samplecourse::MakeCourse(platform::ProgramPath(c).str(), samplecourse::SampleSpec()));
        original = WholeFile(course);
    }
    void TearDown() override
    {
        if (holder > 0) {
            ::kill(holder, SIGKILL);
            testsupport::WaitForProgram(holder);
        }
    }

    // Who edits the course, as the program finds it (0: nobody).
    static unsigned long Editor(const std::string& path)
    {
        platform::LockOwner owner;
        return CMentoraDoc::FindCourseEditor(platform::ProgramPath(path), owner) ? owner.pid : 0;
    }
    // A run that enters Writer mode on the course and stays there; once it
    // edits the course, its process number.
    void StartHolder(const std::string& on)
    {
        ScopedEnv save("BREVAL_PROBE_SAVE", "hold");
        ScopedEnv platformName("QT_QPA_PLATFORM", "offscreen");
        holder = testsupport::StartProgram({"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/null", SHELL_PROBE_PATH, on});
        ASSERT_GT(holder, 0);
        ASSERT_TRUE(PumpUntil([&] { return Editor(on) == static_cast<unsigned long>(holder); }, 30000))
            << "the holding run never edited the course";
    }
    void KillHolder()
    {
        ::kill(holder, SIGKILL);
        EXPECT_EQ(testsupport::WaitForProgram(holder), 128 + SIGKILL);
        holder = -1;
    }
    // A second run that asks for Writer mode on the course (started by the
    // command before it, when given).
    std::string SecondRun(const std::string& on, std::vector<std::string> before = {})
    {
        ScopedEnv save("BREVAL_PROBE_SAVE", "writer");
        ScopedEnv platformName("QT_QPA_PLATFORM", "offscreen");
        before.push_back(SHELL_PROBE_PATH);
        before.push_back(on);
        return testsupport::ProgramOutput(before);
    }
    // The holding run as the author is told of it.
    std::string Holder() const { return "another run of the program (process " + std::to_string(holder) + ")"; }
    static std::string Path(const std::string& path) { return platform::ProgramPath(path).GetString(); }

    IsolatedUser user;
    ModalScript script;
    std::string course, other, original;
    pid_t holder = -1;
};

TEST_F(TwoRuns, ASecondRunIsToldWhoEditsTheCourseAndOnlyReadsIt)
{
    StartHolder(course);
    std::string out = SecondRun(course);
    EXPECT_NE(out.find("started=1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("message: " + Path(course) + "\nis being edited in " + Holder() +
                       ".\nIt is only read here; it can be edited here once it is closed there.\n"),
              std::string::npos)
        << out;
    // Still reading, on the page it showed.
    EXPECT_NE(out.find("writer=0 editing=0 page=0\n"), std::string::npos) << out;
    EXPECT_EQ(Editor(course), static_cast<unsigned long>(holder));
    // Another course is edited as ever beside it.
    out = SecondRun(other);
    EXPECT_NE(out.find("writer=1 editing=1 page=0\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("is being edited"), std::string::npos) << out;

    // The editing run killed: its lock went with it.
    KillHolder();
    EXPECT_EQ(Editor(course), 0u);
    out = SecondRun(course);
    EXPECT_EQ(out.find("is being edited"), std::string::npos) << out;
    EXPECT_NE(out.find("writer=1 editing=1 page=0\n"), std::string::npos) << out;
    EXPECT_TRUE(WholeFile(course) == original);
}

// However a second run reaches the course's file, it meets the lock of the
// run that edits it: it is told, and only reads the course. A run of
// another user (another home) cannot know which process it is.
TEST_F(TwoRuns, ASecondRunIsToldWhateverWayItReachesTheCourse)
{
    const std::string folder = course.substr(0, course.rfind('/'));
    const std::string shared = user.file("Geteilt");
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::link(course.c_str(), (shared + "/Hart.QXC").c_str()), 0);
    ASSERT_EQ(::symlink(course.c_str(), (shared + "/Verweis.QXC").c_str()), 0);
    const std::string mnt = user.file("mnt");
    ASSERT_EQ(::mkdir(mnt.c_str(), 0700), 0);
    const std::string anyone = "another run of the program";
    const struct {
        const char* what;
        std::string opens;
        bool otherHome;
        std::vector<std::string> before; // the command the run is started by
    } cases[] = {
        {"the same path", course, false, {}},
        {"another home", course, true, {}},
        {"a hard link in another folder", shared + "/Hart.QXC", false, {}},
        {"a symbolic link", shared + "/Verweis.QXC", false, {}},
        {"\"..\"", shared + "/../" + folder.substr(folder.rfind('/') + 1) + "/K\xC3\xBCrs.QXC", false, {}},
        {"a bind mount of its folder (in a mount namespace of its own)",
         mnt + "/K\xC3\xBCrs.QXC",
         false,
         {"unshare", "-m", "--propagation", "private", "/bin/sh", "-c",
          "mount --bind \"$0\" \"$1\" 2>/dev/null || { echo not-mounted; exit 0; }; shift; exec \"$@\"", folder,
          mnt}},
    };
    StartHolder(course);
    ASSERT_FALSE(HasFatalFailure());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out;
        if (c.otherHome) {
            const IsolatedUser another;
            out = SecondRun(c.opens, c.before);
        } else {
            out = SecondRun(c.opens, c.before);
        }
        if (!c.before.empty() && (out.empty() || out.find("not-mounted") != std::string::npos)) {
            std::printf("[ SKIPPED  ] %s: no mount here\n", c.what);
            continue;
        }
        EXPECT_NE(out.find("message: " + Path(c.opens) + "\nis being edited in " + (c.otherHome ? anyone : Holder()) +
                           ".\nIt is only read here; it can be edited here once it is closed there.\n"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("writer=0 editing=0 page=0\n"), std::string::npos) << out;
    }
    EXPECT_EQ(Editor(shared + "/Hart.QXC"), static_cast<unsigned long>(holder));
    KillHolder();
    EXPECT_EQ(Editor(shared + "/Hart.QXC"), 0u);
    const std::string out = SecondRun(shared + "/Hart.QXC");
    EXPECT_NE(out.find("writer=1 editing=1 page=0\n"), std::string::npos) << out;
    EXPECT_TRUE(WholeFile(course) == original);
}

// A save puts a new file in the course's place: it is locked before it has
// the course's name, so that no run finds the course unlocked meanwhile,
// and after the save the course is still this run's.
TEST_F(TwoRuns, ASaveKeepsTheCourseLockedWhileTheNewFileTakesItsPlace)
{
    ScopedMode writer(TRUE);
    RunningApp running({course});
    ASSERT_TRUE(running.started);
    ASSERT_TRUE(running.WaitForFirstPage());
    ASSERT_TRUE(running.doc()->IsEditing());
    static std::string s_target;
    static int s_renames, s_heldAtRename;
    s_target = course;
    s_renames = s_heldAtRename = 0;
    CMentoraDoc::SaveFileOps ops = CMentoraDoc::DefaultSaveFileOps();
    const auto rename = ops.rename;
    ops.rename = [rename](const CString& from, const CString& to, platform::MovedAside& aside) -> BOOL {
        const BOOL bDone = rename(from, to, aside);
        if (bDone && platform::NativePathNoMatch(to.GetString()) == s_target) {
            ++s_renames;
            if (platform::CFileHold::Probe(s_target) == platform::CFileHold::Outcome::Held)
                ++s_heldAtRename;
        }
        return bDone;
    };
    CMentoraDoc::SetSaveFileOps(ops);
    struct Restore {
        ~Restore() { CMentoraDoc::SetSaveFileOps(CMentoraDoc::DefaultSaveFileOps()); }
    } restore;
    platform::FileIdentity before, after;
    ASSERT_TRUE(platform::IdentityOf(course, before));
    for (int i = 0; i < 2; ++i) {
        running.doc()->SetModifiedFlag(TRUE);
        ASSERT_TRUE(running.doc()->DoFileSave());
    }
    ASSERT_TRUE(platform::IdentityOf(course, after));
    ASSERT_FALSE(after == before) << "the save wrote the course in place";
    EXPECT_EQ(s_renames, 2);
    EXPECT_EQ(s_heldAtRename, 2);
    EXPECT_EQ(Editor(course), static_cast<unsigned long>(::getpid()));
    // The note of who edits it follows the file: the old one is gone.
    const std::string out = SecondRun(course);
    EXPECT_NE(out.find("\nis being edited in another run of the program (process " + std::to_string(::getpid()) +
                       ")."),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("writer=0 editing=0 page=0\n"), std::string::npos) << out;
    const std::string notes = user.file("cache/Brevalincoursia/editing");
    EXPECT_EQ(testsupport::ProgramOutput({"/bin/sh", "-c", "ls \"$0\" | wc -l", notes}), "1\n");
}

// A disk that keeps no locks: the author is told once, and edits the course;
// the runs of this user are still kept out by the note of who edits it.
TEST_F(TwoRuns, ADiskWithoutLocksIsToldOnceAndTheCourseEdited)
{
    static platform::CFileHold::RefusalHook s_previous;
    s_previous = platform::CFileHold::SetRefusalHook([](const std::string&) { return ENOLCK; });
    struct Restore {
        ~Restore() { platform::CFileHold::SetRefusalHook(s_previous); }
    } restore;
    const std::string told = Path(course) +
                             "\nis on a disk that does not lock files. Other runs of the program on this computer, as "
                             "this user, are kept from editing it at the same time; another user or computer is not. "
                             "Make sure nobody else edits it while it is edited here.";
    ScopedMode reader(FALSE);
    RunningApp running({course});
    ASSERT_TRUE(running.started);
    ASSERT_TRUE(running.WaitForFirstPage());
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        script.messages.clear();
        running.view()->OnReaderMode();
        ASSERT_TRUE(IsWriterMode());
        ASSERT_TRUE(running.doc()->IsEditing());
        EXPECT_EQ(script.messages, i == 0 ? std::vector<std::string>{told} : std::vector<std::string>{});
        EXPECT_EQ(Editor(course), static_cast<unsigned long>(::getpid()));
        // Reader mode shows the author's working copy, which stays held.
        running.view()->OnReaderMode();
        ASSERT_FALSE(IsWriterMode());
        ASSERT_TRUE(running.doc()->IsEditing());
        EXPECT_EQ(Editor(course), static_cast<unsigned long>(::getpid()));
    }
}

// A run that read the course while another edited and saved it edits the
// course as that run saved it, not as it read it: its own save keeps what
// the other saved.
TEST_F(TwoRuns, ARunThatReadTheCourseBeforeAnotherSavedItEditsWhatWasSaved)
{
    ScopedMode reader(FALSE);
    RunningApp running({course});
    ASSERT_TRUE(running.started);
    ASSERT_TRUE(running.WaitForFirstPage());
    {
        ScopedEnv save("BREVAL_PROBE_SAVE", "rename-save");
        ScopedEnv platformName("QT_QPA_PLATFORM", "offscreen");
        const std::string out = testsupport::ProgramOutput({SHELL_PROBE_PATH, course});
        ASSERT_NE(out.find("saved=1\n"), std::string::npos) << out;
    }
    ASSERT_FALSE(WholeFile(course) == original);
    script.messages.clear();
    running.view()->OnReaderMode();
    ASSERT_TRUE(IsWriterMode());
    EXPECT_TRUE(script.messages.empty()) << script.messages.front();
    ASSERT_NE(running.view()->FindBookById(1), nullptr);
    EXPECT_EQ(std::string(running.view()->FindBookById(1)->GetPageName(1).GetString()), "Renamed Page");
    running.doc()->SetModifiedFlag(TRUE);
    ASSERT_TRUE(running.doc()->DoFileSave());
    bool kept = false;
    for (const auto& [name, bytes] : CourseSubFiles(platform::ProgramPath(course).str()))
        kept = kept || bytes.find("Renamed Page") != std::string::npos;
    EXPECT_TRUE(kept) << "the other run's change was written over";
}

// Save As onto a course another run edits writes nothing; once that run has
// ended it goes through, and the course saved is this run's to edit.
TEST_F(TwoRuns, ASaveAsOntoACourseAnotherRunEditsIsRefused)
{
    StartHolder(course);
    ScopedMode writer(TRUE);
    RunningApp running({other});
    ASSERT_TRUE(running.started);
    ASSERT_TRUE(running.WaitForFirstPage());
    ASSERT_TRUE(running.doc()->IsEditing());
    EXPECT_EQ(Editor(other), static_cast<unsigned long>(::getpid()));
    running.doc()->SetModifiedFlag(TRUE);
    script.messages.clear();
    EXPECT_FALSE(running.doc()->DoSave(platform::ProgramPath(course)));
    EXPECT_EQ(script.messages,
              std::vector<std::string>{"Can't save file.\n" + Path(course) + "\nIt is being edited in " + Holder() + "."});
    EXPECT_TRUE(WholeFile(course) == original);
    EXPECT_EQ(std::string(running.doc()->GetPathName().GetString()),
              std::string(platform::ProgramPath(other).GetString()));
    EXPECT_TRUE(running.doc()->IsModified());

    KillHolder();
    script.messages.clear();
    EXPECT_TRUE(running.doc()->DoSave(platform::ProgramPath(course)));
    EXPECT_TRUE(script.messages.empty()) << script.messages.front();
    EXPECT_FALSE(WholeFile(course) == original);
    // This run edits the course it saved, and no longer the other one.
    EXPECT_EQ(Editor(course), static_cast<unsigned long>(::getpid()));
    EXPECT_EQ(Editor(other), 0u);
}

// The course in g5/real and another name of it that only the disk can
// tell: through a link to a folder and up again, then a link to the file
// ("g5/deep/dl/../links/Link1.QXC", dl -> ../links, Link1.QXC ->
// ../real/Course.QXC; read as text it would be g5/deep/links/Link1.QXC,
// which is not there).
class TwoNames : public TwoRuns {
protected:
    void SetUp() override
    {
        TwoRuns::SetUp();
        const std::string g5 = course.substr(0, course.rfind('/')) + "/g5";
        for (const char* f : {"", "/real", "/links", "/deep"})
            ASSERT_EQ(::mkdir((g5 + f).c_str(), 0700), 0) << f;
        real = g5 + "/real/Course.QXC";
        ASSERT_TRUE(samplecourse::MakeCourse(platform::ProgramPath(real).str(), samplecourse::SampleSpec()));
        ASSERT_EQ(::symlink("../real/Course.QXC", (g5 + "/links/Link1.QXC").c_str()), 0);
        ASSERT_EQ(::symlink("../links", (g5 + "/deep/dl").c_str()), 0);
        linked = g5 + "/deep/dl/../links/Link1.QXC";
    }
    std::string real, linked;
};

TEST_F(TwoNames, ARunEditingTheCourseByOneNameHoldsItForEveryOther)
{
    const struct {
        const char* what;
        std::string edits, opens;
    } cases[] = {
        {"edited by its real name, opened by the linked one", real, linked},
        {"edited by the linked name, opened by its real one", linked, real},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartHolder(c.edits);
        ASSERT_FALSE(HasFatalFailure());
        const std::string out = SecondRun(c.opens);
        EXPECT_NE(out.find("message: " + Path(c.opens) + "\nis being edited in " + Holder() + ".\n"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("writer=0 editing=0 page=0\n"), std::string::npos) << out;
        EXPECT_EQ(Editor(c.opens), static_cast<unsigned long>(holder));
        KillHolder();
    }
}

// A run killed while it edited the course by one name left its changes: a
// run on any other name of the file is offered them, and takes them. The
// copy follows the file a save put in the course's place.
TEST_F(TwoNames, AKilledRunsChangesAreOfferedUnderEveryName)
{
    const std::string hard = real.substr(0, real.rfind("/real/")) + "/deep/Hart.QXC";
    const struct {
        const char* what;
        const char* how; // what the killed run did
        std::string edits, opens;
        bool linkAfter; // the hard link is made after the kill
    } cases[] = {
        {"edited by the linked name, opened by the real one", "edit-kill", linked, real, false},
        {"edited by the real name, opened by a hard link", "edit-kill", real, hard, false},
        {"edited by a hard link, opened by the real name", "edit-kill", hard, real, false},
        {"saved, then edited, by the real name; opened by a hard link to the saved file", "save-edit-kill", real, hard,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(hard.c_str());
        if (!c.linkAfter) {
            ASSERT_EQ(::link(real.c_str(), hard.c_str()), 0);
        }
        {
            ScopedEnv save("BREVAL_PROBE_SAVE", c.how);
            ScopedEnv platformName("QT_QPA_PLATFORM", "offscreen");
            int ended = 0;
            const std::string out = testsupport::ProgramOutput({SHELL_PROBE_PATH, c.edits}, -1, &ended);
            ASSERT_NE(out.find("edited=1\n"), std::string::npos) << out;
            if (std::string(c.how) == "save-edit-kill") {
                ASSERT_NE(out.find("saved=1\n"), std::string::npos) << out;
            }
            ASSERT_EQ(ended, 128 + SIGKILL);
        }
        if (c.linkAfter) {
            ASSERT_EQ(::link(real.c_str(), hard.c_str()), 0);
        }
        ScopedMode writer(TRUE);
        script.messages.clear();
        script.messageAnswers = {IDYES};
        RunningApp running({c.opens});
        ASSERT_TRUE(running.started);
        ASSERT_TRUE(running.WaitForFirstPage());
        EXPECT_EQ(std::count(script.messages.begin(), script.messages.end(),
                             "This course has changes that were never saved: the program ended while they were being "
                             "made.\nDo you want to take them back?"),
                  1);
        ASSERT_TRUE(running.doc()->IsEditing());
        ASSERT_NE(running.view()->FindBookById(1), nullptr);
        EXPECT_EQ(std::string(running.view()->FindBookById(1)->GetPageName(1).GetString()), "Renamed Page");
        // Closed without a save: the changes taken back go with the copy.
        running.doc()->SetModifiedFlag(FALSE);
    }
}

// What stands at the name of a course's lock: its kind and, for a link,
// where it points, for a file, what it holds.
std::string WhatStandsAt(const std::string& path)
{
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0)
        return "nothing";
    if (S_ISLNK(st.st_mode)) {
        char target[4096] = {};
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
        return "link to " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
    }
    if (S_ISFIFO(st.st_mode))
        return "fifo";
    if (S_ISDIR(st.st_mode))
        return "folder";
    return "file holding " + WholeFile(path);
}

// Something at the name of the note of who edits the course that the
// program did not make there: the run that asks for Writer mode is told and
// only reads the course; what stands there stays as it was, and what a link
// points at is not touched. While a run edits the course, its lock on the
// file tells that first, though the note no longer says which run it is.
TEST_F(TwoRuns, ALockFileThatIsNotTheProgramsOwnIsToldAndTheCourseOnlyRead)
{
    const std::string lock = platform::NativePath(CMentoraDoc::LockPathOf(platform::ProgramPath(course)).GetString());
    ASSERT_TRUE(platform::MakeDirectories(lock.substr(0, lock.rfind('/')), 0700));
    const std::string secret = user.file("secret.txt");
    std::ofstream(secret) << "the user's own";
    const struct {
        const char* what;
        std::function<void()> plant;
        bool whileEdited;
    } cases[] = {
        {"a link to a file of the user's", [&] { ASSERT_EQ(::symlink(secret.c_str(), lock.c_str()), 0); }, false},
        {"a link to nothing", [&] { ASSERT_EQ(::symlink((secret + ".gone").c_str(), lock.c_str()), 0); }, false},
        {"a fifo", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }, false},
        {"a folder", [&] { ASSERT_EQ(::mkdir(lock.c_str(), 0700), 0); }, false},
        {"the lock of a run that edits the course, deleted and written again by hand",
         [&] {
             const std::string text = WholeFile(lock);
             ASSERT_FALSE(text.empty());
             ASSERT_EQ(::unlink(lock.c_str()), 0);
             std::ofstream(lock) << text;
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.whileEdited) {
            StartHolder(course);
            ASSERT_FALSE(HasFatalFailure());
        }
        c.plant();
        ASSERT_FALSE(HasFatalFailure());
        const std::string planted = WhatStandsAt(lock);
        const std::string out = SecondRun(course);
        const std::string told =
            c.whileEdited ? Path(course) + "\nis being edited in another run of the program.\nIt is only read here; it "
                                           "can be edited here once it is closed there.\n"
                          : Path(course) +
                                "\nis only read here. The lock that keeps two runs of the program from editing it at "
                                "once,\n" +
                                Path(lock) +
                                "\nis not a file this program made. If no other run of the program edits the course, "
                                "remove that file; then the course can be edited here.\n";
        EXPECT_NE(out.find("message: " + told), std::string::npos) << out;
        EXPECT_NE(out.find("writer=0 editing=0 page=0\n"), std::string::npos) << out;
        EXPECT_EQ(WhatStandsAt(lock), planted);
        EXPECT_EQ(WholeFile(secret), "the user's own");
        if (c.whileEdited)
            KillHolder();
        // What the test planted goes.
        if (WhatStandsAt(lock) == "folder")
            ::rmdir(lock.c_str());
        else
            ::unlink(lock.c_str());
    }
    EXPECT_TRUE(WholeFile(course) == original);
    // Nothing there: the course is edited as ever.
    const std::string out = SecondRun(course);
    EXPECT_NE(out.find("writer=1 editing=1 page=0\n"), std::string::npos) << out;
}


// What the program said since it was last asked, but the word that the
// screen is smaller than the course's authoring size (it always is here).
std::vector<std::string> Said(ModalScript& script)
{
    std::vector<std::string> told;
    for (const std::string& message : script.messages)
        if (message.rfind("This course is best authored with a\n", 0) != 0)
            told.push_back(message);
    script.messages.clear();
    return told;
}

bool HoldsText(const std::string& course, const std::string& text)
{
    for (const auto& [name, bytes] : CourseSubFiles(platform::ProgramPath(course).str()))
        if (bytes.find(text) != std::string::npos)
            return true;
    return false;
}

// While it lives, a file dialog is answered with the path (and counted).
class FileDialogAnswer {
public:
    explicit FileDialogAnswer(std::string path) : m_path(std::move(path))
    {
        m_previous = platform::SetModalHook([this](platform::ModalStep& step) -> std::optional<int> {
            if (step.kind != platform::ModalKind::FileDialog)
                return m_previous ? m_previous(step) : std::nullopt;
            ++asked;
            step.text = platform::ProgramPath(m_path);
            return IDOK;
        });
    }
    ~FileDialogAnswer() { platform::SetModalHook(m_previous); }
    int asked = 0;

private:
    std::string m_path;
    platform::ModalHook m_previous;
};

// The question a save asks when the course file was replaced under it.
std::string ReplacedQuestion(const std::string& path, bool bTrash = true)
{
    return std::string(platform::ProgramPath(path).GetString()) +
           "\nwas replaced since it was opened here: another program put another file in its place or changed it. "
           "Saving would replace that file.\n\nYes: replace it with the course as it is here" +
           (bTrash ? " (the file there now is kept in the trash)" : "") +
           ".\nNo: save the course under another name.\nCancel: don't save.";
}

// A course replaced under the run that edits it (by a rename over it, as
// file synchronisers and restores do, or by a copy into it), and then,
// after a rename, saved by another run that edited the new file: the first
// run's save replaces nothing unasked. Cancel saves nothing, No saves under
// another name, Yes replaces the file there now (kept in the trash).
TEST_F(TwoRuns, ACourseReplacedUnderItsEditorIsReplacedOnlyKnowingly)
{
    const std::string folder = course.substr(0, course.rfind('/'));
    const std::string elsewhere = folder + "/Meine \xC3\x84nderungen.QXC";
    const std::string trash = user.file("data/Trash/files");
    enum How { Renamed, Copied, Rewritten };
    const struct {
        const char* what;
        How how;
        bool otherRunSaves; // another run then edits and saves the new file
        std::vector<int> answers;
    } cases[] = {
        {"renamed over, saved by another run; Cancel, then No (another name)", Renamed, true, {IDCANCEL, IDNO}},
        {"renamed over; Yes", Renamed, false, {IDYES}},
        {"copied into; Cancel, then Yes", Copied, false, {IDCANCEL, IDYES}},
        // Nothing but the time of the change tells: the same file, the same
        // size, its modification time put back.
        {"rewritten in place at its size, its time put back (touch -r); Cancel, then Yes", Rewritten, false,
         {IDCANCEL, IDYES}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::WriteAll(course, original);
        ::unlink(elsewhere.c_str());
        std::filesystem::remove_all(trash);
        ScopedMode writer(TRUE);
        auto running = std::make_unique<RunningApp>(std::vector<std::string>{course});
        ASSERT_TRUE(running->started);
        ASSERT_TRUE(running->WaitForFirstPage());
        ASSERT_TRUE(running->doc()->IsEditing());
        running->view()->FindBookById(1)->SetPageName(1, "Hier bearbeitet");
        running->view()->FindBookById(1)->SetModified(TRUE);
        running->doc()->SetModifiedFlag(TRUE);

        if (c.how == Renamed) {
            const std::string put = folder + "/.sync-Kurs.tmp";
            testsupport::WriteAll(put, WholeFile(other));
            ASSERT_EQ(::rename(put.c_str(), course.c_str()), 0);
        } else if (c.how == Rewritten) {
            const std::string times = folder + "/.times";
            std::string bytes = WholeFile(course);
            ASSERT_GT(bytes.size(), 600u);
            bytes[bytes.size() - 500] ^= 0x5A;
            const std::string rewritten = folder + "/.rewritten";
            testsupport::WriteAll(rewritten, bytes);
            ASSERT_EQ(testsupport::ProgramOutput({"/bin/sh", "-c",
                                                  "touch -r \"$1\" \"$2\" && dd if=\"$0\" of=\"$1\" conv=notrunc "
                                                  "status=none && touch -r \"$2\" \"$1\" && echo rewritten",
                                                  rewritten, course, times}),
                      "rewritten\n");
            ::unlink(rewritten.c_str());
            ::unlink(times.c_str());
        } else {
            ASSERT_EQ(testsupport::ProgramOutput({"/bin/sh", "-c", "cp \"$0\" \"$1\" && echo copied", other, course}),
                      "copied\n");
        }
        if (c.otherRunSaves) {
            ScopedEnv save("BREVAL_PROBE_SAVE", "rename-save");
            ScopedEnv platformName("QT_QPA_PLATFORM", "offscreen");
            const std::string out = testsupport::ProgramOutput({SHELL_PROBE_PATH, course});
            ASSERT_NE(out.find("saved=1\n"), std::string::npos) << out;
        }
        const std::string theirs = WholeFile(course);
        Said(script);
        for (const int answer : c.answers) {
            SCOPED_TRACE(answer);
            FileDialogAnswer dialog(elsewhere);
            script.messageAnswers = {answer};
            const BOOL bSaved = running->doc()->DoFileSave();
            script.messageAnswers.clear();
            EXPECT_EQ(Said(script), std::vector<std::string>{ReplacedQuestion(course)});
            EXPECT_EQ(bSaved, answer != IDCANCEL);
            EXPECT_EQ(dialog.asked, answer == IDNO ? 1 : 0);
            if (answer == IDYES) {
                EXPECT_TRUE(HoldsText(course, "Hier bearbeitet"));
                // The file it replaced is in the trash.
                bool kept = false;
                for (const std::string& name : testsupport::Entries(trash))
                    kept = kept || WholeFile(trash + "/" + name) == theirs;
                EXPECT_TRUE(kept) << "the replaced file is not in the trash";
            } else {
                EXPECT_TRUE(WholeFile(course) == theirs) << "the course was replaced unasked";
            }
            if (answer == IDNO) {
                EXPECT_TRUE(HoldsText(elsewhere, "Hier bearbeitet"));
                EXPECT_EQ(std::string(running->doc()->GetPathName().GetString()),
                          std::string(platform::ProgramPath(elsewhere).GetString()));
                EXPECT_EQ(Editor(elsewhere), static_cast<unsigned long>(::getpid()));
            }
            EXPECT_EQ(running->doc()->IsModified(), answer == IDCANCEL ? TRUE : FALSE);
        }
        // Saved: the next save asks nothing.
        running->doc()->SetModifiedFlag(TRUE);
        EXPECT_TRUE(running->doc()->DoFileSave());
        EXPECT_EQ(Said(script), std::vector<std::string>{});
        running.reset();
    }
}

// A file put in the course's place while the save runs, after its last
// check and its backup and before the new file takes the name, is not
// replaced: it keeps the name, and the author is asked as for a file put
// there before the save (Yes replaces it, the trash keeping it; Cancel
// saves nothing).
TEST_F(TwoRuns, AFilePutInTheCoursesPlaceWhileItIsSavedIsReplacedOnlyKnowingly)
{
    const std::string folder = course.substr(0, course.rfind('/'));
    const std::string trash = user.file("data/Trash/files");
    static int s_nPutAt = 0; // the backup after which the file is put there
    static int s_nBackups = 0;
    static std::string s_course, s_theirs, s_folder;
    s_course = course;
    s_folder = folder;
    s_theirs = WholeFile(other);
    CMentoraDoc::SaveFileOps ops = CMentoraDoc::DefaultSaveFileOps();
    ops.keepInTrash = [keep = ops.keepInTrash](const CString& path, platform::TrashEntry* entry) {
        const BOOL bKept = keep(path, entry);
        if (++s_nBackups == s_nPutAt) {
            const std::string put = s_folder + "/.sync-Kurs.tmp";
            testsupport::WriteAll(put, s_theirs);
            if (::rename(put.c_str(), s_course.c_str()) != 0)
                ADD_FAILURE() << "nothing put in the course's place";
        }
        return bKept;
    };
    CMentoraDoc::SetSaveFileOps(ops);
    struct Restore {
        ~Restore() { CMentoraDoc::SetSaveFileOps(CMentoraDoc::DefaultSaveFileOps()); }
    } restore;

    ScopedMode writer(TRUE);
    RunningApp running({course});
    ASSERT_TRUE(running.started);
    ASSERT_TRUE(running.WaitForFirstPage());
    ASSERT_TRUE(running.doc()->IsEditing());
    running.view()->FindBookById(1)->SetPageName(1, "Hier bearbeitet");
    running.view()->FindBookById(1)->SetModified(TRUE);
    Said(script);
    for (const int answer : {IDYES, IDCANCEL}) {
        SCOPED_TRACE(answer);
        std::filesystem::remove_all(trash);
        const std::string before = WholeFile(course);
        s_nBackups = 0;
        s_nPutAt = 1;
        running.doc()->SetModifiedFlag(TRUE);
        script.messageAnswers = {answer};
        const BOOL bSaved = running.doc()->DoFileSave();
        script.messageAnswers.clear();
        EXPECT_EQ(Said(script), std::vector<std::string>{ReplacedQuestion(course)});
        EXPECT_EQ(bSaved, answer == IDYES);
        bool theirsKept = false, beforeKept = false;
        for (const std::string& name : testsupport::Entries(trash)) {
            theirsKept = theirsKept || WholeFile(trash + "/" + name) == s_theirs;
            beforeKept = beforeKept || WholeFile(trash + "/" + name) == before;
        }
        // The file the save was to replace is in the trash either way.
        EXPECT_TRUE(beforeKept);
        if (answer == IDYES) {
            EXPECT_TRUE(HoldsText(course, "Hier bearbeitet"));
            EXPECT_TRUE(theirsKept) << "the file put there is not in the trash";
        } else {
            EXPECT_TRUE(WholeFile(course) == s_theirs) << "the file put there was replaced unasked";
        }
        // Nothing is left beside the course.
        EXPECT_EQ(testsupport::Entries(folder), (std::vector<std::string>{"Andere.QXC", "K\xC3\xBCrs.QXC"}));
    }
}

// Without the trash as well: a file put in the course's place right before
// the new file takes the name (at the rename itself) keeps the name, and the
// author is asked; Yes replaces it, Cancel saves nothing. The old file goes
// only once the new one has its name, and nothing is left beside the course.
TEST_F(TwoRuns, WithoutTheTrashAFilePutInTheCoursesPlaceWhileItIsSavedIsReplacedOnlyKnowingly)
{
    const std::string folder = course.substr(0, course.rfind('/'));
    static bool s_bPut = false;
    static std::string s_course, s_theirs, s_folder;
    s_course = course;
    s_folder = folder;
    s_theirs = WholeFile(other);
    CMentoraDoc::SaveFileOps ops = CMentoraDoc::DefaultSaveFileOps();
    ops.keepInTrash = [](const CString&, platform::TrashEntry*) -> BOOL {
        ADD_FAILURE() << "the old file went to the trash";
        return FALSE;
    };
    ops.rename = [rename = ops.rename](const CString& from, const CString& to, platform::MovedAside& aside) {
        if (s_bPut) {
            s_bPut = false;
            const std::string put = s_folder + "/.sync-Kurs.tmp";
            testsupport::WriteAll(put, s_theirs);
            if (::rename(put.c_str(), s_course.c_str()) != 0)
                ADD_FAILURE() << "nothing put in the course's place";
        }
        return rename(from, to, aside);
    };
    CMentoraDoc::SetSaveFileOps(ops);
    const int nRecycle = g_regUseRecycleBin;
    struct Restore {
        int nRecycle;
        ~Restore()
        {
            CMentoraDoc::SetSaveFileOps(CMentoraDoc::DefaultSaveFileOps());
            g_regUseRecycleBin = nRecycle;
        }
    } restore {nRecycle};

    ScopedMode writer(TRUE);
    RunningApp running({course});
    ASSERT_TRUE(running.started);
    ASSERT_TRUE(running.WaitForFirstPage());
    ASSERT_TRUE(running.doc()->IsEditing());
    // (The settings are read as the program starts.)
    g_regUseRecycleBin = 0;
    running.view()->FindBookById(1)->SetPageName(1, "Hier bearbeitet");
    running.view()->FindBookById(1)->SetModified(TRUE);
    Said(script);
    for (const int answer : {IDYES, IDCANCEL}) {
        SCOPED_TRACE(answer);
        s_bPut = true;
        running.doc()->SetModifiedFlag(TRUE);
        script.messageAnswers = {answer};
        const BOOL bSaved = running.doc()->DoFileSave();
        script.messageAnswers.clear();
        EXPECT_FALSE(s_bPut);
        EXPECT_EQ(Said(script), std::vector<std::string>{ReplacedQuestion(course, false)});
        EXPECT_EQ(bSaved, answer == IDYES);
        if (answer == IDYES)
            EXPECT_TRUE(HoldsText(course, "Hier bearbeitet"));
        else
            EXPECT_TRUE(WholeFile(course) == s_theirs) << "the file put there was replaced unasked";
        // Nothing is left beside the course.
        EXPECT_EQ(testsupport::Entries(folder), (std::vector<std::string>{"Andere.QXC", "K\xC3\xBCrs.QXC"}));
    }
    // The file left there is asked about once more; then saved, the next
    // save asks nothing.
    running.doc()->SetModifiedFlag(TRUE);
    script.messageAnswers = {IDYES};
    EXPECT_TRUE(running.doc()->DoFileSave());
    script.messageAnswers.clear();
    EXPECT_EQ(Said(script), std::vector<std::string>{ReplacedQuestion(course, false)});
    running.doc()->SetModifiedFlag(TRUE);
    EXPECT_TRUE(running.doc()->DoFileSave());
    EXPECT_EQ(Said(script), std::vector<std::string>{});
    EXPECT_TRUE(HoldsText(course, "Hier bearbeitet"));
    EXPECT_EQ(testsupport::Entries(folder), (std::vector<std::string>{"Andere.QXC", "K\xC3\xBCrs.QXC"}));
}

// On a disk that cannot exchange names (as NFS), and on one without hard
// links as well (as vfat), a save replaces only the file it opened, as
// where names are exchanged: the opened file is replaced (kept in the trash,
// or gone without it), a new name is taken, and a file put in the course's
// place at the save's last step keeps its name and the author is asked
// (Yes replaces it, Cancel saves nothing). One put there after the opened
// file was moved aside to make room keeps the name as well: nothing is
// saved, and the author is told where the opened file is kept. Nothing is
// left beside the course.
TEST_F(TwoRuns, WhereTheDiskCannotExchangeNamesASaveReplacesOnlyTheFileItOpened)
{
    const std::string folder = course.substr(0, course.rfind('/'));
    const std::string trash = user.file("data/Trash/files");
    const std::string fresh = folder + "/Neu \xC3\xBC" "ber.QXC";
    enum Put { Nothing, AtTheLastStep, AfterTheMoveAside };
    static Put s_put = Nothing;
    static std::string s_course, s_theirs, s_folder;
    s_course = course;
    s_folder = folder;
    s_theirs = WholeFile(other);
    static const auto putTheirs = [] {
        const std::string put = s_folder + "/.sync-Kurs.tmp";
        testsupport::WriteAll(put, s_theirs);
        if (::rename(put.c_str(), s_course.c_str()) != 0)
            ADD_FAILURE() << "nothing put in the course's place";
    };
    CMentoraDoc::SaveFileOps ops = CMentoraDoc::DefaultSaveFileOps();
    ops.rename = [rename = ops.rename](const CString& from, const CString& to, platform::MovedAside& aside) {
        const Put put = std::exchange(s_put, Nothing);
        if (put == AtTheLastStep)
            putTheirs();
        // Once the file at the name is moved aside, as the new file is given
        // the name.
        const platform::FileCallWatcher before =
            platform::WatchFileCalls([put, done = false](platform::FileCall call, const std::string& path) mutable {
                if (put == AfterTheMoveAside && !done && call == platform::FileCall::Link && path == s_course) {
                    done = true;
                    putTheirs();
                }
            });
        const BOOL bDone = rename(from, to, aside);
        platform::WatchFileCalls(before);
        return bDone;
    };
    CMentoraDoc::SetSaveFileOps(ops);
    const int nRecycle = g_regUseRecycleBin;
    struct Restore {
        int nRecycle;
        ~Restore()
        {
            CMentoraDoc::SetSaveFileOps(CMentoraDoc::DefaultSaveFileOps());
            g_regUseRecycleBin = nRecycle;
        }
    } restore{nRecycle};

    const std::string kept = "\nAnother file was put in its place while the course was being saved; it is left as it "
                             "is. The file that stood there before is kept as\n";
    struct Row {
        const char* what;
        Put put;
        bool trash;
        int answer; // to the question about the file put there
        bool saved;
    };
    const Row rows[] = {
        {"the opened file at the name", Nothing, true, 0, true},
        {"the opened file at the name, without the trash", Nothing, false, 0, true},
        {"a file put there at the last step: Yes", AtTheLastStep, true, IDYES, true},
        {"a file put there at the last step: Cancel", AtTheLastStep, true, IDCANCEL, false},
        {"without the trash, a file put there at the last step: Yes", AtTheLastStep, false, IDYES, true},
        {"without the trash, a file put there at the last step: Cancel", AtTheLastStep, false, IDCANCEL, false},
        {"a file put there after the opened one was moved aside", AfterTheMoveAside, true, 0, false},
        {"without the trash, a file put there after the opened one was moved aside", AfterTheMoveAside, false, 0,
         false},
    };
    for (const bool bWithoutLinks : {false, true}) {
        for (const Row& row : rows) {
            // A disk without links moves nothing aside: the new file is
            // renamed over the opened one in one step, so that the course's
            // name never stands empty (FatDiskSaveTest kills such saves at
            // every call).
            if (bWithoutLinks && row.put == AfterTheMoveAside)
                continue;
            SCOPED_TRACE(std::string(bWithoutLinks ? "without links: " : "") + row.what);
            testsupport::WriteAll(course, original);
            std::filesystem::remove(fresh);
            std::filesystem::remove_all(trash);
            platform::CDiskWithoutExchangeForTest disk(bWithoutLinks);
            ScopedMode writer(TRUE);
            RunningApp running({course});
            ASSERT_TRUE(running.started);
            ASSERT_TRUE(running.WaitForFirstPage());
            ASSERT_TRUE(running.doc()->IsEditing());
            // (The settings are read as the program starts.)
            g_regUseRecycleBin = row.trash ? 1 : 0;
            running.view()->FindBookById(1)->SetPageName(1, "Hier bearbeitet");
            running.view()->FindBookById(1)->SetModified(TRUE);
            running.doc()->SetModifiedFlag(TRUE);
            Said(script);
            s_put = row.put;
            if (row.answer)
                script.messageAnswers = {row.answer};
            const BOOL bSaved = running.doc()->DoFileSave();
            script.messageAnswers.clear();
            EXPECT_EQ(s_put, Nothing);
            EXPECT_EQ(bSaved, row.saved ? TRUE : FALSE);
            const std::vector<std::string> said = Said(script);
            std::vector<std::string> names{"Andere.QXC", "K\xC3\xBCrs.QXC"};
            if (row.put == AtTheLastStep) {
                EXPECT_EQ(said, std::vector<std::string>{ReplacedQuestion(course, row.trash)});
            } else if (row.put == AfterTheMoveAside) {
                // The opened file is kept beside the course, under the name
                // told.
                ASSERT_EQ(said.size(), 1u);
                const std::string start = "Can't save file.\n" + Path(course) + kept;
                ASSERT_EQ(said[0].rfind(start, 0), 0u) << said[0];
                const std::string aside = platform::NativePathNoMatch(said[0].substr(start.size()).c_str());
                EXPECT_EQ(aside.rfind(course + ".", 0), 0u) << aside;
                EXPECT_TRUE(WholeFile(aside) == original);
                names.push_back(aside.substr(aside.rfind('/') + 1));
            } else {
                EXPECT_EQ(said, std::vector<std::string>{});
            }
            if (row.saved) {
                EXPECT_TRUE(HoldsText(course, "Hier bearbeitet"));
            } else {
                EXPECT_TRUE(WholeFile(course) == s_theirs) << "the file put there was replaced unasked";
            }
            // In the trash: the file the save replaced, and nothing else.
            std::vector<std::string> inTrash;
            for (const std::string& name : testsupport::Entries(trash))
                inTrash.push_back(WholeFile(trash + "/" + name) == original ? "opened"
                                  : WholeFile(trash + "/" + name) == s_theirs ? "theirs"
                                                                              : "other");
            std::sort(inTrash.begin(), inTrash.end());
            std::vector<std::string> expectedTrash;
            if (row.trash && row.put == Nothing)
                expectedTrash = {"opened"};
            if (row.trash && row.put == AtTheLastStep)
                expectedTrash = row.answer == IDYES ? std::vector<std::string>{"opened", "theirs"}
                                                    : std::vector<std::string>{"opened"};
            EXPECT_EQ(inTrash, expectedTrash);
            std::sort(names.begin(), names.end());
            EXPECT_EQ(testsupport::Entries(folder), names);
            for (const std::string& name : names)
                if (name.rfind("K\xC3\xBCrs.QXC.", 0) == 0)
                    std::filesystem::remove(folder + "/" + name);
            EXPECT_EQ(running.doc()->IsModified(), row.saved ? FALSE : TRUE);

            // A new name is taken, and the course is edited there.
            EXPECT_TRUE(running.doc()->DoSave(platform::ProgramPath(fresh)));
            EXPECT_EQ(Said(script), std::vector<std::string>{});
            EXPECT_TRUE(HoldsText(fresh, "Hier bearbeitet"));
            EXPECT_EQ(Editor(fresh), static_cast<unsigned long>(::getpid()));
        }
    }
}

// On a vfat disk (through FUSE), which can neither exchange names nor link
// and stamps a file it renames with the time, a save replaces the course it
// opened without a word, save after save, and leaves nothing beside it; a
// file put in the course's place is asked about, and Cancel leaves it.
TEST_F(TwoRuns, OnAFatDiskASaveReplacesOnlyTheFileItOpened)
{
    testsupport::FatDisk disk(user.file("fat"));
    if (disk.mountPoint().empty())
        GTEST_SKIP() << "no vfat disk here (mkfs.fat, fusefat and FUSE are needed)";
    const std::string folder = disk.mountPoint();
    const std::string onFat = folder + "/KURS.QXC";
    testsupport::WriteAll(onFat, original);
    // Written a while ago: the disk's rename stamps it with the time now.
    const struct timespec times[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, onFat.c_str(), times, 0), 0);
    const std::string theirs = WholeFile(other);
    const int nRecycle = g_regUseRecycleBin;
    struct Restore {
        int nRecycle;
        ~Restore() { g_regUseRecycleBin = nRecycle; }
    } restore{nRecycle};
    {
        ScopedMode writer(TRUE);
        RunningApp running({onFat});
        ASSERT_TRUE(running.started);
        ASSERT_TRUE(running.WaitForFirstPage());
        ASSERT_TRUE(running.doc()->IsEditing());
        g_regUseRecycleBin = 0;
        Said(script);
        for (const char* name : {"Einmal", "Zweimal"}) {
            SCOPED_TRACE(name);
            running.view()->FindBookById(1)->SetPageName(1, name);
            running.view()->FindBookById(1)->SetModified(TRUE);
            running.doc()->SetModifiedFlag(TRUE);
            EXPECT_TRUE(running.doc()->DoFileSave());
            EXPECT_EQ(Said(script), std::vector<std::string>{});
            EXPECT_TRUE(HoldsText(onFat, name));
            EXPECT_EQ(testsupport::Entries(folder), std::vector<std::string>{"KURS.QXC"});
        }
        // Another file put in its place.
        testsupport::WriteAll(folder + "/ANDERE.TMP", theirs);
        ASSERT_EQ(::rename((folder + "/ANDERE.TMP").c_str(), onFat.c_str()), 0);
        running.view()->FindBookById(1)->SetPageName(1, "Dreimal");
        running.view()->FindBookById(1)->SetModified(TRUE);
        running.doc()->SetModifiedFlag(TRUE);
        script.messageAnswers = {IDCANCEL};
        EXPECT_FALSE(running.doc()->DoFileSave());
        script.messageAnswers.clear();
        EXPECT_EQ(Said(script), std::vector<std::string>{ReplacedQuestion(onFat, false)});
        EXPECT_TRUE(WholeFile(onFat) == theirs) << "the file put there was replaced unasked";
        script.messageAnswers = {IDYES};
        EXPECT_TRUE(running.doc()->DoFileSave());
        script.messageAnswers.clear();
        EXPECT_EQ(Said(script), std::vector<std::string>{ReplacedQuestion(onFat, false)});
        EXPECT_TRUE(HoldsText(onFat, "Dreimal"));
    }
    // Nothing is left beside the course once the run has ended (a file the
    // disk hides while a run holds it open included).
    EXPECT_EQ(testsupport::Entries(folder), std::vector<std::string>{"KURS.QXC"});
}

// A new file put in the course's place that another run edits is never
// replaced from here: the author may save under another name.
TEST_F(TwoRuns, ACourseReplacedByOneAnotherRunEditsIsNotReplaced)
{
    const std::string folder = course.substr(0, course.rfind('/'));
    ScopedMode writer(TRUE);
    RunningApp running({course});
    ASSERT_TRUE(running.started);
    ASSERT_TRUE(running.WaitForFirstPage());
    ASSERT_TRUE(running.doc()->IsEditing());
    const std::string put = folder + "/.sync-Kurs.tmp";
    testsupport::WriteAll(put, WholeFile(other));
    ASSERT_EQ(::rename(put.c_str(), course.c_str()), 0);
    const std::string theirs = WholeFile(course);
    StartHolder(course);
    ASSERT_FALSE(HasFatalFailure());
    running.doc()->SetModifiedFlag(TRUE);
    Said(script);
    script.messageAnswers = {IDNO};
    EXPECT_FALSE(running.doc()->DoFileSave());
    EXPECT_EQ(Said(script), std::vector<std::string>{"Can't save file.\n" + Path(course) +
                                                     "\nAnother file was put in its place since it was opened here, "
                                                     "and that file is being edited in " +
                                                     Holder() + ".\nDo you want to save the course under another name?"});
    EXPECT_TRUE(WholeFile(course) == theirs);
    EXPECT_TRUE(running.doc()->IsModified());
}

// Changes a killed run left are offered back over a course file replaced
// since with a word that it was: taken back, they replace the file there
// now only knowingly.
TEST_F(TwoRuns, ChangesLeftOverACourseReplacedSinceAreOfferedWithWordOfIt)
{
    const std::string folder = course.substr(0, course.rfind('/'));
    {
        ScopedEnv save("BREVAL_PROBE_SAVE", "edit-kill");
        ScopedEnv platformName("QT_QPA_PLATFORM", "offscreen");
        int ended = 0;
        const std::string out = testsupport::ProgramOutput({SHELL_PROBE_PATH, course}, -1, &ended);
        ASSERT_NE(out.find("edited=1\n"), std::string::npos) << out;
        ASSERT_EQ(ended, 128 + SIGKILL);
    }
    const std::string put = folder + "/.sync-Kurs.tmp";
    testsupport::WriteAll(put, WholeFile(other));
    ASSERT_EQ(::rename(put.c_str(), course.c_str()), 0);
    const std::string theirs = WholeFile(course);

    ScopedMode writer(TRUE);
    script.messageAnswers = {IDYES};
    RunningApp running({course});
    ASSERT_TRUE(running.started);
    ASSERT_TRUE(running.WaitForFirstPage());
    script.messageAnswers.clear();
    EXPECT_EQ(Said(script),
              std::vector<std::string>{
                  "This course has changes that were never saved: the program ended while they were being made.\nThe "
                  "course file was replaced since then (another program put another file in its place, or another "
                  "run saved it): the changes were made to the course as it was before, and saving them would replace "
                  "the file there now.\nDo you want to take them back?"});
    ASSERT_TRUE(running.doc()->IsEditing());
    EXPECT_EQ(std::string(running.view()->FindBookById(1)->GetPageName(1).GetString()), "Renamed Page");
    script.messageAnswers = {IDCANCEL};
    EXPECT_FALSE(running.doc()->DoFileSave());
    EXPECT_EQ(Said(script), std::vector<std::string>{ReplacedQuestion(course)});
    EXPECT_TRUE(WholeFile(course) == theirs);
    script.messageAnswers = {IDYES};
    EXPECT_TRUE(running.doc()->DoFileSave());
    EXPECT_EQ(Said(script), std::vector<std::string>{ReplacedQuestion(course)});
    EXPECT_TRUE(HoldsText(course, "Renamed Page"));
}

// A course file the author may not write (read-only, in a folder the author
// may write): told why, edited in a working copy of the author's own that
// holds nothing, saved only under another name.
TEST_F(TwoRuns, AReadOnlyCourseIsToldWhyAndSavedUnderAnotherName)
{
    const std::string folder = course.substr(0, course.rfind('/'));
    const std::string elsewhere = folder + "/Kopie.QXC";
    ASSERT_EQ(::chmod(course.c_str(), 0444), 0);
    ScopedMode writer(TRUE);
    RunningApp running({course});
    ASSERT_TRUE(running.started);
    ASSERT_TRUE(running.WaitForFirstPage());
    EXPECT_EQ(Said(script),
              std::vector<std::string>{Path(course) +
                                       "\ncan only be read here. The course file is read-only.\nIts changes can be "
                                       "saved under another name (Save As); nothing here keeps others from editing "
                                       "it meanwhile."});
    ASSERT_TRUE(running.doc()->IsEditing());
    // The working copy is the author's to write; the course is held by
    // nobody.
    struct stat st{};
    ASSERT_EQ(::stat(running.doc()->GetWorkingPath().GetString(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Editor(course), 0u);

    running.view()->FindBookById(1)->SetPageName(1, "Kopiert");
    running.view()->FindBookById(1)->SetModified(TRUE);
    running.doc()->SetModifiedFlag(TRUE);
    FileDialogAnswer dialog(elsewhere);
    script.messageAnswers = {IDYES};
    EXPECT_TRUE(running.doc()->DoFileSave());
    EXPECT_EQ(Said(script), std::vector<std::string>{"Can't save file.\n" + Path(course) +
                                                     "\nThe course file is read-only.\nDo you want to save the course "
                                                     "under another name?"});
    EXPECT_EQ(dialog.asked, 1);
    EXPECT_TRUE(WholeFile(course) == original);
    EXPECT_TRUE(HoldsText(elsewhere, "Kopiert"));
    EXPECT_EQ(Editor(elsewhere), static_cast<unsigned long>(::getpid()));
}

// Whoever may only read the course keeps its owner out of it for no
// moment: another user who may only read it and asks for Writer mode (told
// why, it holds nothing), or a program that holds a shared lock where the
// program's lock is. The owner then edits the course, and keeps other
// editors out as ever.
TEST_F(TwoRuns, WhoMayOnlyReadACourseNeverKeepsItsOwnerOut)
{
    const std::string folder = course.substr(0, course.rfind('/'));
    const std::string root = folder.substr(0, folder.rfind('/'));
    const std::string readerHome = user.file("leser");
    ASSERT_EQ(::mkdir(readerHome.c_str(), 0700), 0);
    const bool bRoot = ::geteuid() == 0;
    const off_t hold = off_t(1) << 62;
    const struct {
        const char* what;
        bool otherUser; // else a program holding a shared lock on bytes
        off_t start = 0, length = 0;
        bool crowds = false; // on the byte an editor locks
    } cases[] = {
        {"another user who may only read it, in Writer mode", true},
        {"a program holding a shared lock on the byte 2^62", false, hold, 1},
        {"a program holding a shared lock on the byte 2^62+1", false, hold + 1, 1, true},
        {"a program holding a shared lock on both", false, hold, 2, true},
        {"a program holding a shared lock on every byte", false, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pid_t reader = -1;
        std::string readerOut;
        if (c.otherUser) {
            if (!bRoot) {
                std::printf("[ SKIPPED  ] %s: no other user here\n", c.what);
                continue;
            }
            // The course readable by all, in folders all may enter; the
            // reader's own home and cache.
            for (const std::string& f : {root, folder})
                ASSERT_EQ(::chmod(f.c_str(), 0755), 0);
            ASSERT_EQ(::chmod(course.c_str(), 0644), 0);
            ASSERT_EQ(::chown(readerHome.c_str(), 65534, 65534), 0);
            readerOut = readerHome + "/out.txt";
            ScopedEnv save("BREVAL_PROBE_SAVE", "hold");
            ScopedEnv platformName("QT_QPA_PLATFORM", "offscreen");
            ScopedEnv home("HOME", readerHome);
            ScopedEnv cache("XDG_CACHE_HOME", readerHome + "/cache");
            ScopedEnv data("XDG_DATA_HOME", readerHome + "/data");
            ScopedEnv config("XDG_CONFIG_HOME", readerHome + "/config");
            ScopedEnv runtime("XDG_RUNTIME_DIR", readerHome);
            reader = testsupport::StartProgram({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                                "/bin/sh", "-c", "exec \"$0\" \"$1\" >\"$2\" 2>/dev/null",
                                                SHELL_PROBE_PATH, course, readerOut});
            ASSERT_GT(reader, 0);
            ASSERT_TRUE(PumpUntil([&] { return WholeFile(readerOut).find("writer=") != std::string::npos; }, 30000))
                << WholeFile(readerOut);
            const std::string out = WholeFile(readerOut);
            EXPECT_NE(out.find("message: " + Path(course) +
                               "\ncan only be read here. You may only read the course file: it belongs to another "
                               "user.\n"),
                      std::string::npos)
                << out;
            EXPECT_NE(out.find("writer=1 editing=1"), std::string::npos) << out;
        } else {
            int ready[2];
            ASSERT_EQ(::pipe(ready), 0);
            reader = ::fork();
            if (reader == 0) {
                const int fd = ::open(course.c_str(), O_RDONLY | O_CLOEXEC);
                struct flock fl{};
                fl.l_type = F_RDLCK;
                fl.l_whence = SEEK_SET;
                fl.l_start = c.start;
                fl.l_len = c.length;
                const char ok = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &fl) == 0 ? '1' : '0';
                (void)!::write(ready[1], &ok, 1);
                ::pause();
                ::_exit(0);
            }
            ::close(ready[1]);
            char ok = 0;
            ASSERT_EQ(::read(ready[0], &ok, 1), 1);
            ::close(ready[0]);
            ASSERT_EQ(ok, '1');
        }
        EXPECT_EQ(Editor(course), 0u);
        {
            ScopedMode writer(TRUE);
            RunningApp running({course});
            ASSERT_TRUE(running.started);
            ASSERT_TRUE(running.WaitForFirstPage());
            EXPECT_EQ(Said(script), std::vector<std::string>{});
            EXPECT_TRUE(running.doc()->IsEditing());
            // Where the reader's lock stands where an editor locks, the
            // file itself is not locked until the save's new file is.
            EXPECT_EQ(Editor(course), c.crowds ? 0ul : static_cast<unsigned long>(::getpid()));
            // Another editor is kept out as ever.
            const std::string out = SecondRun(course);
            EXPECT_NE(out.find("\nis being edited in another run of the program (process " + std::to_string(::getpid()) +
                               ")."),
                      std::string::npos)
                << out;
            EXPECT_NE(out.find("writer=0 editing=0 page=0\n"), std::string::npos) << out;
            running.doc()->SetModifiedFlag(TRUE);
            EXPECT_TRUE(running.doc()->DoFileSave());
            EXPECT_EQ(Said(script), std::vector<std::string>{});
            EXPECT_EQ(Editor(course), static_cast<unsigned long>(::getpid()));
        }
        ::kill(reader, SIGKILL);
        testsupport::WaitForProgram(reader);
    }
}

// Users and a group made for a test and removed after it (the superuser's
// tools); made() is false where they cannot be made here.
class TestUsers {
public:
    TestUsers()
    {
        if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0 || ::access("/usr/sbin/useradd", X_OK) != 0)
            return;
        const std::string tag = std::to_string(::getpid() % 100000);
        group = "brvg" + tag;
        other = "brvo" + tag;
        a = "brva" + tag;
        b = "brvb" + tag;
        m_made = Run("groupadd " + group) && Run("groupadd " + other) &&
                 Run("useradd -M -N -g " + group + " -s /bin/sh " + a) &&
                 Run("useradd -M -U -G " + group + " -s /bin/sh " + b);
    }
    ~TestUsers()
    {
        for (const std::string& name : {a, b})
            if (!name.empty())
                Run("userdel " + name);
        for (const std::string& name : {group, other})
            if (!name.empty())
                Run("groupdel " + name);
    }
    bool made() const { return m_made; }
    static bool Run(const std::string& command)
    {
        return testsupport::ProgramOutput({"/bin/sh", "-c", command + " >/dev/null 2>&1 && echo done"}) == "done\n";
    }
    static std::string Id(const std::string& what, const std::string& name)
    {
        std::string out = testsupport::ProgramOutput({"id", what, name});
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
    std::string group, other, a, b;

private:
    bool m_made = false;
};

// A course shared by the members of a group, in a folder of theirs: a
// member's save keeps it the group's to write (its group and its
// permissions), so that its owner and the other members go on saving it in
// turn. A save that cannot give the file its group (its saver is no member)
// says, before anything is written, who will no longer be able to write it.
TEST_F(TwoRuns, ACourseSharedByAGroupStaysTheGroupsToWriteWhoeverSavesIt)
{
    TestUsers users;
    if (!users.made())
        GTEST_SKIP() << "users and groups can only be made by the superuser with setpriv and useradd";
    const std::string folder = course.substr(0, course.rfind('/'));
    const std::string root = folder.substr(0, folder.rfind('/'));
    ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
    const uid_t uidA = static_cast<uid_t>(std::stoul(TestUsers::Id("-u", users.a)));
    const uid_t uidB = static_cast<uid_t>(std::stoul(TestUsers::Id("-u", users.b)));
    const gid_t gid = static_cast<gid_t>(std::stoul(TestUsers::Id("-g", users.a)));
    const gid_t gidOther = static_cast<gid_t>(std::stoul(
        testsupport::ProgramOutput({"/bin/sh", "-c", "getent group " + users.other + " | cut -d: -f3"})));
    ASSERT_EQ(::chown(folder.c_str(), uidA, gid), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0775), 0);
    ASSERT_EQ(::chown(course.c_str(), uidA, gid), 0);
    ASSERT_EQ(::chmod(course.c_str(), 0664), 0);
    // Each user's own home, cache and trash.
    auto saveAs = [&](const std::string& who) {
        const std::string home = user.file("home-" + who);
        ::mkdir(home.c_str(), 0700);
        EXPECT_TRUE(TestUsers::Run("chown " + who + " '" + home + "'"));
        ScopedEnv save("BREVAL_PROBE_SAVE", "rename-save");
        ScopedEnv platformName("QT_QPA_PLATFORM", "offscreen");
        ScopedEnv homeEnv("HOME", home);
        ScopedEnv cache("XDG_CACHE_HOME", home + "/cache");
        ScopedEnv data("XDG_DATA_HOME", home + "/data");
        ScopedEnv config("XDG_CONFIG_HOME", home + "/config");
        ScopedEnv runtime("XDG_RUNTIME_DIR", home);
        return testsupport::ProgramOutput({"setpriv", "--reuid=" + who, "--regid=" + TestUsers::Id("-g", who),
                                           "--init-groups", "/bin/sh", "-c", "exec \"$0\" \"$1\" 2>/dev/null",
                                           SHELL_PROBE_PATH, course});
    };
    auto owners = [&](uid_t& uid, gid_t& group) {
        struct stat st{};
        EXPECT_EQ(::stat(course.c_str(), &st), 0);
        uid = st.st_uid;
        group = st.st_gid;
        return st.st_mode & 07777;
    };
    const struct {
        const char* what;
        const std::string& who;
        uid_t owner;
    } turns[] = {
        {"the member", users.b, uidB},
        {"the owner", users.a, uidA},
        {"the member again", users.b, uidB},
    };
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.what);
        const std::string out = saveAs(turn.who);
        EXPECT_NE(out.find("saved=1\n"), std::string::npos) << out;
        EXPECT_EQ(out.find("no longer be able to write"), std::string::npos) << out;
        EXPECT_EQ(out.find("may only read"), std::string::npos) << out;
        uid_t uid = 0;
        gid_t group = 0;
        EXPECT_EQ(owners(uid, group), 0664u);
        EXPECT_EQ(uid, turn.owner);
        EXPECT_EQ(group, gid) << "the course no longer belongs to the group";
        EXPECT_TRUE(HoldsText(course, "Renamed Page")) << out;
    }
    // The course of the member, in a group the member is not in: the save
    // would take it from that group, and says so first (No: nothing is
    // written).
    ASSERT_EQ(::chown(course.c_str(), uidB, gidOther), 0);
    ASSERT_EQ(::chmod(course.c_str(), 0664), 0);
    const std::string before = WholeFile(course);
    const std::string out = saveAs(users.b);
    EXPECT_NE(out.find("message: " + Path(course) + "\nbelongs to the user " + users.b + " and the group " +
                       users.other + ". Saved here, it will belong to you (" + users.b + ") and the group " +
                       users.b + ", and the members of the group " + users.other +
                       " will no longer be able to write it.\nDo you want to save it all the same?\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("saved=0\n"), std::string::npos) << out;
    uid_t uid = 0;
    gid_t group = 0;
    EXPECT_EQ(owners(uid, group), 0664u);
    EXPECT_EQ(group, gidOther);
    EXPECT_TRUE(WholeFile(course) == before);
}

// Two editors a reader's shared lock on every byte lets in, unlocked (as
// two users would be, each with a note of its own): the one that saves
// last is asked before it replaces what the other saved, and the course it
// saved stays unless the author says otherwise.
TEST_F(TwoRuns, TwoEditorsAReadersLockLetsInNeverWriteOverEachOther)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t reader = ::fork();
    if (reader == 0) {
        const int fd = ::open(course.c_str(), O_RDONLY | O_CLOEXEC);
        struct flock fl{};
        fl.l_type = F_RDLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 0;
        fl.l_len = 0;
        const char ok = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &fl) == 0 ? '1' : '0';
        (void)!::write(ready[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    struct EndReader {
        pid_t pid;
        ~EndReader()
        {
            ::kill(pid, SIGKILL);
            testsupport::WaitForProgram(pid);
        }
    } endReader{reader};
    ASSERT_EQ(ok, '1');

    ScopedMode writer(TRUE);
    RunningApp running({course});
    ASSERT_TRUE(running.started);
    ASSERT_TRUE(running.WaitForFirstPage());
    ASSERT_TRUE(running.doc()->IsEditing());
    EXPECT_EQ(Said(script), std::vector<std::string>{});
    running.view()->FindBookById(1)->SetPageName(1, "Hier bearbeitet");
    running.view()->FindBookById(1)->SetModified(TRUE);
    running.doc()->SetModifiedFlag(TRUE);
    // The other editor, with a cache (and a note) of its own, edits and
    // saves meanwhile.
    {
        const std::string cache = user.file("andere-cache");
        ASSERT_EQ(::mkdir(cache.c_str(), 0700), 0);
        ScopedEnv save("BREVAL_PROBE_SAVE", "rename-save");
        ScopedEnv platformName("QT_QPA_PLATFORM", "offscreen");
        ScopedEnv cacheHome("XDG_CACHE_HOME", cache);
        const std::string out = testsupport::ProgramOutput({SHELL_PROBE_PATH, course});
        ASSERT_NE(out.find("saved=1\n"), std::string::npos) << out;
    }
    const std::string theirs = WholeFile(course);
    ASSERT_FALSE(theirs == original);
    script.messageAnswers = {IDCANCEL};
    EXPECT_FALSE(running.doc()->DoFileSave());
    script.messageAnswers.clear();
    EXPECT_EQ(Said(script), std::vector<std::string>{ReplacedQuestion(course)});
    EXPECT_TRUE(WholeFile(course) == theirs) << "the other editor's save was written over";
    EXPECT_TRUE(running.doc()->IsModified());
}

// A note of who edits the course that a run left when it was killed before
// its record listed it (just made, or naming the run), at the start of
// Writer mode or right after a save's rename: the next run takes it over
// and edits the course, unasked.
TEST_F(TwoRuns, ANoteAKilledRunLeftUnlistedIsTakenOver)
{
    // A process number no run has now.
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const struct {
        const char* what;
        std::string text;
        bool afterSave;
    } cases[] = {
        {"made, not named yet, at the start of Writer mode", "", false},
        {"named, not listed, at the start of Writer mode",
         std::to_string(gone) + "\n" + platform::HostName() + "\n", false},
        {"named, not listed, after a save's rename", std::to_string(gone) + "\n" + platform::HostName() + "\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.afterSave) {
            // A save puts a new file in the course's place: the note of the
            // new file is the one left.
            ScopedEnv save("BREVAL_PROBE_SAVE", "rename-save");
            ScopedEnv platformName("QT_QPA_PLATFORM", "offscreen");
            const std::string out = testsupport::ProgramOutput({SHELL_PROBE_PATH, course});
            ASSERT_NE(out.find("saved=1\n"), std::string::npos) << out;
        }
        const std::string note =
            platform::NativePath(CMentoraDoc::LockPathOf(platform::ProgramPath(course)).GetString());
        ASSERT_TRUE(platform::MakeDirectories(note.substr(0, note.rfind('/')), 0700));
        ::unlink(note.c_str());
        const int fd = ::open(note.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, c.text.data(), c.text.size()), static_cast<ssize_t>(c.text.size()));
        ::close(fd);
        const std::string out = SecondRun(course);
        EXPECT_EQ(out.find("message: "), std::string::npos) << out;
        EXPECT_NE(out.find("writer=1 editing=1 page=0\n"), std::string::npos) << out;
    }
}

} // namespace
