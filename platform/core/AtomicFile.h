// Replacing a file's content so that a reader, or the disk after a crash,
// sees either the old content or the new one in full, never a mix and never
// an empty file: the bytes go to a file beside the target, are flushed to
// the disk, and only then take the target's name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

class CAtomicFile {
public:
    enum class Replace { Always, NeverExisting };

    CAtomicFile() = default;
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;
    // A file neither committed nor aborted is aborted: the target keeps its
    // old content.
    ~CAtomicFile();

    // Starts the file beside nativePath with the given permission bits.
    bool Open(const std::string& nativePath, unsigned mode = 0644);
    bool Write(const void* data, size_t size);
    bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
    // Sets the new file's access and modification times (seconds and
    // nanoseconds since the epoch) before it takes the target's name.
    bool SetTimes(long long atimeSec, long nsecA, long long mtimeSec, long nsecM);
    // Flushes, closes and renames over the target. NeverExisting refuses a
    // target that exists (error EEXIST) without touching it. syncFolder also
    // flushes the folder entry.
    bool Commit(Replace how = Replace::Always, bool syncFolder = true);
    void Abort();

    bool IsOpen() const { return m_fd >= 0; }
    // The errno of the first failure, 0 when none.
    int Error() const { return m_error; }
    const std::string& TempPath() const { return m_temp; }

private:
    bool Fail(int err);

    int m_fd = -1;
    int m_error = 0;
    std::string m_target;
    std::string m_temp;
};

// Creates a new, empty file beside nativePath under a name no one else uses
// ("<nativePath>.XXXXXX"): exclusively and never through a link planted at
// that name. Answers its descriptor (close-on-exec) and its name in
// created, or -1 with errno set. mode is filtered by the umask as for any
// new file. A file made while a CNoteMadeUnder watches its path is listed
// in the run's record of what it made (MadeFiles.h).
int CreateUniqueBeside(const std::string& nativePath, std::string& created, unsigned mode = 0666);

// The whole file in one call; errors gives the errno when it fails.
bool WriteFileAtomically(const std::string& nativePath, std::string_view bytes, unsigned mode = 0644,
                         int* error = nullptr);

} // namespace platform
