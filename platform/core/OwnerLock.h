// A lock file that names the run holding it. The lock itself is the
// kernel's (an open-file-description lock on the file), so it ends with the
// process however the process ends, a kill included; the file says who
// holds it (process number and machine) so that another run can tell the
// user. A file left by a run that ended is taken over by the next one.
// Paths are native (as NativePath gives them).
#pragma once

#include <string>
#include <utility>

namespace platform {

struct LockOwner {
    bool held = false;     // the lock is held by another open file
    unsigned long pid = 0; // 0: not known
    std::string host;      // the machine the holder runs on; empty: not known
};

class COwnerLock {
public:
    COwnerLock() = default;
    ~COwnerLock();
    COwnerLock(const COwnerLock&) = delete;
    COwnerLock& operator=(const COwnerLock&) = delete;

    // Takes the lock of the file at path, making the file (private) when it
    // is missing; a link or anything but a plain file of this user is never
    // used. True: held by this object (a lock held before is let go first).
    // False: another holder has it (owner, when given, says so and tells
    // who, as far as its file says), or the file cannot be made or used
    // (owner->held false).
    bool Take(const std::string& path, LockOwner* owner = nullptr);
    // Lets go and removes the file, while still holding it, so that nobody
    // waits on a file that is gone.
    void Release();
    bool Held() const { return m_fd >= 0; }
    // The two locks change hands.
    void Swap(COwnerLock& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        m_path.swap(other.m_path);
    }
    const std::string& Path() const { return m_path; }

    // Whether another open file holds the lock at path, without taking it;
    // owner (when given) tells who.
    static bool HeldBy(const std::string& path, LockOwner* owner = nullptr);

private:
    int m_fd = -1;
    std::string m_path;
};

// The name of the machine this program runs on.
std::string HostName();

} // namespace platform
