#include "platform/core/WriteBeside.h"

#include "platform/core/FileLock.h"

#include <cerrno>
#include <chrono>
#include <dirent.h>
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

namespace {

bool IsUniqueEnding(const std::string& text, size_t at)
{
    if (text.size() < at + 7 || text[at] != '.')
        return false;
    for (size_t i = at + 1; i < at + 7; ++i) {
        const char c = text[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// "<stem>.XXXXXX" or "<stem>.XXXXXX.XXXXXX".
bool IsLeftoverOf(const std::string& name, const std::string& stem)
{
    if (stem.empty() || name.size() <= stem.size() || name.compare(0, stem.size(), stem) != 0)
        return false;
    const size_t at = stem.size();
    if (!IsUniqueEnding(name, at))
        return false;
    if (name.size() == at + 7)
        return true;
    return name.size() == at + 14 && IsUniqueEnding(name, at + 7);
}

bool IsOwn(const struct stat& st, bool folder)
{
    return st.st_uid == ::getuid() && (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode));
}

// The names of a folder's entries (without "." and ".."), read through its
// descriptor; false when it cannot be read.
bool ListFolder(int dirFd, std::vector<std::string>& names)
{
    const int fd = ::dup(dirFd);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return true;
}

// A hold folder that holds only the file it was made for (and the
// leftovers of its copy): its files, or false when anything else is there.
bool EmptyHold(int parentFd, const std::string& name, const std::string& file)
{
    const int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::vector<std::string> inside;
    bool ours = ListFolder(fd, inside);
    for (const std::string& entry : inside) {
        struct stat st{};
        if (!ours || (entry != file && !IsLeftoverOf(entry, file)) ||
            ::fstatat(fd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !IsOwn(st, false))
            ours = false;
    }
    if (ours) {
        for (const std::string& entry : inside)
            ::unlinkat(fd, entry.c_str(), 0);
    }
    ::close(fd);
    return ours && ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0;
}

} // namespace

int RemoveLeftoversBeside(const std::string& nativeFolder, const std::vector<std::string>& stems,
                          const std::vector<LeftoverHold>& holds)
{
    const int dirFd = ::open(nativeFolder.empty() ? "." : nativeFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    // A write under way in another run holds the folder: its files are
    // not leftovers.
    if (::flock(dirFd, LOCK_EX | LOCK_NB) != 0) {
        ::close(dirFd);
        return 0;
    }
    std::vector<std::string> names;
    ListFolder(dirFd, names);
    int removed = 0;
    for (const std::string& name : names) {
        bool file = false;
        for (const std::string& stem : stems)
            file = file || IsLeftoverOf(name, stem);
        const LeftoverHold* hold = nullptr;
        for (const LeftoverHold& h : holds)
            if (!h.prefix.empty() && name.size() == h.prefix.size() + 6 && name.compare(0, h.prefix.size(), h.prefix) == 0 &&
                IsUniqueEnding("." + name.substr(h.prefix.size()), 0))
                hold = &h;
        if (!file && !hold)
            continue;
        struct stat st{};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (file && IsOwn(st, false) && ::unlinkat(dirFd, name.c_str(), 0) == 0)
            ++removed;
        else if (hold && IsOwn(st, true) && EmptyHold(dirFd, name, hold->file))
            ++removed;
    }
    ::close(dirFd); // releases the lock
    return removed;
}

int RemoveEndedWorkFolders(const std::string& nativeRoot, const WorkFolderRule& rule)
{
    const int rootFd = ::open(nativeRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0)
        return 0;
    std::vector<std::string> names;
    ListFolder(rootFd, names);
    int removed = 0;
    for (const std::string& name : names) {
        struct stat st{};
        if (!rule.acceptsName || !rule.acceptsName(name) || ::fstatat(rootFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !IsOwn(st, true))
            continue;
        const int fd = ::openat(rootFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        std::vector<std::string> inside;
        bool ours = ListFolder(fd, inside);
        bool hasLock = false;
        for (const std::string& entry : inside) {
            struct stat est{};
            bool known = false;
            for (const std::string& file : rule.files)
                known = known || entry == file;
            if (!known || entry == rule.keepFile || ::fstatat(fd, entry.c_str(), &est, AT_SYMLINK_NOFOLLOW) != 0 ||
                !IsOwn(est, false))
                ours = false;
            hasLock = hasLock || entry == rule.lockFile;
        }
        // The lock stays taken while the folder goes: a run that looks at
        // it meanwhile sees it held.
        const int lockFd = ours && hasLock ? ::openat(fd, rule.lockFile.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC) : -1;
        if (lockFd >= 0 && LockFileRange(lockFd, 0, 1)) {
            for (const std::string& entry : inside)
                ::unlinkat(fd, entry.c_str(), 0);
            if (::unlinkat(rootFd, name.c_str(), AT_REMOVEDIR) == 0)
                ++removed;
        }
        if (lockFd >= 0)
            ::close(lockFd);
        ::close(fd);
    }
    ::close(rootFd);
    return removed;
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
