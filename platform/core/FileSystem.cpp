#include "platform/core/FileSystem.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/FileSteps.h"
#include "platform/core/ReadToEnd.h"
#include "platform/core/WriteBeside.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <random>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

bool PathExists(const std::string& nativePath)
{
    struct stat st{};
    return !nativePath.empty() && ::lstat(nativePath.c_str(), &st) == 0;
}

bool PathResolves(const std::string& nativePath)
{
    struct stat st{};
    return !nativePath.empty() && ::stat(nativePath.c_str(), &st) == 0;
}

bool IsFolder(const std::string& nativePath)
{
    struct stat st{};
    return !nativePath.empty() && ::stat(nativePath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& nativePath)
{
    struct stat st{};
    return !nativePath.empty() && ::stat(nativePath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

const char* OtherThanFileAt(const std::string& nativePath)
{
    struct stat st{};
    if (nativePath.empty() || ::stat(nativePath.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
        return nullptr;
    if (S_ISFIFO(st.st_mode))
        return "a named pipe";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return "a device";
    if (S_ISSOCK(st.st_mode))
        return "a socket";
    return "not a file";
}

PathBelowFolder LookBelowFolder(const std::string& nativeFolder, const std::string& nativePath)
{
    std::string folder = nativeFolder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty() || nativePath.size() <= folder.size() + 1 || nativePath.compare(0, folder.size(), folder) != 0 ||
        (folder != "/" && nativePath[folder.size()] != '/'))
        return PathBelowFolder::Outside;
    size_t at = folder == "/" ? 1 : folder.size() + 1;
    while (at < nativePath.size()) {
        size_t end = nativePath.find('/', at);
        const bool last = end == std::string::npos;
        if (last)
            end = nativePath.size();
        const std::string part = nativePath.substr(at, end - at);
        if (part == "..")
            return PathBelowFolder::Outside;
        if (!part.empty() && part != ".") {
            struct stat st{};
            if (::lstat(nativePath.substr(0, end).c_str(), &st) != 0)
                return PathBelowFolder::Missing;
            if (S_ISLNK(st.st_mode))
                return PathBelowFolder::Link;
            if (last)
                return S_ISREG(st.st_mode) ? PathBelowFolder::RegularFile : PathBelowFolder::Other;
            if (!S_ISDIR(st.st_mode))
                return PathBelowFolder::Other;
        } else if (last) {
            return PathBelowFolder::Other;
        }
        at = end + 1;
    }
    return PathBelowFolder::Other;
}

bool IsExecutableFile(const std::string& nativePath)
{
    return IsRegularFile(nativePath) && ::access(nativePath.c_str(), X_OK) == 0;
}

bool IsWritable(const std::string& nativePath)
{
    return !nativePath.empty() && ::access(nativePath.c_str(), W_OK) == 0;
}

long long FileSizeOf(const std::string& nativePath)
{
    struct stat st{};
    if (nativePath.empty() || ::stat(nativePath.c_str(), &st) != 0)
        return -1;
    return static_cast<long long>(st.st_size);
}

bool IsSameFile(const std::string& a, const std::string& b)
{
    struct stat sa{}, sb{};
    if (a.empty() || b.empty() || ::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool IsSameFileAsHandle(int fd, const std::string& nativePath)
{
    struct stat sa{}, sb{};
    if (::fstat(fd, &sa) != 0 || nativePath.empty() || ::stat(nativePath.c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

namespace {

// The version of what stat (or lstat, for the entry itself) finds at a path.
bool VersionAt(const std::string& nativePath, bool entryItself, FileVersion& version)
{
    version = FileVersion();
    struct stat st{};
    if (nativePath.empty() ||
        (entryItself ? ::lstat(nativePath.c_str(), &st) : ::stat(nativePath.c_str(), &st)) != 0)
        return false;
    auto ns = [](const struct timespec& t) {
        return static_cast<unsigned long long>(t.tv_sec) * 1000000000ULL + static_cast<unsigned long long>(t.tv_nsec);
    };
    version.device = st.st_dev;
    version.inode = st.st_ino;
    version.size = static_cast<unsigned long long>(st.st_size);
    version.modified = ns(st.st_mtim);
    version.changed = ns(st.st_ctim);
    return true;
}

} // namespace

bool VersionOfFile(const std::string& nativePath, FileVersion& version)
{
    return VersionAt(nativePath, false, version);
}

int WriteAccessError(const std::string& nativePath, bool folder)
{
    struct stat st{};
    if (nativePath.empty() || ::stat(nativePath.c_str(), &st) != 0)
        return errno != 0 ? errno : ENOENT;
    if (st.st_uid == ::geteuid() && (st.st_mode & S_IWUSR) == 0)
        return EACCES;
    if (::faccessat(AT_FDCWD, nativePath.c_str(), folder ? (W_OK | X_OK) : W_OK, AT_EACCESS) != 0)
        return errno != 0 ? errno : EACCES;
    return 0;
}

int CutFileTo(const std::string& nativePath, long long length)
{
    if (length < 0)
        return EINVAL;
    const int fd = ::open(nativePath.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat st{};
    int err = 0;
    if (::fstat(fd, &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = EINVAL;
    else if (st.st_size > length && (::ftruncate(fd, static_cast<off_t>(length)) != 0 || ::fsync(fd) != 0))
        err = errno;
    ::close(fd);
    return err;
}

bool IsOwnFile(const std::string& nativePath)
{
    struct stat st{};
    return ::stat(nativePath.c_str(), &st) == 0 && st.st_uid == ::geteuid();
}

bool IsOwnExecutable(const std::string& nativePath)
{
    return IsSameFile(nativePath, "/proc/self/exe");
}

bool MakeDirectories(const std::string& nativePath, unsigned mode)
{
    if (nativePath.empty())
        return false;
    for (size_t pos = 1; pos <= nativePath.size(); ++pos) {
        if (pos != nativePath.size() && nativePath[pos] != '/')
            continue;
        const std::string level = nativePath.substr(0, pos);
        if (level.back() == '/' || IsFolder(level))
            continue;
        if (::mkdir(level.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST)
            return false;
    }
    return IsFolder(nativePath);
}

bool MakePrivateFolder(const std::string& nativePath)
{
    if (nativePath.empty())
        return false;
    if (::mkdir(nativePath.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st{};
    if (::lstat(nativePath.c_str(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 022) == 0;
}

bool MakeUniqueFolder(const std::string& prefix, std::string& created)
{
    std::string name = prefix + "XXXXXX";
    if (::mkdtemp(name.data()) == nullptr) {
        created.clear();
        return false;
    }
    created = std::move(name);
    return true;
}

bool MakeNewPrivateFolder(const std::string& nativePath)
{
    return !nativePath.empty() && ::mkdir(nativePath.c_str(), 0700) == 0;
}

int RenamePath(const std::string& from, const std::string& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

namespace {

// 0: disks as they are; 1: none exchanges names or refuses to replace in a
// rename; 2: none has hard links either (CDiskWithoutExchangeForTest).
std::atomic<int> g_nDiskForTest{0};

int RenameAt2(const std::string& from, const std::string& to, unsigned flags)
{
    if (g_nDiskForTest.load() != 0)
        return EINVAL;
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags) == 0 ? 0 : errno;
}

// A second name for the file (a link itself, never what it names).
int LinkPath(const std::string& from, const std::string& to)
{
    TellFileCall(FileCall::Link, to.c_str());
    if (g_nDiskForTest.load() == 2)
        return EPERM;
    return ::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0 ? 0 : errno;
}

// link(2) refused for the disk (vfat answers EPERM, some FUSE file systems
// EOPNOTSUPP or ENOSYS), for a folder, for a file the kernel protects from
// being linked by this user, or for one with too many links: a rename may
// still do.
bool LinkRefused(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS || error == EMLINK;
}

bool SameEntry(const std::string& a, const std::string& b)
{
    struct stat sa{}, sb{};
    return ::lstat(a.c_str(), &sa) == 0 && ::lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

int PlainRename(const std::string& from, const std::string& to)
{
    TellFileCall(FileCall::Rename, to.c_str());
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// The last resort of a disk that can neither refuse to replace in a rename
// nor link: the name is looked at and renamed onto while it is free. A
// file put there in the moment between the two would be replaced; such a
// disk offers no call that closes that gap.
int RenameWhileFree(const std::string& from, const std::string& to)
{
    if (PathExists(to))
        return EEXIST;
    return PlainRename(from, to);
}

// Exchanges names on a disk that cannot do it in one call (see
// ExchangePaths).
int ExchangeInSteps(const std::string& from, const std::string& to, MovedAside& moved)
{
    moved.inSteps = true;
    if (!PathExists(from))
        return ENOENT;
    // What stands at the name goes aside to a fresh name beside it: a
    // placeholder made there first keeps the name this run's own, and the
    // rename moves what stands at the name, never destroys it.
    std::string aside;
    bool bMoved = false;
    if (PathExists(to)) {
        const int fd = CreateUniqueBeside(to, aside, 0600);
        if (fd < 0)
            return errno;
        ::close(fd);
        VersionOfEntry(to, moved.was);
        const int err = PlainRename(to, aside);
        if (err == 0) {
            bMoved = true;
        } else {
            moved.was = FileVersion();
            ::unlink(aside.c_str());
            if (err != ENOENT) // gone meanwhile: nothing to move
                return err;
        }
    }
    // What was moved aside goes back to the name while it is free, or stays
    // where it is and is told.
    auto putBack = [&](int err) {
        if (bMoved && RenameNoReplace(aside, to) != 0)
            moved.keptAt = aside;
        return err;
    };
    // The new file takes the name: linked, so that a file put there after
    // the move keeps it (EEXIST).
    int err = LinkPath(from, to);
    const bool bLinked = err == 0;
    if (!bLinked) {
        if (err == EEXIST || !LinkRefused(err))
            return putBack(err);
        if ((err = RenameWhileFree(from, to)) != 0)
            return putBack(err);
    }
    if (!bMoved) {
        // Nothing stood there: the new file's old name goes.
        if (bLinked && SameEntry(from, to)) {
            TellFileCall(FileCall::Remove, from.c_str());
            ::unlink(from.c_str());
        }
        return 0;
    }
    // What stood at the name takes from's: over the new file's second name
    // when it was linked (still that file), onto it while free when renamed.
    if (bLinked ? (SameEntry(from, to) && PlainRename(aside, from) == 0) : RenameNoReplace(aside, from) == 0)
        return 0;
    moved.keptAt = aside;
    return 0;
}

// The new file renamed over the name in one step, on a disk that can
// neither exchange names nor link: the name holds the old file or the new
// one at every moment. What stands there is looked at right before, and is
// replaced only while it is the replaceable one; a file put there in the
// instant between the look and the rename would be replaced, and such a
// disk offers no call that closes that gap.
int ReplaceInOneStep(const std::string& from, const std::string& to, const FileVersion& replaceable,
                     MovedAside& moved)
{
    moved.inSteps = true;
    if (!PathExists(from))
        return ENOENT;
    FileVersion now;
    if (!VersionOfEntry(to, now))
        return RenameNoReplace(from, to);
    moved.was = now;
    if (now.device != replaceable.device || now.inode != replaceable.inode || now.size != replaceable.size ||
        now.modified != replaceable.modified) {
        moved.changed = true;
        return EEXIST;
    }
    const int err = PlainRename(from, to);
    moved.replaced = err == 0;
    return err;
}

bool Unset(const FileVersion& version)
{
    return version == FileVersion();
}

} // namespace

int ExchangePaths(const std::string& from, const std::string& to, MovedAside* moved)
{
    MovedAside steps;
    MovedAside& told = moved ? *moved : steps;
    const FileVersion replaceable = told.replaceable;
    told = MovedAside();
    told.replaceable = replaceable;
    int err = RenameAt2(from, to, RENAME_EXCHANGE);
    if (err == 0)
        return 0;
    // Nothing to exchange with: the name is taken only while it is free.
    if (err == ENOENT && PathExists(from))
        return RenameNoReplace(from, to);
    if (CannotExchange(err)) {
        if (!Unset(replaceable) && LinksRefusedFor(from))
            return ReplaceInOneStep(from, to, replaceable, told);
        return ExchangeInSteps(from, to, told);
    }
    return err;
}

int RenameNoReplace(const std::string& from, const std::string& to)
{
    const int err = RenameAt2(from, to, RENAME_NOREPLACE);
    if (!CannotExchange(err))
        return err;
    // Linked to the name, which refuses a name taken (a link included),
    // then the old name goes while it still is this file.
    const int linked = LinkPath(from, to);
    if (linked == 0) {
        if (SameEntry(from, to)) {
            TellFileCall(FileCall::Remove, from.c_str());
            ::unlink(from.c_str());
        }
        return 0;
    }
    if (!LinkRefused(linked))
        return linked;
    return RenameWhileFree(from, to);
}

bool CannotExchange(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

bool LinksRefusedFor(const std::string& nativeFile)
{
    const int nDisk = g_nDiskForTest.load();
    if (nDisk != 0)
        return nDisk == 2;
    struct stat st{};
    if (::lstat(nativeFile.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    static std::mutex lock;
    static std::map<unsigned long long, bool> known;
    {
        std::lock_guard<std::mutex> guard(lock);
        const auto it = known.find(static_cast<unsigned long long>(st.st_dev));
        if (it != known.end())
            return it->second;
    }
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::string name = nativeFile + ".";
        for (int i = 0; i < 6; ++i)
            name += kLetters[random() % (sizeof kLetters - 1)];
        if (::linkat(AT_FDCWD, nativeFile.c_str(), AT_FDCWD, name.c_str(), 0) == 0) {
            // A second name of the file asked about: it goes at once.
            if (SameEntry(nativeFile, name))
                ::unlink(name.c_str());
            std::lock_guard<std::mutex> guard(lock);
            known[static_cast<unsigned long long>(st.st_dev)] = false;
            return false;
        }
        const int err = errno;
        if (err == EEXIST)
            continue;
        // Refused for the disk (EMLINK counts only against this one file).
        const bool refused = LinkRefused(err) && err != EMLINK;
        if (refused) {
            std::lock_guard<std::mutex> guard(lock);
            known[static_cast<unsigned long long>(st.st_dev)] = true;
        }
        return refused;
    }
    return false;
}

CDiskWithoutExchangeForTest::CDiskWithoutExchangeForTest(bool withoutLinks)
    : m_before(g_nDiskForTest.exchange(withoutLinks ? 2 : 1))
{
}

CDiskWithoutExchangeForTest::~CDiskWithoutExchangeForTest()
{
    g_nDiskForTest = m_before;
}

bool DigestOfFile(const std::string& nativePath, unsigned long long& digest)
{
    digest = 0;
    const int fd = nativePath.empty() ? -1 : ::open(nativePath.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Two lanes of multiply-and-rotate over 8-byte words, folded with the
    // length at the end.
    unsigned long long a = 0x9E3779B97F4A7C15ULL, b = 0xC2B2AE3D27D4EB4FULL, length = 0;
    auto mix = [](unsigned long long h, unsigned long long v) {
        h ^= v * 0x87C37B91114253D5ULL;
        h = (h << 31) | (h >> 33);
        return h * 0x4CF5AD432745937FULL + 0x52DCE729ULL;
    };
    std::vector<unsigned char> buf(1 << 20);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        size_t i = 0;
        const size_t got = static_cast<size_t>(n);
        // Reads need not end on a word: the bytes are taken one by one into
        // the word they belong to by their place in the file.
        for (; i < got; ++i) {
            const unsigned long long at = length + i;
            const unsigned long long v = static_cast<unsigned long long>(buf[i]) << (8 * (at % 8));
            if (at % 16 < 8)
                a = (at % 8 == 7) ? mix(a, v) : a ^ v;
            else
                b = (at % 8 == 7) ? mix(b, v) : b ^ v;
        }
        length += got;
    }
    ::close(fd);
    if (!ok)
        return false;
    digest = mix(mix(a, b), length);
    return true;
}

bool VersionOfEntry(const std::string& nativePath, FileVersion& version)
{
    return VersionAt(nativePath, true, version);
}

void SyncFolderOf(const std::string& nativePath)
{
    const size_t slash = nativePath.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : nativePath.substr(0, slash));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

int CopyFileAtomically(const std::string& from, const std::string& to, bool failIfExists)
{
    return CopyFileWithMode(from, to, failIfExists, -1);
}

int CopyFileWithMode(const std::string& from, const std::string& to, bool failIfExists, int mode)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    struct stat st{};
    if (::fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(in);
        return err;
    }
    if (failIfExists && PathExists(to)) {
        ::close(in);
        return EEXIST;
    }
    CAtomicFile out;
    if (!out.Open(to, mode < 0 ? (st.st_mode & 07777) : static_cast<unsigned>(mode) & 07777)) {
        ::close(in);
        return out.Error();
    }
    // A file it replaces keeps its owner and group as far as this user may
    // give them.
    struct stat old{};
    if (!failIfExists && ::stat(to.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        const int fd = ::open(out.TempPath().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        struct stat made{};
        if (fd >= 0 && ::fstat(fd, &made) == 0 && (made.st_uid != old.st_uid || made.st_gid != old.st_gid)) {
            if (::fchown(fd, old.st_uid, old.st_gid) != 0 && made.st_gid != old.st_gid)
                (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
            // A change of owner clears the set-id bits: they are given back.
            ::fchmod(fd, made.st_mode & 07777);
        }
        if (fd >= 0)
            ::close(fd);
    }
    std::vector<char> buf(1 << 16);
    int err = 0;
    for (;;) {
        const ssize_t n = ::read(in, buf.data(), buf.size());
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            break;
        }
        if (!out.Write(buf.data(), static_cast<size_t>(n)))
            break;
    }
    ::close(in);
    if (err != 0)
        return err;
    out.SetTimes(st.st_atim.tv_sec, st.st_atim.tv_nsec, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    if (!out.Commit(failIfExists ? CAtomicFile::Replace::NeverExisting : CAtomicFile::Replace::Always))
        return out.Error();
    return 0;
}

bool MatchFileName(const std::string& pattern, const std::string& name)
{
    return ::fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD) == 0;
}

bool ReadOwnPrivateFile(const std::string& nativePath, size_t maxSize, std::string& content)
{
    content.clear();
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid() ||
        static_cast<unsigned long long>(st.st_size) > maxSize) {
        ::close(fd);
        return false;
    }
    if (st.st_mode & 077)
        ::fchmod(fd, 0600);
    ReadToEnd(fd, [&content](const char* p, size_t n) { content.append(p, n); });
    ::close(fd);
    return true;
}

std::string FollowLinks(const std::string& nativePath)
{
    std::string path = nativePath;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st{};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 2, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size() - 1);
        if (n <= 0 || static_cast<size_t>(n) >= target.size() - 1)
            return std::string();
        const std::string named(target.data(), static_cast<size_t>(n));
        if (named[0] == '/') {
            path = named;
        } else {
            // From the link's folder as it really is: a ".." in the link
            // climbs from where a folder link on the way leads, as the
            // file system takes it.
            const size_t slash = path.rfind('/');
            std::string folder =
                slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash));
            char real[PATH_MAX];
            if (::realpath(folder.c_str(), real) != nullptr)
                folder = real;
            path = std::filesystem::path(folder + "/" + named).lexically_normal().string();
        }
    }
    return std::string();
}

std::string RealPath(const std::string& nativePath)
{
    if (nativePath.empty())
        return std::string();
    char real[PATH_MAX];
    if (::realpath(nativePath.c_str(), real) != nullptr)
        return real;
    const std::string followed = FollowLinks(nativePath);
    if (followed.empty())
        return std::string();
    const size_t slash = followed.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : followed.substr(0, slash));
    const std::string name = slash == std::string::npos ? followed : followed.substr(slash + 1);
    if (name.empty() || name == "." || name == ".." || ::realpath(folder.c_str(), real) == nullptr)
        return std::string();
    const std::string base(real);
    return base == "/" ? "/" + name : base + "/" + name;
}

} // namespace platform
