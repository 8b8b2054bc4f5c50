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
    // Whether the file at path is a lock file that a holder of this user on
    // this machine made and left when it ended (killed before anything else
    // listed it): a plain private file of this user, reached by no link,
    // that nobody holds and that holds nothing but what Take writes (or
    // nothing yet). Take may take it over.
    static bool LeftByEndedHolder(const std::string& path);

private:
    int m_fd = -1;
    std::string m_path;
};

// The name of the machine this program runs on.
std::string HostName();

// Which file a name reaches on its disk: the same for every name of it (a
// hard link, a link, "..", a bind mount of its folder), another once a new
// file takes its name.
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool Known() const { return device != 0 || inode != 0; }
    bool operator==(const FileIdentity&) const = default;
};
// The file the path reaches, links followed; false when there is none.
bool IdentityOf(const std::string& path, FileIdentity& id);

// A lock the kernel keeps on a file itself (an open-file-description lock
// on bytes far past any file's data, where readers' range locks do not
// reach): every name, mount and user that reaches the same file meets it,
// and so does another computer on a network file system that carries
// locks. It ends with the process however the process ends. Only a run that
// may write the file locks it (exclusive): one that may only read it holds
// nothing, so that nobody who may only read a course keeps its owner out;
// and a shared lock another program holds on it, on any byte, keeps no
// editor out: only an exclusive lock is an editor.
class CFileHold {
public:
    enum class Outcome {
        Taken,   // held by this object now
        Held,    // another open file holds it
        Refused, // the file system keeps no locks (error() tells why)
        Failed,  // no plain file to lock there
        ReadOnly, // the file may only be read here: nothing is held, and
                  // no editor holds it
        Crowded,  // no editor holds it, but readers' shared locks stand
                  // where an editor locks (tried for a moment): nothing is
                  // held; the file may be edited, and its replacement by a
                  // save is locked as ever (TakeReplacement)
    };

    CFileHold() = default;
    ~CFileHold() { Release(); }
    CFileHold(const CFileHold&) = delete;
    CFileHold& operator=(const CFileHold&) = delete;

    // Locks the file the path reaches (a hold taken before is let go
    // first). Taken only while the path still names the locked file, so
    // that a file renamed over it meanwhile is met too and no lock is kept
    // on a file that has lost its name.
    Outcome Take(const std::string& path);
    // A new file is to take the held file's name: it is locked first (the
    // old lock stays), so that there is no moment when the name reaches an
    // unlocked file. Taken: Replaced() ends the change.
    Outcome TakeReplacement(const std::string& newPath);
    // The rename went through (done): the new file's lock is the hold now
    // and the old one goes; otherwise the new file's lock goes.
    void Replaced(bool done);
    void Release();
    bool Held() const { return m_fd >= 0; }
    const FileIdentity& Identity() const { return m_id; }
    int error() const { return m_error; }
    void Swap(CFileHold& other) noexcept;

    // Whether an editor (another open file, this object's own included)
    // holds the lock of the file the path reaches: Held, or Taken when
    // nobody does, Refused or Failed as for Take. Asking holds nothing.
    static Outcome Probe(const std::string& path);

    // For tests: while set, every lock asked for is refused as by a file
    // system without locks, with the error returned (0: locks as ever).
    using RefusalHook = int (*)(const std::string& path);
    static RefusalHook SetRefusalHook(RefusalHook hook);

private:
    int m_fd = -1;
    int m_newFd = -1;
    FileIdentity m_id, m_newId;
    int m_error = 0;
};

} // namespace platform
