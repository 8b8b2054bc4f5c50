// Files written beside the file they replace (a copy that is renamed over
// it), and what such a write leaves when its program is killed half way.
// Paths are native (as NativePath gives them); errors are errno values.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Held for as long as a run writes files beside others in a folder (shared:
// any number of runs may write at once), so that RemoveLeftoversBeside in
// another run leaves the files of a write still under way alone. A folder
// that cannot be locked is written all the same. A cleaner holds the folder
// only for a moment; another program may hold it for as long as it likes,
// so the wait ends after waitMs (negative: no limit), and then the folder
// is Busy and not to be written.
class CFolderWriteLock {
public:
    explicit CFolderWriteLock(const std::string& nativeFolder, int waitMs = -1);
    ~CFolderWriteLock();
    CFolderWriteLock(const CFolderWriteLock&) = delete;
    CFolderWriteLock& operator=(const CFolderWriteLock&) = delete;

    bool Busy() const { return m_bBusy; }

private:
    int m_fd = -1;
    bool m_bBusy = false;
};

// Removes from the folder what killed writes left there, and nothing else:
//   - for each stem, "<stem>.XXXXXX" and "<stem>.XXXXXX.XXXXXX", where each
//     X is a letter or digit (the unique endings of CreateUniqueBeside and
//     mkstemp), regular files of this user;
//   - for each held name, folders "<held name>XXXXXX" of this user that
//     hold nothing but regular files of this user named after the stems
//     given for them (that name alone, or with the endings above).
// Links are never followed nor removed; nothing is removed while a write
// of any run holds the folder (CFolderWriteLock). Returns how many entries
// were removed.
struct LeftoverHold {
    std::string prefix; // the folder name up to its six-character ending
    std::string file;   // the only file name it may hold
};
int RemoveLeftoversBeside(const std::string& nativeFolder, const std::vector<std::string>& stems,
                          const std::vector<LeftoverHold>& holds = {});

// The folders that runs keep their working copies in, one each, below a
// root: a run holds a lock on the folder's lock file (FileLock.h, its first
// byte) for as long as it lives. Removes the folders of runs that ended,
// and nothing else:
//   - folders of this user (no links) whose name the rule accepts;
//   - whose lock file is there and can be locked (its run has ended);
//   - holding only regular files of this user, each one of the files named;
//   - without the keep file (a copy that holds changes worth offering back).
// Returns how many folders were removed.
struct WorkFolderRule {
    bool (*acceptsName)(const std::string& name) = nullptr;
    std::string lockFile;
    std::string keepFile;
    std::vector<std::string> files; // the lock and keep files included
};
int RemoveEndedWorkFolders(const std::string& nativeRoot, const WorkFolderRule& rule);

// CopyFileAtomically (FileSystem.h) with the copy's permission bits given:
// mode -1 takes the source's. 0 or the errno.
int CopyFileWithMode(const std::string& from, const std::string& to, bool failIfExists, int mode);

// The permission bits of a regular file (no link), or -1.
int PermissionsOf(const std::string& nativePath);

// Gives file the permission bits of model (the file it is about to
// replace). 0 or the errno; a file or model that is a link is refused.
int TakeModeOf(const std::string& model, const std::string& file);

} // namespace platform
