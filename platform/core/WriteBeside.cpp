/*
 * Guards folders while files are written in them, and carries owner, group and permission bits
 * over from a replaced file to its successor. CFolderWriteLock holds a shared flock on the folder
 * for its lifetime. TakeModeOf changes a real file, while NewFileOwnersIn and OwnersKept work out
 * beforehand what such a file will end up with. The remaining functions look up users and groups
 * in the system's databases.
 */
#include "platform/core/WriteBeside.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace platform {

CFolderWriteLock::CFolderWriteLock(const std::string& nativeFolder, int waitMs)
{
    m_fd = ::open(nativeFolder.empty() ? "." : nativeFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened leaves the object without a lock but not Busy, so the caller
    // goes on.
    if (m_fd < 0)
        return;
    if (waitMs < 0) {
        // Tries again only when a signal interrupts the wait; any other failure means going on
        // without a lock.
        while (::flock(m_fd, LOCK_SH) != 0 && errno == EINTR) {
        }
        return;
    }
    // Waits out a cleaner's short exclusive hold, and no longer than asked.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    // The lock is tried before the clock is read, so waitMs 0 still gets one attempt. With waitMs
    // 50 the tries come at about 0, 20, 40 and 60 ms, and then the folder is Busy.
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
    // Keeps the destructor from closing the descriptor a second time.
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
    // lstat looks at the link itself, so a link to a regular file also gives -1.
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
    // O_NOFOLLOW makes the open fail on a link. All later steps use this descriptor, so they act
    // on one file even if the path is changed meanwhile.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // The owner and the group first: a change of owner clears the
    // set-id bits, which the permission bits then give back.
    struct stat own{};
    if (::fstat(fd, &own) == 0 && (own.st_uid != st.st_uid || own.st_gid != st.st_gid)) {
        // An ordinary user may not give the file away, which fails the whole call; the group is
        // then tried alone, with -1 leaving the owner as it is. Failure here is not reported.
        if (::fchown(fd, st.st_uid, st.st_gid) != 0 && own.st_gid != st.st_gid)
            (void)::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    }
    // errno is saved before close can change it.
    const int err = ::fchmod(fd, st.st_mode & 07777) == 0 ? 0 : errno;
    ::close(fd);
    return err;
}

bool OwnersOf(const std::string& nativePath, FileOwners& owners)
{
    struct stat st{};
    // Follows links, unlike PermissionsOf. On failure owners is left untouched.
    if (nativePath.empty() || ::stat(nativePath.c_str(), &st) != 0)
        return false;
    owners.user = st.st_uid;
    owners.group = st.st_gid;
    owners.mode = st.st_mode & 07777;
    return true;
}

// The mode stays 0 in the result; OwnersKept fills it in.
FileOwners NewFileOwnersIn(const std::string& nativeFolder)
{
    FileOwners owners;
    owners.user = ::geteuid();
    owners.group = ::getegid();
    struct stat st{};
    if (::stat(nativeFolder.empty() ? "." : nativeFolder.c_str(), &st) == 0 && (st.st_mode & S_ISGID))
        owners.group = st.st_gid;
    return owners;
}

namespace {

// Whether this run may give a file of its own the group.
bool MayGiveGroup(unsigned group)
{
    // The effective group is tested apart because getgroups need not list it.
    if (::geteuid() == 0 || ::getegid() == group)
        return true;
    // A size of 0 asks only for the number of groups.
    const int n = ::getgroups(0, nullptr);
    if (n <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(n));
    const int got = ::getgroups(n, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[static_cast<size_t>(i)] == group)
            return true;
    return false;
}

} // namespace

// Must follow the same rules as TakeModeOf. For example, user 1000 in group 50 replacing a file of
// user 0 and group 50 keeps group 50, but the new file belongs to user 1000.
FileOwners OwnersKept(const FileOwners& old, const std::string& nativeFolder)
{
    FileOwners kept = NewFileOwnersIn(nativeFolder);
    kept.mode = old.mode;
    if (::geteuid() == 0)
        kept.user = old.user;
    if (MayGiveGroup(old.group))
        kept.group = old.group;
    return kept;
}

bool UserInGroup(unsigned user, unsigned group)
{
    struct passwd pw{};
    struct passwd* found = nullptr;
    std::vector<char> buf(16384);
    // An unknown user is no error to getpwuid_r: it returns 0 and leaves found null.
    if (::getpwuid_r(user, &pw, buf.data(), buf.size(), &found) != 0 || !found)
        return false;
    if (pw.pw_gid == group)
        return true;
    int n = 64;
    std::vector<gid_t> groups(static_cast<size_t>(n));
    // When 64 places are too few, the call fails and sets n to the number needed, say 70, for the
    // second try. On success n is the number found.
    if (::getgrouplist(pw.pw_name, pw.pw_gid, groups.data(), &n) < 0) {
        groups.resize(static_cast<size_t>(n));
        if (::getgrouplist(pw.pw_name, pw.pw_gid, groups.data(), &n) < 0)
            return false;
    }
    for (int i = 0; i < n; ++i)
        if (groups[static_cast<size_t>(i)] == group)
            return true;
    return false;
}

std::string UserName(unsigned user)
{
    struct passwd pw{};
    struct passwd* found = nullptr;
    std::vector<char> buf(16384);
    // pw_name points into buf, so it is copied into the returned string before buf goes.
    if (::getpwuid_r(user, &pw, buf.data(), buf.size(), &found) == 0 && found && pw.pw_name)
        return pw.pw_name;
    return std::to_string(user);
}

std::string GroupName(unsigned group)
{
    struct group gr{};
    struct group* found = nullptr;
    // Larger than for a user, since a group's entry also holds the names of its members. If it
    // still does not fit, the number is returned.
    std::vector<char> buf(65536);
    if (::getgrgid_r(group, &gr, buf.data(), buf.size(), &found) == 0 && found && gr.gr_name)
        return gr.gr_name;
    return std::to_string(group);
}

} // namespace platform
