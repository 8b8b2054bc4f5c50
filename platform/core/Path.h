// The path service, and the platform's file-system calls over it.
//
// Program paths are Windows-1252 texts. Course data may hold Windows paths
// ("C:\MEDIA\INTRO.AVI"); every program path reaches the disk through
// platform::NativePath, which
//   - turns backslashes into slashes (runs of separators count as one),
//   - drops a drive ("C:\x" -> "/x", "C:x" -> "x", relative to the current
//     folder), strips the "\\?\" and "\\.\" prefixes, and maps a UNC path
//     "\\server\share\x" to "/server/share/x" (where such a share would be
//     mounted),
//   - matches each component on disk without regard to letter case when the
//     exact name is missing: names are compared as Unicode text, case-folded
//     (a name on disk that is not UTF-8 reads as Windows-1252), and only a
//     single name that differs in letter case alone is taken; with none, or
//     with several, the component counts as missing. Components below a
//     missing one are kept as written, so a path to a file about to be
//     created works,
//   - converts the names to the system's bytes (UTF-8) by the name rule.
//
// The name rule (platform/core/Codepage.h, ToUtf8 and FromUtf8) is the one
// place where names cross between the program and the system, both ways:
// every name that comes from the system (command line, file dialogs, folder
// listings, the environment and the XDG and home folders, drops) enters the
// program through ProgramPath (or FromUtf8 for a name Qt hands over), and
// every name that goes to it (open, create, rename, list, trash, run, mail
// attachment names) leaves through NativePath (or ToUtf8). A name in Windows-
// 1252 ("Übung ä") is held as those bytes; a character the code page lacks
// ("Документы", "ドキュメント") is held as a 0x81 escape of its UTF-16 unit,
// and bytes that are not UTF-8 as escapes of the bytes, so every system name
// round-trips exactly. Code above the platform never reads raw system names
// (getenv, argv, readdir, std::filesystem) and never hands a program path to
// the system unconverted.
//
// Paths the platform hands back (temporary folder, current folder, the
// executable, full paths, the user's folders below) use '/' and are program
// paths. Every call below accepts both separators.
#pragma once

#include "platform/core/Handles.h"
#include "platform/core/String.h"

#include <string>
#include <string_view>

constexpr int _MAX_PATH = 260;
constexpr int _MAX_DRIVE = 3;
constexpr int _MAX_DIR = 256;
constexpr int _MAX_FNAME = 256;
constexpr int _MAX_EXT = 256;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001u;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002u;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004u;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010u;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020u;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080u;
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x00000100u;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x00000001u;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x00000002u;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x00000008u;

namespace platform {

// The disk path (UTF-8) for a program path; see above. An empty path stays
// empty.
std::string NativePath(std::string_view programPath);
// The same translation without looking at the disk (separators, drive, UNC,
// encoding only).
std::string NativePathNoMatch(std::string_view programPath);
// A disk path (UTF-8) as a program path (Windows-1252 with escapes), exactly
// reversible by NativePath.
CString ProgramPath(std::string_view nativePath);
// A folder named by an environment variable, as a program path; empty when
// the variable is unset or not an absolute path.
CString EnvironmentFolder(const char* name);
// The user's home folder: $HOME, else the password database's entry, else
// the temporary folder.
CString HomeFolder();
// The XDG base folders: $XDG_DATA_HOME, $XDG_CACHE_HOME, $XDG_CONFIG_HOME
// when absolute, else ~/.local/share, ~/.cache, ~/.config.
CString UserDataFolder();
CString UserCacheFolder();
CString UserConfigFolder();
// A folder of the user's as the desktop names it (key "DESKTOP", "MUSIC",
// "PICTURES", "VIDEOS", ...): $XDG_<key>_DIR, else its line in
// user-dirs.dirs with "$HOME" expanded; empty when neither names an absolute
// folder.
CString UserDirectory(const char* key);
// Where the user keeps documents: the desktop's documents folder when it
// is there, else the home folder.
CString DocumentsFolder();
// name below folder, or an empty text when name would leave the folder
// (absolute, with a drive, or with a ".." component). For names taken from
// outside input (course data, archives, the network).
CString JoinInside(std::string_view folder, std::string_view name);

} // namespace platform

// The temporary folder ($TMPDIR, else /tmp) with its trailing '/'. Returns
// the length copied without the NUL, or, when the buffer is too small, the
// size needed with the NUL (nothing copied).
DWORD GetTempPath(DWORD nBufferLength, LPTSTR lpBuffer);
// "<path>/<first three characters of the prefix><hex number>.TMP" into
// lpTempFileName (at least MAX_PATH bytes). uUnique 0: a number is chosen and
// the empty file is created, so the name is reserved; otherwise the name is
// made from uUnique and nothing is created. Returns the number used, 0 on
// failure.
UINT GetTempFileName(LPCTSTR lpPathName, LPCTSTR lpPrefixString, UINT uUnique, LPTSTR lpTempFileName);
// Current folder, without a trailing '/' (except "/"). Return value as
// GetTempPath.
DWORD GetCurrentDirectory(DWORD nBufferLength, LPTSTR lpBuffer);
BOOL SetCurrentDirectory(LPCTSTR lpPathName);
// hModule NULL (or the program's instance): the program's own executable
// (/proc/self/exe). Returns the length copied; when nSize is too small the
// path is cut to nSize - 1 characters, nSize is returned and the last error
// is ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileName(HMODULE hModule, LPTSTR lpFilename, DWORD nSize);
// The folder shared by all users' programs on the platform has no
// counterpart; the temporary folder stands in (without its trailing '/').
UINT GetWindowsDirectory(LPTSTR lpBuffer, UINT uSize);
// getenv, with TEMP and TMP falling back to the temporary folder when unset.
// Return value as GetTempPath; 0 with ERROR_ENVVAR_NOT_FOUND when unset.
DWORD GetEnvironmentVariable(LPCTSTR lpName, LPTSTR lpBuffer, DWORD nSize);
constexpr LONG ERROR_ENVVAR_NOT_FOUND = 203;

// The C library's split of a path into drive ("C:"), directory (ending in a
// separator), file name and extension (with its '.'), each part cut to its
// _MAX_ size with the NUL; any part may be NULL. Both separators count.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
// Its counterpart: drive (a ':' added after a lone letter), directory (a
// separator added when it lacks one: '/' when the directory uses '/', else
// '\'), name, extension (a '.' added when missing). path holds _MAX_PATH
// bytes; a longer result is cut.
void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext);

// Absolute, normalised ("." and ".." resolved, separators as '/') form of the
// path against the current folder, without touching the disk. lpFilePart (may
// be NULL) receives a pointer to the name after the last separator. Return
// value as GetTempPath.
DWORD GetFullPathName(LPCTSTR lpFileName, DWORD nBufferLength, LPTSTR lpBuffer, LPTSTR* lpFilePart);

// FILE_ATTRIBUTE_DIRECTORY, _READONLY (not writable by us), _HIDDEN (name
// begins with '.'), _ARCHIVE for other files; INVALID_FILE_ATTRIBUTES when the
// path does not exist.
DWORD GetFileAttributes(LPCTSTR lpFileName);
// Only FILE_ATTRIBUTE_READONLY has an effect (clears or restores the owner's
// write permission).
BOOL SetFileAttributes(LPCTSTR lpFileName, DWORD dwFileAttributes);

// Each returns FALSE and sets the last error on failure.
BOOL CreateDirectory(LPCTSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
BOOL RemoveDirectory(LPCTSTR lpPathName);
BOOL DeleteFile(LPCTSTR lpFileName);
// Fails with ERROR_ALREADY_EXISTS when the target exists. A file moves
// between file systems by copy and delete.
BOOL MoveFile(LPCTSTR lpExistingFileName, LPCTSTR lpNewFileName);
BOOL MoveFileEx(LPCTSTR lpExistingFileName, LPCTSTR lpNewFileName, DWORD dwFlags);
// Copies contents, permissions and modification time. The copy is written
// beside the target and renamed over it, so an existing target is never left
// half written. bFailIfExists: ERROR_FILE_EXISTS when the target exists.
BOOL CopyFile(LPCTSTR lpExistingFileName, LPCTSTR lpNewFileName, BOOL bFailIfExists);

// Space on the file system that holds the path (any folder on it; NULL: the
// current folder). Any out pointer may be NULL.
BOOL GetDiskFreeSpaceEx(LPCTSTR lpDirectoryName, ULARGE_INTEGER* lpFreeBytesAvailableToCaller,
                        ULARGE_INTEGER* lpTotalNumberOfBytes, ULARGE_INTEGER* lpTotalNumberOfFreeBytes);
// The old form: counts are capped so that their products stay within 2 GB,
// as the platform does for old callers.
BOOL GetDiskFreeSpace(LPCTSTR lpRootPathName, LPDWORD lpSectorsPerCluster, LPDWORD lpBytesPerSector,
                      LPDWORD lpNumberOfFreeClusters, LPDWORD lpTotalNumberOfClusters);
