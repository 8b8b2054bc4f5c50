// The lock file that names the run holding it: a second open is refused
// even in the same process, the lock ends with its holder's process, and a
// link in its place is never used.
#include "platform/core/OwnerLock.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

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
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        platform::COwnerLock theirs;
        const char c = theirs.Take(path) ? '1' : '0';
        (void)!::write(ready[1], &c, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(c, '1');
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

} // namespace
