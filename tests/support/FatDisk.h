// A vfat disk of a test's own, for the roads a disk takes that can neither
// exchange names nor link.
#pragma once

#include "tests/support/ChildProcess.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace testsupport {

// A vfat disk of its own (an image mkfs.fat makes, mounted through FUSE by
// fusefat), in the folder given: a disk that can neither exchange names
// nor link, nor refuse to replace in a rename to a free name. Empty
// mountPoint() where the tools or FUSE are missing.
class FatDisk {
public:
    explicit FatDisk(const std::string& folder, int kilobytes = 8192)
        : m_image(folder + "/fat.img"), m_mount(folder + "/Platte\xC3\xBC")
    {
        if (!OnPath("mkfs.fat") || !OnPath("fusefat") || !std::filesystem::exists("/dev/fuse"))
            return;
        std::filesystem::create_directories(m_mount);
        int ended = -1;
        ProgramOutput({"mkfs.fat", "-C", m_image, std::to_string(kilobytes)}, -1, &ended);
        if (ended != 0)
            return;
        ProgramOutput({"fusefat", "-o", "rw+", m_image, m_mount}, -1, &ended);
        if (ended == 0 && IsMounted())
            m_mounted = true;
    }
    ~FatDisk()
    {
        if (!m_mounted)
            return;
        int ended = -1;
        ProgramOutput({"fusermount", "-u", m_mount}, -1, &ended);
        if (IsMounted())
            ProgramOutput({"umount", m_mount}, -1, &ended);
    }
    FatDisk(const FatDisk&) = delete;
    FatDisk& operator=(const FatDisk&) = delete;

    std::string mountPoint() const { return m_mounted ? m_mount : std::string(); }

private:
    // A disk of its own is at the mount point.
    bool IsMounted() const
    {
        const std::string above = std::filesystem::path(m_mount).parent_path().string();
        struct stat point{}, folder{};
        return ::stat(m_mount.c_str(), &point) == 0 && ::stat(above.c_str(), &folder) == 0 &&
               point.st_dev != folder.st_dev;
    }

    std::string m_image, m_mount;
    bool m_mounted = false;
};

} // namespace testsupport
