/*
 * Carries the program's Windows-style file calls out on a POSIX system. Calls that act on a file
 * or folder pass their path to Translate, which uses Decompose to cut it into components and
 * FindNoCase to settle names that are not on disk as written; the result goes to the system call.
 * Paths coming back from the system are turned into program paths before CopyOut or a CString
 * hands them to the caller. Relative paths depend on the process's current folder, and failing
 * calls leave their reason in the last error, mostly converted from errno.
 */
#include "platform/core/Path.h"

#include "platform/core/Codepage.h"
#include "platform/core/FileSteps.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Guid.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>
#include <wctype.h>
#include <locale.h>

namespace platform {

namespace {

bool IsSep(char c)
{
    return c == '\\' || c == '/';
}

bool IsDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Splits a program path into its root ("/" or "") and components, applying
// the drive, UNC and prefix rules. Components stay Windows-1252.
void Decompose(std::string_view p, bool& absolute, std::vector<std::string_view>& parts)
{
    absolute = false;
    parts.clear();
    // "\\?\" and "\\.\" prefixes.
    if (p.size() >= 4 && IsSep(p[0]) && IsSep(p[1]) && (p[2] == '?' || p[2] == '.') && IsSep(p[3]))
        p.remove_prefix(4);
    // Dropping the drive does not make a path absolute; only a separator after it does. "C:\x" is
    // absolute, while "C:x" stays relative.
    if (p.size() >= 2 && IsDriveLetter(p[0]) && p[1] == ':') {
        p.remove_prefix(2);
    } else if (p.size() >= 2 && IsSep(p[0]) && IsSep(p[1])) {
        // UNC: "\\server\share\x" -> "/server/share/x".
        absolute = true;
    }
    if (!p.empty() && IsSep(p[0]))
        absolute = true;
    size_t i = 0;
    // Skipping a whole run of separators before each part means no part is ever empty: "a\\b/"
    // gives "a" and "b", and the trailing separator leaves no trace.
    while (i < p.size()) {
        while (i < p.size() && IsSep(p[i]))
            ++i;
        const size_t start = i;
        while (i < p.size() && !IsSep(p[i]))
            ++i;
        if (i > start)
            parts.push_back(p.substr(start, i - start));
    }
}

// Uses lstat, so a symbolic link counts as present even when its target is gone. The name is then
// taken, as it is for any other entry.
bool Exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The code points of a name: UTF-8 when it is UTF-8, else Windows-1252
// bytes (names unpacked from old archives).
std::u32string CodePointsOf(std::string_view name)
{
    std::u32string out;
    if (!IsUtf8(name)) {
        for (const char c : name)
            out.push_back(CodePointFrom1252(static_cast<unsigned char>(c)));
        return out;
    }
    // The lead byte gives the length and its low bits, and each further byte adds six bits: C3 9C
    // gives 0x03, then (0x03 << 6) | 0x1C = 0xDC. Reading name[i + k] without a bounds check
    // relies on IsUtf8 having accepted the whole name above.
    for (size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < n; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(name[i + k]) & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

// The letter-case rules of Unicode, independent of the user's locale.
locale_t UnicodeCaseRules()
{
    // Created once on first use and kept for the life of the process. It may be null when the
    // system lacks this locale, so users must test it, as Folded does.
    static const locale_t rules = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return rules;
}

// A name with every letter in one case (simple case folding: the lower case
// of the upper case, so that final and medial sigma meet), for comparing
// names that differ in letter case alone.
std::u32string Folded(std::u32string text)
{
    const locale_t rules = UnicodeCaseRules();
    for (char32_t& c : text) {
        // Going up and then down joins letters that share an upper case: final sigma U+03C2 and
        // medial U+03C3 both go through U+03A3 and end as U+03C3. A plain lower-casing would keep
        // them apart.
        if (rules) {
            // Without the locale, ASCII letters and characters of Windows-1252 still fold. Other
            // characters stay as they are, so names holding them match only when those characters
            // are identical.
            c = static_cast<char32_t>(::towlower_l(::towupper_l(static_cast<wint_t>(c), rules), rules));
        } else if (c < 0x80) {
            c = static_cast<char32_t>(std::tolower(static_cast<int>(c)));
        } else if (c < 0x10000) {
            unsigned char b = 0;
            if (CodePointTo1252(c, b))
                c = CodePointFrom1252(static_cast<unsigned char>(ToLower1252(static_cast<char>(b))));
        }
    }
    return text;
}

// The entry of dir whose name differs from want (Windows-1252) in letter
// case alone, compared as Unicode text. Empty when there is none, and when
// there are several: a name that could mean either file means neither.
std::string FindNoCase(const std::string& dir, std::string_view want)
{
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return {};
    // Both sides go through the same decoding and folding, so a program name in Windows-1252 can
    // meet a UTF-8 name on disk. The wanted name is folded once, before the loop over the folder.
    const std::u32string wanted = Folded(CodePointsOf(ToUtf8(want)));
    std::string found;
    int nFound = 0;
    while (dirent* e = ::readdir(d)) {
        const char* name = e->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        if (Folded(CodePointsOf(name)) == wanted) {
            // Keeps the entry's own bytes, not the folded text, because the caller must open the
            // name exactly as the disk spells it. The scan goes on after a hit, since only the
            // final count shows whether the match is unique: with "Intro.avi" and "INTRO.AVI"
            // present, "intro.avi" finds neither.
            found = name;
            ++nFound;
        }
    }
    ::closedir(d);
    return nFound == 1 ? found : std::string();
}

std::string Join(const std::string& base, const std::string& name, bool absolute)
{
    if (base.empty())
        return absolute ? "/" + name : name;
    if (base.back() == '/')
        return base + name;
    return base + "/" + name;
}

// Builds the disk path from left to right, so each folder is already in its real spelling when the
// next name is looked up in it. With /media/intro.avi on disk, "C:\MEDIA\INTRO.AVI" first finds
// "/media" for "/MEDIA", then "/media/intro.avi". An exact name wins over one that differs in
// case, because the folder is read only when the exact name is absent.
std::string Translate(std::string_view programPath, bool match)
{
    if (programPath.empty())
        return {};
    bool absolute;
    std::vector<std::string_view> parts;
    Decompose(programPath, absolute, parts);
    std::string out = absolute ? "/" : "";
    // Starting as missing turns off every disk lookup, which is all that separates
    // NativePathNoMatch from NativePath.
    bool missing = !match;
    for (const auto part : parts) {
        const std::string utf8 = ToUtf8(part);
        std::string candidate = Join(out, utf8, absolute);
        // "." and ".." are copied without a lookup and left for the system to resolve, so a ".."
        // after a symbolic link leads to the parent of the link's target.
        if (!missing && part != "." && part != ".." && !Exists(candidate)) {
            const std::string dir = out.empty() ? std::string(".") : out;
            const std::string found = FindNoCase(dir, part);
            if (!found.empty())
                candidate = Join(out, found, absolute);
            else
                missing = true; // nothing below a missing folder can match
        }
        out = std::move(candidate);
    }
    if (out.empty() && absolute)
        out = "/";
    // A non-empty program path without components still names a place: "C:" becomes "." here. Only
    // an empty program path gives an empty result.
    if (out.empty())
        out = ".";
    return out;
}

// Copies text into a caller's buffer with the platform's return convention.
DWORD CopyOut(const std::string& text, DWORD nBufferLength, LPTSTR lpBuffer)
{
    // The two results cannot be confused: success returns less than nBufferLength, failure returns
    // more. For "/tmp/", a buffer of 6 gets the text and 5 is returned; a buffer of 5 gets nothing
    // and 6 is returned.
    const DWORD needed = static_cast<DWORD>(text.size()) + 1;
    if (!lpBuffer || nBufferLength < needed)
        return needed;
    std::memcpy(lpBuffer, text.c_str(), needed);
    return needed - 1;
}

std::string TempFolderNative()
{
    const char* dir = std::getenv("TMPDIR");
    std::string s = (dir && *dir) ? dir : "/tmp";
    // Trailing slashes are cut so that callers can add their own, but a lone "/" is kept. The
    // result is therefore never empty, and GetTempPath can call back() on it.
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// Lets a caller record the error and return in one statement; the false becomes FALSE in functions
// that return BOOL. Pass errno straight away, before another call can change it.
bool Fail(int err)
{
    SetLastError(ErrorFromErrno(err));
    return false;
}

// Copies src to dst through a file beside dst, keeping mode and times.
bool CopyThroughTemp(const std::string& src, const std::string& dst, bool failIfExists)
{
    const int err = CopyFileAtomically(src, dst, failIfExists);
    if (err == 0)
        return true;
    // The existing target gets its own code only when the caller asked to fail on it; other errors
    // take the general mapping.
    if (err == EEXIST && failIfExists) {
        SetLastError(oserr::ERROR_FILE_EXISTS);
        return false;
    }
    return Fail(err);
}

} // namespace

std::string NativePath(std::string_view programPath)
{
    return Translate(programPath, true);
}

std::string NativePathNoMatch(std::string_view programPath)
{
    return Translate(programPath, false);
}

CString ProgramPath(std::string_view nativePath)
{
    return FromUtf8(nativePath);
}

namespace {

std::string NativeEnvironmentFolder(const char* name)
{
    const char* v = std::getenv(name);
    // A relative value is treated like an unset variable, because it would name a different folder
    // after each change of the current folder.
    return (v && v[0] == '/') ? std::string(v) : std::string();
}

std::string NativeHome()
{
    std::string home = NativeEnvironmentFolder("HOME");
    if (home.empty()) {
        const passwd* pw = ::getpwuid(::getuid());
        // The password entry lives in storage owned by the C library, so the folder is copied into
        // home at once rather than kept as a pointer.
        home = (pw && pw->pw_dir && pw->pw_dir[0] == '/') ? pw->pw_dir : TempFolderNative();
    }
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return home;
}

std::string NativeXdgFolder(const char* name, const char* belowHome)
{
    // belowHome must begin with '/', as it is appended to the home folder with no separator
    // between them.
    std::string dir = NativeEnvironmentFolder(name);
    return dir.empty() ? NativeHome() + belowHome : dir;
}

} // namespace

CString EnvironmentFolder(const char* name)
{
    return ProgramPath(NativeEnvironmentFolder(name));
}

CString HomeFolder()
{
    return ProgramPath(NativeHome());
}

CString UserDataFolder()
{
    return ProgramPath(NativeXdgFolder("XDG_DATA_HOME", "/.local/share"));
}

CString UserCacheFolder()
{
    return ProgramPath(NativeXdgFolder("XDG_CACHE_HOME", "/.cache"));
}

CString UserConfigFolder()
{
    return ProgramPath(NativeXdgFolder("XDG_CONFIG_HOME", "/.config"));
}

CString DocumentsFolder()
{
    const CString documents = UserDirectory("DOCUMENTS");
    struct stat st{};
    // The configured folder may have been deleted since, so it must exist and be a folder. stat
    // follows links, so a link to a folder is accepted. The lookup without matching is enough
    // because the name came from the system in its exact spelling.
    if (!documents.IsEmpty() && ::stat(NativePathNoMatch(documents.GetString()).c_str(), &st) == 0 &&
        S_ISDIR(st.st_mode))
        return documents;
    return HomeFolder();
}

CString UserDirectory(const char* key)
{
    const std::string variable = std::string("XDG_") + key + "_DIR";
    std::string dir = NativeEnvironmentFolder(variable.c_str());
    if (dir.empty()) {
        std::ifstream in(NativeXdgFolder("XDG_CONFIG_HOME", "/.config") + "/user-dirs.dirs", std::ios::binary);
        std::string line;
        // Stops at the first line that gives an absolute folder. A line for the right key with an
        // unusable value does not end the search. If the file cannot be opened, the loop does not
        // run and the result is empty.
        while (dir.empty() && std::getline(in, line)) {
            // Including the '=' in the comparison keeps a longer key with the same beginning from
            // matching.
            if (line.compare(0, variable.size() + 1, variable + "=") != 0)
                continue;
            std::string value = line.substr(variable.size() + 1);
            // Trailing blanks and a carriage return must go before the quote test, which looks at
            // the very last character.
            while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
                value.pop_back();
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            std::string unquoted;
            for (size_t i = 0; i < value.size(); ++i) {
                if (value[i] == '\\' && i + 1 < value.size())
                    ++i;
                unquoted += value[i];
            }
            // With a home of /home/u, "$HOME/Music" becomes "/home/u/Music". This runs before the
            // test for '/', which would otherwise reject the value.
            if (unquoted.compare(0, 5, "$HOME") == 0)
                unquoted = NativeHome() + unquoted.substr(5);
            if (!unquoted.empty() && unquoted.front() == '/')
                dir = unquoted;
        }
    }
    return ProgramPath(dir);
}

CString JoinInside(std::string_view folder, std::string_view name)
{
    if (name.empty())
        return CString();
    // The drive test must come before Decompose, which drops a drive silently: "C:x" would
    // otherwise come out as the harmless-looking relative name "x".
    if (IsSep(name[0]) || (name.size() >= 2 && name[1] == ':'))
        return CString();
    bool absolute;
    std::vector<std::string_view> parts;
    Decompose(name, absolute, parts);
    if (absolute || parts.empty())
        return CString();
    std::string out(folder);
    for (const auto part : parts) {
        // Any ".." refuses the whole name, even one such as "a/../b" that would end up inside the
        // folder. The text is not resolved, because a link on disk could make ".." lead elsewhere.
        if (part == "..")
            return CString();
        if (part == ".")
            continue;
        // The folder's own separators are left as they are; '/' is added only where none stands.
        // An empty folder gives a relative result without a leading '/'.
        if (!out.empty() && !IsSep(out.back()))
            out += '/';
        out.append(part);
    }
    return CString(out);
}

} // namespace platform

using namespace platform;

DWORD GetTempPath(DWORD nBufferLength, LPTSTR lpBuffer)
{
    std::string dir = TempFolderNative();
    if (dir.back() != '/')
        dir += '/';
    return CopyOut(ProgramPath(dir).str(), nBufferLength, lpBuffer);
}

UINT GetTempFileName(LPCTSTR lpPathName, LPCTSTR lpPrefixString, UINT uUnique, LPTSTR lpTempFileName)
{
    if (!lpPathName || !lpTempFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string folder(lpPathName);
    if (!folder.empty() && !IsSep(folder.back()))
        folder += '/';
    const std::string prefix = std::string(lpPrefixString ? lpPrefixString : "").substr(0, 3);
    // Only the low 16 bits reach the name: folder "/tmp", prefix "abcd" and number 0x1A2B give
    // "/tmp/abc1A2B.TMP".
    auto makeName = [&](UINT n) {
        char number[16];
        std::snprintf(number, sizeof number, "%X", n & 0xFFFFu);
        return folder + prefix + number + ".TMP";
    };
    auto store = [&](const std::string& name) -> bool {
        // A name of exactly MAX_PATH characters is refused too, since the closing NUL needs the
        // last byte of the caller's buffer.
        if (name.size() >= MAX_PATH) {
            SetLastError(oserr::ERROR_FILENAME_EXCED_RANGE);
            return false;
        }
        std::memcpy(lpTempFileName, name.c_str(), name.size() + 1);
        return true;
    };
    if (uUnique != 0)
        return store(makeName(uUnique)) ? (uUnique & 0xFFFFu) : 0;

    unsigned char r[2] = {0, 0};
    RandomBytes(r, sizeof r);
    const UINT start = static_cast<UINT>(r[0]) << 8 | r[1];
    // Tries each 16-bit number once from a random start, wrapping at the top: from FFFE it goes
    // FFFE, FFFF, 0, 1. Zero is skipped because returning 0 means failure.
    for (UINT i = 0; i < 0x10000; ++i) {
        UINT n = (start + i) & 0xFFFFu;
        if (n == 0)
            continue;
        const std::string name = makeName(n);
        const std::string native = NativePath(name);
        // O_EXCL makes the existence check and the creation one step, so two processes cannot both
        // reserve the same name. Checking first and creating afterwards would leave a gap between
        // them.
        const int fd = ::open(native.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            if (!store(name)) {
                ::unlink(native.c_str());
                return 0;
            }
            return n;
        }
        // Only a taken name is worth another number. An error such as a missing folder would
        // repeat for every number, so the search ends at once.
        if (errno != EEXIST) {
            SetLastError(ErrorFromErrno(errno));
            return 0;
        }
    }
    SetLastError(oserr::ERROR_FILE_EXISTS);
    return 0;
}

DWORD GetCurrentDirectory(DWORD nBufferLength, LPTSTR lpBuffer)
{
    std::vector<char> buf(PATH_MAX);
    if (!::getcwd(buf.data(), buf.size())) {
        SetLastError(ErrorFromErrno(errno));
        return 0;
    }
    return CopyOut(ProgramPath(buf.data()).str(), nBufferLength, lpBuffer);
}

BOOL SetCurrentDirectory(LPCTSTR lpPathName)
{
    if (!lpPathName || !*lpPathName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The current folder belongs to the whole process, so this changes what relative paths mean
    // for every thread.
    if (::chdir(NativePath(lpPathName).c_str()) != 0)
        return Fail(errno);
    return TRUE;
}

DWORD GetModuleFileName(HMODULE, LPTSTR lpFilename, DWORD nSize)
{
    std::vector<char> buf(PATH_MAX + 1);
    // readlink writes no NUL, so the length it returns must bound the text below.
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), PATH_MAX);
    if (n <= 0) {
        SetLastError(ErrorFromErrno(errno));
        return 0;
    }
    const std::string path = ProgramPath(std::string_view(buf.data(), static_cast<size_t>(n))).str();
    if (!lpFilename || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // With a path of 10 characters and nSize 8, the buffer gets 7 characters and a NUL, and 8 is
    // returned. The zero check above keeps nSize - 1 from wrapping around.
    if (path.size() + 1 > nSize) {
        std::memcpy(lpFilename, path.c_str(), nSize - 1);
        lpFilename[nSize - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    std::memcpy(lpFilename, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

UINT GetWindowsDirectory(LPTSTR lpBuffer, UINT uSize)
{
    return CopyOut(ProgramPath(TempFolderNative()).str(), uSize, lpBuffer);
}

DWORD GetEnvironmentVariable(LPCTSTR lpName, LPTSTR lpBuffer, DWORD nSize)
{
    if (!lpName || !*lpName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const char* value = std::getenv(lpName);
    std::string text;
    if (value) {
        text = ProgramPath(value).str();
    } else if (std::strcmp(lpName, "TEMP") == 0 || std::strcmp(lpName, "TMP") == 0) {
        text = ProgramPath(TempFolderNative()).str();
    } else {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    return CopyOut(text, nSize, lpBuffer);
}

void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext)
{
    auto put = [](char* out, std::string_view part, size_t max) {
        if (!out)
            return;
        // At most max - 1 characters are copied, which leaves room for the NUL. An absent part
        // still writes an empty text, so the caller's buffers never keep old contents.
        const size_t n = std::min(part.size(), max - 1);
        if (n > 0)
            std::memcpy(out, part.data(), n);
        out[n] = '\0';
    };
    std::string_view p(path ? path : "");
    std::string_view drivePart;
    if (p.size() >= 2 && p[1] == ':') {
        drivePart = p.substr(0, 2);
        p.remove_prefix(2);
    }
    size_t lastSep = std::string_view::npos;
    for (size_t i = 0; i < p.size(); ++i)
        if (IsSep(p[i]))
            lastSep = i;
    std::string_view dirPart, rest = p;
    if (lastSep != std::string_view::npos) {
        dirPart = p.substr(0, lastSep + 1);
        rest = p.substr(lastSep + 1);
    }
    // The dot is searched only after the last separator, so a dot in a folder name does not count.
    // "a.tar.gz" splits into "a.tar" and ".gz", and ".profile" into an empty name and the
    // extension ".profile".
    const size_t dot = rest.rfind('.');
    std::string_view namePart = rest, extPart;
    if (dot != std::string_view::npos) {
        namePart = rest.substr(0, dot);
        extPart = rest.substr(dot);
    }
    put(drive, drivePart, _MAX_DRIVE);
    put(dir, dirPart, _MAX_DIR);
    put(fname, namePart, _MAX_FNAME);
    put(ext, extPart, _MAX_EXT);
}

void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext)
{
    if (!path)
        return;
    std::string out;
    if (drive && *drive) {
        // Only the first character of drive is used, so "C" and "C:" give the same result.
        out += drive[0];
        out += ':';
    }
    if (dir && *dir) {
        const std::string_view d(dir);
        out += d;
        if (!IsSep(d.back()))
            out += (d.find('/') != std::string_view::npos && d.find('\\') == std::string_view::npos) ? '/' : '\\';
    }
    if (fname)
        out += fname;
    if (ext && *ext) {
        if (ext[0] != '.')
            out += '.';
        out += ext;
    }
    const size_t n = std::min(out.size(), static_cast<size_t>(_MAX_PATH - 1));
    std::memcpy(path, out.data(), n);
    path[n] = '\0';
}

DWORD GetFullPathName(LPCTSTR lpFileName, DWORD nBufferLength, LPTSTR lpBuffer, LPTSTR* lpFilePart)
{
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    bool absolute;
    std::vector<std::string_view> parts;
    Decompose(lpFileName, absolute, parts);
    std::vector<std::string> stack;
    if (!absolute) {
        std::vector<char> buf(PATH_MAX);
        if (!::getcwd(buf.data(), buf.size())) {
            SetLastError(ErrorFromErrno(errno));
            return 0;
        }
        std::vector<std::string_view> cwdParts;
        bool ignored;
        const std::string cwd = ProgramPath(buf.data()).str();
        Decompose(cwd, ignored, cwdParts);
        // The parts are copied as strings because cwd, which they point into, is gone after this
        // block.
        for (auto part : cwdParts)
            stack.emplace_back(part);
    }
    for (auto part : parts) {
        if (part == ".")
            continue;
        if (part == "..") {
            // A ".." at the root has nothing to remove and is ignored, so the result never climbs
            // above "/". From /home/u, "..\x\.\y" gives "/home/x/y". Links are not consulted, so
            // this can differ from where the system would lead.
            if (!stack.empty())
                stack.pop_back();
            continue;
        }
        stack.emplace_back(part);
    }
    std::string out;
    for (const auto& s : stack)
        out += "/" + s;
    // The loop above drops a closing separator, so it is put back when the caller wrote one. An
    // empty result means the root and becomes "/".
    const bool trailingSep = IsSep(std::string_view(lpFileName).back());
    if (out.empty() || trailingSep)
        out += "/";
    const DWORD result = CopyOut(out, nBufferLength, lpBuffer);
    // result is below nBufferLength only when the text was really copied, so the pointer never
    // refers to unwritten memory. Otherwise *lpFilePart is left untouched. It is null for a path
    // ending in '/'.
    if (lpFilePart && lpBuffer && result < nBufferLength) {
        const size_t slash = out.rfind('/');
        *lpFilePart = (slash + 1 < out.size()) ? lpBuffer + slash + 1 : nullptr;
    }
    return result;
}

DWORD GetFileAttributes(LPCTSTR lpFileName)
{
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    const std::string native = NativePath(lpFileName);
    struct stat st;
    // stat follows links, so a link is described by its target, and one whose target is gone reads
    // as missing.
    if (::stat(native.c_str(), &st) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attrs = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (::access(native.c_str(), W_OK) != 0)
        attrs |= FILE_ATTRIBUTE_READONLY;
    const size_t slash = native.find_last_of('/');
    const std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
    // The tests leave out "." and "..", which name folders by position and are not hidden names.
    if (name.size() > 1 && name[0] == '.' && name != "..")
        attrs |= FILE_ATTRIBUTE_HIDDEN;
    return attrs;
}

BOOL SetFileAttributes(LPCTSTR lpFileName, DWORD dwFileAttributes)
{
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string native = NativePath(lpFileName);
    struct stat st;
    if (::stat(native.c_str(), &st) != 0)
        return Fail(errno);
    // Keeps the permission and special bits and drops the file type. Setting read-only removes
    // write permission for everyone, but clearing it gives back only the owner's: 0664 becomes
    // 0444, then 0644.
    mode_t mode = st.st_mode & 07777;
    if (dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    if (::chmod(native.c_str(), mode) != 0)
        return Fail(errno);
    return TRUE;
}

BOOL CreateDirectory(LPCTSTR lpPathName, LPSECURITY_ATTRIBUTES)
{
    if (!lpPathName || !*lpPathName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // NativePath takes an existing name that differs only in case, so creating "Media" beside a
    // single "media" fails as already existing. The mode 0777 is narrowed by the process's umask.
    if (::mkdir(NativePath(lpPathName).c_str(), 0777) != 0) {
        const int err = errno;
        // For a new folder, ENOENT means that a parent is missing, hence the path error rather
        // than whatever the general mapping gives.
        SetLastError(err == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(err));
        return FALSE;
    }
    return TRUE;
}

BOOL RemoveDirectory(LPCTSTR lpPathName)
{
    if (!lpPathName || !*lpPathName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (::rmdir(NativePath(lpPathName).c_str()) != 0) {
        const int err = errno;
        SetLastError(err == ENOTDIR ? oserr::ERROR_DIRECTORY : ErrorFromErrno(err));
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFile(LPCTSTR lpFileName)
{
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    const std::string native = NativePath(lpFileName);
    struct stat st;
    // Folders are refused here because the error unlink gives for one differs between systems.
    // lstat looks at the link itself, so a link to a folder can be deleted and its target stays.
    if (::lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Told before the attempt, so a report does not mean that the file was removed.
    platform::TellFileCall(platform::FileCall::Remove, native.c_str());
    if (::unlink(native.c_str()) != 0)
        return Fail(errno);
    return TRUE;
}

BOOL MoveFileEx(LPCTSTR lpExistingFileName, LPCTSTR lpNewFileName, DWORD dwFlags)
{
    if (!lpExistingFileName || !lpNewFileName || !*lpExistingFileName || !*lpNewFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string from = NativePath(lpExistingFileName);
    const std::string to = NativePath(lpNewFileName);
    struct stat st;
    // lstat makes a link move as a link. The result is also used below, for the identity test and
    // to tell folders from files.
    if (::lstat(from.c_str(), &st) != 0)
        return Fail(errno);
    const bool replace = (dwFlags & MOVEFILE_REPLACE_EXISTING) != 0;
    // Renaming to a different case of the same name is a move to itself.
    const bool sameFile = from == to || [&] {
        struct stat other;
        return ::lstat(to.c_str(), &other) == 0 && other.st_dev == st.st_dev && other.st_ino == st.st_ino;
    }();
    if (!sameFile && !replace && Exists(to)) {
        SetLastError(oserr::ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    // Without MOVEFILE_REPLACE_EXISTING a file put at the name after the
    // look above is not replaced either, whatever the disk.
    const int err = (replace || sameFile) ? (::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno)
                                          : platform::RenameNoReplace(from, to);
    if (err == 0)
        return TRUE;
    if (err == EEXIST) {
        SetLastError(oserr::ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (err == EXDEV && !S_ISDIR(st.st_mode)) {
        // Another file system: copy, then remove the original. The platform
        // does this for MoveFile; MoveFileEx needs MOVEFILE_COPY_ALLOWED.
        if (!CopyThroughTemp(from, to, !replace))
            return FALSE;
        ::unlink(from.c_str());
        return TRUE;
    }
    return Fail(err);
}

BOOL MoveFile(LPCTSTR lpExistingFileName, LPCTSTR lpNewFileName)
{
    return MoveFileEx(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL CopyFile(LPCTSTR lpExistingFileName, LPCTSTR lpNewFileName, BOOL bFailIfExists)
{
    if (!lpExistingFileName || !lpNewFileName || !*lpExistingFileName || !*lpNewFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string from = NativePath(lpExistingFileName);
    const std::string to = NativePath(lpNewFileName);
    struct stat a, b;
    // Device and inode together identify a file, so this also catches hard links and symbolic
    // links to the source, which a comparison of path texts would miss. If either stat fails, the
    // copy goes ahead and reports its own error.
    if (::stat(from.c_str(), &a) == 0 && ::stat(to.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino) {
        // Copying a file onto itself would truncate it on some systems.
        SetLastError(bFailIfExists ? oserr::ERROR_FILE_EXISTS : oserr::ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    return CopyThroughTemp(from, to, bFailIfExists != FALSE) ? TRUE : FALSE;
}

BOOL GetDiskFreeSpaceEx(LPCTSTR lpDirectoryName, ULARGE_INTEGER* lpFreeBytesAvailableToCaller,
                        ULARGE_INTEGER* lpTotalNumberOfBytes, ULARGE_INTEGER* lpTotalNumberOfFreeBytes)
{
    const std::string native = (lpDirectoryName && *lpDirectoryName) ? NativePath(lpDirectoryName) : ".";
    struct statvfs vs;
    if (::statvfs(native.c_str(), &vs) != 0)
        return Fail(errno);
    // The block counts are in units of f_frsize; f_bsize serves when that is zero. The 64-bit unit
    // makes the products 64-bit as well. f_bavail leaves out blocks reserved for privileged users,
    // while f_bfree includes them.
    const ULONGLONG unit = vs.f_frsize ? vs.f_frsize : vs.f_bsize;
    if (lpFreeBytesAvailableToCaller)
        lpFreeBytesAvailableToCaller->QuadPart = unit * vs.f_bavail;
    if (lpTotalNumberOfBytes)
        lpTotalNumberOfBytes->QuadPart = unit * vs.f_blocks;
    if (lpTotalNumberOfFreeBytes)
        lpTotalNumberOfFreeBytes->QuadPart = unit * vs.f_bfree;
    return TRUE;
}

BOOL GetDiskFreeSpace(LPCTSTR lpRootPathName, LPDWORD lpSectorsPerCluster, LPDWORD lpBytesPerSector,
                      LPDWORD lpNumberOfFreeClusters, LPDWORD lpTotalNumberOfClusters)
{
    ULARGE_INTEGER avail, total, freeBytes;
    if (!GetDiskFreeSpaceEx(lpRootPathName, &avail, &total, &freeBytes))
        return FALSE;
    // 512-byte sectors, 8 per cluster; cluster counts capped so that their
    // byte products stay below 2 GB for old callers that multiply in 32 bits.
    constexpr ULONGLONG cluster = 4096;
    // The cap is 524287 clusters, or 2147479552 bytes. 10 GiB free would be 2621440 clusters and
    // is reported as 524287. The constant cluster must stay equal to the 8 sectors of 512 bytes
    // given below, or callers would compute wrong sizes.
    constexpr ULONGLONG cap = 0x7FFFFFFFull / cluster;
    if (lpSectorsPerCluster)
        *lpSectorsPerCluster = 8;
    if (lpBytesPerSector)
        *lpBytesPerSector = 512;
    if (lpNumberOfFreeClusters)
        *lpNumberOfFreeClusters = static_cast<DWORD>(std::min(avail.QuadPart / cluster, cap));
    if (lpTotalNumberOfClusters)
        *lpTotalNumberOfClusters = static_cast<DWORD>(std::min(total.QuadPart / cluster, cap));
    return TRUE;
}
