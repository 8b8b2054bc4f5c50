#include "platform/core/MadeFiles.h"

#include "platform/core/FileLock.h"
#include "platform/core/FileSystem.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr const char* kRecordEnding = ".made";

struct Watch {
    std::string prefix;
    std::string beside;
    unsigned long long maxSize = 0;
};

struct Record {
    std::mutex lock;
    std::string root;
    int fd = -1;
    std::vector<Watch> watched;
    // Each file listed, and what it was made beside.
    std::map<std::string, std::string> listed;
};

Record& TheRecord()
{
    static Record* record = new Record; // lives as long as the process
    return *record;
}

// When the process started, in clock ticks since boot (its /proc stat's
// 22nd field), or 0 when it cannot be read: with the process id it names
// one process, whatever later process takes the same id. zombie tells
// whether it has ended and only waits for its parent to collect it.
unsigned long long StartTimeOf(long pid, bool* zombie = nullptr)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    FILE* f = std::fopen(path, "re");
    if (!f)
        return 0;
    char buffer[1024];
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    buffer[n] = '\0';
    // The name in parentheses may hold spaces: the fields follow its last ')'.
    const char* p = std::strrchr(buffer, ')');
    if (!p)
        return 0;
    ++p;
    if (zombie)
        *zombie = p[0] == ' ' && (p[1] == 'Z' || p[1] == 'X');
    // Field 3 (the state) follows; the start time is field 22.
    for (int field = 3; field < 22 && *p; ++field) {
        while (*p == ' ')
            ++p;
        while (*p && *p != ' ')
            ++p;
    }
    return std::strtoull(p, nullptr, 10);
}

// The path from the root of the file system (names as they are).
std::string Absolute(const std::string& path)
{
    if (path.empty() || path[0] == '/')
        return path;
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd))
        return std::string();
    return std::string(cwd) + "/" + path;
}

bool WriteAll(int fd, const std::string& text)
{
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool IsOwnFile(const struct stat& st)
{
    return st.st_uid == ::getuid() && S_ISREG(st.st_mode);
}

bool IsOwnFolder(const struct stat& st)
{
    return st.st_uid == ::getuid() && S_ISDIR(st.st_mode);
}

// When the file was made (nanoseconds since the epoch), where the file
// system tells it, else 0: a file removed and another made under its name
// may be given the same inode at once.
unsigned long long BirthOf(int dirFd, const char* path, int flags)
{
    struct statx sx{};
    if (::statx(dirFd, path, flags | AT_SYMLINK_NOFOLLOW, STATX_BTIME, &sx) != 0 || !(sx.stx_mask & STATX_BTIME))
        return 0;
    return static_cast<unsigned long long>(sx.stx_btime.tv_sec) * 1000000000ull + sx.stx_btime.tv_nsec;
}

// FAT keeps a file's modification time in steps of two seconds, cut down.
constexpr unsigned long long kCoarsestTimeStep = 2000000000ull;

bool Same(const struct stat& st, const MadeEntry& entry, unsigned long long born)
{
    // Named before it was made: an empty file of one name, made since then
    // (the clock the file system takes the time from is never ahead of the
    // one the name was listed by).
    if (entry.named) {
        if (entry.folder || !S_ISREG(st.st_mode) || st.st_nlink != 1 || entry.born == 0)
            return false;
        if (born != 0)
            return st.st_size == 0 && born >= entry.born;
        // A disk that tells no time a file was made: met by its name and
        // its size, written since the name was listed (as that disk keeps
        // the time).
        const unsigned long long written =
            static_cast<unsigned long long>(st.st_mtim.tv_sec) * 1000000000ull + st.st_mtim.tv_nsec;
        return static_cast<unsigned long long>(st.st_size) <= entry.maxSize &&
               written + kCoarsestTimeStep > entry.born;
    }
    return static_cast<unsigned long long>(st.st_dev) == entry.device &&
           static_cast<unsigned long long>(st.st_ino) == entry.inode && (entry.born == 0 || born == entry.born);
}

// "<name>.XXXXXX": what a write killed half way leaves beside name.
bool IsUniqueBeside(const std::string& entry, const std::string& name)
{
    if (entry.size() != name.size() + 7 || entry.compare(0, name.size(), name) != 0 || entry[name.size()] != '.')
        return false;
    for (size_t i = name.size() + 1; i < entry.size(); ++i) {
        const char c = entry[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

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

// A record read: its process and what it lists.
struct RecordText {
    long pid = 0;
    unsigned long long started = 0;
    std::vector<MadeEntry> entries;
};

bool ParseRecord(const std::string& text, RecordText& out)
{
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line))
        return false;
    {
        std::istringstream head(line);
        std::string word;
        if (!(head >> word) || word != "pid" || !(head >> out.pid) || out.pid <= 0)
            return false;
        head >> out.started;
    }
    // "B <path>": the file the entry on the next line was made beside;
    // "Z <bytes>": the most the file the next line names is written to.
    std::string beside;
    unsigned long long maxSize = 0;
    while (std::getline(in, line)) {
        std::string besideThis;
        besideThis.swap(beside);
        const unsigned long long maxSizeThis = std::exchange(maxSize, 0);
        if (line.size() > 3 && line[0] == 'B' && line[1] == ' ' && line[2] == '/') {
            beside = line.substr(2);
            maxSize = maxSizeThis;
            continue;
        }
        if (line.size() > 2 && line[0] == 'Z' && line[1] == ' ') {
            maxSize = std::strtoull(line.c_str() + 2, nullptr, 10);
            beside.swap(besideThis);
            continue;
        }
        // "X <path>": what was listed under the name is not the run's.
        if (line.size() > 3 && line[0] == 'X' && line[1] == ' ' && line[2] == '/') {
            const std::string path = line.substr(2);
            std::erase_if(out.entries, [&](const MadeEntry& entry) { return !entry.folder && entry.path == path; });
            continue;
        }
        // "P <time named> <path>": named before it was made.
        if (line.size() > 4 && line[0] == 'P' && line[1] == ' ') {
            MadeEntry entry;
            entry.named = true;
            entry.maxSize = maxSizeThis;
            entry.beside = std::move(besideThis);
            char* end = nullptr;
            const char* p = line.c_str() + 2;
            entry.born = std::strtoull(p, &end, 10);
            if (end == p || *end != ' ' || end[1] != '/')
                continue;
            entry.path = end + 1;
            out.entries.push_back(std::move(entry));
            continue;
        }
        // "F <device> <inode> <birth> <path>" or "D ..."; a line cut short by a
        // kill lists nothing.
        if (line.size() < 7 || (line[0] != 'F' && line[0] != 'D') || line[1] != ' ')
            continue;
        MadeEntry entry;
        entry.folder = line[0] == 'D';
        entry.beside = std::move(besideThis);
        char* end = nullptr;
        const char* p = line.c_str() + 2;
        entry.device = std::strtoull(p, &end, 10);
        if (end == p || *end != ' ')
            continue;
        p = end + 1;
        entry.inode = std::strtoull(p, &end, 10);
        if (end == p || *end != ' ')
            continue;
        p = end + 1;
        entry.born = std::strtoull(p, &end, 10);
        if (end == p || *end != ' ' || end[1] != '/')
            continue;
        entry.path = end + 1;
        out.entries.push_back(std::move(entry));
    }
    return true;
}

bool ReadFd(int fd, std::string& text)
{
    text.clear();
    char buffer[4096];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        text.append(buffer, static_cast<size_t>(n));
        at += n;
        if (text.size() > (16u << 20))
            return false;
    }
}

// Whether the record's process still runs: it holds the record's lock, or
// a process of that id and start is there.
bool RunStillLives(int fd, const RecordText& record)
{
    if (record.pid == static_cast<long>(::getpid()))
        return true;
    if (!LockFileRange(fd, 0, 1))
        return true;
    if (::kill(static_cast<pid_t>(record.pid), 0) == 0 || errno == EPERM) {
        // A process that has ended but is not yet collected by its parent
        // runs no more.
        bool zombie = false;
        const unsigned long long started = StartTimeOf(record.pid, &zombie);
        if (!zombie && (record.started == 0 || started == 0 || started == record.started))
            return true;
    }
    return false;
}

// Each record of an ended run in root, locked while work runs on it: the
// work gets the record's descriptor and what it lists.
// Only the entries the rule says a run may have made, with the time they
// were made: a line of a record that names anything else is passed over.
template <typename Work>
void ForEachEndedRecord(const std::string& root, const MadeFolderRule& rule, Work work)
{
    const int rootFd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0)
        return;
    struct stat rootStat{};
    std::vector<std::string> names;
    if (::fstat(rootFd, &rootStat) == 0 && IsOwnFolder(rootStat))
        ListFolder(rootFd, names);
    for (const std::string& name : names) {
        if (name.size() <= std::strlen(kRecordEnding) ||
            name.compare(name.size() - std::strlen(kRecordEnding), std::string::npos, kRecordEnding) != 0)
            continue;
        const int fd = ::openat(rootFd, name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st{};
        std::string text;
        RecordText record;
        if (::fstat(fd, &st) == 0 && IsOwnFile(st) && ReadFd(fd, text) && ParseRecord(text, record) &&
            !RunStillLives(fd, record)) {
            std::vector<MadeEntry> honoured;
            for (MadeEntry& entry : record.entries)
                if (entry.born != 0 && (!rule.mayHaveMade || rule.mayHaveMade(entry)))
                    honoured.push_back(std::move(entry));
            const bool passedOver = honoured.size() != record.entries.size();
            record.entries = std::move(honoured);
            work(rootFd, name, record, passedOver);
        }
        ::close(fd); // releases the lock
    }
    ::close(rootFd);
}

} // namespace

bool StartMadeRecord(const std::string& nativeRoot)
{
    Record& record = TheRecord();
    std::lock_guard<std::mutex> guard(record.lock);
    if (record.fd >= 0 && record.root == nativeRoot)
        return true;
    if (record.fd >= 0) {
        ::close(record.fd);
        record.fd = -1;
        record.root.clear();
    }
    if (nativeRoot.empty() || !MakeDirectories(nativeRoot, 0700))
        return false;
    struct stat st{};
    if (::lstat(nativeRoot.c_str(), &st) != 0 || !IsOwnFolder(st) || (st.st_mode & 022) != 0)
        return false;
    // "<pid>-XXXXXX.made", made exclusively and through no link.
    std::string name = nativeRoot + "/" + std::to_string(::getpid()) + "-XXXXXX" + kRecordEnding;
    const int fd = ::mkostemps(name.data(), static_cast<int>(std::strlen(kRecordEnding)), O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::fchmod(fd, 0600);
    if (!LockFileRange(fd, 0, 1) ||
        !WriteAll(fd, "pid " + std::to_string(::getpid()) + " " + std::to_string(StartTimeOf(::getpid())) + "\n")) {
        ::unlink(name.c_str());
        ::close(fd);
        return false;
    }
    record.fd = fd;
    record.root = nativeRoot;
    record.listed.clear();
    return true;
}

std::string MadeRecordRoot()
{
    Record& record = TheRecord();
    std::lock_guard<std::mutex> guard(record.lock);
    return record.fd >= 0 ? record.root : std::string();
}

namespace {

// What stands at path, as an entry listed under listedPath; false when it
// is no plain file or folder of this user.
bool EntryOf(const std::string& path, const std::string& listedPath, MadeEntry& made)
{
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0 || !(IsOwnFile(st) || IsOwnFolder(st)))
        return false;
    made.folder = S_ISDIR(st.st_mode);
    made.path = listedPath;
    made.device = static_cast<unsigned long long>(st.st_dev);
    made.inode = static_cast<unsigned long long>(st.st_ino);
    made.born = BirthOf(AT_FDCWD, path.c_str(), 0);
    return true;
}

bool Listable(const std::string& nativePath)
{
    return !nativePath.empty() && nativePath[0] == '/' && nativePath.find('\n') == std::string::npos;
}

// One write, so that the entry and the file it was made beside stay
// together in the record.
bool ListEntry(const MadeEntry& made)
{
    Record& record = TheRecord();
    std::lock_guard<std::mutex> guard(record.lock);
    if (record.fd < 0)
        return false;
    if (!made.folder)
        record.listed[made.path] = made.beside;
    std::string text = Listable(made.beside) ? "B " + made.beside + "\n" : std::string();
    if (made.named && made.maxSize != 0)
        text += "Z " + std::to_string(made.maxSize) + "\n";
    if (made.named)
        text += "P " + std::to_string(made.born) + " " + made.path + "\n";
    else
        text += std::string(made.folder ? "D " : "F ") + std::to_string(made.device) + " " +
                std::to_string(made.inode) + " " + std::to_string(made.born) + " " + made.path + "\n";
    return WriteAll(record.fd, text);
}

// The watch a path falls under, if any.
bool WatchOf(const std::string& nativePath, Watch& found)
{
    Record& record = TheRecord();
    std::lock_guard<std::mutex> guard(record.lock);
    for (const Watch& watch : record.watched)
        if (!watch.prefix.empty() && nativePath.compare(0, watch.prefix.size(), watch.prefix) == 0) {
            found = watch;
            return true;
        }
    return false;
}

} // namespace

namespace {

bool NoteMadeBeside(const std::string& madePath, const std::string& beside, MadeEntry* entry)
{
    const std::string nativePath = Absolute(madePath);
    MadeEntry made;
    if (!Listable(nativePath) || !EntryOf(nativePath, nativePath, made))
        return false;
    made.beside = beside;
    if (entry)
        *entry = made;
    // A disk that tells no time a file was made: its device and inode tell
    // nothing a later run can trust (such a disk may number the file anew),
    // and a line no run acts on would keep the record for ever. What was
    // named before it was made is known by that name.
    if (made.born == 0)
        return true;
    return ListEntry(made);
}

} // namespace

bool NoteMade(const std::string& madePath, MadeEntry* entry)
{
    return NoteMadeBeside(madePath, std::string(), entry);
}

CNoteMadeUnder::CNoteMadeUnder(std::string prefix, std::string beside, unsigned long long maxSize)
    : m_prefix(Absolute(prefix))
{
    Record& record = TheRecord();
    std::lock_guard<std::mutex> guard(record.lock);
    record.watched.push_back({m_prefix, beside.empty() ? beside : Absolute(beside), maxSize});
}

CNoteMadeUnder::~CNoteMadeUnder()
{
    Record& record = TheRecord();
    std::lock_guard<std::mutex> guard(record.lock);
    for (auto it = record.watched.begin(); it != record.watched.end(); ++it)
        if (it->prefix == m_prefix) {
            record.watched.erase(it);
            break;
        }
}

void NoteMakingIfWatched(const std::string& madePath)
{
    const std::string nativePath = Absolute(madePath);
    Watch watch;
    if (!Listable(nativePath) || !WatchOf(nativePath, watch))
        return;
    // The clock the file system stamps a new file with.
    struct timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    MadeEntry named;
    named.named = true;
    named.path = nativePath;
    named.beside = watch.beside;
    named.maxSize = watch.maxSize;
    named.born = static_cast<unsigned long long>(now.tv_sec) * 1000000000ull + static_cast<unsigned long long>(now.tv_nsec);
    ListEntry(named);
}

void NoteMadeIfWatched(const std::string& madePath)
{
    const std::string nativePath = Absolute(madePath);
    Watch watch;
    if (WatchOf(nativePath, watch))
        NoteMadeBeside(nativePath, watch.beside, nullptr);
}

void NoteNotMadeIfWatched(const std::string& madePath)
{
    const std::string nativePath = Absolute(madePath);
    Watch watch;
    if (!Listable(nativePath) || !WatchOf(nativePath, watch))
        return;
    Record& record = TheRecord();
    std::lock_guard<std::mutex> guard(record.lock);
    if (record.fd < 0)
        return;
    record.listed.erase(nativePath);
    WriteAll(record.fd, "X " + nativePath + "\n");
}

void NoteReplacing(const std::string& madeFrom, const std::string& madeTo)
{
    const std::string from = Absolute(madeFrom);
    const std::string to = Absolute(madeTo);
    bool listed = false;
    std::string beside;
    {
        Record& record = TheRecord();
        std::lock_guard<std::mutex> guard(record.lock);
        const auto it = record.listed.find(to);
        listed = it != record.listed.end();
        if (listed)
            beside = it->second;
    }
    MadeEntry made;
    if (listed && Listable(to) && EntryOf(from, to, made) && !made.folder && made.born != 0) {
        made.beside = beside;
        ListEntry(made);
    }
}

bool StillAsMade(const MadeEntry& entry)
{
    struct stat st{};
    if (::lstat(entry.path.c_str(), &st) != 0 || !Same(st, entry, BirthOf(AT_FDCWD, entry.path.c_str(), 0)))
        return false;
    return entry.folder ? IsOwnFolder(st) : IsOwnFile(st);
}

bool RemoveMadeFile(const MadeEntry& entry)
{
    const size_t slash = entry.path.rfind('/');
    if (entry.folder || slash == std::string::npos)
        return false;
    const std::string name = entry.path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return false;
    // Looked at and removed in the folder listed, through one handle of it:
    // what is removed is what was looked at. Neither follows a link: a link
    // planted under the name is not the file listed, and stays.
    const int dirFd = ::open(slash == 0 ? "/" : entry.path.substr(0, slash).c_str(),
                             O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return false;
    struct stat st{};
    const bool removed = ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && IsOwnFile(st) &&
                         Same(st, entry, BirthOf(dirFd, name.c_str(), 0)) &&
                         ::unlinkat(dirFd, name.c_str(), 0) == 0;
    ::close(dirFd);
    return removed;
}

bool RemoveMadeFolder(const MadeEntry& entry, const MadeFolderRule& rule, bool evenIfKept)
{
    if (!entry.folder || !StillAsMade(entry))
        return false;
    const int fd = ::open(entry.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st{};
    std::vector<std::string> inside;
    bool ours = ::fstat(fd, &st) == 0 && Same(st, entry, BirthOf(fd, "", AT_EMPTY_PATH)) && IsOwnFolder(st) &&
                ListFolder(fd, inside);
    bool hasLock = false;
    for (const std::string& name : inside) {
        bool known = false;
        for (const std::string& file : rule.files)
            known = known || name == file || IsUniqueBeside(name, file);
        struct stat est{};
        if (!known || ::fstatat(fd, name.c_str(), &est, AT_SYMLINK_NOFOLLOW) != 0 || !IsOwnFile(est))
            ours = false;
        if (!evenIfKept && !rule.keepFile.empty() && name == rule.keepFile)
            ours = false;
        hasLock = hasLock || (!rule.lockFile.empty() && name == rule.lockFile);
    }
    // The lock stays taken while the folder goes: a run that looks at it
    // meanwhile sees it held.
    int lockFd = -1;
    if (ours && hasLock) {
        lockFd = ::openat(fd, rule.lockFile.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (lockFd < 0 || !LockFileRange(lockFd, 0, 1))
            ours = false;
    }
    bool removed = false;
    if (ours) {
        for (const std::string& name : inside)
            ::unlinkat(fd, name.c_str(), 0);
        // rmdir never follows a link either; the folder is still the one
        // listed, or the removal fails.
        removed = StillAsMade(entry) && ::rmdir(entry.path.c_str()) == 0;
    }
    if (lockFd >= 0)
        ::close(lockFd);
    ::close(fd);
    return removed;
}

std::vector<MadeEntry> MadeByEndedRuns(const std::string& nativeRoot, const MadeFolderRule& rule)
{
    std::vector<MadeEntry> found;
    ForEachEndedRecord(nativeRoot, rule, [&](int, const std::string&, const RecordText& record, bool) {
        for (const MadeEntry& entry : record.entries)
            if (StillAsMade(entry))
                found.push_back(entry);
    });
    return found;
}

int RemoveMadeByEndedRuns(const std::string& nativeRoot, const MadeFolderRule& rule)
{
    int removed = 0;
    ForEachEndedRecord(nativeRoot, rule, [&](int rootFd, const std::string& name, const RecordText& record,
                                             bool passedOver) {
        // A record with lines passed over stays, as what it names does.
        bool left = passedOver;
        for (const MadeEntry& entry : record.entries) {
            if (!StillAsMade(entry))
                continue;
            if (entry.folder ? RemoveMadeFolder(entry, rule) : RemoveMadeFile(entry))
                ++removed;
            else
                left = true;
        }
        // Nothing it lists is left: the record has done its work.
        if (!left)
            ::unlinkat(rootFd, name.c_str(), 0);
    });
    return removed;
}

} // namespace platform
