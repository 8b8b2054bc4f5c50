#include "platform/core/AtomicFile.h"

#include "platform/core/FileSteps.h"
#include "platform/core/FileSystem.h"
#include "platform/core/MadeFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

CAtomicFile::~CAtomicFile()
{
    Abort();
}

bool CAtomicFile::Fail(int err)
{
    if (m_error == 0)
        m_error = err ? err : EIO;
    return false;
}

namespace {

// CreateUniqueBeside, telling the step or not.
int MakeUniqueBeside(const std::string& nativePath, std::string& created, unsigned mode, bool tellStep);

// fchmod (or link) refused for a file this process just made: only the
// disk can refuse it (EPERM from vfat for bits it cannot hold or for a
// second name, ENOSYS or EOPNOTSUPP where it has no such call at all).
bool ModesRefusedByDisk(int error)
{
    return error == EPERM || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

} // namespace

bool CAtomicFile::Open(const std::string& nativePath, unsigned mode)
{
    Abort();
    m_error = 0;
    m_target = nativePath;
    // A name no one else uses, so two writers of one target never share a
    // temporary file; listed where a run watches the place (a write killed
    // half way leaves nothing its record does not name).
    m_fd = MakeUniqueBeside(nativePath, m_temp, 0600, false);
    if (m_fd < 0) {
        m_temp.clear();
        return Fail(errno);
    }
    // A disk that keeps no permission bits of its own (vfat, and FUSE file
    // systems without chmod) refuses them for a file just made: the file
    // then has what the disk gives every file.
    if (::fchmod(m_fd, static_cast<mode_t>(mode & 07777)) != 0 && !ModesRefusedByDisk(errno))
        return Fail(errno);
    return true;
}

bool CAtomicFile::Write(const void* data, size_t size)
{
    if (m_fd < 0)
        return Fail(EBADF);
    if (m_error)
        return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(m_fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Fail(errno);
        }
        if (n == 0)
            return Fail(EIO);
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool CAtomicFile::SetTimes(long long atimeSec, long nsecA, long long mtimeSec, long nsecM)
{
    if (m_fd < 0)
        return Fail(EBADF);
    timespec times[2];
    times[0].tv_sec = static_cast<time_t>(atimeSec);
    times[0].tv_nsec = nsecA;
    times[1].tv_sec = static_cast<time_t>(mtimeSec);
    times[1].tv_nsec = nsecM;
    // Times are a courtesy; a file system that refuses them still gets the
    // content.
    ::futimens(m_fd, times);
    return true;
}

bool CAtomicFile::Commit(Replace how, bool syncFolder)
{
    if (m_fd < 0)
        return Fail(EBADF);
    if (m_error == 0 && ::fsync(m_fd) != 0)
        Fail(errno);
    if (::close(m_fd) != 0)
        Fail(errno);
    m_fd = -1;
    bool bRenamed = false;
    if (m_error == 0) {
        if (how == Replace::NeverExisting) {
            // link() refuses an existing target, so no check-then-rename
            // window lets another writer's file be replaced. A disk without
            // links (vfat) gets the rename that refuses a taken name as far
            // as that disk can.
            if (::link(m_temp.c_str(), m_target.c_str()) != 0) {
                const int err = errno;
                if (ModesRefusedByDisk(err)) {
                    const int renamed = RenameNoReplace(m_temp, m_target);
                    bRenamed = renamed == 0;
                    if (!bRenamed)
                        Fail(renamed);
                } else {
                    Fail(err);
                }
            }
        } else if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
            Fail(errno);
        }
    }
    if (!bRenamed && (m_error != 0 || how == Replace::NeverExisting))
        ::unlink(m_temp.c_str());
    m_temp.clear();
    if (m_error != 0)
        return false;
    if (syncFolder)
        SyncFolderOf(m_target);
    return true;
}

void CAtomicFile::Abort()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
}

int CreateUniqueBeside(const std::string& nativePath, std::string& created, unsigned mode)
{
    return MakeUniqueBeside(nativePath, created, mode, true);
}

namespace {

int MakeUniqueBeside(const std::string& nativePath, std::string& created, unsigned mode, bool tellStep)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    created.clear();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = nativePath + ".";
        for (int i = 0; i < 6; ++i)
            name += kLetters[random() % (sizeof kLetters - 1)];
        // Listed before it is there: a run killed at any moment leaves no
        // file its record does not name.
        NoteMakingIfWatched(name);
        // O_EXCL refuses any name that exists, a link included, so nothing
        // planted there is ever opened or followed.
        int fd;
        do {
            fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        static_cast<mode_t>(mode & 07777));
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            created = std::move(name);
            // Told the moment it is there, before it is listed again with
            // its device and inode: a run ended here leaves it named only.
            if (tellStep)
                TellFileStep(FileStep::Made, created);
            NoteMadeIfWatched(created);
            return fd;
        }
        // The name is another's (or nothing was made): not the run's.
        const int err = errno;
        NoteNotMadeIfWatched(name);
        errno = err;
        if (err != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

bool WriteFileAtomically(const std::string& nativePath, std::string_view bytes, unsigned mode, int* error)
{
    CAtomicFile file;
    const bool ok = file.Open(nativePath, mode) && file.Write(bytes) && file.Commit();
    if (error)
        *error = ok ? 0 : file.Error();
    return ok;
}

} // namespace platform
