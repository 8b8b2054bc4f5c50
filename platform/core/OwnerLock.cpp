#include "platform/core/OwnerLock.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The whole file, one byte: the lock does not depend on what it holds.
struct flock Range(short type)
{
    struct flock fl{};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    fl.l_pid = 0; // required by open-file-description locks
    return fl;
}

// A plain file of this user, reached by no link.
bool UsableFile(int fd)
{
    struct stat st{};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid();
}

// Whether the open file is still the one the path names (a holder that let
// go removed it).
bool StillNamed(int fd, const std::string& path)
{
    struct stat open{}, named{};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// The holder as its file names it: "<pid>\n<host>\n".
LockOwner ReadOwner(int fd)
{
    LockOwner owner;
    char buf[512];
    ssize_t n;
    do
        n = ::pread(fd, buf, sizeof buf - 1, 0);
    while (n < 0 && errno == EINTR);
    if (n <= 0)
        return owner;
    buf[n] = '\0';
    char* end = nullptr;
    const unsigned long pid = std::strtoul(buf, &end, 10);
    if (end == buf || *end != '\n')
        return owner;
    owner.pid = pid;
    const char* host = end + 1;
    const char* line = host;
    while (*line && *line != '\n')
        ++line;
    if (*line == '\n')
        owner.host.assign(host, static_cast<size_t>(line - host));
    return owner;
}

bool WriteOwner(int fd)
{
    const std::string text = std::to_string(static_cast<unsigned long>(::getpid())) + "\n" + HostName() + "\n";
    if (::ftruncate(fd, 0) != 0)
        return false;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::string HostName()
{
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return std::string();
    return name;
}

COwnerLock::~COwnerLock()
{
    Release();
}

bool COwnerLock::Take(const std::string& path, LockOwner* owner)
{
    Release();
    if (owner)
        *owner = LockOwner();
    if (path.empty())
        return false;
    // A holder that lets go removes the file: one opened just before that
    // is no longer the file of the name, and the name is tried again.
    for (int nTry = 0; nTry < 20; ++nTry) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        if (!UsableFile(fd)) {
            ::close(fd);
            return false;
        }
        struct flock fl = Range(F_WRLCK);
        if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
            const int err = errno;
            if ((err == EAGAIN || err == EACCES) && owner) {
                *owner = ReadOwner(fd);
                owner->held = true;
            }
            ::close(fd);
            if (err == EINTR)
                continue;
            return false;
        }
        if (!StillNamed(fd, path)) {
            ::close(fd);
            continue;
        }
        if (!WriteOwner(fd)) {
            // Held but not naming its holder (a full disk): let go as a
            // holder does, so that no nameless lock file is left behind.
            ::unlink(path.c_str());
            ::close(fd);
            return false;
        }
        m_fd = fd;
        m_path = path;
        return true;
    }
    return false;
}

void COwnerLock::Release()
{
    if (m_fd < 0)
        return;
    if (StillNamed(m_fd, m_path))
        ::unlink(m_path.c_str());
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

bool COwnerLock::HeldBy(const std::string& path, LockOwner* owner)
{
    if (owner)
        *owner = LockOwner();
    // A fifo planted under the name must not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock fl = Range(F_WRLCK);
    const bool held = UsableFile(fd) && ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    if (held && owner) {
        *owner = ReadOwner(fd);
        owner->held = true;
    }
    ::close(fd);
    return held;
}

bool COwnerLock::LeftByEndedHolder(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool left = false;
    struct stat st{};
    struct flock fl = Range(F_WRLCK);
    if (UsableFile(fd) && ::fstat(fd, &st) == 0 && (st.st_mode & 077) == 0 && st.st_nlink == 1 &&
        st.st_size < 512 && ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type == F_UNLCK) {
        if (st.st_size == 0) {
            left = true; // made, and killed before it named its holder
        } else {
            const LockOwner owner = ReadOwner(fd);
            const std::string text =
                std::to_string(owner.pid) + "\n" + owner.host + "\n";
            char buf[512];
            ssize_t n;
            do
                n = ::pread(fd, buf, sizeof buf, 0);
            while (n < 0 && errno == EINTR);
            left = owner.pid != 0 && !owner.host.empty() && owner.host == HostName() && n == st.st_size &&
                   std::string(buf, static_cast<size_t>(n)) == text;
        }
    }
    ::close(fd);
    return left;
}

namespace {

// Far past the data of any file the program reads or writes: the byte-range
// locks readers take on what they read never reach it.
constexpr off_t kHoldByte = off_t(1) << 62;
// The byte only a run that may write the file locks (exclusive): the one
// that keeps other editors out. The byte before it is locked too where it
// can be, for runs that know only that one; a shared lock another program
// holds there (a reader) keeps no editor out.
constexpr off_t kEditByte = kHoldByte + 1;

// How often, and how far apart, a lock that readers' shared locks stand in
// the way of is tried before the file is edited without it.
constexpr int kCrowdedTries = 4;
constexpr useconds_t kCrowdedWaitUs = 25000;

std::atomic<CFileHold::RefusalHook> g_refusal{nullptr};

struct flock HoldRange(short type, off_t start = kHoldByte, off_t length = 1)
{
    struct flock fl{};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    fl.l_pid = 0;
    return fl;
}

// Whether an editor (an exclusive lock on either byte) holds the open
// file; a shared lock does not meet the shared question. Asking holds
// nothing.
bool EditorHolds(int fd, int& error)
{
    struct flock probe = HoldRange(F_RDLCK, kHoldByte, 2);
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0) {
        error = errno;
        return false;
    }
    error = 0;
    return probe.l_type != F_UNLCK;
}

FileIdentity IdentityOfStat(const struct stat& st)
{
    FileIdentity id;
    id.device = static_cast<unsigned long long>(st.st_dev);
    id.inode = static_cast<unsigned long long>(st.st_ino);
    return id;
}

// Errors by which a file system (or a kernel without these locks) says
// that it keeps no locks.
bool IsRefusal(int err)
{
    return err == ENOLCK || err == EOPNOTSUPP || err == ENOTSUP || err == ENOSYS || err == EINVAL;
}

// Opens the plain file the path reaches and, when it may be written here,
// locks it (exclusive); a file only readable here is not locked at all.
// fd receives the open file when the lock was taken.
CFileHold::Outcome LockFileAt(const std::string& path, int& fd, FileIdentity& id, int& error)
{
    fd = -1;
    error = 0;
    for (int nTry = 0; nTry < 20; ++nTry) {
        bool writable = true;
        // A fifo planted under the name must not wait for a writer.
        int f = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (f < 0 && (errno == EACCES || errno == EROFS || errno == ETXTBSY || errno == EPERM)) {
            writable = false;
            f = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        }
        if (f < 0) {
            error = errno;
            return CFileHold::Outcome::Failed;
        }
        struct stat open{};
        if (::fstat(f, &open) != 0 || !S_ISREG(open.st_mode)) {
            ::close(f);
            return CFileHold::Outcome::Failed;
        }
        if (const CFileHold::RefusalHook hook = g_refusal.load()) {
            if (const int err = hook(path)) {
                ::close(f);
                error = err;
                return CFileHold::Outcome::Refused;
            }
        }
        // A run that may not write the file keeps nobody out: it takes no
        // lock, and only says whether an editor holds it.
        if (!writable) {
            int err = 0;
            const bool bHeld = EditorHolds(f, err);
            ::close(f);
            if (err != 0) {
                error = err;
                return IsRefusal(err) ? CFileHold::Outcome::Refused : CFileHold::Outcome::Failed;
            }
            return bHeld ? CFileHold::Outcome::Held : CFileHold::Outcome::ReadOnly;
        }
        struct flock fl = HoldRange(F_WRLCK, kEditByte);
        if (::fcntl(f, F_OFD_SETLK, &fl) != 0) {
            const int err = errno;
            if (err == EINTR) {
                ::close(f);
                continue;
            }
            if (err == EAGAIN || err == EACCES) {
                // Only an editor's (exclusive) lock keeps an editor out. A
                // reader's shared lock on the byte stops this run from
                // locking it, nothing more: the file is edited without a
                // lock, and the lock is tried again when a save replaces
                // the file (the new file is nobody else's to lock) while
                // the save's check of the file it opened keeps two such
                // editors apart.
                int why = 0;
                const bool bEditor = EditorHolds(f, why) || why != 0;
                ::close(f);
                if (bEditor)
                    return CFileHold::Outcome::Held;
                if (nTry < kCrowdedTries) {
                    // A reader that reads for a moment is waited out.
                    ::usleep(kCrowdedWaitUs);
                    continue;
                }
                return CFileHold::Outcome::Crowded;
            }
            ::close(f);
            error = err;
            return IsRefusal(err) ? CFileHold::Outcome::Refused : CFileHold::Outcome::Failed;
        }
        // The byte runs that know only it lock: an exclusive lock there is
        // such a run editing; a shared one is a reader, who keeps no editor
        // out (the edit byte alone keeps the next editor out then).
        struct flock old = HoldRange(F_WRLCK);
        if (::fcntl(f, F_OFD_SETLK, &old) != 0 && (errno == EAGAIN || errno == EACCES)) {
            struct flock who = HoldRange(F_RDLCK);
            if (::fcntl(f, F_OFD_GETLK, &who) != 0 || who.l_type != F_UNLCK) {
                ::close(f);
                return CFileHold::Outcome::Held;
            }
        }
        // The name may have been given to another file between the open and
        // the lock (a save of another run): that one is the file to lock.
        struct stat named{};
        if (::stat(path.c_str(), &named) != 0 || named.st_dev != open.st_dev || named.st_ino != open.st_ino) {
            ::close(f);
            continue;
        }
        fd = f;
        id = IdentityOfStat(open);
        return CFileHold::Outcome::Taken;
    }
    return CFileHold::Outcome::Failed;
}

} // namespace

bool IdentityOf(const std::string& path, FileIdentity& id)
{
    struct stat st{};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return false;
    id = IdentityOfStat(st);
    return true;
}

CFileHold::Outcome CFileHold::Take(const std::string& path)
{
    Release();
    return LockFileAt(path, m_fd, m_id, m_error);
}

CFileHold::Outcome CFileHold::TakeReplacement(const std::string& newPath)
{
    if (m_newFd >= 0) {
        ::close(m_newFd);
        m_newFd = -1;
    }
    return LockFileAt(newPath, m_newFd, m_newId, m_error);
}

void CFileHold::Replaced(bool done)
{
    if (m_newFd < 0)
        return;
    if (done) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = m_newFd;
        m_id = m_newId;
    } else {
        ::close(m_newFd);
    }
    m_newFd = -1;
    m_newId = {};
}

void CFileHold::Release()
{
    Replaced(false);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_id = {};
}

void CFileHold::Swap(CFileHold& other) noexcept
{
    std::swap(m_fd, other.m_fd);
    std::swap(m_newFd, other.m_newFd);
    std::swap(m_id, other.m_id);
    std::swap(m_newId, other.m_newId);
    std::swap(m_error, other.m_error);
}

CFileHold::Outcome CFileHold::Probe(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return Outcome::Failed;
    struct stat st{};
    Outcome outcome = Outcome::Failed;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const RefusalHook hook = g_refusal.load();
        int err = 0;
        if (hook && hook(path) != 0)
            outcome = Outcome::Refused;
        else if (EditorHolds(fd, err))
            outcome = Outcome::Held;
        else if (err != 0)
            outcome = IsRefusal(err) ? Outcome::Refused : Outcome::Failed;
        else
            outcome = Outcome::Taken;
    }
    ::close(fd);
    return outcome;
}

CFileHold::RefusalHook CFileHold::SetRefusalHook(RefusalHook hook)
{
    return g_refusal.exchange(hook);
}

} // namespace platform
