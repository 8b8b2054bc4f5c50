// What the program makes for a while and means to remove again: temporary
// files beside the files they replace, working copies in the cache. Each
// run lists them in a record of its own, one file in a folder of the
// user's cache, which it holds locked for as long as it lives and which
// names its process. A later run removes only what the record of a run
// that has ended lists, under the very name listed, while it is still the
// same thing (device, inode and the time it was made): a plain file of
// this user, or a folder of this user that holds only the files its rule
// names. A disk that tells no time a file was made and may number a file
// anew (vfat through FUSE) is met by name and size: a file listed under a
// fresh name before it was made, no larger than the run would have made
// it and written since it was listed. No removal follows a link or leaves
// the folder listed, and no name is ever matched by its pattern alone.
// Paths are native (as NativePath gives them).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

struct MadeEntry {
    bool folder = false;
    std::string path;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    unsigned long long born = 0; // when it was made, in ns; 0: not known
    // Listed under its name before it was made (device and inode not known
    // yet; born is when it was named): it is taken for the run's own only
    // while it is an empty plain file of this user with that one name,
    // made since. On a disk that tells no time a file was made, a plain
    // file of this user with that one name, no larger than maxSize and
    // written since it was named.
    bool named = false;
    unsigned long long maxSize = 0;
    // The file it was made beside (the file a write replaces), when its
    // watch named one.
    std::string beside;
};

// Starts this run's record in the folder root (made private when missing).
// Calling it again with the same root does nothing; with another root the
// record moves there (a test's user of its own). False when it cannot.
bool StartMadeRecord(const std::string& nativeRoot);
// The root of this run's record, empty when none is started.
std::string MadeRecordRoot();

// Lists a file or folder just made (no link); entry receives what was
// listed. False when no record is started, when the path is no plain file
// or folder of this user, or when the record cannot be written.
bool NoteMade(const std::string& nativePath, MadeEntry* entry = nullptr);

// While one lives, every file CreateUniqueBeside makes (on any thread)
// whose path begins with prefix is listed in this run's record, under its
// name before it is made and again once it is there; beside (when given)
// is the file they are made beside, listed with them, and maxSize the
// most any of them is written to (what its name is met by where the disk
// tells no time a file was made).
class CNoteMadeUnder {
public:
    explicit CNoteMadeUnder(std::string prefix, std::string beside = std::string(), unsigned long long maxSize = 0);
    ~CNoteMadeUnder();
    CNoteMadeUnder(const CNoteMadeUnder&) = delete;
    CNoteMadeUnder& operator=(const CNoteMadeUnder&) = delete;

private:
    std::string m_prefix;
};
// Called by CreateUniqueBeside with each name it is about to make a file
// under, and with each file it made.
void NoteMakingIfWatched(const std::string& nativePath);
void NoteMadeIfWatched(const std::string& nativePath);
// Called when a name listed by NoteMakingIfWatched is not, or no longer,
// the run's to remove (it was taken by another, or the file made under it
// is kept): what the record lists under it is passed over from then on.
void NoteNotMadeIfWatched(const std::string& nativePath);
// Called just before a file of this run's (from) is renamed over the path
// (to): when this run listed the file the path names, the file that is to
// take its place is listed under the path first, so that a run ended right
// after the rename leaves nothing its record does not name.
void NoteReplacing(const std::string& nativeFrom, const std::string& nativeTo);

// Whether the entry is still there as it was listed.
bool StillAsMade(const MadeEntry& entry);

// What a listed folder may hold: these files (plain, of this user) and the
// files that a write killed half way leaves beside them in it
// ("<file>.XXXXXX"); lockFile is held by the run that uses the folder;
// keepFile marks a folder that holds something worth offering back.
// mayHaveMade says which entries a run could have listed (its kinds of
// names and places); a line of a record that names anything else (a record
// written by hand, or damaged) is not acted on, nor is one without the time
// its entry was made.
struct MadeFolderRule {
    std::vector<std::string> files;
    std::string lockFile;
    std::string keepFile;
    std::function<bool(const MadeEntry&)> mayHaveMade;
};

// Removes a listed file that is still as listed; true when it went.
bool RemoveMadeFile(const MadeEntry& entry);
// Removes a listed folder that is still as listed and holds nothing but
// what the rule allows, when no run holds its lock and (unless evenIfKept)
// it has no keep file; true when it went.
bool RemoveMadeFolder(const MadeEntry& entry, const MadeFolderRule& rule, bool evenIfKept = false);

// The entries that records of ended runs in root list, that the rule says a
// run may have made, and that are still there as listed (folders and files).
std::vector<MadeEntry> MadeByEndedRuns(const std::string& nativeRoot, const MadeFolderRule& rule);

// Removes what ended runs listed in root: their files, and their folders
// by the rule (those kept or held stay). A record none of whose entries is
// left goes too. Returns how many files and folders were removed.
int RemoveMadeByEndedRuns(const std::string& nativeRoot, const MadeFolderRule& rule);

} // namespace platform
