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

#include "platform/core/FileSystem.h"
#include "platform/core/OwnerLock.h"
#include "platform/core/Path.h"
#include "tests/support/ChildProcess.h"

#include <algorithm>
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
    ops.rename = [rename](const CString& from, const CString& to) -> BOOL {
        const BOOL bDone = rename(from, to);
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
        running.view()->OnReaderMode();
        ASSERT_FALSE(running.doc()->IsEditing());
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

} // namespace
