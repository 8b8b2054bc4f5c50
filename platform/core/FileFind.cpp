/*
 * Takes a snapshot of one folder's matching entries and then walks through it. FindFile splits its
 * argument into folder and last part, reads names and stat data into m_found and puts them in
 * order; FindNextFile only moves an index, and the entry getters report what is stored there
 * without going back to the disk. No entry is current until the first FindNextFile, so before it
 * those getters return empty, zero or FALSE. Names are Windows-1252 inside the class and UTF-8
 * toward the file system.
 */
#include "platform/core/FileFind.h"

#include "platform/core/Codepage.h"
#include "platform/core/File.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CFileFind, CObject)

namespace {

// Wildcard match of Windows-1252 names, ignoring case: * any run, ? one byte.
bool WildMatch(const char* pat, const char* name)
{
    // star is the last * seen and resume the place in the name where its run ends. On a mismatch
    // the run grows by one byte and matching restarts behind the star. With *.nav and a.b.nav the
    // first dot matches, but n fails against b; the run then grows until it covers a.b and the
    // rest matches.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        // The star is tested first, since a * in the name would otherwise match it as an ordinary
        // byte.
        if (*pat == '*') {
            star = pat++;
            resume = name;
        } else if (*pat == '?' || (*pat && platform::ToLower1252(*pat) == platform::ToLower1252(*name))) {
            ++pat;
            ++name;
        } else if (star) {
            pat = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up: leftover stars match an empty run, and anything else left in the
    // pattern is a failure.
    while (*pat == '*')
        ++pat;
    return *pat == '\0';
}

bool NameMatches(const std::string& pattern, const std::string& name)
{
    if (WildMatch(pattern.c_str(), name.c_str()))
        return true;
    // "x.*" also matches "x" without an extension ("*.*" matches everything).
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 && name.find('.') == std::string::npos)
        return WildMatch(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str());
    return false;
}

} // namespace

CFileFind::CFileFind() = default;

CFileFind::~CFileFind()
{
    Close();
}

void CFileFind::Close()
{
    m_found.clear();
    m_nNext = 0;
    m_nCurrent = -1;
    m_strRoot.Empty();
}

BOOL CFileFind::FindFile(LPCTSTR pstrName, DWORD)
{
    // Dropping the earlier results first keeps a failed search from leaving old matches behind.
    Close();
    std::string pattern = (pstrName && *pstrName) ? pstrName : "*.*";
    std::string dir;
    const size_t slash = pattern.rfind('/');
    if (slash != std::string::npos) {
        dir = slash == 0 ? "/" : pattern.substr(0, slash);
        pattern = pattern.substr(slash + 1);
    }
    if (dir.empty()) {
        char cwd[PATH_MAX];
        dir = getcwd(cwd, sizeof cwd) ? std::string(platform::FromUtf8(cwd).GetString()) : std::string(".");
    }
    m_strRoot = CString(dir);
    const std::string diskDir = platform::ToUtf8(dir);
    const std::string prefix = diskDir == "/" ? diskDir : diskDir + "/";

    auto add = [&](const std::string& name1252, const std::string& diskName) {
        struct stat st;
        // stat describes a link's target; lstat is the fallback that keeps a link with a missing
        // target in the list. An entry removed since its name was read fails both and is left out.
        if (::stat((prefix + diskName).c_str(), &st) != 0 && ::lstat((prefix + diskName).c_str(), &st) != 0)
            return;
        Found f;
        f.name = CString(name1252);
        f.size = S_ISDIR(st.st_mode) ? 0 : static_cast<ULONGLONG>(st.st_size);
        f.mtime = st.st_mtime;
        f.atime = st.st_atime;
        // st_ctime is the last change of the inode, not a creation time, so the modification time
        // stands in.
        f.ctime = st.st_mtime;
        f.attribute = S_ISDIR(st.st_mode) ? CFile::directory : CFile::archive;
        if ((st.st_mode & S_IWUSR) == 0)
            f.attribute |= CFile::readOnly;
        if (!name1252.empty() && name1252[0] == '.' && name1252 != "." && name1252 != "..")
            f.attribute |= CFile::hidden;
        m_found.push_back(std::move(f));
    };

    // An empty last part, as in /data/, adds nothing, and the search returns FALSE.
    if (pattern.find_first_of("*?") == std::string::npos) {
        // One name, exactly as the file system has it.
        if (!pattern.empty())
            add(pattern, platform::ToUtf8(pattern));
    } else {
        DIR* d = ::opendir(diskDir.c_str());
        if (d == nullptr)
            return FALSE;
        while (struct dirent* e = ::readdir(d)) {
            const std::string diskName = e->d_name;
            const std::string name = platform::FromUtf8(diskName).GetString();
            if (NameMatches(pattern, name))
                add(name, diskName);
        }
        ::closedir(d);
        // readdir promises no order. The byte comparison settles names that differ only in case.
        std::sort(m_found.begin(), m_found.end(), [](const Found& a, const Found& b) {
            const int c = platform::CompareNoCase1252(a.name.str(), b.name.str());
            return c != 0 ? c < 0 : a.name.str() < b.name.str();
        });
    }
    return m_found.empty() ? FALSE : TRUE;
}

// Three matches give TRUE, TRUE, FALSE, and the third entry is current after that FALSE. Further
// calls return FALSE and leave it current.
BOOL CFileFind::FindNextFile()
{
    if (m_nNext >= static_cast<int>(m_found.size()))
        return FALSE;
    m_nCurrent = m_nNext++;
    return m_nNext < static_cast<int>(m_found.size()) ? TRUE : FALSE;
}

// Keeps the low 32 bits: a file of 5368709120 bytes gives 1073741824.
DWORD CFileFind::GetLength() const
{
    return static_cast<DWORD>(GetLength64());
}

ULONGLONG CFileFind::GetLength64() const
{
    return m_nCurrent >= 0 ? m_found[m_nCurrent].size : 0;
}

CString CFileFind::GetFileName() const
{
    return m_nCurrent >= 0 ? m_found[m_nCurrent].name : CString();
}

CString CFileFind::GetFilePath() const
{
    if (m_nCurrent < 0)
        return CString();
    CString root = m_strRoot;
    if (root.IsEmpty() || root[root.GetLength() - 1] != '/')
        root += '/';
    return root + m_found[m_nCurrent].name;
}

CString CFileFind::GetFileTitle() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    // A dot at position 0 starts no extension: .profile stays whole, while a.tar.gz loses only
    // .gz.
    return dot > 0 ? name.Left(dot) : name;
}

CString CFileFind::GetFileURL() const
{
    return m_nCurrent >= 0 ? CString("file://") + GetFilePath() : CString();
}

CString CFileFind::GetRoot() const
{
    return m_strRoot;
}

// Without a current entry refTime is left as it was; the two getters below do the same.
BOOL CFileFind::GetLastWriteTime(CTime& refTime) const
{
    if (m_nCurrent < 0)
        return FALSE;
    refTime = CTime(m_found[m_nCurrent].mtime);
    return TRUE;
}

BOOL CFileFind::GetLastAccessTime(CTime& refTime) const
{
    if (m_nCurrent < 0)
        return FALSE;
    refTime = CTime(m_found[m_nCurrent].atime);
    return TRUE;
}

BOOL CFileFind::GetCreationTime(CTime& refTime) const
{
    if (m_nCurrent < 0)
        return FALSE;
    refTime = CTime(m_found[m_nCurrent].ctime);
    return TRUE;
}

BOOL CFileFind::IsDots() const
{
    if (m_nCurrent < 0)
        return FALSE;
    const CString& n = m_found[m_nCurrent].name;
    return n == "." || n == "..";
}

// Tests the bits FindFile stored, so a later change of permissions is not seen until the next
// search.
BOOL CFileFind::MatchesMask(DWORD dwMask) const
{
    return m_nCurrent >= 0 && (m_found[m_nCurrent].attribute & dwMask) != 0;
}

BOOL CFileFind::IsDirectory() const { return MatchesMask(CFile::directory); }
BOOL CFileFind::IsReadOnly() const { return MatchesMask(CFile::readOnly); }
BOOL CFileFind::IsHidden() const { return MatchesMask(CFile::hidden); }
BOOL CFileFind::IsArchived() const { return MatchesMask(CFile::archive); }
BOOL CFileFind::IsNormal() const { return m_nCurrent >= 0 && m_found[m_nCurrent].attribute == 0; }
