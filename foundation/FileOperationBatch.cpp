/*
 * Keeps source and destination paths as two growable NUL-separated lists and carries out a move,
 * copy, delete or rename on them through the filesystem. AddPath appends to a list and lets
 * Reserve enlarge the buffer; both keep the pointers in m_op in step with it. Each public
 * operation ends in Run, which splits the lists, expands wildcards, asks where confirmation is on,
 * and acts on one item after another. Paths and flags therefore have to be set before an operation
 * starts. The first error ends the batch with its code, and items already handled stay as they
 * are.
 */
#include "foundation/FileOperationBatch.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Handles.h"
#include "platform/core/Modal.h"
#include "platform/core/Path.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

// ---- Lists -------------------------------------------------------------------

CFileOperationBatch::CFileOperationBatch() = default;

CFileOperationBatch::CFileOperationBatch(HWND hOwner, UINT nOperation, LPCTSTR lpszSource, LPCTSTR lpszDestination,
                                         WORD wFlags, LPCTSTR lpszProgressTitle, int& nResult)
{
    // Run reads the lists and flags from the object, so everything is stored before it is called.
    SetOwner(hOwner);
    AddPath(FALSE, lpszSource);
    AddPath(TRUE, lpszDestination);
    SetFlags(wFlags);
    SetProgressTitle(lpszProgressTitle);
    // The four operation codes run without a gap from 1 to 4, so a range check covers them all.
    if (nOperation >= FO_MOVE && nOperation <= FO_RENAME)
        nResult = Run(nOperation);
}

CFileOperationBatch::~CFileOperationBatch()
{
    std::free(m_pSource);
    std::free(m_pDestination);
    std::free(m_pProgressTitle);
}

// A null path counts as an empty one. An empty path adds only a NUL, and as SplitList stops at the
// first empty entry, nothing appended after it would be seen.
BOOL CFileOperationBatch::AddPath(BOOL bDestination, LPCTSTR lpszPath)
{
    // These are references to the members, so when Reserve moves the buffer, end already points
    // into the new one on return.
    char*& end = bDestination ? m_pDestinationEnd : m_pSourceEnd;
    const int capacity = bDestination ? m_nDestinationCapacity : m_nSourceCapacity;
    int& used = bDestination ? m_nDestinationUsed : m_nSourceUsed;
    const char* path = lpszPath ? lpszPath : "";
    const int length = static_cast<int>(std::strlen(path));
    // Two extra bytes: the path's own NUL and the one that ends the list. For "ab" on an empty
    // list this is 2 + 0 + 2 = 4, and Reserve(3) allocates exactly 4.
    const int needed = length + used + 2;
    if (capacity < needed && !Reserve(bDestination, needed - 1))
        return FALSE;
    std::memcpy(end, path, static_cast<size_t>(length) + 1);
    // Leaves end on the list's closing NUL, which the next path overwrites. After "ab" used is 3;
    // adding "c" needs 1 + 3 + 2 = 6 bytes, starts at offset 3 and makes used 5. The closing NUL
    // is never counted in used.
    end += length + 1;
    used += length + 1;
    *end = '\0';
    if (bDestination)
        m_op.pTo = m_pDestination;
    else
        m_op.pFrom = m_pSource;
    return TRUE;
}

// Sets the buffer to the asked size, which may also shrink it, then renews each pointer into it,
// because realloc can move the block. On failure realloc leaves the old block alone, and no member
// has been changed yet.
BOOL CFileOperationBatch::Reserve(BOOL bDestination, int nSize)
{
    char*& buffer = bDestination ? m_pDestination : m_pSource;
    char*& end = bDestination ? m_pDestinationEnd : m_pSourceEnd;
    int& capacity = bDestination ? m_nDestinationCapacity : m_nSourceCapacity;
    const int used = bDestination ? m_nDestinationUsed : m_nSourceUsed;
    // The lower bound is the stored paths plus the closing NUL, so a small nSize cannot cut the
    // list.
    const int size = std::max(nSize + 1, used + 1);
    char* grown = static_cast<char*>(std::realloc(buffer, static_cast<size_t>(size)));
    if (!grown)
        return FALSE;
    // A new block has undefined content; the NUL makes it a valid empty list at once.
    if (!buffer)
        grown[0] = '\0';
    buffer = grown;
    end = buffer + used;
    capacity = size;
    if (bDestination)
        m_op.pTo = buffer;
    else
        m_op.pFrom = buffer;
    return TRUE;
}

// Returns the list to its initial state, null pointers and zero counts, from which AddPath can
// start again. Run treats a null list as empty.
void CFileOperationBatch::ClearList(BOOL bDestination)
{
    if (bDestination) {
        std::free(m_pDestination);
        m_pDestination = m_pDestinationEnd = nullptr;
        m_nDestinationCapacity = m_nDestinationUsed = 0;
        m_op.pTo = nullptr;
    } else {
        std::free(m_pSource);
        m_pSource = m_pSourceEnd = nullptr;
        m_nSourceCapacity = m_nSourceUsed = 0;
        m_op.pFrom = nullptr;
    }
}

void CFileOperationBatch::SetProgressTitle(LPCTSTR lpszTitle)
{
    std::free(m_pProgressTitle);
    m_pProgressTitle = nullptr;
    m_op.lpszProgressTitle = nullptr;
    if (lpszTitle && *lpszTitle) {
        // The object keeps its own copy, so the caller's string may go away afterwards; the other
        // overload relies on this when it passes a local CString.
        m_pProgressTitle = ::strdup(lpszTitle);
        m_op.lpszProgressTitle = m_pProgressTitle;
    }
}

void CFileOperationBatch::SetProgressTitle(UINT nStringId)
{
    CString title;
    title.LoadString(nStringId);
    SetProgressTitle(title);
}

int CFileOperationBatch::Move() { return Run(FO_MOVE); }
int CFileOperationBatch::Copy() { return Run(FO_COPY); }
int CFileOperationBatch::Delete() { return Run(FO_DELETE); }
int CFileOperationBatch::Rename() { return Run(FO_RENAME); }

// ---- The operations -----------------------------------------------------------

namespace {

// Walks the list by jumping over each NUL: "a", NUL, "b", NUL, NUL gives "a" and "b", and the
// empty string at the end stops the loop. The results are copies, independent of the buffer.
std::vector<std::string> SplitList(const char* list)
{
    std::vector<std::string> items;
    if (!list)
        return items;
    for (const char* p = list; *p; p += std::strlen(p) + 1)
        items.emplace_back(p);
    return items;
}

DWORD FromErrorCode(const std::error_code& ec)
{
    if (!ec)
        return 0;
    // Values in these two categories are taken as errno numbers; an error from another category
    // has no such number and becomes a general access error.
    if (ec.category() == std::generic_category() || ec.category() == std::system_category())
        return platform::ErrorFromErrno(ec.value());
    return ERROR_ACCESS_DENIED;
}

bool Exists(const std::string& path)
{
    return platform::PathExists(path);
}

bool IsDir(const std::string& path)
{
    return platform::IsFolder(path);
}

// A source path, its wildcards (in the last name) expanded.
DWORD ExpandSource(const std::string& programPath, bool filesOnly, std::vector<std::string>& out)
{
    const std::string native = platform::NativePath(programPath);
    if (native.empty())
        return ERROR_INVALID_PARAMETER;
    const size_t slash = native.rfind('/');
    const std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
    // A plain name must exist, and it is taken even if it is a folder and filesOnly is set; that
    // flag filters wildcard matches only.
    if (name.find_first_of("*?") == std::string::npos) {
        if (!Exists(native))
            return ERROR_FILE_NOT_FOUND;
        out.push_back(native);
        return 0;
    }
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : native.substr(0, slash));
    std::error_code ec;
    std::vector<std::string> matches;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string entryName = entry.path().filename().string();
        if (!platform::MatchFileName(name, entryName))
            continue;
        if (filesOnly && entry.is_directory(ec))
            continue;
        matches.push_back(entry.path().string());
    }
    // If the folder can't be opened, the iterator equals the end iterator, the loop body never
    // runs and the error shows up here. A pattern that matches nothing is no error: it returns 0
    // and adds no path.
    if (ec)
        return FromErrorCode(ec);
    // Directory iteration has no defined order; sorting makes the order of work and of questions
    // repeatable.
    std::sort(matches.begin(), matches.end());
    out.insert(out.end(), matches.begin(), matches.end());
    return 0;
}

// Copies a file beside its target and renames it over, so an existing
// target is never left half written; folders are copied with their content.
DWORD CopyTree(const std::string& from, const std::string& to)
{
    std::error_code ec;
    if (IsDir(from)) {
        // An existing folder is not an error here, so copying onto one merges the contents, and
        // files of the same name are replaced without a further question.
        fs::create_directories(to, ec);
        if (ec)
            return FromErrorCode(ec);
        for (const auto& entry : fs::directory_iterator(from, ec)) {
            const DWORD r = CopyTree(entry.path().string(), to + "/" + entry.path().filename().string());
            if (r)
                return r;
        }
        // Reports a source folder that could not be opened, in which case the loop above did
        // nothing.
        return FromErrorCode(ec);
    }
    if (const int err = platform::CopyFileAtomically(from, to, false))
        return platform::ErrorFromErrno(err);
    return 0;
}

// Works for a single file as well as a folder with its content. A path that is already gone counts
// as success, since remove_all reports no error for it.
DWORD RemoveTree(const std::string& path)
{
    std::error_code ec;
    fs::remove_all(path, ec);
    return FromErrorCode(ec);
}

// Tries names until one is free: for "/d/a.txt" first "/d/Copy of a.txt", then "/d/Copy (2) of
// a.txt", then "/d/Copy (3) of a.txt".
std::string CollisionFreeName(const std::string& target)
{
    // Without a slash, npos + 1 wraps to 0, so folder is empty and name is the whole target.
    const size_t slash = target.rfind('/');
    const std::string folder = target.substr(0, slash + 1);
    const std::string name = target.substr(slash + 1);
    for (int n = 1;; ++n) {
        const std::string candidate =
            folder + (n == 1 ? "Copy of " + name : "Copy (" + std::to_string(n) + ") of " + name);
        if (!Exists(candidate))
            return candidate;
    }
}

// Asks before replacing or deleting; IDYES, IDNO or IDCANCEL.
int Ask(const char* format, const std::string& nativePath)
{
    CString text;
    text.Format(format, platform::ProgramPath(nativePath).GetString());
    return AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION);
}

} // namespace

// Returns 0 on success, otherwise an error code. Delete and rename finish in their own branches;
// move and copy first build a list of source and target pairs and then work through it.
int CFileOperationBatch::Run(UINT nOperation)
{
    // Cleared so that WasAborted tells about this run and not an earlier one on the same object.
    m_op.fAnyOperationsAborted = FALSE;
    m_op.wFunc = nOperation;
    const WORD flags = m_op.fFlags;
    const bool confirm = (flags & FOF_NOCONFIRMATION) == 0;

    const std::vector<std::string> sourcesGiven = SplitList(m_pSource);
    const std::vector<std::string> destinations = SplitList(m_pDestination);
    if (sourcesGiven.empty())
        return ERROR_INVALID_PARAMETER;

    // Each given path is expanded and deleted before the next one is looked at, so a missing
    // second path is reported after the first is already gone.
    if (nOperation == FO_DELETE) {
        for (const std::string& given : sourcesGiven) {
            std::vector<std::string> sources;
            if (const DWORD r = ExpandSource(given, (flags & FOF_FILESONLY) != 0, sources))
                return static_cast<int>(r);
            for (const std::string& source : sources) {
                if (confirm) {
                    const int answer = Ask("Are you sure you want to delete '%s'?", source);
                    // No skips this item and goes on; any answer other than Yes or No cancels the
                    // rest of the batch.
                    if (answer == IDNO)
                        continue;
                    if (answer != IDYES) {
                        m_op.fAnyOperationsAborted = TRUE;
                        return ERROR_CANCELLED;
                    }
                }
                const DWORD r = (flags & FOF_ALLOWUNDO) ? foundation::MoveToTrash(source) : RemoveTree(source);
                if (r)
                    return static_cast<int>(r);
            }
        }
        return 0;
    }

    if (destinations.empty())
        return ERROR_INVALID_PARAMETER;
    const bool multiDest = (flags & FOF_MULTIDESTFILES) != 0;
    // Surplus destinations are ignored, but each source needs one, because destinations[i] is read
    // below.
    if (multiDest && destinations.size() < sourcesGiven.size())
        return ERROR_INVALID_PARAMETER;

    // Rename uses only the first source and the first destination, takes wildcards literally, and
    // refuses an existing target whatever the flags say.
    if (nOperation == FO_RENAME) {
        const std::string from = platform::NativePath(sourcesGiven[0]);
        const std::string to = platform::NativePath(destinations[0]);
        if (!Exists(from))
            return ERROR_FILE_NOT_FOUND;
        if (Exists(to))
            return platform::oserr::ERROR_ALREADY_EXISTS;
        if (const int err = platform::RenamePath(from, to))
            return static_cast<int>(platform::ErrorFromErrno(err));
        return 0;
    }

    // Move and copy: expand every source, then pair each with its target.
    std::vector<std::pair<std::string, std::string>> pairs;
    // Collects the sources that share one destination. As all of them are expanded before anything
    // is created or changed, a missing source fails the batch with the disk untouched.
    std::vector<std::string> all;
    for (size_t i = 0; i < sourcesGiven.size(); ++i) {
        std::vector<std::string> sources;
        if (const DWORD r = ExpandSource(sourcesGiven[i], (flags & FOF_FILESONLY) != 0, sources))
            return static_cast<int>(r);
        if (multiDest) {
            const std::string target = platform::NativePath(destinations[i]);
            // A single source takes the target as its full new name unless that is a folder;
            // otherwise the target is the folder and the source keeps its name.
            for (const std::string& s : sources)
                pairs.emplace_back(s, sources.size() == 1 && !IsDir(target)
                                          ? target
                                          : target + "/" + fs::path(s).filename().string());
        } else {
            all.insert(all.end(), sources.begin(), sources.end());
        }
    }
    if (!multiDest) {
        const std::string target = platform::NativePath(destinations[0]);
        // Decides whether the target is a folder or a new name. "a.txt" to a missing "/d/b"
        // becomes "/d/b", but "*.txt" to the same target gives "/d/b/a.txt" even if only one file
        // matches.
        const bool intoFolder = IsDir(target) || all.size() > 1 || sourcesGiven.size() > 1 ||
                                sourcesGiven[0].find_first_of("*?") != std::string::npos;
        if (intoFolder && !IsDir(target)) {
            std::error_code ec;
            fs::create_directories(target, ec);
            if (ec)
                return static_cast<int>(FromErrorCode(ec));
        }
        for (const std::string& s : all)
            pairs.emplace_back(s, intoFolder ? target + "/" + fs::path(s).filename().string() : target);
    }

    // The pair is copied, so the collision code can change to without touching the list.
    for (auto [from, to] : pairs) {
        std::error_code ec;
        // Source and target are the same file, perhaps under two spellings or through a link.
        // Replacing it with itself makes no sense, and for a move the original would be at stake,
        // so this is allowed only when the target gets a new name.
        if (fs::equivalent(from, to, ec)) {
            if (!(flags & FOF_RENAMEONCOLLISION))
                return platform::oserr::ERROR_ALREADY_EXISTS;
        }
        if (Exists(to)) {
            if (flags & FOF_RENAMEONCOLLISION) {
                to = CollisionFreeName(to);
            } else if (confirm) {
                const int answer = Ask("'%s' already exists.\n\nDo you want to replace it?", to);
                if (answer == IDNO)
                    continue;
                if (answer != IDYES) {
                    m_op.fAnyOperationsAborted = TRUE;
                    return ERROR_CANCELLED;
                }
            }
        }
        if (nOperation == FO_COPY) {
            if (const DWORD r = CopyTree(from, to))
                return static_cast<int>(r);
            continue;
        }
        // Move: a folder replacing a folder merges into it by copying.
        if (IsDir(to) && IsDir(from)) {
            if (const DWORD r = CopyTree(from, to))
                return static_cast<int>(r);
            if (const DWORD r = RemoveTree(from))
                return static_cast<int>(r);
            continue;
        }
        const int err = platform::RenamePath(from, to);
        if (err == 0)
            continue;
        // EXDEV means that a rename cannot cross file systems; any other error is final.
        if (err != EXDEV)
            return static_cast<int>(platform::ErrorFromErrno(err));
        // Another file system: copy, then remove the original.
        if (const DWORD r = CopyTree(from, to))
            return static_cast<int>(r);
        if (const DWORD r = RemoveTree(from))
            return static_cast<int>(r);
    }
    return 0;
}

BOOL MoveFileToRecycleBin(LPCTSTR lpszPath)
{
    if (!lpszPath || !*lpszPath)
        return FALSE;
    // Stays a failure unless the constructor stores the result of the delete.
    int result = -1;
    CFileOperationBatch batch(nullptr, CFileOperationBatch::FO_DELETE, lpszPath, "",
                              CFileOperationBatch::FOF_ALLOWUNDO | CFileOperationBatch::FOF_NOCONFIRMATION,
                              "Moving file to recycle bin", result);
    return result == 0;
}
