/*
 * Checks byte range locks between processes and between separate opens of one file. The fixture
 * keeps one descriptor open as the holder, and the tests open the same path again to act as a
 * rival. A rival in another process runs in a forked child, which reports its findings through its
 * exit code.
 */
#include "platform/core/FileLock.h"
#include "platform/core/SyncObject.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs fn in a child process; its result is the child's exit code.
int InChild(const std::function<int()>& fn)
{
    // The child leaves through _exit, so it neither returns into the test runner nor runs the exit
    // handlers copied from the parent.
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(fn());
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that did not exit normally gives 100, which differs from the codes the tests return.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

class FileLocks : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.file("mmcache.idx");
        fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
    }
    void TearDown() override { ::close(fd); }
    int OpenAgain() const { return ::open(path.c_str(), O_RDWR); }

    testsupport::TempDir dir;
    std::string path;
    int fd = -1;
};

TEST_F(FileLocks, AWholeFileLockHoldsAgainstAnotherProcess)
{
    // The offset and the length are each passed as a low and a high half, so this locks 0xFFFFFFFF
    // bytes from offset 0. Byte 100 lies inside; offset 0x100000000 lies beyond the end.
    ASSERT_TRUE(LockFile(fd, 0, 0, 0xFFFFFFFF, 0));
    EXPECT_EQ(InChild([&] {
                  // A descriptor inherited through fork shares the parent's open file, so the
                  // child opens the path anew to count as another holder.
                  const int other = OpenAgain();
                  if (platform::LockFileRange(other, 0, 0xFFFFFFFFull, 0))
                      return 1;
                  if (GetLastError() != static_cast<DWORD>(platform::oserr::ERROR_LOCK_VIOLATION))
                      return 2;
                  // A bounded wait gives up as well.
                  if (platform::LockFileRange(other, 100, 1, 20))
                      return 3;
                  // A range that does not overlap is free.
                  return platform::LockFileRange(other, 0x100000000ull, 10, 0) ? 0 : 4;
              }),
              0);
    ASSERT_TRUE(UnlockFile(fd, 0, 0, 0xFFFFFFFF, 0));
    EXPECT_EQ(InChild([&] { return platform::LockFileRange(OpenAgain(), 0, 0xFFFFFFFFull, 0) ? 0 : 1; }), 0);
}

TEST_F(FileLocks, ASecondOpenInTheSameProcessIsRefusedToo)
{
    ASSERT_TRUE(platform::LockFileRange(fd, 0, 16));
    const int other = OpenAgain();
    // Bytes 8 to 23 overlap the held bytes 0 to 15.
    EXPECT_FALSE(platform::LockFileRange(other, 8, 16));
    // Closing the holder's file releases its locks.
    ::close(fd);
    // The fixture closes fd at the end, so it needs a valid descriptor again.
    fd = OpenAgain();
    EXPECT_TRUE(platform::LockFileRange(other, 8, 16));
    ::close(other);
}

TEST_F(FileLocks, SharedLocksAdmitEachOtherButNotWriters)
{
    ASSERT_TRUE(platform::LockFileRange(fd, 0, 10, 0, true));
    const int other = OpenAgain();
    EXPECT_TRUE(platform::LockFileRange(other, 0, 10, 0, true));
    const int third = OpenAgain();
    // The existing locks are shared, yet an exclusive request for the single byte 5 inside them is
    // refused.
    EXPECT_FALSE(platform::LockFileRange(third, 5, 1, 0, false));
    ::close(other);
    ::close(third);
}

TEST_F(FileLocks, AnInfiniteWaitGetsTheLockWhenItIsReleased)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_TRUE(platform::LockFileRange(fd, 0, 1));
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int other = OpenAgain();
        char c = 'r';
        if (::write(ready[1], &c, 1) != 1)
            ::_exit(2);
        ::_exit(platform::LockFileRange(other, 0, 1, INFINITE) ? 0 : 1);
    }
    char c;
    // The read blocks until the child is about to ask for the lock, so the parent does not release
    // it before the child has started.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_TRUE(platform::UnlockFileRange(fd, 0, 1));
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(FileLocks, BadArguments)
{
    EXPECT_FALSE(platform::LockFileRange(fd, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(platform::LockFileRange(-1, 0, 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // The offset is the largest 64-bit value, so adding the length of 2 would overflow.
    EXPECT_FALSE(platform::LockFileRange(fd, ~0ull, 2));
}

} // namespace
