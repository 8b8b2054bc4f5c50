#include "platform/core/Trash.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Handles.h"
#include "platform/core/Path.h"
#include "platform/core/Types.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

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

DWORD MoveToTrash(const std::string& nativePath)
{
    std::error_code ec;
    const std::string source = fs::absolute(nativePath, ec).lexically_normal().string();
    if (ec || source.empty())
        return ERROR_INVALID_PARAMETER;
    if (!PathExists(source))
        return ERROR_FILE_NOT_FOUND;

    std::string trash = GetHomeTrashFolder();
    if (!MakeDirectories(trash, 0700))
        return ERROR_ACCESS_DENIED;
    if (DeviceOf(source) != DeviceOf(trash)) {
        trash = TopdirTrash(MountTop(source));
        if (trash.empty())
            return ERROR_NOT_SAME_DEVICE; // the file stays where it is
    }
    const std::string files = trash + "/files";
    const std::string info = trash + "/info";
    if (!MakeDirectories(files, 0700) || !MakeDirectories(info, 0700))
        return ERROR_ACCESS_DENIED;

    // Reserve a name by creating its info file exclusively.
    const std::string base = fs::path(source).filename().string();
    std::string name, infoPath;
    int fd = -1;
    for (int n = 1; n < 100000 && fd < 0; ++n) {
        name = n == 1 ? base : base + "." + std::to_string(n);
        infoPath = info + "/" + name + ".trashinfo";
        if (PathExists(files + "/" + name))
            continue;
        fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return ErrorFromErrno(errno);
    }
    if (fd < 0)
        return oserr::ERROR_FILE_EXISTS;
    const std::string content =
        "[Trash Info]\nPath=" + PercentEncode(source) + "\nDeletionDate=" + DeletionDate() + "\n";
    const bool written = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    ::close(fd);
    if (!written) {
        ::unlink(infoPath.c_str());
        return oserr::ERROR_DISK_FULL;
    }
    if (::rename(source.c_str(), (files + "/" + name).c_str()) != 0) {
        const int err = errno;
        ::unlink(infoPath.c_str());
        return ErrorFromErrno(err);
    }
    return 0;
}

} // namespace platform
