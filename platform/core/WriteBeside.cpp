#include "platform/core/WriteBeside.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

CFolderWriteLock::CFolderWriteLock(const std::string& nativeFolder, int waitMs)
{
    m_fd = ::open(nativeFolder.empty() ? "." : nativeFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    if (waitMs < 0) {
        while (::flock(m_fd, LOCK_SH) != 0 && errno == EINTR) {
        }
        return;
    }
    // Waits out a cleaner's short exclusive hold, and no longer than asked.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (::flock(m_fd, LOCK_SH | LOCK_NB) == 0)
            return;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return; // cannot be locked at all: written all the same
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        ::usleep(20000);
    }
    ::close(m_fd);
    m_fd = -1;
    m_bBusy = true;
}

CFolderWriteLock::~CFolderWriteLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

int PermissionsOf(const std::string& nativePath)
{
    struct stat st{};
    if (::lstat(nativePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<int>(st.st_mode & 07777);
}

int TakeModeOf(const std::string& model, const std::string& file)
{
    struct stat st{};
    if (::lstat(model.c_str(), &st) != 0)
        return errno;
    if (!S_ISREG(st.st_mode))
        return EINVAL;
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int err = ::fchmod(fd, st.st_mode & 07777) == 0 ? 0 : errno;
    ::close(fd);
    return err;
}

} // namespace platform
