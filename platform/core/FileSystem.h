// Questions about files and folders on the disk, and the few changes to
// them that code above the platform makes directly. Paths are native
// (as NativePath gives them); errors are errno values.
#pragma once

#include <string>

namespace platform {

// Something (file, folder or link, even a dangling one) is at the path.
bool PathExists(const std::string& nativePath);
// Something is at the path, links followed.
bool PathResolves(const std::string& nativePath);
// A folder is at the path, links followed.
bool IsFolder(const std::string& nativePath);
// A regular file is at the path, links followed.
bool IsRegularFile(const std::string& nativePath);
// What stands at the path, links followed, when it is neither a regular
// file nor a folder: "a named pipe", "a device", "a socket" (or "not a
// file" for anything else); nullptr for a file, a folder or nothing.
const char* OtherThanFileAt(const std::string& nativePath);
// What stands at a path inside a folder, looked at from the folder down
// without following a symbolic link: every folder between them must be a
// folder itself and the path's last part a regular file. The folder may be
// reached through a link; a path that is not inside it is Outside.
enum class PathBelowFolder { RegularFile, Link, Missing, Other, Outside };
PathBelowFolder LookBelowFolder(const std::string& nativeFolder, const std::string& nativePath);
// A regular file this user may run.
bool IsExecutableFile(const std::string& nativePath);
// This user may write to the path.
bool IsWritable(const std::string& nativePath);
// The size of the file, or -1 when it cannot be read.
long long FileSizeOf(const std::string& nativePath);
// Both paths name one file (same device and inode).
bool IsSameFile(const std::string& a, const std::string& b);
// The open handle still is the file at the path (it was not deleted or
// replaced since it was opened).
bool IsSameFileAsHandle(int fd, const std::string& nativePath);
// The program's own executable file.
bool IsOwnExecutable(const std::string& nativePath);
// What tells one state of a file from another: the file itself (device and
// inode), its size and the times of its last change. Equal while the path
// names the same file, unchanged.
struct FileVersion {
    unsigned long long device = 0, inode = 0, size = 0, modified = 0, changed = 0;
    bool operator==(const FileVersion&) const = default;
};
// The version of the file the path names (through links); false, with an
// empty version, when it cannot be read.
bool VersionOfFile(const std::string& nativePath, FileVersion& version);
// Whether this user may write the file the path reaches (for a folder:
// make and rename files in it): 0, else why not (EACCES, EROFS, ENOENT...).
// A file of this user's own without its owner's write permission is
// EACCES too (what it may do as the superuser is not asked).
int WriteAccessError(const std::string& nativePath, bool folder);
// Cuts the file the path reaches to length bytes when it is longer (made
// durable); 0, or the errno.
int CutFileTo(const std::string& nativePath, long long length);
// Whether the file the path reaches belongs to this user.
bool IsOwnFile(const std::string& nativePath);
// Creates the folder and every missing folder above it with the given
// permission bits; true when the folder is there afterwards.
bool MakeDirectories(const std::string& nativePath, unsigned mode = 0777);
// A folder for files only this user may change: made (mode 0700) when
// missing; an existing one must be a folder itself (no link), belong to the
// user and be writable by no one else. False otherwise.
bool MakePrivateFolder(const std::string& nativePath);
// Makes a new folder (mode 0700) named "<prefix>XXXXXX" under a name no one
// else uses; its name in created. False (errno set) when it cannot.
bool MakeUniqueFolder(const std::string& prefix, std::string& created);
// Makes the folder (mode 0700) only when nothing stands at its name: true
// when it was made now, false (errno set, EEXIST among others) otherwise.
bool MakeNewPrivateFolder(const std::string& nativePath);
// Renames within one file system, replacing a file at the target;
// 0 or the errno.
int RenamePath(const std::string& from, const std::string& to);
// Gives the file at from the name to without replacing whatever stands
// there: the two exchange names (what stood at to is left at from), or,
// with nothing at to, from takes the name unless something took it
// meanwhile (EEXIST). 0 or the errno.
// A disk that cannot exchange names (NFS, exFAT, some FUSE file systems)
// gets the same outcome in steps: what stands at to is moved aside to a
// fresh name beside it ("<to>.XXXXXX"), from is linked to the name (which
// fails rather than replace a file put there after the move), and what was
// moved aside takes from's name in place of the new file's second one. A
// disk without hard links as well (vfat) looks at the name and renames onto
// it while it is free. When the name was taken after the move (EEXIST) or
// a step fails, from stays as it was and what was moved aside goes back to
// the name while it is free. moved (when given) tells what the steps did.
struct MovedAside {
    // Given by the caller (it outlives the call): the file at to that may be
    // replaced. A disk that can neither exchange names nor link (vfat) has
    // no step that moves it aside without leaving the name empty for a
    // while, so there the new file is renamed over it in one step, while it
    // is still that file as looked at right before (device, inode, size and
    // modification time); what stood there is then gone, not left at from.
    // Unset (all zero): the steps above.
    FileVersion replaceable;
    // The file at to was replaced so (nothing is left at from).
    bool replaced = false;
    // The file at to was not the replaceable one: nothing was done (EEXIST).
    bool changed = false;
    // The names were exchanged in steps.
    bool inSteps = false;
    // What stood at to, as it stood there right before it was moved (a disk
    // may stamp a file it renames with the time); empty when nothing was.
    FileVersion was;
    // Where it is kept when it ended neither at to nor at from.
    std::string keptAt;
};
int ExchangePaths(const std::string& from, const std::string& to, MovedAside* moved = nullptr);
// Renames from to to unless something stands there (EEXIST), a link
// included; a disk that cannot refuse in the rename itself links from to
// the name and removes its old name, and one without hard links looks at
// the name and renames onto it while it is free. 0 or the errno.
int RenameNoReplace(const std::string& from, const std::string& to);
// Whether a rename failed for a file system (or kernel) that cannot
// exchange names or refuse to replace.
bool CannotExchange(int error);
// Whether the disk that holds the file refuses to give a file a second name
// (a hard link), as vfat does: asked of the disk once per run, by linking
// the file to a fresh name beside it that goes again at once.
bool LinksRefusedFor(const std::string& nativeFile);
// For tests: while one lives, every disk is taken for one that can neither
// exchange names nor refuse to replace in a rename (as NFS), and with
// withoutLinks for one without hard links as well (as vfat), so that the
// roads such disks take run on any disk. The program makes none.
class CDiskWithoutExchangeForTest {
public:
    explicit CDiskWithoutExchangeForTest(bool withoutLinks = false);
    ~CDiskWithoutExchangeForTest();
    CDiskWithoutExchangeForTest(const CDiskWithoutExchangeForTest&) = delete;
    CDiskWithoutExchangeForTest& operator=(const CDiskWithoutExchangeForTest&) = delete;

private:
    int m_before;
};
// A digest of the whole content of the file the path reaches (links
// followed): two files of different content differ in it all but never.
// False when it cannot be read.
bool DigestOfFile(const std::string& nativePath, unsigned long long& digest);
// The version of the entry the path names itself (a link is not followed).
bool VersionOfEntry(const std::string& nativePath, FileVersion& version);
// Makes the entries of the folder that holds the path durable (after a
// rename into it).
void SyncFolderOf(const std::string& nativePath);
// Copies a file's content, permissions and times through a file beside the
// target, so an existing target is never left half written. failIfExists
// refuses an existing target (EEXIST). 0 or the errno.
int CopyFileAtomically(const std::string& from, const std::string& to, bool failIfExists);
// A file name against a shell wildcard pattern; a leading dot must be
// matched explicitly.
bool MatchFileName(const std::string& pattern, const std::string& name);
// Reads a small file that must belong to this user and be no link; its
// permissions are narrowed to the owner when they are wider. False when the
// file is missing, foreign, not regular or larger than maxSize.
bool ReadOwnPrivateFile(const std::string& nativePath, size_t maxSize, std::string& content);
// The path a symbolic link names, through every link in turn (a relative
// one from the real path of the link's own folder): the file that a write to the path
// reaches, even one not there yet. A path that is no link comes back as it
// is; a loop of links gives an empty path.
std::string FollowLinks(const std::string& nativePath);
// The path as the file system reaches it, absolute: every link followed and
// every ".." taken where the links on the way lead, not by the text. A file
// not there yet is named in its folder as that really is (through a link
// that names it, if one does). Empty when its folder is missing or the
// links make a loop.
std::string RealPath(const std::string& nativePath);

} // namespace platform
