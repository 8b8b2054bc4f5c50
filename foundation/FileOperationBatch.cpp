#include "foundation/FileOperationBatch.h"

#include "platform/core/Handles.h"
#include "platform/core/Modal.h"
#include "platform/core/Path.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fnmatch.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

// ---- Lists -------------------------------------------------------------------

CFileOperationBatch::CFileOperationBatch() = default;

CFileOperationBatch::CFileOperationBatch(HWND hOwner, UINT nOperation, LPCTSTR lpszSource, LPCTSTR lpszDestination,
                                         WORD wFlags, LPCTSTR lpszProgressTitle, int& nResult)
{
    SetOwner(hOwner);
    AddPath(FALSE, lpszSource);
    AddPath(TRUE, lpszDestination);
    SetFlags(wFlags);
    SetProgressTitle(lpszProgressTitle);
    if (nOperation >= FO_MOVE && nOperation <= FO_RENAME)
        nResult = Run(nOperation);
}

CFileOperationBatch::~CFileOperationBatch()
{
    std::free(m_pSource);
    std::free(m_pDestination);
    std::free(m_pProgressTitle);
}

BOOL CFileOperationBatch::AddPath(BOOL bDestination, LPCTSTR lpszPath)
{
    char*& buffer = bDestination ? m_pDestination : m_pSource;
    char*& end = bDestination ? m_pDestinationEnd : m_pSourceEnd;
    int& capacity = bDestination ? m_nDestinationCapacity : m_nSourceCapacity;
    int& used = bDestination ? m_nDestinationUsed : m_nSourceUsed;
    const char* path = lpszPath ? lpszPath : "";
    const int length = static_cast<int>(std::strlen(path));
    const int needed = length + used + 2;
    if (capacity < needed) {
        char* grown = static_cast<char*>(std::realloc(buffer, static_cast<size_t>(needed)));
        if (!grown)
            return FALSE;
        if (!buffer)
            grown[0] = '\0';
        buffer = grown;
        end = buffer + used;
        capacity = needed;
    }
    std::memcpy(end, path, static_cast<size_t>(length) + 1);
    end += length + 1;
    used += length + 1;
    *end = '\0';
    if (bDestination)
        m_op.pTo = m_pDestination;
    else
        m_op.pFrom = m_pSource;
    return TRUE;
}

BOOL CFileOperationBatch::Reserve(BOOL bDestination, int nSize)
{
    char*& buffer = bDestination ? m_pDestination : m_pSource;
    char*& end = bDestination ? m_pDestinationEnd : m_pSourceEnd;
    int& capacity = bDestination ? m_nDestinationCapacity : m_nSourceCapacity;
    const int used = bDestination ? m_nDestinationUsed : m_nSourceUsed;
    const int size = std::max(nSize + 1, used + 1);
    char* grown = static_cast<char*>(std::realloc(buffer, static_cast<size_t>(size)));
    if (!grown)
        return FALSE;
    if (!buffer)
        grown[0] = '\0';
    buffer = grown;
    end = buffer + used;
    capacity = size;
    if (bDestination)
        m_op.pTo = buffer;
    else
        m_op.pFrom = buffer;
    return TRUE;
}

void CFileOperationBatch::ClearList(BOOL bDestination)
{
    if (bDestination) {
        std::free(m_pDestination);
        m_pDestination = m_pDestinationEnd = nullptr;
        m_nDestinationCapacity = m_nDestinationUsed = 0;
        m_op.pTo = nullptr;
    } else {
        std::free(m_pSource);
        m_pSource = m_pSourceEnd = nullptr;
        m_nSourceCapacity = m_nSourceUsed = 0;
        m_op.pFrom = nullptr;
    }
}

void CFileOperationBatch::SetProgressTitle(LPCTSTR lpszTitle)
{
    std::free(m_pProgressTitle);
    m_pProgressTitle = nullptr;
    m_op.lpszProgressTitle = nullptr;
    if (lpszTitle && *lpszTitle) {
        m_pProgressTitle = ::strdup(lpszTitle);
        m_op.lpszProgressTitle = m_pProgressTitle;
    }
}

void CFileOperationBatch::SetProgressTitle(UINT nStringId)
{
    CString title;
    title.LoadString(nStringId);
    SetProgressTitle(title);
}

int CFileOperationBatch::Move() { return Run(FO_MOVE); }
int CFileOperationBatch::Copy() { return Run(FO_COPY); }
int CFileOperationBatch::Delete() { return Run(FO_DELETE); }
int CFileOperationBatch::Rename() { return Run(FO_RENAME); }

// ---- The operations -----------------------------------------------------------

namespace {

std::vector<std::string> SplitList(const char* list)
{
    std::vector<std::string> items;
    if (!list)
        return items;
    for (const char* p = list; *p; p += std::strlen(p) + 1)
        items.emplace_back(p);
    return items;
}

DWORD FromErrorCode(const std::error_code& ec)
{
    if (!ec)
        return 0;
    if (ec.category() == std::generic_category() || ec.category() == std::system_category())
        return platform::ErrorFromErrno(ec.value());
    return ERROR_ACCESS_DENIED;
}

bool Exists(const std::string& path)
{
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsDir(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A source path, its wildcards (in the last name) expanded.
DWORD ExpandSource(const std::string& programPath, bool filesOnly, std::vector<std::string>& out)
{
    const std::string native = platform::NativePath(programPath);
    if (native.empty())
        return ERROR_INVALID_PARAMETER;
    const size_t slash = native.rfind('/');
    const std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
    if (name.find_first_of("*?") == std::string::npos) {
        if (!Exists(native))
            return ERROR_FILE_NOT_FOUND;
        out.push_back(native);
        return 0;
    }
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : native.substr(0, slash));
    std::error_code ec;
    std::vector<std::string> matches;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string entryName = entry.path().filename().string();
        if (::fnmatch(name.c_str(), entryName.c_str(), FNM_PERIOD) != 0)
            continue;
        if (filesOnly && entry.is_directory(ec))
            continue;
        matches.push_back(entry.path().string());
    }
    if (ec)
        return FromErrorCode(ec);
    std::sort(matches.begin(), matches.end());
    out.insert(out.end(), matches.begin(), matches.end());
    return 0;
}

// Copies a file beside its target and renames it over, so an existing
// target is never left half written; folders are copied with their content.
DWORD CopyTree(const std::string& from, const std::string& to)
{
    std::error_code ec;
    if (IsDir(from)) {
        fs::create_directories(to, ec);
        if (ec)
            return FromErrorCode(ec);
        for (const auto& entry : fs::directory_iterator(from, ec)) {
            const DWORD r = CopyTree(entry.path().string(), to + "/" + entry.path().filename().string());
            if (r)
                return r;
        }
        return FromErrorCode(ec);
    }
    const std::string tmp = to + ".part-" + std::to_string(::getpid());
    fs::copy_file(from, tmp, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return FromErrorCode(ec);
    }
    if (::rename(tmp.c_str(), to.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return platform::ErrorFromErrno(err);
    }
    return 0;
}

DWORD RemoveTree(const std::string& path)
{
    std::error_code ec;
    fs::remove_all(path, ec);
    return FromErrorCode(ec);
}

std::string CollisionFreeName(const std::string& target)
{
    const size_t slash = target.rfind('/');
    const std::string folder = target.substr(0, slash + 1);
    const std::string name = target.substr(slash + 1);
    for (int n = 1;; ++n) {
        const std::string candidate =
            folder + (n == 1 ? "Copy of " + name : "Copy (" + std::to_string(n) + ") of " + name);
        if (!Exists(candidate))
            return candidate;
    }
}

// Asks before replacing or deleting; IDYES, IDNO or IDCANCEL.
int Ask(const char* format, const std::string& nativePath)
{
    CString text;
    text.Format(format, platform::ProgramPath(nativePath).GetString());
    return AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION);
}

} // namespace

int CFileOperationBatch::Run(UINT nOperation)
{
    m_op.fAnyOperationsAborted = FALSE;
    m_op.wFunc = nOperation;
    const WORD flags = m_op.fFlags;
    const bool confirm = (flags & FOF_NOCONFIRMATION) == 0;

    const std::vector<std::string> sourcesGiven = SplitList(m_pSource);
    const std::vector<std::string> destinations = SplitList(m_pDestination);
    if (sourcesGiven.empty())
        return ERROR_INVALID_PARAMETER;

    if (nOperation == FO_DELETE) {
        for (const std::string& given : sourcesGiven) {
            std::vector<std::string> sources;
            if (const DWORD r = ExpandSource(given, (flags & FOF_FILESONLY) != 0, sources))
                return static_cast<int>(r);
            for (const std::string& source : sources) {
                if (confirm) {
                    const int answer = Ask("Are you sure you want to delete '%s'?", source);
                    if (answer == IDNO)
                        continue;
                    if (answer != IDYES) {
                        m_op.fAnyOperationsAborted = TRUE;
                        return ERROR_CANCELLED;
                    }
                }
                const DWORD r = (flags & FOF_ALLOWUNDO) ? foundation::MoveToTrash(source) : RemoveTree(source);
                if (r)
                    return static_cast<int>(r);
            }
        }
        return 0;
    }

    if (destinations.empty())
        return ERROR_INVALID_PARAMETER;
    const bool multiDest = (flags & FOF_MULTIDESTFILES) != 0;
    if (multiDest && destinations.size() < sourcesGiven.size())
        return ERROR_INVALID_PARAMETER;

    if (nOperation == FO_RENAME) {
        const std::string from = platform::NativePath(sourcesGiven[0]);
        const std::string to = platform::NativePath(destinations[0]);
        if (!Exists(from))
            return ERROR_FILE_NOT_FOUND;
        if (Exists(to))
            return platform::oserr::ERROR_ALREADY_EXISTS;
        if (::rename(from.c_str(), to.c_str()) != 0)
            return static_cast<int>(platform::ErrorFromErrno(errno));
        return 0;
    }

    // Move and copy: expand every source, then pair each with its target.
    std::vector<std::pair<std::string, std::string>> pairs;
    std::vector<std::string> all;
    for (size_t i = 0; i < sourcesGiven.size(); ++i) {
        std::vector<std::string> sources;
        if (const DWORD r = ExpandSource(sourcesGiven[i], (flags & FOF_FILESONLY) != 0, sources))
            return static_cast<int>(r);
        if (multiDest) {
            const std::string target = platform::NativePath(destinations[i]);
            for (const std::string& s : sources)
                pairs.emplace_back(s, sources.size() == 1 && !IsDir(target)
                                          ? target
                                          : target + "/" + fs::path(s).filename().string());
        } else {
            all.insert(all.end(), sources.begin(), sources.end());
        }
    }
    if (!multiDest) {
        const std::string target = platform::NativePath(destinations[0]);
        const bool intoFolder = IsDir(target) || all.size() > 1 || sourcesGiven.size() > 1 ||
                                sourcesGiven[0].find_first_of("*?") != std::string::npos;
        if (intoFolder && !IsDir(target)) {
            std::error_code ec;
            fs::create_directories(target, ec);
            if (ec)
                return static_cast<int>(FromErrorCode(ec));
        }
        for (const std::string& s : all)
            pairs.emplace_back(s, intoFolder ? target + "/" + fs::path(s).filename().string() : target);
    }

    for (auto [from, to] : pairs) {
        std::error_code ec;
        if (fs::equivalent(from, to, ec)) {
            if (!(flags & FOF_RENAMEONCOLLISION))
                return platform::oserr::ERROR_ALREADY_EXISTS;
        }
        if (Exists(to)) {
            if (flags & FOF_RENAMEONCOLLISION) {
                to = CollisionFreeName(to);
            } else if (confirm) {
                const int answer = Ask("'%s' already exists.\n\nDo you want to replace it?", to);
                if (answer == IDNO)
                    continue;
                if (answer != IDYES) {
                    m_op.fAnyOperationsAborted = TRUE;
                    return ERROR_CANCELLED;
                }
            }
        }
        if (nOperation == FO_COPY) {
            if (const DWORD r = CopyTree(from, to))
                return static_cast<int>(r);
            continue;
        }
        // Move: a folder replacing a folder merges into it by copying.
        if (IsDir(to) && IsDir(from)) {
            if (const DWORD r = CopyTree(from, to))
                return static_cast<int>(r);
            if (const DWORD r = RemoveTree(from))
                return static_cast<int>(r);
            continue;
        }
        if (::rename(from.c_str(), to.c_str()) == 0)
            continue;
        if (errno != EXDEV)
            return static_cast<int>(platform::ErrorFromErrno(errno));
        // Another file system: copy, then remove the original.
        if (const DWORD r = CopyTree(from, to))
            return static_cast<int>(r);
        if (const DWORD r = RemoveTree(from))
            return static_cast<int>(r);
    }
    return 0;
}

BOOL MoveFileToRecycleBin(LPCTSTR lpszPath)
{
    if (!lpszPath || !*lpszPath)
        return FALSE;
    int result = -1;
    CFileOperationBatch batch(nullptr, CFileOperationBatch::FO_DELETE, lpszPath, "",
                              CFileOperationBatch::FOF_ALLOWUNDO | CFileOperationBatch::FOF_NOCONFIRMATION,
                              "Moving file to recycle bin", result);
    return result == 0;
}

// ---- The freedesktop trash ---------------------------------------------------

namespace foundation {

namespace {

std::string DataHome()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/share";
}

bool MakeDirs(const std::string& path, mode_t mode)
{
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/')
            continue;
        const std::string level = path.substr(0, pos);
        if (::mkdir(level.c_str(), mode) != 0 && errno != EEXIST)
            return false;
    }
    return IsDir(path);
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
        if (MakeDirs(mine, 0700))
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
    if (!Exists(source))
        return ERROR_FILE_NOT_FOUND;

    std::string trash = GetHomeTrashFolder();
    if (!MakeDirs(trash, 0700))
        return ERROR_ACCESS_DENIED;
    if (DeviceOf(source) != DeviceOf(trash)) {
        trash = TopdirTrash(MountTop(source));
        if (trash.empty())
            return ERROR_NOT_SAME_DEVICE; // the file stays where it is
    }
    const std::string files = trash + "/files";
    const std::string info = trash + "/info";
    if (!MakeDirs(files, 0700) || !MakeDirs(info, 0700))
        return ERROR_ACCESS_DENIED;

    // Reserve a name by creating its info file exclusively.
    const std::string base = fs::path(source).filename().string();
    std::string name, infoPath;
    int fd = -1;
    for (int n = 1; n < 100000 && fd < 0; ++n) {
        name = n == 1 ? base : base + "." + std::to_string(n);
        infoPath = info + "/" + name + ".trashinfo";
        if (Exists(files + "/" + name))
            continue;
        fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return platform::ErrorFromErrno(errno);
    }
    if (fd < 0)
        return platform::oserr::ERROR_FILE_EXISTS;
    const std::string content =
        "[Trash Info]\nPath=" + PercentEncode(source) + "\nDeletionDate=" + DeletionDate() + "\n";
    const bool written = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    ::close(fd);
    if (!written) {
        ::unlink(infoPath.c_str());
        return platform::oserr::ERROR_DISK_FULL;
    }
    if (::rename(source.c_str(), (files + "/" + name).c_str()) != 0) {
        const int err = errno;
        ::unlink(infoPath.c_str());
        return platform::ErrorFromErrno(err);
    }
    return 0;
}

} // namespace foundation
