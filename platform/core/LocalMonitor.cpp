/*
 * Passes tagged messages between processes on one machine through a Unix-domain datagram socket
 * found by name. Both sides build the socket path with the same two steps, LocalMonitorPath and
 * then MakeAddress, so they meet only when they resolve the same folder. The sender connects,
 * sends and closes; the receiver must be bound before that, then polls and reads one datagram per
 * call. Handles are plain file descriptors that the caller owns, and the only shared state is the
 * folder override, kept under its mutex.
 */
#include "platform/core/LocalMonitor.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

std::mutex g_folderMutex;
CString g_folderOverride;

// The folder of the socket and the socket itself must be this user's, and
// the folder closed to others: a monitor someone else set up is not fed.
bool IsOwnSocket(const char* path)
{
    std::string folder(path);
    const size_t slash = folder.rfind('/');
    // "/run/x/mon" gives "/run/x", "/mon" keeps its one slash and gives "/", and a bare "mon"
    // gives ".".
    folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash == 0 ? 1 : slash);
    struct stat st {};
    // 022 tests the write bits of group and others: mode 0755 passes, 0775 does not.
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 022))
        return false;
    // lstat does not follow a link, so a symbolic link under the name is refused even when it
    // leads to a socket.
    return ::lstat(path, &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::getuid();
}

bool MakeAddress(const char* name, sockaddr_un& addr)
{
    CString path = LocalMonitorPath(name);
    std::memset(&addr, 0, sizeof(addr));
    addr.sun_family = AF_UNIX;
    // The path must be shorter than sun_path, so that a zero byte from the memset stays behind it:
    // callers read sun_path as a C string.
    if (path.GetLength() <= 0 || static_cast<size_t>(path.GetLength()) >= sizeof(addr.sun_path))
        return false;
    std::memcpy(addr.sun_path, path.GetString(), static_cast<size_t>(path.GetLength()));
    return true;
}

void PutWord(unsigned char* p, DWORD v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

DWORD GetWord(const unsigned char* p)
{
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16)
        | (static_cast<DWORD>(p[3]) << 24);
}

} // namespace

CString LocalMonitorPath(const char* name)
{
    CString folder;
    {
        std::lock_guard<std::mutex> lock(g_folderMutex);
        folder = g_folderOverride;
    }
    if (folder.IsEmpty()) {
        // Only the user's own runtime folder: in a folder every user shares,
        // another user could listen under the name first.
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || runtime[0] != '/')
            return CString();
        folder = runtime;
    }
    // One trailing slash is dropped, but a folder of just "/" is kept whole.
    if (folder.GetLength() > 1 && folder[folder.GetLength() - 1] == '/')
        folder = folder.Left(folder.GetLength() - 1);
    return folder + "/" + (name ? name : "");
}

void SetLocalMonitorFolder(const CString& folder)
{
    std::lock_guard<std::mutex> lock(g_folderMutex);
    g_folderOverride = folder;
}

int ConnectLocalMonitor(const char* name)
{
    sockaddr_un addr;
    if (!MakeAddress(name, addr) || !IsOwnSocket(addr.sun_path))
        return -1;
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

LRESULT SendLocalMonitor(int handle, DWORD dwData, const void* data, DWORD cbData)
{
    if (handle < 0)
        return 0;
    // The vector starts zeroed, so a null data with a nonzero cbData sends that many zero bytes.
    std::vector<unsigned char> message(8 + static_cast<size_t>(cbData));
    PutWord(message.data(), dwData);
    PutWord(message.data() + 4, cbData);
    if (cbData && data)
        std::memcpy(message.data() + 8, data, cbData);
    ssize_t sent;
    do {
        sent = ::send(handle, message.data(), message.size(), MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    // 1 means the whole datagram was queued on the socket, not that the receiver has read it.
    return sent == static_cast<ssize_t>(message.size()) ? 1 : 0;
}

void CloseLocalMonitor(int handle)
{
    if (handle >= 0)
        ::close(handle);
}

int ListenLocalMonitor(const char* name)
{
    sockaddr_un addr;
    if (!MakeAddress(name, addr))
        return -1;
    ::unlink(addr.sun_path);
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool ReceiveLocalMonitor(int handle, DWORD& dwData, std::string& data, int timeoutMs)
{
    if (handle < 0)
        return false;
    pollfd p {handle, POLLIN, 0};
    // A negative timeout waits without limit, and a wait broken by a signal also ends as false.
    if (::poll(&p, 1, timeoutMs) <= 0)
        return false;
    std::vector<unsigned char> buffer(65536 + 8);
    ssize_t got = ::recv(handle, buffer.data(), buffer.size(), 0);
    if (got < 8)
        return false;
    dwData = GetWord(buffer.data());
    DWORD cb = GetWord(buffer.data() + 4);
    // The length word is capped by what arrived: 20 bytes received with a stated length of 100
    // yield 12 bytes of data.
    if (cb > static_cast<DWORD>(got - 8))
        cb = static_cast<DWORD>(got - 8);
    data.assign(reinterpret_cast<const char*>(buffer.data() + 8), cb);
    return true;
}

void CloseLocalMonitorListener(int handle, const char* name)
{
    if (handle >= 0)
        ::close(handle);
    // The path is worked out anew here, so the name and the folder override must be the ones used
    // when listening began.
    sockaddr_un addr;
    if (MakeAddress(name, addr))
        ::unlink(addr.sun_path);
}

} // namespace platform
