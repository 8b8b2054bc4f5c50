// The lock file that names the run holding it: a second open is refused
// even in the same process, the lock ends with its holder's process, and a
// link in its place is never used. The lock on a file itself: met by every
// name, mount and user that reaches the file, kept while a new file takes
// its name, let go with its process.
#include "platform/core/FileLock.h"
#include "platform/core/OwnerLock.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A process that takes a lock and keeps it until it is killed (take()
// takes it into something that lives as long as the process): its number
// once it holds the lock, else -1.
pid_t HolderProcess(const std::function<bool()>& take)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        const char c = take() ? '1' : '0';
        (void)!::write(ready[1], &c, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char c = 0;
    const bool held = ::read(ready[0], &c, 1) == 1 && c == '1';
    ::close(ready[0]);
    if (!held) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return -1;
    }
    return child;
}

TEST(OwnerLock, NamesItsHolderAndEndsWithItsProcess)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("course.lock");
    platform::COwnerLock lock;
    ASSERT_TRUE(lock.Take(path));
    platform::LockOwner owner;
    EXPECT_TRUE(platform::COwnerLock::HeldBy(path, &owner));
    EXPECT_TRUE(owner.held);
    EXPECT_EQ(owner.pid, static_cast<unsigned long>(::getpid()));
    EXPECT_EQ(owner.host, platform::HostName());
    platform::COwnerLock second;
    EXPECT_FALSE(second.Take(path, &owner));
    EXPECT_TRUE(owner.held);
    EXPECT_EQ(owner.pid, static_cast<unsigned long>(::getpid()));
    lock.Release();
    EXPECT_FALSE(platform::COwnerLock::HeldBy(path));
    struct stat st{};
    EXPECT_NE(::lstat(path.c_str(), &st), 0) << "the lock file stayed";

    // Held by a process that is then killed: the file stays, the lock goes,
    // and the next one takes it over.
    const pid_t child = HolderProcess([&] {
        static platform::COwnerLock theirs;
        return theirs.Take(path);
    });
    ASSERT_GT(child, 0);
    EXPECT_TRUE(platform::COwnerLock::HeldBy(path, &owner));
    EXPECT_EQ(owner.pid, static_cast<unsigned long>(child));
    EXPECT_FALSE(second.Take(path, &owner));
    EXPECT_EQ(owner.pid, static_cast<unsigned long>(child));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_FALSE(platform::COwnerLock::HeldBy(path));
    EXPECT_TRUE(second.Take(path));
    second.Release();

    // A link where the lock file goes is neither followed nor used.
    const std::string target = dir.file("elsewhere");
    std::ofstream(target) << "a person's";
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
    EXPECT_FALSE(second.Take(path, &owner));
    EXPECT_FALSE(owner.held);
    std::string kept;
    std::getline(std::ifstream(target), kept);
    EXPECT_EQ(kept, "a person's");
    EXPECT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

using Outcome = platform::CFileHold::Outcome;

// What a lock asked for in a process of its own gets: the child's set-up
// (a mount, another user) runs first; 77 when that is not allowed here.
int OutcomeInChild(const std::function<bool()>& setUp, const std::string& path)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (!setUp())
            ::_exit(77);
        platform::CFileHold hold;
        ::_exit(static_cast<int>(hold.Take(path)));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class FileHold : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A shared folder: another user reads the course in it.
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        folder = dir.file("\xC3\x9C" "bungen");
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        course = folder + "/K\xC3\xBCrs.QXC";
        std::ofstream(course) << "a course";
        ASSERT_EQ(::chmod(course.c_str(), 0644), 0);
    }
    testsupport::TempDir dir;
    std::string folder, course;
};

TEST_F(FileHold, EveryWayToTheFileMeetsTheLock)
{
    platform::CFileHold hold;
    ASSERT_EQ(hold.Take(course), Outcome::Taken);
    platform::FileIdentity id;
    ASSERT_TRUE(platform::IdentityOf(course, id));
    EXPECT_EQ(hold.Identity(), id);

    ASSERT_EQ(::mkdir(dir.file("andere").c_str(), 0755), 0);
    ASSERT_EQ(::link(course.c_str(), dir.file("andere/Hart.QXC").c_str()), 0);
    ASSERT_EQ(::symlink(course.c_str(), dir.file("Verweis.QXC").c_str()), 0);
    ASSERT_EQ(::mkdir(dir.file("mnt").c_str(), 0755), 0);
    const std::string mnt = dir.file("mnt");
    const std::string src = folder;
    const struct {
        const char* what;
        std::string path;
        std::function<bool()> setUp; // in a process of its own when given
    } cases[] = {
        {"the same path", course, nullptr},
        {"a hard link in another folder", dir.file("andere/Hart.QXC"), nullptr},
        {"a symbolic link", dir.file("Verweis.QXC"), nullptr},
        {"\"..\"", dir.file("andere/../\xC3\x9C" "bungen/K\xC3\xBCrs.QXC"), nullptr},
        {"another process", course, [] { return true; }},
        {"a bind mount of its folder",
         mnt + "/K\xC3\xBCrs.QXC",
         [&] {
             return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                    ::mount(src.c_str(), mnt.c_str(), nullptr, MS_BIND, nullptr) == 0;
         }},
        {"another user, who may only read it",
         course,
         [] { return ::getuid() == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.setUp) {
            platform::CFileHold second;
            EXPECT_EQ(second.Take(c.path), Outcome::Held);
            EXPECT_FALSE(second.Held());
            EXPECT_EQ(platform::CFileHold::Probe(c.path), Outcome::Held);
            continue;
        }
        const int got = OutcomeInChild(c.setUp, c.path);
        if (got == 77) {
            std::printf("[ SKIPPED  ] %s: not allowed here\n", c.what);
            continue;
        }
        EXPECT_EQ(got, static_cast<int>(Outcome::Held));
    }

    // Let go: every one of them takes it, but the user who may only read
    // it, who holds nothing (and is told so).
    hold.Release();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.setUp) {
            const int got = OutcomeInChild(c.setUp, c.path);
            if (got != 77) {
                EXPECT_EQ(got, static_cast<int>(std::string(c.what).find("only read") != std::string::npos
                                                     ? Outcome::ReadOnly
                                                     : Outcome::Taken));
            }
            continue;
        }
        platform::CFileHold second;
        EXPECT_EQ(second.Take(c.path), Outcome::Taken);
    }
}

TEST_F(FileHold, ItEndsWithItsProcessAndLeavesReadersAlone)
{
    const pid_t child = HolderProcess([&] {
        static platform::CFileHold theirs;
        return theirs.Take(course) == Outcome::Taken;
    });
    ASSERT_GT(child, 0);
    EXPECT_EQ(platform::CFileHold::Probe(course), Outcome::Held);
    // A reader's locks on the file's bytes do not meet it.
    const int reader = ::open(course.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(platform::LockFileRange(reader, 0, 0xFFFFFFFFull, 0, true));
    ::close(reader);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(platform::CFileHold::Probe(course), Outcome::Taken);
    platform::CFileHold mine;
    EXPECT_EQ(mine.Take(course), Outcome::Taken);
}

// Whoever may only read the course holds nothing that keeps its owner out
// for as long as it runs: another user who may only read it (the program
// takes no lock then), and any program that holds a shared lock where the
// program's lock is (a reader of another kind). The owner's run keeps every
// other editor out all the same, and a reader's look for an editor finds it.
TEST_F(FileHold, WhoMayOnlyReadTheCourseNeverKeepsItsOwnerOut)
{
    const struct {
        const char* what;
        std::function<bool()> take; // in a process that lives on
    } readers[] = {
        {"another user, who may only read it",
         [&] {
             if (::getuid() != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                 return false;
             static platform::CFileHold theirs;
             return theirs.Take(course) == Outcome::ReadOnly && !theirs.Held() &&
                    platform::CFileHold::Probe(course) == Outcome::Taken;
         }},
        {"a program holding a shared lock on the lock's byte",
         [&] {
             const int fd = ::open(course.c_str(), O_RDONLY | O_CLOEXEC);
             struct flock fl{};
             fl.l_type = F_RDLCK;
             fl.l_whence = SEEK_SET;
             fl.l_start = off_t(1) << 62;
             fl.l_len = 1;
             return fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
         }},
    };
    for (const auto& r : readers) {
        SCOPED_TRACE(r.what);
        const pid_t reader = HolderProcess(r.take);
        if (reader < 0 && ::getuid() != 0) {
            std::printf("[ SKIPPED  ] %s: not allowed here\n", r.what);
            continue;
        }
        ASSERT_GT(reader, 0);
        // Nobody edits it: the reader is no editor.
        EXPECT_EQ(platform::CFileHold::Probe(course), Outcome::Taken);
        platform::CFileHold owner;
        EXPECT_EQ(owner.Take(course), Outcome::Taken);
        EXPECT_TRUE(owner.Held());
        EXPECT_EQ(platform::CFileHold::Probe(course), Outcome::Held);
        platform::CFileHold second;
        EXPECT_EQ(second.Take(course), Outcome::Held);
        owner.Release();
        EXPECT_EQ(second.Take(course), Outcome::Taken);
        second.Release();
        ::kill(reader, SIGKILL);
        ::waitpid(reader, nullptr, 0);
    }
}

// A shared lock, on any byte the lock uses or on all of them, is a reader:
// nobody is found editing, and the owner is never told the file is held. A
// shared lock where an editor locks keeps the editor from locking the file
// itself (Crowded); the new file a save puts in its place is locked as
// ever, and keeps every other editor out from then on.
TEST_F(FileHold, AReadersSharedLockOnAnyByteKeepsNoEditorOut)
{
    const off_t hold = off_t(1) << 62;
    const struct {
        const char* what;
        off_t start, length; // length 0: to the end of any file
        bool crowds;         // stands where an editor locks
    } ranges[] = {
        {"the byte 2^62", hold, 1, false},
        {"the byte 2^62+1", hold + 1, 1, true},
        {"both bytes", hold, 2, true},
        {"every byte from 2^62+1 on", hold + 1, 0, true},
        {"every byte of the file", 0, 0, true},
    };
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.what);
        std::ofstream(course, std::ios::trunc) << "a course";
        const pid_t reader = HolderProcess([&] {
            const int fd = ::open(course.c_str(), O_RDONLY | O_CLOEXEC);
            struct flock fl{};
            fl.l_type = F_RDLCK;
            fl.l_whence = SEEK_SET;
            fl.l_start = r.start;
            fl.l_len = r.length;
            return fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
        });
        ASSERT_GT(reader, 0);
        EXPECT_EQ(platform::CFileHold::Probe(course), Outcome::Taken);
        platform::CFileHold owner;
        EXPECT_EQ(owner.Take(course), r.crowds ? Outcome::Crowded : Outcome::Taken);
        if (r.crowds) {
            EXPECT_FALSE(owner.Held());
            // A save's new file is nobody else's: it is locked as it takes
            // the name, and then keeps the next editor out.
            const std::string saved = folder + "/K\xC3\xBCrs.QXC.TMP.abcdef";
            std::ofstream(saved) << "the course saved";
            EXPECT_EQ(owner.TakeReplacement(saved), Outcome::Taken);
            ASSERT_EQ(::rename(saved.c_str(), course.c_str()), 0);
            owner.Replaced(true);
        }
        EXPECT_TRUE(owner.Held());
        EXPECT_EQ(platform::CFileHold::Probe(course), Outcome::Held);
        platform::CFileHold second;
        EXPECT_EQ(second.Take(course), Outcome::Held);
        owner.Release();
        ::kill(reader, SIGKILL);
        ::waitpid(reader, nullptr, 0);
    }
}

// A lock file left by a holder killed before anything else listed it is
// told apart from one that is not such a file.
TEST(OwnerLock, ALockFileLeftByAKilledHolderIsToldApart)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("note.lock");
    auto make = [&](const std::string& text, mode_t mode) {
        ::unlink(path.c_str());
        std::ofstream(path) << text;
        ::chmod(path.c_str(), mode);
    };
    const std::string host = platform::HostName();
    const struct {
        const char* what;
        std::string text;
        mode_t mode;
        bool left;
    } cases[] = {
        {"made, killed before it named its holder", "", 0600, true},
        {"named its holder, here", "4242\n" + host + "\n", 0600, true},
        {"names a holder on another machine", "4242\nanderswo\n", 0600, false},
        {"written by hand", "meine Notiz\n", 0600, false},
        {"more than a holder writes", "4242\n" + host + "\nund mehr\n", 0600, false},
        {"readable by others", "4242\n" + host + "\n", 0644, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        make(c.text, c.mode);
        EXPECT_EQ(platform::COwnerLock::LeftByEndedHolder(path), c.left);
    }
    // Held by a living holder: not left.
    make("", 0600);
    platform::COwnerLock holder;
    ASSERT_TRUE(holder.Take(path));
    EXPECT_FALSE(platform::COwnerLock::LeftByEndedHolder(path));
    holder.Release();
    // A link to such a file is no lock file.
    make("", 0600);
    ASSERT_EQ(::symlink(path.c_str(), dir.file("link.lock").c_str()), 0);
    EXPECT_FALSE(platform::COwnerLock::LeftByEndedHolder(dir.file("link.lock")));
}

// A new file takes the course's name: it is locked before it has the name,
// so that whoever reaches the name meets the lock; a rename that fails
// leaves the old lock as it was and the new file unlocked.
TEST_F(FileHold, ANewFileInTheCoursesPlaceIsLockedBeforeItHasTheName)
{
    platform::CFileHold hold;
    ASSERT_EQ(hold.Take(course), Outcome::Taken);
    const std::string fresh = folder + "/K\xC3\xBCrs.TMP.aB3dE9";
    std::ofstream(fresh) << "the new course";

    // The rename fails: the new file is no one's.
    ASSERT_EQ(hold.TakeReplacement(fresh), Outcome::Taken);
    hold.Replaced(false);
    EXPECT_EQ(platform::CFileHold::Probe(fresh), Outcome::Taken);
    EXPECT_EQ(platform::CFileHold::Probe(course), Outcome::Held);

    platform::FileIdentity freshId;
    ASSERT_TRUE(platform::IdentityOf(fresh, freshId));
    ASSERT_EQ(hold.TakeReplacement(fresh), Outcome::Taken);
    ASSERT_EQ(::rename(fresh.c_str(), course.c_str()), 0);
    // Between the rename and the end of the change the name is held.
    EXPECT_EQ(platform::CFileHold::Probe(course), Outcome::Held);
    hold.Replaced(true);
    EXPECT_EQ(platform::CFileHold::Probe(course), Outcome::Held);
    EXPECT_EQ(hold.Identity(), freshId);
    platform::CFileHold second;
    EXPECT_EQ(second.Take(course), Outcome::Held);
    hold.Release();
    EXPECT_EQ(second.Take(course), Outcome::Taken);
}

platform::CFileHold::RefusalHook g_previous = nullptr;

// A disk that keeps no locks says so, and nothing is held.
TEST_F(FileHold, ADiskWithoutLocksIsToldApart)
{
    for (const int err : {ENOLCK, EOPNOTSUPP}) {
        static int s_err;
        s_err = err;
        g_previous = platform::CFileHold::SetRefusalHook([](const std::string&) { return s_err; });
        platform::CFileHold hold;
        EXPECT_EQ(hold.Take(course), Outcome::Refused);
        EXPECT_EQ(hold.error(), err);
        EXPECT_FALSE(hold.Held());
        EXPECT_EQ(platform::CFileHold::Probe(course), Outcome::Refused);
        platform::CFileHold::SetRefusalHook(g_previous);
    }
    // Nothing there, or no plain file: nothing to lock.
    platform::CFileHold hold;
    EXPECT_EQ(hold.Take(dir.file("missing.QXC")), Outcome::Failed);
    EXPECT_EQ(hold.Take(folder), Outcome::Failed);
}

} // namespace
