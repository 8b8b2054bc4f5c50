// Files written beside the file they replace (a copy that is renamed over
// it), and what such a write leaves when its program is killed half way.
// Paths are native (as NativePath gives them); errors are errno values.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Held for as long as a run writes files beside others in a folder (shared:
// any number of runs may write at once), so that a cleaner in another run
// leaves the files of a write still under way alone. A folder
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

// CopyFileAtomically (FileSystem.h) with the copy's permission bits given:
// mode -1 takes the source's. 0 or the errno.
int CopyFileWithMode(const std::string& from, const std::string& to, bool failIfExists, int mode);

// The permission bits of a regular file (no link), or -1.
int PermissionsOf(const std::string& nativePath);

// Gives file the permission bits of model (the file it is about to
// replace), and its owner and group as far as this user may give them (the
// superuser any; another user a group of its own, not an owner), so that
// whoever could write the old file can write the new one. 0 or the errno
// of the permission bits; a file or model that is a link is refused.
int TakeModeOf(const std::string& model, const std::string& file);

// Who may write a file: its owner, its group and its permission bits.
struct FileOwners {
    unsigned user = 0, group = 0, mode = 0;
};
// Of the file the path reaches (links followed); false when none.
bool OwnersOf(const std::string& nativePath, FileOwners& owners);
// Who a file this run makes in the folder belongs to, before anything is
// given to it: this user, and its group or the folder's (a folder with the
// set-group-id bit).
FileOwners NewFileOwnersIn(const std::string& nativeFolder);
// What TakeModeOf will give a new file made in the folder in place of a
// file of those owners.
FileOwners OwnersKept(const FileOwners& old, const std::string& nativeFolder);
// Whether the user belongs to the group (as its own group or another).
bool UserInGroup(unsigned user, unsigned group);
// Their names; the number where there is no name.
std::string UserName(unsigned user);
std::string GroupName(unsigned group);

} // namespace platform
