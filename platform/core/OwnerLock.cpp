#include "platform/core/OwnerLock.h"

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

} // namespace platform
