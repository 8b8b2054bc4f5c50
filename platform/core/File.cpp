/*
 * Turns the framework's file operations into POSIX calls on one descriptor and their failures into
 * framework exceptions. Open works out the flags, takes the sharing lock and only then stores the
 * descriptor in m_hFile, which the other members test before use. Reads and writes run through two
 * shared loops that finish partial transfers. Two forms of each name are in play: the absolute
 * Windows-1252 path kept in m_strFileName for reports and status, and the UTF-8 form passed to the
 * system. The static functions work on names alone and need no open file.
 */
#include "platform/core/File.h"

#include "platform/core/FileSteps.h"
#include "platform/core/FileSystem.h"
#include "platform/core/MadeFiles.h"

#include "platform/core/ErrorCodes.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Codepage.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

IMPLEMENT_DYNAMIC(CFile, CObject)

namespace {

// A null name becomes the empty one, which the system calls refuse as not found.
std::string DiskName(LPCTSTR lpszFileName)
{
    return platform::ToUtf8(lpszFileName ? lpszFileName : "");
}

// The absolute, normalised form of a path, in Windows-1252: "." goes, and
// ".." is taken as the file system takes it, from the folder a link leads
// to ("dl/.." where dl is a link to "../links" is the link's parent's
// parent). Only a path whose folders before its last ".." are missing has
// its ".." taken by the text alone.
CString AbsolutePath(LPCTSTR lpszFileName)
{
    std::string name = lpszFileName ? lpszFileName : "";
    if (name.empty())
        return CString();
    std::string full;
    // The current folder comes from the system as UTF-8 and is converted before joining, so that
    // the whole path is in one encoding. DiskName turns it back where the disk is asked.
    if (name[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd) != nullptr)
            full = std::string(platform::FromUtf8(cwd).GetString());
        full += '/';
    }
    full += name;
    std::vector<std::string> parts;
    size_t i = 0;
    // Empty parts and "." are dropped while splitting: "/a//b/./c" gives a, b, c. The loop ends at
    // the part that has no slash after it.
    while (i <= full.size()) {
        const size_t j = full.find('/', i);
        const std::string part = full.substr(i, j == std::string::npos ? std::string::npos : j - i);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        if (j == std::string::npos)
            break;
        i = j + 1;
    }
    size_t resolvedUpTo = 0;
    std::vector<std::string> out;
    // The search runs from the end, so one realpath call on the longest prefix ending in ".."
    // settles the earlier ones as well. For "/a/dl/../f" with dl a link to "/links/x", the prefix
    // is "/a/dl/..", which resolves to "/links"; resolvedUpTo becomes 3 and the loop below adds f,
    // giving "/links/f".
    for (size_t k = parts.size(); k > 0; --k) {
        if (parts[k - 1] != "..")
            continue;
        std::string prefix;
        for (size_t n = 0; n < k; ++n)
            prefix += "/" + parts[n];
        char real[PATH_MAX];
        if (::realpath(DiskName(prefix.c_str()).c_str(), real) != nullptr) {
            const std::string resolved(platform::FromUtf8(real).GetString());
            size_t at = 1;
            while (at < resolved.size()) {
                const size_t end = resolved.find('/', at);
                out.push_back(resolved.substr(at, end == std::string::npos ? std::string::npos : end - at));
                if (end == std::string::npos)
                    break;
                at = end + 1;
            }
            resolvedUpTo = k;
        }
        // Shorter prefixes are not tried. If the last ".." cannot be resolved, resolvedUpTo stays
        // 0 and the whole path is taken by its text: "/x/y/../z" with x missing becomes "/x/z".
        break;
    }
    for (size_t k = resolvedUpTo; k < parts.size(); ++k) {
        // A ".." with nothing before it is dropped, since the root is its own parent.
        if (parts[k] == "..") {
            if (!out.empty())
                out.pop_back();
        } else {
            out.push_back(parts[k]);
        }
    }
    std::string text;
    for (const auto& p : out) {
        text += '/';
        text += p;
    }
    // No parts left means the root itself, which must not come back as an empty path.
    if (text.empty())
        text.push_back('/');
    return CString(text);
}

BYTE AttributesOf(const struct stat& st, const CString& fullName)
{
    BYTE a = 0;
    if (S_ISDIR(st.st_mode))
        a |= CFile::directory;
    else
        a |= CFile::archive;
    if ((st.st_mode & S_IWUSR) == 0)
        a |= CFile::readOnly;
    // Hidden follows the Unix custom of a leading dot in the last part of the name. The length
    // test keeps the index inside the text for a path that ends in a slash, such as "/".
    const int slash = fullName.ReverseFind('/');
    if (fullName.GetLength() > slash + 1 && fullName[slash + 1] == '.')
        a |= CFile::hidden;
    return a;
}

// Serves both an open descriptor (empty path with AT_EMPTY_PATH) and a name (AT_FDCWD). Where no
// creation time can be had, the modification time stands in for it.
time_t BirthTime(int dirfd, const char* path, int flags, const struct stat& st)
{
    struct statx sx = {};
    // A successful statx may still lack the creation time, as not every file system keeps one; the
    // mask tells whether the field was filled.
    if (statx(dirfd, path, flags, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
        return static_cast<time_t>(sx.stx_btime.tv_sec);
    return st.st_mtime;
}

void FillStatus(CFileStatus& rStatus, const struct stat& st, time_t birth, const CString& fullName)
{
    rStatus.m_ctime = CTime(birth);
    rStatus.m_mtime = CTime(st.st_mtime);
    rStatus.m_atime = CTime(st.st_atime);
    // The system gives folders a size of their own; it is reported as 0 here.
    rStatus.m_size = S_ISDIR(st.st_mode) ? 0 : static_cast<ULONGLONG>(st.st_size);
    rStatus.m_attribute = AttributesOf(st, fullName);
    // strncpy writes no terminator when the path fills the buffer, so the last byte is set by hand
    // and a longer path is cut.
    std::strncpy(rStatus.m_szFullName, fullName.GetString(), sizeof rStatus.m_szFullName - 1);
    rStatus.m_szFullName[sizeof rStatus.m_szFullName - 1] = '\0';
}

// ENOENT for a name whose folder is missing too is a bad path.
LONG OpenError(int err, const std::string& diskName)
{
    if (err == ENOENT) {
        const size_t slash = diskName.rfind('/');
        // For "/a/b/f" the folder tested is "/a/b". A name directly under the root, or one without
        // a slash, skips the test and keeps the plain not-found code.
        if (slash != std::string::npos && slash > 0) {
            struct stat st;
            if (stat(diskName.substr(0, slash).c_str(), &st) != 0)
                return ERROR_PATH_NOT_FOUND;
        }
    }
    return CFileException::OsErrorFromErrno(err);
}

} // namespace

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE)
{
}

CFile::CFile(int hFile) : m_hFile(hFile), m_bCloseOnDelete(FALSE)
{
}

CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags) : m_hFile(hFileNull), m_bCloseOnDelete(FALSE)
{
    // The error is gathered in a local object and copied to the heap, because handlers free what
    // they catch through Delete. The destructor does not run when a constructor throws, so this
    // relies on Open leaving no descriptor behind when it fails.
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e))
        throw new CFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CFile::~CFile()
{
    // An error from close goes unreported here; callers that need to know about it call Close
    // first.
    if (m_hFile != hFileNull && m_bCloseOnDelete)
        ::close(m_hFile);
    m_hFile = hFileNull;
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    if (m_hFile != hFileNull)
        Abort();
    // The name is recorded before any check, so after a failed open it is set although m_hFile is
    // still hFileNull.
    m_strFileName = AbsolutePath(lpszFileName);
    auto fail = [&](LONG lOsError) {
        if (pError)
            pError->Set(CFileException::OsErrorToException(lOsError), lOsError, lpszFileName);
        return FALSE;
    };
    if (lpszFileName == nullptr || *lpszFileName == '\0')
        return fail(ERROR_FILE_NOT_FOUND);

    int flags = O_CLOEXEC;
    // The two lowest bits hold the access mode. Their fourth value, 3, matches no mode and is
    // refused.
    switch (nOpenFlags & 3) {
    case modeRead: flags |= O_RDONLY; break;
    case modeWrite: flags |= O_WRONLY; break;
    case modeReadWrite: flags |= O_RDWR; break;
    default: return fail(ERROR_INVALID_PARAMETER);
    }
    // Truncation belongs to modeCreate alone. With modeNoTruncate added, an existing file keeps
    // its content and a missing one is still made.
    if (nOpenFlags & modeCreate) {
        platform::TellFileCall(platform::FileCall::Create, m_strFileName.GetString());
        flags |= O_CREAT;
        if ((nOpenFlags & modeNoTruncate) == 0)
            flags |= O_TRUNC;
    }
    const std::string diskName = DiskName(lpszFileName);

    // The unique name needs both modeCreate and an access mode that can write; otherwise the flag
    // is ignored and the ordinary open follows. This branch returns before the sharing flags are
    // looked at, so it takes no lock.
    if ((nOpenFlags & modeCreateUnique) && (nOpenFlags & modeCreate) && (nOpenFlags & 3) != modeRead) {
        std::string created;
        const int fd = platform::CreateUniqueBeside(diskName, created, (nOpenFlags & modePrivate) ? 0600 : 0666);
        if (fd < 0)
            return fail(OpenError(errno, diskName));
        // The created name is the disk name plus a suffix, so only what lies past diskName.size()
        // is added to the absolute path. For "d/f" that is everything after the third byte.
        m_strFileName += created.substr(diskName.size()).c_str();
        m_hFile = fd;
        m_bCloseOnDelete = TRUE;
        return TRUE;
    }

    // A folder is not a file: refuse it before O_TRUNC or O_CREAT could act.
    struct stat st;
    if (::stat(diskName.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return fail(ERROR_ACCESS_DENIED);

    // The sharing lock is taken before truncation, so that a file held
    // exclusively elsewhere is not emptied by a refused open.
    const UINT share = nOpenFlags & 0x70;
    // shareCompat and shareDenyNone give 0, which means no lock and lets open itself truncate.
    const int lockOp = (share == shareExclusive || share == shareDenyRead) ? LOCK_EX
                       : share == shareDenyWrite                          ? LOCK_SH
                                                                          : 0;
    int fd;
    do {
        fd = ::open(diskName.c_str(), lockOp ? (flags & ~O_TRUNC) : flags, (nOpenFlags & modePrivate) ? 0600 : 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return fail(OpenError(errno, diskName));
    if (lockOp) {
        // LOCK_NB makes a conflict fail at once instead of waiting for the other holder. The lock
        // needs no release of its own: it goes when the descriptor is closed.
        if (::flock(fd, lockOp | LOCK_NB) != 0) {
            // The error is saved first, because close may overwrite errno.
            const int err = errno;
            ::close(fd);
            return fail(err == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : CFileException::OsErrorFromErrno(err));
        }
        if ((flags & O_TRUNC) && ::ftruncate(fd, 0) != 0) {
            const int err = errno;
            ::close(fd);
            return fail(CFileException::OsErrorFromErrno(err));
        }
    }
    // The name may have come to mean a folder since the check above; this one asks about what was
    // really opened.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fail(ERROR_ACCESS_DENIED);
    }
    m_hFile = fd;
    m_bCloseOnDelete = TRUE;
    return TRUE;
}

namespace platform {

namespace {
// One value for each thread, so a failure in one thread is never taken for the cause of another's.
// A later failure replaces an earlier one that was not collected.
thread_local LONG t_lLastWriteError = 0;
}

LONG TakeLastWriteError()
{
    const LONG lError = t_lLastWriteError;
    t_lLastWriteError = 0;
    return lError;
}

void NoteWriteError(LONG lOsError)
{
    t_lLastWriteError = lOsError;
}

} // namespace platform

namespace {

// Reads until nCount bytes or the end of the file, through `transfer`
// (read or pread at the running offset).
template <class Transfer>
UINT ReadAll(int hFile, const CString& strName, void* lpBuf, UINT nCount, Transfer&& transfer)
{
    auto* p = static_cast<char*>(lpBuf);
    UINT nDone = 0;
    while (nDone < nCount) {
        // A single call may move fewer bytes than asked. For 100 bytes of which 60 arrive, the
        // next call asks for 40 at p + 60, with nDone 60 as the offset for pread. An error after a
        // partial transfer throws, so the caller does not learn how much had arrived.
        const ssize_t n = transfer(hFile, p + nDone, nCount - nDone, nDone);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            // EBADF on an open descriptor: it was not opened for reading.
            const LONG code = err == EIO ? ERROR_READ_FAULT : err == EBADF ? ERROR_ACCESS_DENIED : CFileException::OsErrorFromErrno(err);
            CFileException::ThrowOsError(code, strName);
        }
        // Zero bytes mark the end of the file, so the count returned may be short or 0 without
        // being an error.
        if (n == 0)
            break;
        nDone += static_cast<UINT>(n);
    }
    return nDone;
}

// Writes all nCount bytes through `transfer` (write or pwrite).
template <class Transfer>
UINT WriteAll(int hFile, const CString& strName, const void* lpBuf, UINT nCount, Transfer&& transfer)
{
    const auto* p = static_cast<const char*>(lpBuf);
    UINT nDone = 0;
    while (nDone < nCount) {
        const ssize_t n = transfer(hFile, p + nDone, nCount - nDone, nDone);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // EBADF on an open descriptor: it was not opened for writing.
            if (errno == EBADF) {
                // The code is noted before each throw in this loop, so that TakeLastWriteError can
                // still give the cause if a layer above swallows the exception.
                platform::NoteWriteError(ERROR_ACCESS_DENIED);
                CFileException::ThrowOsError(ERROR_ACCESS_DENIED, strName);
            }
            const int err = errno;
            platform::NoteWriteError(CFileException::OsErrorFromErrno(err));
            CFileException::ThrowErrno(err, strName);
        }
        // No progress without an error is treated as a full disk; going round again could loop
        // without end.
        if (n == 0) {
            platform::NoteWriteError(ERROR_DISK_FULL);
            CFileException::ThrowOsError(ERROR_DISK_FULL, strName);
        }
        nDone += static_cast<UINT>(n);
    }
    return nCount;
}

} // namespace

UINT CFile::Read(void* lpBuf, UINT nCount)
{
    // A count of 0 succeeds before the open check, so it does not throw even on a closed file. The
    // three transfers below do the same.
    if (nCount == 0)
        return 0;
    RequireOpen(m_hFile != hFileNull);
    return ReadAll(m_hFile, m_strFileName, lpBuf, nCount,
                   [](int fd, char* p, size_t n, UINT) { return ::read(fd, p, n); });
}

UINT CFile::ReadAt(ULONGLONG nPos, void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return 0;
    RequireOpen(m_hFile != hFileNull);
    // Refused before the cast, since a larger value could turn into a negative off_t.
    if (nPos > static_cast<ULONGLONG>(LONG_MAX))
        CFileException::ThrowOsError(ERROR_SEEK, m_strFileName);
    return ReadAll(m_hFile, m_strFileName, lpBuf, nCount, [nPos](int fd, char* p, size_t n, UINT nDone) {
        return ::pread(fd, p, n, static_cast<off_t>(nPos + nDone));
    });
}

UINT CFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return 0;
    RequireOpen(m_hFile != hFileNull);
    platform::TellFileCall(platform::FileCall::Write, m_strFileName.GetString());
    return WriteAll(m_hFile, m_strFileName, lpBuf, nCount,
                    [](int fd, const char* p, size_t n, UINT) { return ::write(fd, p, n); });
}

UINT CFile::WriteAt(ULONGLONG nPos, const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return 0;
    RequireOpen(m_hFile != hFileNull);
    if (nPos > static_cast<ULONGLONG>(LONG_MAX))
        CFileException::ThrowOsError(ERROR_SEEK, m_strFileName);
    platform::TellFileCall(platform::FileCall::Write, m_strFileName.GetString());
    return WriteAll(m_hFile, m_strFileName, lpBuf, nCount, [nPos](int fd, const char* p, size_t n, UINT nDone) {
        return ::pwrite(fd, p, n, static_cast<off_t>(nPos + nDone));
    });
}

void CFile::RequireOpen(bool bOpen) const
{
    if (!bOpen)
        CFileException::ThrowOsError(ERROR_INVALID_HANDLE, m_strFileName);
}

int CFile::SeekOrigin(UINT nFrom) const
{
    switch (nFrom) {
    case begin: return SEEK_SET;
    case current: return SEEK_CUR;
    case end: return SEEK_END;
    // This case returns nothing, so it relies on ThrowOsError never coming back.
    default: CFileException::ThrowOsError(ERROR_SEEK, m_strFileName);
    }
}

LONG CFile::Seek(LONG lOff, UINT nFrom)
{
    RequireOpen(m_hFile != hFileNull);
    const int whence = SeekOrigin(nFrom);
    const off_t pos = ::lseek(m_hFile, static_cast<off_t>(lOff), whence);
    if (pos < 0) {
        const int err = errno;
        // The origin has already been checked by SeekOrigin, so EINVAL is taken to mean a target
        // before the start of the file.
        if (err == EINVAL)
            CFileException::ThrowOsError(ERROR_NEGATIVE_SEEK, m_strFileName);
        CFileException::ThrowErrno(err, m_strFileName);
    }
    if (pos > LONG_MAX) {
        // Positions beyond 2 GB cannot be reported through a LONG.
        CFileException::ThrowOsError(ERROR_SEEK, m_strFileName);
    }
    return static_cast<LONG>(pos);
}

DWORD CFile::GetPosition() const
{
    RequireOpen(m_hFile != hFileNull);
    // Moving by 0 from the current position changes nothing and returns where the file stands.
    const off_t pos = ::lseek(m_hFile, 0, SEEK_CUR);
    if (pos < 0)
        CFileException::ThrowErrno(errno, m_strFileName);
    return static_cast<DWORD>(pos);
}

DWORD CFile::GetLength() const
{
    RequireOpen(m_hFile != hFileNull);
    struct stat st;
    if (::fstat(m_hFile, &st) != 0)
        CFileException::ThrowErrno(errno, m_strFileName);
    return static_cast<DWORD>(st.st_size);
}

// Growing the file fills the new part with zeros. The file position does not move, so after
// shortening it may lie past the end.
void CFile::SetLength(DWORD dwNewLen)
{
    RequireOpen(m_hFile != hFileNull);
    platform::TellFileCall(platform::FileCall::Resize, m_strFileName.GetString());
    int r;
    do {
        r = ::ftruncate(m_hFile, static_cast<off_t>(dwNewLen));
    } while (r != 0 && errno == EINTR);
    if (r != 0)
        CFileException::ThrowErrno(errno, m_strFileName);
}

void CFile::Flush()
{
    if (m_hFile == hFileNull)
        return;
    platform::TellFileCall(platform::FileCall::Sync, m_strFileName.GetString());
    // EINVAL and EROFS are let pass: they come from descriptors that do not support syncing, such
    // as a pipe.
    if (::fsync(m_hFile) != 0 && errno != EINVAL && errno != EROFS)
        CFileException::ThrowErrno(errno, m_strFileName);
}

void CFile::Close()
{
    // Closes an adopted descriptor too; only the destructor leaves it open.
    const int fd = m_hFile;
    // The members are reset before close is tried, so the object counts as closed even when this
    // throws, and a second Close does nothing.
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    // On Linux the descriptor is already released when close reports EINTR. Trying again could
    // close one that another thread has just been given.
    if (fd != hFileNull && ::close(fd) != 0 && errno != EINTR)
        CFileException::ThrowErrno(errno, m_strFileName);
}

// Unlike Close, this only forgets an adopted descriptor and leaves it open for its owner.
void CFile::Abort()
{
    if (m_hFile != hFileNull && m_bCloseOnDelete)
        ::close(m_hFile);
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
}

void CFile::LockRange(DWORD dwPos, DWORD dwCount)
{
    SetRangeLock(F_WRLCK, dwPos, dwCount);
}

void CFile::UnlockRange(DWORD dwPos, DWORD dwCount)
{
    SetRangeLock(F_UNLCK, dwPos, dwCount);
}

void CFile::SetRangeLock(short nType, DWORD dwPos, DWORD dwCount)
{
    RequireOpen(m_hFile != hFileNull);
    struct flock fl = {};
    fl.l_type = nType;
    fl.l_whence = SEEK_SET;
    fl.l_start = dwPos;
    // A count of 0 locks from dwPos to the end of the file, however far it grows.
    fl.l_len = dwCount;
    // This kind of lock belongs to the open file and not to the process, so two separate opens
    // within this program conflict as well. The call does not wait for another holder.
    if (::fcntl(m_hFile, F_OFD_SETLK, &fl) != 0) {
        // Only taking a lock can meet another holder's.
        if (nType != F_UNLCK && (errno == EACCES || errno == EAGAIN))
            CFileException::ThrowOsError(ERROR_LOCK_VIOLATION, m_strFileName);
        CFileException::ThrowErrno(errno, m_strFileName);
    }
}

BOOL CFile::GetStatus(CFileStatus& rStatus) const
{
    // Cleared first, so that a failure leaves no values from an earlier query.
    rStatus = CFileStatus();
    if (m_hFile == hFileNull)
        return FALSE;
    struct stat st;
    if (::fstat(m_hFile, &st) != 0)
        return FALSE;
    // The times and size come from the descriptor, so they are right even if the file was renamed;
    // the path is the one recorded by this object.
    FillStatus(rStatus, st, BirthTime(m_hFile, "", AT_EMPTY_PATH, st), m_strFileName);
    return TRUE;
}

BOOL CFile::GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus)
{
    rStatus = CFileStatus();
    if (lpszFileName == nullptr || *lpszFileName == '\0')
        return FALSE;
    const std::string diskName = DiskName(lpszFileName);
    struct stat st;
    // stat follows links, so size, times and permissions are those of the file a link leads to.
    if (::stat(diskName.c_str(), &st) != 0)
        return FALSE;
    FillStatus(rStatus, st, BirthTime(AT_FDCWD, diskName.c_str(), 0, st), AbsolutePath(lpszFileName));
    return TRUE;
}

void CFile::SetStatus(LPCTSTR lpszFileName, const CFileStatus& status)
{
    const std::string diskName = DiskName(lpszFileName);
    struct stat st;
    if (::stat(diskName.c_str(), &st) != 0)
        CFileException::ThrowErrno(errno, lpszFileName);
    // Read-only attribute: the owner's write permission.
    mode_t mode = st.st_mode & 07777;
    // Setting read-only takes write permission from everyone, while clearing it gives it back to
    // the owner alone: 0664 becomes 0444, and then 0644.
    mode = (status.m_attribute & readOnly) ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
    if (mode != (st.st_mode & 07777) && ::chmod(diskName.c_str(), mode) != 0)
        CFileException::ThrowErrno(errno, lpszFileName);
    // A modification time of 0 means both times stay as they are, even if an access time is given.
    // An access time of 0 takes the modification time's value.
    if (status.m_mtime.GetTime() != 0) {
        struct timespec times[2];
        times[0].tv_sec = status.m_atime.GetTime() != 0 ? status.m_atime.GetTime() : status.m_mtime.GetTime();
        times[0].tv_nsec = 0;
        times[1].tv_sec = status.m_mtime.GetTime();
        times[1].tv_nsec = 0;
        if (::utimensat(AT_FDCWD, diskName.c_str(), times, 0) != 0)
            CFileException::ThrowErrno(errno, lpszFileName);
    }
}

CString CFile::GetFilePath() const
{
    return m_strFileName;
}

CString CFile::GetFileName() const
{
    const int n = m_strFileName.ReverseFind('/');
    const int m = m_strFileName.ReverseFind('\\');
    // The later of the two separators counts. For "a/b\c.txt" they are at 1 and 3, so the name
    // starts at 4; with neither, both are -1 and the whole text is returned.
    return m_strFileName.Mid((n > m ? n : m) + 1);
}

CString CFile::GetFileTitle() const
{
    CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    // A dot at position 0 starts a hidden name and no extension, so ".profile" stays whole;
    // "a.tar.gz" gives "a.tar".
    return dot > 0 ? name.Left(dot) : name;
}

// Changes only the recorded name; the open descriptor and the disk are untouched.
void CFile::SetFilePath(LPCTSTR lpszNewName)
{
    m_strFileName = AbsolutePath(lpszNewName);
}

void CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName)
{
    const std::string from = DiskName(lpszOldName);
    const std::string to = DiskName(lpszNewName);
    const int err = platform::RenameNoReplace(from, to);
    if (err == 0)
        return;
    // RenameNoReplace returns its error code instead of leaving it in errno. ENOENT goes through
    // OpenError to tell a missing file from a missing folder in the old path.
    CFileException::ThrowOsError(err == ENOENT ? OpenError(err, from) : CFileException::OsErrorFromErrno(err), lpszOldName);
}

void CFile::ReplaceFile(LPCTSTR lpszNewContent, LPCTSTR lpszTarget)
{
    const std::string from = DiskName(lpszNewContent);
    const std::string to = DiskName(lpszTarget);
    // A file the run listed as made, replaced by another it made, is listed
    // as what is to stand under its name before the rename: a run ended
    // right after it leaves nothing its record does not name.
    platform::NoteReplacing(from, to);
    platform::TellFileStep(platform::FileStep::Replacing, to);
    platform::TellFileCall(platform::FileCall::Rename, to.c_str());
    // rename swaps the name in one step, so others see either the old file or the new one whole.
    // Both names must be on the same file system. The new content is not flushed here, so a caller
    // that needs it to survive a crash calls Flush before this.
    if (::rename(from.c_str(), to.c_str()) != 0)
        CFileException::ThrowErrno(errno, lpszNewContent);
    platform::TellFileStep(platform::FileStep::Replaced, to);
    // Make the new directory entry durable as well.
    platform::SyncFolderOf(to);
}

void CFile::Remove(LPCTSTR lpszFileName)
{
    const std::string name = DiskName(lpszFileName);
    struct stat st;
    // lstat looks at the name itself, so a link to a folder passes the test and only the link is
    // removed.
    if (::lstat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        CFileException::ThrowOsError(ERROR_ACCESS_DENIED, lpszFileName);
    if (::unlink(name.c_str()) != 0) {
        const int err = errno;
        CFileException::ThrowOsError(err == ENOENT ? OpenError(err, name) : CFileException::OsErrorFromErrno(err), lpszFileName);
    }
}
