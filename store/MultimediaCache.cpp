/*
 * Keeps copies of media files in a folder, together with an index file that several running
 * instances share. Changes to the entries follow one path: take the lock, reload with LoadEntries,
 * alter m_entries, rewrite the index with WriteIndex and unlock. A WriteIndex that fails on the
 * file clears the entries and closes the index, after which IsOpen is false. The header also
 * counts the instances that have the index open; the last one to Close may clear the cache and
 * delete the index.
 */
#include "store/MultimediaCache.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Modal.h"
#include "platform/core/Path.h"
#include "platform/core/Time.h"
#include "platform/core/Timing.h"
#include "platform/core/WinThread.h"
#include "platform/profile/Profile.h"
#include "store/Crc.h"
#include "store/LittleEndian.h"
#include "store/Trace.h"


#include <algorithm>
#include <cstring>
#include <ctime>
#include <new>

namespace {

// The header is four bytes of mark, the entry count and the open count. An entry is its use count,
// its date and two path fields: 4 + 4 + 256 + 256 = 520.
constexpr int kHeaderSize = 12;
constexpr int kEntrySize = 520;
constexpr DWORD kWholeFile = 0xFFFFFFFFu;

void Sleep100()
{
    ::Sleep(100);
}

void SerializeEntry(const CMultimediaCache::Entry& e, BYTE* p)
{
    PutLE32(p, e.dwUseCount);
    PutLE32(p + 4, e.dwDate);
    std::memcpy(p + 8, e.szSource, 256);
    std::memcpy(p + 264, e.szCachePath, 256);
}

void ParseEntry(const BYTE* p, CMultimediaCache::Entry& e)
{
    e.dwUseCount = GetLEU32(p);
    e.dwDate = GetLEU32(p + 4);
    std::memcpy(e.szSource, p + 8, 256);
    std::memcpy(e.szCachePath, p + 264, 256);
    // The fields are used as C strings: they end inside their room.
    e.szSource[255] = 0;
    e.szCachePath[255] = 0;
}

// Index and cache paths are the program's paths ('\\' separators, as
// MakeKey makes them); files are opened where the platform puts them, the
// same place where they are looked for and deleted.
CString DiskPath(const char* pszPath)
{
    return platform::ProgramPath(platform::NativePath(pszPath));
}

bool FileExists(const char* pszPath)
{
    return platform::IsRegularFile(platform::NativePath(pszPath));
}

ULONGLONG FileSize(const char* pszPath)
{
    const long long size = platform::FileSizeOf(platform::NativePath(pszPath));
    return size < 0 ? 0 : static_cast<ULONGLONG>(size);
}

time_t DateToTime(DWORD dwDate)
{
    // Takes apart the form that Today builds: 0x07E80305 is 5 March 2024, giving tm_year 124,
    // tm_mon 2 and tm_mday 5. Noon keeps an hour's shift for summer time from changing the day.
    struct tm t = {};
    t.tm_year = static_cast<int>(dwDate >> 16) - 1900;
    t.tm_mon = static_cast<int>((dwDate >> 8) & 0xFF) - 1;
    t.tm_mday = static_cast<int>(dwDate & 0xFF);
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return std::mktime(&t);
}


// Locks (unlocks) the whole file, trying every 100 ms up to nTries times
// while another program holds it.
BOOL RetryRange(CFile& file, BOOL bLock, int nTries)
{
    for (int nTry = 0; nTry < nTries; ++nTry) {
        try {
            if (bLock)
                file.LockRange(0, kWholeFile);
            else
                file.UnlockRange(0, kWholeFile);
            StoreTrace(bLock ? "Cache Locked" : "Cache Unlocked");
            return TRUE;
        } catch (CFileException* e) {
            e->Delete();
        }
        Sleep100();
    }
    return FALSE;
}
} // namespace

CMultimediaCache::CMultimediaCache() : m_strCacheFolder(".\\cache\\")
{
    m_nFileCounter = static_cast<int>(platform::GetProfileInt("Config", "FileCounter", -1));
}

// Counting this instance out of the index is the work of Close; the destructor just drops the
// handle and saves the counter.
CMultimediaCache::~CMultimediaCache()
{
    m_entries.clear();
    if (IsOpen())
        m_file.Abort();
    platform::WriteProfileInt("Config", "FileCounter", m_nFileCounter);
}

// The pointer goes into m_entries and holds only until the next call that loads or changes the
// entries; IsCached loads them too.
const CMultimediaCache::Entry* CMultimediaCache::GetEntry(int n) const
{
    if (n < 0 || n >= static_cast<int>(m_entries.size()))
        return nullptr;
    return &m_entries[static_cast<size_t>(n)];
}

DWORD CMultimediaCache::Today()
{
    CTime now = CTime::GetCurrentTime();
    return (static_cast<DWORD>(now.GetYear()) << 16) + (static_cast<DWORD>(now.GetMonth()) << 8) +
           static_cast<DWORD>(now.GetDay());
}

// Entries made under another folder no longer pass IsOwnCachePath after a change here: Trim then
// drops them from the index and leaves their files where they are.
void CMultimediaCache::SetCacheFolder(LPCTSTR lpszFolder)
{
    m_strCacheFolder = lpszFolder ? lpszFolder : "";
}

// ---------------------------------------------------------------------------
// Keys

void CMultimediaCache::MakeKey(LPCTSTR lpszSource, CString& strCachePath) const
{
    // Flattens the source path into one file name: "C:\media\a.png" loses its first colon and
    // becomes "C_media_a.png", so the cache needs no subfolders.
    CString strKey(lpszSource ? lpszSource : "");
    int nColon = strKey.Find(':');
    if (nColon > 0)
        strKey.Delete(nColon, 1);
    strKey.Replace('\\', '_');
    // A course name must not lead out of the cache folder on this system
    // either.
    strKey.Replace('/', '_');
    // The names the cache keeps for itself (its index, and the index's new
    // copies beside it) are never a medium's.
    CString strLower(strKey);
    strLower.MakeLower();
    // 11 is the length of "mmcache.idx", so names that merely begin with it are caught too, in
    // capitals or not: "MMCache.idx.bak" becomes "_MMCache.idx.bak".
    if (strKey.IsEmpty() || strKey == "." || strKey == ".." || strLower.Left(11) == "mmcache.idx")
        strKey = "_" + strKey;
    CString strPath = m_strCacheFolder + "\\" + strKey;
    if (strPath.GetLength() > 255) {
        // Too long for the index: a short name made from the whole key, with
        // its extension kept for the players.
        CString strExt;
        int nDot = strKey.ReverseFind('.');
        // The dot counts in the 16, and a longer tail is dropped. The short name is "~", eight hex
        // digits of the key's CRC, and this extension.
        if (nDot >= 0 && strKey.GetLength() - nDot <= 16)
            strExt = strKey.Mid(nDot);
        CString strShort;
        strShort.Format("~%08X%s", static_cast<unsigned>(ComputeCrc32(strKey.GetString(),
                                                                      static_cast<unsigned>(strKey.GetLength()),
                                                                      0xFFFFFFFFu)),
                        strExt.GetString());
        strPath = m_strCacheFolder + "\\" + strShort;
    }
    strCachePath = strPath;
}

// Tells whether a path is the cache folder followed by one plain file name. Paths read from the
// index pass through here before the files they name are deleted, since other instances write the
// index too. The prefix must be built exactly as in MakeKey, or the cache's own entries would be
// disowned.
bool CMultimediaCache::IsOwnCachePath(const char* pszPath) const
{
    CString strPath(pszPath);
    CString strPrefix = m_strCacheFolder + "\\";
    if (strPath.GetLength() <= strPrefix.GetLength() || strPath.Left(strPrefix.GetLength()) != strPrefix)
        return false;
    CString strKey = strPath.Mid(strPrefix.GetLength());
    if (strKey.Find('\\') >= 0 || strKey.Find('/') >= 0 || strKey == "." || strKey == "..")
        return false;
    return true;
}

// ---------------------------------------------------------------------------
// Locking

BOOL CMultimediaCache::Lock()
{
    // Only the outermost call locks the file; nested ones, such as LoadEntries inside
    // GetCacheFile, just raise the depth, and each that succeeds needs its own Unlock.
    if (++m_nLockDepth > 1)
        return TRUE;
    for (;;) {
        if (RetryRange(m_file, TRUE, 600))
            return TRUE;
        if (AfxMessageBox("Can't Lock Cache File", MB_RETRYCANCEL | MB_ICONEXCLAMATION) != IDRETRY) {
            // Nothing is held: the caller's Unlock then has nothing to release.
            --m_nLockDepth;
            return FALSE;
        }
    }
}

BOOL CMultimediaCache::Unlock()
{
    // Depth 0 is accepted because Abandon may have closed the file in the middle of a locked
    // stretch; the caller's Unlock then does nothing.
    if (m_nLockDepth <= 0)
        return TRUE;
    if (--m_nLockDepth > 0)
        return TRUE;
    return RetryRange(m_file, FALSE, 1200);
}

// ---------------------------------------------------------------------------
// The index file

void CMultimediaCache::Abandon()
{
    if (IsOpen())
        m_file.Abort();
    m_nLockDepth = 0;
}

BOOL CMultimediaCache::ReadHeader()
{
    BYTE raw[kHeaderSize];
    m_file.Seek(0, CFile::begin);
    if (m_file.Read(raw, kHeaderSize) != kHeaderSize)
        return FALSE;
    if (std::memcmp(raw, "mmC", 4) != 0)
        return FALSE;
    std::memcpy(m_header.magic, raw, 4);
    m_header.dwEntryCount = GetLEU32(raw + 4);
    m_header.dwOpenCount = GetLEU32(raw + 8);
    return TRUE;
}

// Rewrites just the first 12 bytes. The entry count written is the one in m_header, so that must
// have been read from this file under the same lock, or it would no longer match the entries
// behind it.
BOOL CMultimediaCache::WriteHeader()
{
    BYTE raw[kHeaderSize];
    std::memcpy(raw, m_header.magic, 4);
    PutLE32(raw + 4, m_header.dwEntryCount);
    PutLE32(raw + 8, m_header.dwOpenCount);
    m_file.Seek(0, CFile::begin);
    m_file.Write(raw, kHeaderSize);
    m_file.Flush();
    return TRUE;
}

BOOL CMultimediaCache::WriteIndex()
{
    try {
        // The index is built whole in memory first: three entries make 12 + 3 * 520 = 1572 bytes.
        // The open count is written too, so the caller must hold the lock and have the current
        // header loaded, or the count of the other instances would be lost.
        m_header.dwEntryCount = static_cast<DWORD>(m_entries.size());
        std::vector<BYTE> raw(kHeaderSize + m_entries.size() * kEntrySize);
        std::memcpy(raw.data(), m_header.magic, 4);
        PutLE32(raw.data() + 4, m_header.dwEntryCount);
        PutLE32(raw.data() + 8, m_header.dwOpenCount);
        for (size_t i = 0; i < m_entries.size(); ++i)
            SerializeEntry(m_entries[i], raw.data() + kHeaderSize + i * kEntrySize);
        // The index is shared, open and locked, by every instance, so it is
        // rewritten in place; its old bytes are kept and put back when the
        // new ones do not fit (a full disk), so the others keep their index.
        std::vector<BYTE> old(static_cast<size_t>(m_file.GetLength()));
        m_file.Seek(0, CFile::begin);
        if (!old.empty() && m_file.Read(old.data(), static_cast<UINT>(old.size())) != old.size())
            old.clear();
        try {
            m_file.Seek(0, CFile::begin);
            m_file.Write(raw.data(), static_cast<UINT>(raw.size()));
            // Needed when entries were removed: LoadEntries accepts only a file whose length
            // matches its entry count exactly.
            m_file.SetLength(raw.size());
        } catch (CFileException*) {
            if (!old.empty()) {
                try {
                    m_file.Seek(0, CFile::begin);
                    m_file.Write(old.data(), static_cast<UINT>(old.size()));
                    m_file.SetLength(old.size());
                    m_file.Flush();
                } catch (CFileException* e) {
                    e->Delete();
                }
            }
            throw;
        }
    } catch (CFileException* e) {
        e->Delete();
        AfxMessageBox("CMultimediaCache: Error: Unexpected fatal error", MB_OK | MB_ICONSTOP);
        // After this the index counts as closed: the lock depth is 0 and IsOpen is false, so
        // callers may return without Unlock, and one they still make does nothing.
        m_entries.clear();
        ResetHeader();
        Abandon();
        return FALSE;
    }
    m_file.Flush();
    return TRUE;
}

// Replaces m_entries with what the file holds now. The result is FALSE when the lock, the header,
// the length or the read fails, and m_entries may then be empty; callers must not write the index
// from it.
BOOL CMultimediaCache::LoadEntries()
{
    if (!Lock())
        return FALSE;
    BOOL bOk = FALSE;
    try {
        if (ReadHeader()) {
            m_entries.clear();
            ULONGLONG nLength = m_file.GetLength();
            ULONGLONG nBody = nLength >= kHeaderSize ? nLength - kHeaderSize : 0;
            // The body must be exactly the counted entries: a count of 2 means 1040 bytes in a
            // file of 1052. So the resize below is bounded by the real length of the file, not by
            // the stored count alone.
            if (nLength >= kHeaderSize && nBody % kEntrySize == 0 &&
                nBody == static_cast<ULONGLONG>(m_header.dwEntryCount) * kEntrySize) {
                std::vector<BYTE> raw(static_cast<size_t>(nBody));
                m_file.Seek(kHeaderSize, CFile::begin);
                if (nBody == 0 || m_file.Read(raw.data(), static_cast<UINT>(nBody)) == nBody) {
                    m_entries.resize(m_header.dwEntryCount);
                    for (size_t i = 0; i < m_entries.size(); ++i)
                        ParseEntry(raw.data() + i * kEntrySize, m_entries[i]);
                    StoreTrace("Cache Loaded");
                    bOk = TRUE;
                }
            }
        }
    } catch (CFileException* e) {
        e->Delete();
        bOk = FALSE;
    }
    Unlock();
    return bOk;
}

BOOL CMultimediaCache::Create(LPCTSTR lpszIndexPath)
{
    if (IsOpen() || !lpszIndexPath || FileExists(lpszIndexPath))
        return FALSE;
    // The header is written beside and moved into place only when no index
    // is there: another instance starting at the same moment may have made
    // one since the check above, and its index and count must not be lost.
    CFile file;
    if (!file.Open(DiskPath(lpszIndexPath), CFile::modeCreate | CFile::modeCreateUnique | CFile::modeReadWrite))
        return FALSE;
    const CString strTemp = file.GetFilePath();
    ResetHeader();
    try {
        BYTE raw[kHeaderSize];
        std::memcpy(raw, m_header.magic, 4);
        PutLE32(raw + 4, 0);
        PutLE32(raw + 8, 0);
        file.Write(raw, kHeaderSize);
        file.Flush();
        file.Close();
    } catch (CFileException* e) {
        e->Delete();
        file.Abort();
        ::DeleteFile(DiskPath(strTemp));
        AfxMessageBox("Can't write cache header.", MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    if (!::MoveFile(DiskPath(strTemp), DiskPath(lpszIndexPath))) {
        ::DeleteFile(DiskPath(strTemp));
        return FALSE;
    }
    StoreTrace("Cache Created");
    return TRUE;
}

BOOL CMultimediaCache::Open(LPCTSTR lpszIndexPath)
{
    if (IsOpen() || !lpszIndexPath)
        return FALSE;
    if (!m_file.Open(DiskPath(lpszIndexPath), CFile::modeReadWrite | CFile::shareDenyNone))
        return FALSE;
    StoreTrace("Cache Opened");
    if (!Lock()) {
        Abandon();
        return FALSE;
    }
    // The last instance may have deleted the index between our open and our
    // lock: then this is no longer the shared file.
    if (!platform::IsSameFileAsHandle(static_cast<int>(m_file.m_hFile), platform::NativePath(lpszIndexPath))) {
        Unlock();
        Abandon();
        return FALSE;
    }
    try {
        if (!ReadHeader()) {
            Unlock();
            Abandon();
            return FALSE;
        }
        // Raised and written while locked, so an instance that closes later sees it and does not
        // take itself for the last one.
        ++m_header.dwOpenCount;
        WriteHeader();
        StoreTrace("Cache Open Count = %u", static_cast<unsigned>(m_header.dwOpenCount));
    } catch (CFileException* e) {
        e->Delete();
        Unlock();
        Abandon();
        return FALSE;
    }
    if (!LoadEntries()) {
        // This instance is not counted in after all.
        CountOut();
        Unlock();
        Abandon();
        m_entries.clear();
        ResetHeader();
        return FALSE;
    }
    m_strIndexPath = lpszIndexPath;
    Unlock();
    return TRUE;
}

void CMultimediaCache::CountOut()
{
    try {
        // The header is read anew because other instances may have changed the count since.
        // Without the test for 0 the unsigned count would wrap. Close looks at
        // m_header.dwOpenCount afterwards to learn whether this was the last instance.
        if (ReadHeader() && m_header.dwOpenCount > 0) {
            --m_header.dwOpenCount;
            WriteHeader();
        }
    } catch (CFileException* e) {
        e->Delete();
    }
}

BOOL CMultimediaCache::ClearCache()
{
    if (m_entries.empty())
        return FALSE;
    StoreTrace("Cache Cleared");
    for (const Entry& e : m_entries) {
        if (!IsOwnCachePath(e.szCachePath) || !FileExists(e.szCachePath))
            continue;
        if (!::DeleteFile(e.szCachePath)) {
            CString strMsg;
            strMsg.Format("Can't delete : %s", e.szCachePath);
            AfxMessageBox(strMsg, MB_OK | MB_ICONEXCLAMATION);
        }
    }
    m_entries.clear();
    ResetHeader();
    m_nFileCounter = -1;
    return WriteIndex();
}

BOOL CMultimediaCache::Close(BOOL bClear)
{
    if (!IsOpen())
        return FALSE;
    Lock();
    CountOut();
    StoreTrace("Cache Open Count = %u", static_cast<unsigned>(m_header.dwOpenCount));
    BOOL bResult = TRUE;
    if (bClear && m_header.dwOpenCount == 0) {
        // Cleared while still locked, so no other instance counts itself in
        // between; the entries other instances added are cleared too.
        LoadEntries();
        ClearCache();
        // ClearCache writes the index, and a failure there has already closed the file.
        if (IsOpen()) {
            // Removed while still locked: an instance waiting to open it
            // then finds it gone instead of counting itself into a deleted
            // index.
            if (!::DeleteFile(m_strIndexPath))
                bResult = FALSE;
            m_file.Abort();
            m_nLockDepth = 0;
            StoreTrace("Cache Closed");
        }
    } else {
        Unlock();
        m_file.Abort();
        m_nLockDepth = 0;
    }
    m_entries.clear();
    ResetHeader();
    m_strIndexPath.Empty();
    return bResult;
}

// ---------------------------------------------------------------------------
// Entries

BOOL CMultimediaCache::IsCached(LPCTSTR lpszSource, CString)
{
    if (!IsOpen())
        return FALSE;
    CString strPath;
    MakeKey(lpszSource, strPath);
    // Other instances may have added it since this one last looked.
    if (!Lock())
        return FALSE;
    BOOL bLoaded = LoadEntries();
    Unlock();
    if (!bLoaded)
        return FALSE;
    for (const Entry& e : m_entries)
        if (strPath == e.szCachePath)
            return TRUE;
    return FALSE;
}

// Gives the cache path for a source, adding an entry when there is none. A known source only gets
// its use count and date renewed, which TrimLoaded goes by; its file is not copied again. With
// bCopy FALSE a new entry is recorded and its path returned without a file being written here.
BOOL CMultimediaCache::GetCacheFile(LPCTSTR lpszSource, CString& strCachePath, BOOL bCopy)
{
    if (!IsOpen() || !lpszSource)
        return FALSE;
    if (std::strlen(lpszSource) > 255)
        return FALSE; // the index holds source names of up to 255 bytes
    Lock();
    // The index as the other instances left it: changing an older copy of
    // it would drop their entries.
    if (!LoadEntries()) {
        Unlock();
        return FALSE;
    }
    DWORD dwToday = Today();
    ++m_nFileCounter;
    for (Entry& e : m_entries) {
        if (std::strcmp(e.szSource, lpszSource) != 0 || !IsOwnCachePath(e.szCachePath))
            continue;
        ++e.dwUseCount;
        e.dwDate = dwToday;
        strCachePath = e.szCachePath;
        StoreTrace("Cache File Found");
        BOOL bWritten = WriteIndex();
        Unlock();
        return bWritten;
    }
    Entry e;
    MakeKey(lpszSource, strCachePath);
    if (strCachePath.GetLength() > 255) {
        Unlock();
        return FALSE;
    }
    std::strncpy(e.szCachePath, strCachePath.GetString(), 255);
    std::strncpy(e.szSource, lpszSource, 255);
    e.dwUseCount = 1;
    e.dwDate = dwToday;
    m_entries.push_back(e);
    StoreTrace("Cache File Added");
    // No Unlock is needed here: the failed write has closed the file and dropped the lock.
    if (!WriteIndex())
        return FALSE;
    BOOL bResult = TRUE;
    if (bCopy) {
        CFile source, dest;
        bResult = FALSE;
        // The copy is written under a fresh name beside its place and put
        // there whole.
        if (source.Open(DiskPath(lpszSource), CFile::modeRead | CFile::shareDenyNone) &&
            dest.Open(DiskPath(strCachePath), CFile::modeCreate | CFile::modeCreateUnique | CFile::modeWrite)) {
            const CString strStaged = dest.GetFilePath();
            try {
                std::vector<BYTE> block(65536);
                for (UINT n; (n = source.Read(block.data(), static_cast<UINT>(block.size()))) > 0;)
                    dest.Write(block.data(), n);
                dest.Close();
                CFile::ReplaceFile(strStaged, DiskPath(strCachePath));
                bResult = TRUE;
            } catch (CFileException* ex) {
                ex->Delete();
                dest.Abort();
                ::DeleteFile(strStaged);
            }
        }
        if (!bResult) {
            // Both handles are closed before the delete. The pop_back below removes exactly the
            // entry pushed above, as the list has not changed since.
            source.Abort();
            dest.Abort();
            ::DeleteFile(strCachePath);
            // Without its file the entry would be found as cached later, by
            // this instance or another one.
            m_entries.pop_back();
            if (!WriteIndex())
                return FALSE;
        }
    }
    Unlock();
    return bResult;
}

void CMultimediaCache::RemoveAt(size_t n)
{
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(n));
}

// The path must match an entry exactly. It must not point into an entry got from GetEntry, since
// LoadEntries and RemoveAt overwrite that storage while the path is still needed. The entry leaves
// the index before the file is deleted, and a file outside the cache folder is left alone with the
// result FALSE.
BOOL CMultimediaCache::Remove(LPCTSTR lpszCachePath)
{
    if (!IsOpen() || !lpszCachePath)
        return FALSE;
    if (!Lock())
        return FALSE;
    if (!LoadEntries()) {
        Unlock();
        return FALSE;
    }
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (std::strcmp(m_entries[i].szCachePath, lpszCachePath) != 0)
            continue;
        bool bOwn = IsOwnCachePath(m_entries[i].szCachePath);
        RemoveAt(i);
        BOOL bWritten = WriteIndex();
        Unlock();
        if (!bWritten || !bOwn)
            return FALSE;
        return ::DeleteFile(lpszCachePath) ? TRUE : FALSE;
    }
    Unlock();
    return FALSE;
}

void CMultimediaCache::Trim(ULONGLONG nLimit, ULONGLONG nMargin, int nMaxAgeDays)
{
    if (!IsOpen() || !Lock())
        return;
    if (LoadEntries())
        TrimLoaded(nLimit, nMargin, nMaxAgeDays);
    Unlock();
}

// Works on freshly loaded entries under the lock held by Trim. It first drops entries whose file
// is gone or not the cache's own and adds up the rest; once the total reaches nLimit, the least
// used files go until nLimit - nMargin is met. With limit 1000, margin 200 and files of 500, 400
// and 300, the total of 1200 must fall to 800: if the 500 is least used, deleting it gives 700 and
// ends the loop.
void CMultimediaCache::TrimLoaded(ULONGLONG nLimit, ULONGLONG nMargin, int nMaxAgeDays)
{
    if (m_entries.empty())
        return;
    time_t now = std::time(nullptr);
    ULONGLONG nTotal = 0;
    for (size_t i = 0; i < m_entries.size();) {
        Entry& e = m_entries[i];
        double dDays = std::difftime(now, DateToTime(e.dwDate)) / 86400.0;
        // The fraction is cut off: with a maximum of 30, an age of 30.9 days still passes. Being
        // too old does not delete a file, it only puts it first in the order below.
        if (static_cast<long long>(dDays) > nMaxAgeDays)
            e.dwUseCount = 0;
        if (IsOwnCachePath(e.szCachePath) && FileExists(e.szCachePath)) {
            nTotal += FileSize(e.szCachePath);
            ++i;
        } else {
            RemoveAt(i);
            if (!WriteIndex())
                return;
        }
    }
    if (nTotal < nLimit || m_entries.empty())
        return;
    if (m_entries.size() == 1) {
        ::DeleteFile(m_entries[0].szCachePath);
        RemoveAt(0);
        WriteIndex();
        return;
    }
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const Entry& a, const Entry& b) { return a.dwUseCount < b.dwUseCount; });
    ULONGLONG nTarget = nLimit > nMargin ? nLimit - nMargin : 0;
    while (nTotal > nTarget && !m_entries.empty()) {
        Entry& e = m_entries[0];
        if (FileExists(e.szCachePath)) {
            ULONGLONG nSize = FileSize(e.szCachePath);
            // The size is read again and may have grown since the sum was made; the test keeps the
            // unsigned total from wrapping.
            nTotal = nSize > nTotal ? 0 : nTotal - nSize;
            ::DeleteFile(e.szCachePath);
        }
        RemoveAt(0);
        // Written after each removal, so the index on disk keeps step with the files. On failure
        // m_entries is already cleared and nothing is left to trim.
        if (!WriteIndex())
            return;
    }
}
