#include "tests/support/TempDir.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace testsupport {

namespace {

// Removes everything inside the open folder; links are removed, never
// followed, and folders a test took the write or search right from get it
// back first.
bool RemoveContents(int folder)
{
    std::vector<std::string> names;
    const int listFd = ::dup(folder);
    if (listFd < 0)
        return false;
    DIR* list = ::fdopendir(listFd);
    if (!list) {
        ::close(listFd);
        return false;
    }
    while (const dirent* entry = ::readdir(list))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    ::closedir(list);
    bool removed = true;
    for (const std::string& name : names) {
        struct stat st;
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISDIR(st.st_mode)) {
            removed = ::unlinkat(folder, name.c_str(), 0) == 0 && removed;
            continue;
        }
        if ((st.st_mode & S_IRWXU) != S_IRWXU)
            ::fchmodat(folder, name.c_str(), (st.st_mode & 07777) | S_IRWXU, 0);
        const int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner >= 0) {
            removed = RemoveContents(inner) && removed;
            ::close(inner);
        }
        removed = ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 && removed;
    }
    return removed;
}

// The sweeper: a process of its own that holds the folders this process
// made and removes them when no copy of the process is left to use them
// (the last end of its socket closes as the process and whatever it
// forked end, in whatever way). Each folder comes as one message: device,
// inode, path.
int g_sweeper = -1;

struct FolderMessage {
    uint64_t device;
    uint64_t inode;
    char path[4096];
};

[[noreturn]] void Sweep(int socket)
{
    // Nothing of the test's: no terminal, no output pipe that a test
    // runner waits to see closed, no signal sent to the test's group.
    ::setsid();
    ::prctl(PR_SET_NAME, "breval-sweeper");
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
        ::signal(sig, SIG_IGN);
    const int kept = ::fcntl(socket, F_DUPFD_CLOEXEC, 10);
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd)
        ::dup2(null, fd);
    ::dup2(kept, 3);
    ::close_range(4, ~0u, 0);
    [[maybe_unused]] const int atRoot = ::chdir("/");

    struct Folder {
        dev_t device;
        ino_t inode;
        std::string path;
    };
    std::vector<Folder> folders;
    for (;;) {
        FolderMessage message;
        const ssize_t got = ::recv(3, &message, sizeof(message), 0);
        if (got == 0)
            break; // every copy of the process has ended
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ::_exit(1); // never sweep while the process may still run
        }
        if (static_cast<size_t>(got) <= offsetof(FolderMessage, path))
            continue;
        folders.push_back({static_cast<dev_t>(message.device), static_cast<ino_t>(message.inode),
                           std::string(message.path, static_cast<size_t>(got) - offsetof(FolderMessage, path))});
    }
    for (const Folder& folder : folders)
        RemoveOwnFolder(folder.path, folder.device, folder.inode, false);
    ::_exit(0);
}

// Started before main, while the process has one thread (the sweeper is a
// copy of it that runs no test code). Twice forked, so that it is no child
// of the test's to wait for.
int StartSweeper()
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return -1;
    const pid_t first = ::fork();
    if (first == 0) {
        ::close(ends[1]);
        if (::fork() == 0)
            Sweep(ends[0]);
        ::_exit(0);
    }
    ::close(ends[0]);
    if (first < 0) {
        ::close(ends[1]);
        return -1;
    }
    int status = 0;
    while (::waitpid(first, &status, 0) < 0 && errno == EINTR) {
    }
    return ends[1];
}

const bool g_sweeperStarted = (g_sweeper = StartSweeper()) >= 0;

bool HandToSweeper(const std::string& path, dev_t device, ino_t inode)
{
    if (g_sweeper < 0)
        return false;
    FolderMessage message;
    if (path.size() >= sizeof(message.path) - 1)
        return false;
    message.device = device;
    message.inode = inode;
    std::memcpy(message.path, path.c_str(), path.size());
    const size_t size = offsetof(FolderMessage, path) + path.size();
    ssize_t sent;
    while ((sent = ::send(g_sweeper, &message, size, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
    }
    return sent == static_cast<ssize_t>(size);
}

} // namespace

bool RemoveOwnFolder(const std::string& path, dev_t device, ino_t inode, bool keepFolder)
{
    const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return errno == ENOENT;
    struct stat st;
    if (::fstat(folder, &st) != 0 || st.st_dev != device || st.st_ino != inode) {
        ::close(folder);
        return false;
    }
    if ((st.st_mode & S_IRWXU) != S_IRWXU)
        ::fchmod(folder, (st.st_mode & 07777) | S_IRWXU);
    const bool emptied = RemoveContents(folder);
    ::close(folder);
    return keepFolder ? emptied : ::rmdir(path.c_str()) == 0;
}

TempDir::TempDir(Lifetime lifetime) : m_lifetime(lifetime)
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "breval-test-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_path = tmpl;
    struct stat st;
    if (::lstat(m_path.c_str(), &st) != 0)
        throw std::runtime_error("mkdtemp made no folder");
    m_device = st.st_dev;
    m_inode = st.st_ino;
    m_swept = HandToSweeper(m_path, m_device, m_inode);
}

TempDir::~TempDir()
{
    if (m_lifetime == Lifetime::Process && m_swept)
        return; // the sweeper removes it when the process has ended
    // The empty folder itself stays for the sweeper: what a thread of the
    // program still writes there after the test (a cache, say) goes with
    // it, not into a folder made again under the same name.
    RemoveOwnFolder(m_path, m_device, m_inode, m_swept);
}

std::string TempDir::file(const std::string& name) const
{
    return m_path + "/" + name;
}

void IsolateHome(const TempDir& dir)
{
    const char* vars[][2] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "home/.config"},
        {"XDG_DATA_HOME", "home/.local/share"},
        {"XDG_STATE_HOME", "home/.local/state"},
        {"XDG_CACHE_HOME", "home/.cache"},
        {"XDG_RUNTIME_DIR", "runtime"},
    };
    for (const auto& v : vars) {
        std::string path = dir.file(v[1]);
        std::filesystem::create_directories(path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        ::setenv(v[0], path.c_str(), 1);
    }
    // The film player's plugin registry lives in the cache, so a fresh cache
    // makes every test process scan all of its plugins again (tens of
    // seconds on a busy machine). The test processes of one build share one
    // registry beside the test programs instead; it is written whole and
    // renamed into place, so processes running side by side can share it.
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && !std::getenv("GST_REGISTRY"))
        ::setenv("GST_REGISTRY", (program.parent_path() / "media-plugins.registry").c_str(), 1);
}

IsolatedProfile::IsolatedProfile()
{
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
        m_saved = old;
        m_hadSaved = true;
    }
    ::setenv("XDG_CONFIG_HOME", m_dir.path().c_str(), 1);
}

IsolatedProfile::~IsolatedProfile()
{
    if (m_hadSaved)
        ::setenv("XDG_CONFIG_HOME", m_saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

} // namespace testsupport
