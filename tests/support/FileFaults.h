// Failures of the file system, made for a test while an object lives:
//   FileSizeLimit  - no file of this process grows past a size (the write
//                    that would fails with EFBIG, SIGXFSZ ignored)
//   SmallTmpfs     - a small file system of its own that can be filled up
//                    (needs root; Available() tells whether it was mounted)
//   ReadOnlyFolder - a folder nothing can be created in or removed from
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class FileSizeLimit {
public:
    explicit FileSizeLimit(uint64_t nBytes)
    {
        m_oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = static_cast<rlim_t>(nBytes);
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        ::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Set() const { return m_set; }

private:
    rlimit m_old{};
    sighandler_t m_oldHandler = SIG_DFL;
    bool m_set = false;
};

// A tmpfs of nBytes mounted on a folder (which must exist and be empty).
class SmallTmpfs {
public:
    SmallTmpfs(const std::string& folder, uint64_t nBytes) : m_folder(folder)
    {
        if (::geteuid() != 0)
            return;
        const std::string options = "size=" + std::to_string(nBytes);
        m_mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }
    ~SmallTmpfs()
    {
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;
    bool Available() const { return m_mounted; }

    // Fills the file system with a file of its own until only about
    // nLeft bytes (whole pages) are free.
    bool FillLeaving(uint64_t nLeft)
    {
        struct statvfs st{};
        if (::statvfs(m_folder.c_str(), &st) != 0)
            return false;
        const uint64_t nFree = static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
        if (nFree < nLeft)
            return false;
        uint64_t nFill = nFree - nLeft;
        const int fd = ::open((m_folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        std::vector<char> block(65536, 'f');
        while (nFill > 0) {
            const size_t n = nFill < block.size() ? static_cast<size_t>(nFill) : block.size();
            const ssize_t w = ::write(fd, block.data(), n);
            if (w <= 0)
                break;
            nFill -= static_cast<uint64_t>(w);
        }
        ::close(fd);
        return true;
    }

private:
    std::string m_folder;
    bool m_mounted = false;
};

// Write permission taken from a folder; as root, whom permissions do not
// stop, the folder is mounted read-only onto itself instead.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::string& folder) : m_folder(folder)
    {
        if (::geteuid() == 0) {
            m_bound = ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0;
            if (m_bound)
                m_readOnly = ::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
            return;
        }
        struct stat st{};
        if (::stat(folder.c_str(), &st) == 0) {
            m_oldMode = st.st_mode & 07777;
            m_readOnly = ::chmod(folder.c_str(), 0555) == 0;
        }
    }
    ~ReadOnlyFolder()
    {
        if (m_bound)
            ::umount2(m_folder.c_str(), MNT_DETACH);
        else if (m_readOnly)
            ::chmod(m_folder.c_str(), m_oldMode);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool Available() const { return m_readOnly; }

private:
    std::string m_folder;
    bool m_bound = false;
    bool m_readOnly = false;
    mode_t m_oldMode = 0755;
};

} // namespace testsupport
