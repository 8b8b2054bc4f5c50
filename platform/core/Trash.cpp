#include "platform/core/Trash.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/FileSteps.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Handles.h"
#include "platform/core/MadeFiles.h"
#include "platform/core/Path.h"
#include "platform/core/Types.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

// ---- The freedesktop trash ---------------------------------------------------

namespace platform {

namespace {

std::string DataHome()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/share";
}

std::string PercentEncode(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

dev_t DeviceOf(const std::string& path)
{
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0)
        return static_cast<dev_t>(-1);
    return st.st_dev;
}

// The top folder of the file system that holds path.
std::string MountTop(const std::string& path)
{
    const dev_t dev = DeviceOf(path);
    fs::path current = fs::path(path).parent_path();
    while (current.has_parent_path() && current != current.root_path()) {
        const fs::path parent = current.parent_path();
        if (DeviceOf(parent.string()) != dev)
            break;
        current = parent;
    }
    return current.string();
}

// The trash of another file system: $topdir/.Trash/$uid when the
// administrator made a shared, sticky .Trash that is no link, else
// $topdir/.Trash-$uid.
std::string TopdirTrash(const std::string& top)
{
    const std::string uid = std::to_string(::getuid());
    const std::string shared = (top == "/" ? "" : top) + "/.Trash";
    struct stat st{};
    if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        const std::string mine = shared + "/" + uid;
        if (MakeDirectories(mine, 0700))
            return mine;
    }
    const std::string own = (top == "/" ? "" : top) + "/.Trash-" + uid;
    if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string();
    if (::lstat(own.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return std::string();
    return own;
}

std::string DeletionDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

} // namespace

std::string GetHomeTrashFolder()
{
    return DataHome() + "/Trash";
}

namespace {

// The trash for a file: the home trash when it is on the file's file
// system, else the trash at the top of the file's own file system; empty
// when neither can be had. sameDevice tells which.
std::string TrashFor(const std::string& source, bool& sameDevice)
{
    std::string trash = GetHomeTrashFolder();
    if (!MakeDirectories(trash, 0700))
        trash.clear();
    if (!trash.empty() && DeviceOf(source) == DeviceOf(trash)) {
        sameDevice = true;
        return trash;
    }
    std::string top = TopdirTrash(MountTop(source));
    if (!top.empty()) {
        sameDevice = true;
        return top;
    }
    sameDevice = false;
    return trash;
}

// Reserves a name in the trash by creating its description exclusively and
// writes the description; placeFile puts the file under files/<name> and
// answers an errno (EEXIST: the name is taken there, another one is tried).
template <class Place>
DWORD PutInTrash(const std::string& trash, const std::string& source, Place&& placeFile, TrashEntry* entry)
{
    const std::string files = trash + "/files";
    const std::string info = trash + "/info";
    if (!MakeDirectories(files, 0700) || !MakeDirectories(info, 0700))
        return ERROR_ACCESS_DENIED;
    const std::string base = fs::path(source).filename().string();
    const std::string content =
        "[Trash Info]\nPath=" + PercentEncode(source) + "\nDeletionDate=" + DeletionDate() + "\n";
    for (int n = 1; n < 100000; ++n) {
        const std::string name = n == 1 ? base : base + "." + std::to_string(n);
        const std::string infoPath = info + "/" + name + ".trashinfo";
        const std::string filePath = files + "/" + name;
        if (PathExists(filePath))
            continue;
        // A description whose file never came (the run ended between the
        // two) is listed as the run's own until the file is in place, where
        // a run watches the trash.
        NoteMakingIfWatched(infoPath);
        TellFileCall(FileCall::Create, infoPath.c_str());
        const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            const int err = errno;
            NoteNotMadeIfWatched(infoPath);
            if (err == EEXIST)
                continue;
            return ErrorFromErrno(err);
        }
        NoteMadeIfWatched(infoPath);
        TellFileCall(FileCall::Write, infoPath.c_str());
        const bool written = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
        const bool closed = ::close(fd) == 0;
        if (!written || !closed) {
            ::unlink(infoPath.c_str());
            NoteNotMadeIfWatched(infoPath);
            return oserr::ERROR_DISK_FULL;
        }
        const int err = placeFile(filePath);
        if (err == 0) {
            NoteNotMadeIfWatched(infoPath);
            if (entry) {
                entry->file = filePath;
                entry->info = infoPath;
            }
            return 0;
        }
        ::unlink(infoPath.c_str());
        NoteNotMadeIfWatched(infoPath);
        if (err != EEXIST)
            return ErrorFromErrno(err);
    }
    return oserr::ERROR_FILE_EXISTS;
}

std::string AbsoluteOf(const std::string& nativePath)
{
    std::error_code ec;
    const std::string source = fs::absolute(nativePath, ec).lexically_normal().string();
    return ec ? std::string() : source;
}

} // namespace

DWORD MoveToTrash(const std::string& nativePath)
{
    const std::string source = AbsoluteOf(nativePath);
    if (source.empty())
        return ERROR_INVALID_PARAMETER;
    if (!PathExists(source))
        return ERROR_FILE_NOT_FOUND;
    bool sameDevice = false;
    const std::string trash = TrashFor(source, sameDevice);
    if (trash.empty())
        return ERROR_ACCESS_DENIED;
    if (!sameDevice)
        return ERROR_NOT_SAME_DEVICE; // the file stays where it is
    return PutInTrash(
        trash, source,
        [&](const std::string& target) {
            // A name taken meanwhile is not overwritten.
            return RenameNoReplace(source, target);
        },
        nullptr);
}

namespace {

// The text of an entry's description (a small file, no link); empty when
// there is none.
std::string DescriptionOf(const std::string& infoPath)
{
    std::string text;
    const int fd = ::open(infoPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return text;
    char buffer[4096];
    ssize_t n = 0;
    while (text.size() < 64 * 1024 && (n = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return text;
}

// Whether the trash already keeps this very file (a second link to it, or a
// copy of its whole content) under the file's own path: a save that was
// ended before its new file took the name left that entry, and it still
// keeps the content a new entry would.
bool TrashKeepsFile(const std::string& trash, const std::string& source, const struct stat& st)
{
    unsigned long long digest = 0;
    bool digestKnown = false;
    const std::string base = fs::path(source).filename().string();
    const std::string described = "\nPath=" + PercentEncode(source) + "\n";
    std::error_code ec;
    for (fs::directory_iterator it(trash + "/files", ec), end; !ec && it != end; it.increment(ec)) {
        // Named as PutInTrash names the entries of this file: "<name>" or
        // "<name>.<n>".
        const std::string name = it->path().filename().string();
        if (name.compare(0, base.size(), base) != 0 ||
            (name.size() > base.size() &&
             (name[base.size()] != '.' || name.size() == base.size() + 1 ||
              name.find_first_not_of("0123456789", base.size() + 1) != std::string::npos)))
            continue;
        struct stat kept{};
        if (::lstat(it->path().c_str(), &kept) != 0 || !S_ISREG(kept.st_mode))
            continue;
        const bool linked = st.st_nlink >= 2 && kept.st_dev == st.st_dev && kept.st_ino == st.st_ino;
        // A copy (made with the file's modification time): the same length,
        // the same time and the same content, byte for byte as far as the
        // digest tells. Another file that merely holds the same bytes has
        // a time of its own.
        if (!linked && (kept.st_size != st.st_size || kept.st_mtim.tv_sec != st.st_mtim.tv_sec ||
                        kept.st_mtim.tv_nsec != st.st_mtim.tv_nsec))
            continue;
        if (DescriptionOf(trash + "/info/" + name + ".trashinfo").find(described) == std::string::npos)
            continue;
        if (linked)
            return true;
        unsigned long long keptDigest = 0;
        if (!digestKnown && !DigestOfFile(source, digest))
            return false;
        digestKnown = true;
        if (DigestOfFile(it->path().string(), keptDigest) && keptDigest == digest)
            return true;
    }
    return false;
}

// A copy of the file put at target in the trash, never over a file there:
// written under a fresh name beside target, which the run's record lists
// while it is written (a copy killed half way is removed by a later run),
// flushed, then renamed to target as far as the disk can refuse a taken
// name. 0 or the errno.
int CopyIntoTrash(const std::string& source, const std::string& target)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    struct stat st{};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISREG(st.st_mode) ? errno : EINVAL;
        ::close(in);
        return err;
    }
    std::string staging;
    const int out = CreateUniqueBeside(target, staging, 0600);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return err;
    }
    int err = 0;
    std::vector<char> buf(1 << 20);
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
        TellFileCall(FileCall::Write, staging.c_str());
        const char* p = buf.data();
        size_t left = static_cast<size_t>(n);
        while (left > 0 && err == 0) {
            const ssize_t w = ::write(out, p, left);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                err = w < 0 ? errno : EIO;
            else {
                p += w;
                left -= static_cast<size_t>(w);
            }
        }
        if (err != 0)
            break;
    }
    ::close(in);
    if (err == 0) {
        TellFileCall(FileCall::Sync, staging.c_str());
        if (::fsync(out) != 0)
            err = errno;
    }
    if (::close(out) != 0 && err == 0)
        err = errno;
    if (err == 0)
        err = RenameNoReplace(staging, target);
    if (err != 0) {
        ::unlink(staging.c_str());
        return err;
    }
    // The file's own times once the copy is in place (while it is written,
    // its time tells a later run that it was made since it was listed); a
    // disk may refuse them.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, target.c_str(), times, AT_SYMLINK_NOFOLLOW);
    return 0;
}

} // namespace

DWORD KeepInTrash(const std::string& nativePath, TrashEntry* entry)
{
    const std::string source = AbsoluteOf(nativePath);
    if (source.empty())
        return ERROR_INVALID_PARAMETER;
    struct stat st{};
    if (::lstat(source.c_str(), &st) != 0)
        return ErrorFromErrno(errno);
    if (!S_ISREG(st.st_mode))
        return ERROR_ACCESS_DENIED;
    bool sameDevice = false;
    const std::string trash = TrashFor(source, sameDevice);
    if (trash.empty())
        return ERROR_ACCESS_DENIED;
    // Kept already: nothing is made (and nothing is taken back with entry).
    if (TrashKeepsFile(trash, source, st)) {
        if (entry)
            *entry = TrashEntry();
        return 0;
    }
    // What the entry is made of is listed as the run's own while it is made
    // (where a run keeps a record of what it makes): a later run removes
    // what a run ended half way left.
    const CNoteMadeUnder listed(trash + "/", source,
                                std::max<unsigned long long>(static_cast<unsigned long long>(st.st_size), 4096));
    return PutInTrash(
        trash, source,
        [&](const std::string& target) {
            // A second link keeps the old content without copying it: the
            // rename that follows gives the course's name to the new file.
            if (sameDevice) {
                if (::link(source.c_str(), target.c_str()) == 0)
                    return 0;
                if (errno == EEXIST)
                    return EEXIST;
            }
            // File systems without links (or links refused): a copy.
            return CopyIntoTrash(source, target);
        },
        entry);
}

bool IsTrashPart(const std::string& nativeFolder, std::string& part)
{
    const size_t slash = nativeFolder.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return false;
    part = nativeFolder.substr(slash + 1);
    if (part != "files" && part != "info")
        return false;
    const std::string trash = nativeFolder.substr(0, slash);
    if (trash == GetHomeTrashFolder())
        return true;
    const std::string uid = std::to_string(::getuid());
    const size_t up = trash.rfind('/');
    if (up == std::string::npos)
        return false;
    const std::string name = trash.substr(up + 1);
    if (name == ".Trash-" + uid)
        return true;
    const size_t upper = up == 0 ? std::string::npos : trash.rfind('/', up - 1);
    return name == uid && upper != std::string::npos && trash.substr(upper + 1, up - upper - 1) == ".Trash";
}

void RemoveTrashEntry(const TrashEntry& entry)
{
    if (!entry.file.empty())
        ::unlink(entry.file.c_str());
    if (!entry.info.empty())
        ::unlink(entry.info.c_str());
}

} // namespace platform
