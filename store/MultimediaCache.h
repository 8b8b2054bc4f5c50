// CMultimediaCache: disk copies of media taken out of the course, shared by
// the running instances of the program through an index file ("mmcache.idx")
// locked as a whole while it changes. The index holds a 12-byte header
// ("mmC", entry count, open count) and 520-byte entries (use count, date,
// source name[256], cache path[256]); the last instance to close the cache
// with clearing deletes it.
//
// Every change is made to the index as it stands in the file, re-read under
// the lock, so that instances never drop each other's entries.
//
// The index is outside input: a cache path in it is used only when it names
// a file directly inside the cache folder, as MakeKey makes them.
#pragma once

#include "platform/core/File.h"
#include "platform/core/String.h"
#include "platform/core/Types.h"

#include <vector>

class CMultimediaCache {
public:
    struct Entry {
        DWORD dwUseCount = 0;
        DWORD dwDate = 0;
        char szSource[256] = {};
        char szCachePath[256] = {};
    };
    struct Header {
        BYTE magic[4] = {'m', 'm', 'C', 0};
        DWORD dwEntryCount = 0;
        DWORD dwOpenCount = 0;
    };

    CMultimediaCache();
    virtual ~CMultimediaCache();
    CMultimediaCache(const CMultimediaCache&) = delete;
    CMultimediaCache& operator=(const CMultimediaCache&) = delete;

    void SetCacheFolder(LPCTSTR lpszFolder);
    const CString& GetCacheFolder() const { return m_strCacheFolder; }
    BOOL Create(LPCTSTR lpszIndexPath);
    BOOL Open(LPCTSTR lpszIndexPath);
    BOOL Close(BOOL bClear);
    BOOL Lock();
    BOOL Unlock();
    // The cache path of a source name: the cache folder, '\' and the name with
    // its first ':' (not at the start) removed and separators made '_'.
    void MakeKey(LPCTSTR lpszSource, CString& strCachePath) const;
    BOOL IsCached(LPCTSTR lpszSource, CString strUnused = CString());
    BOOL GetCacheFile(LPCTSTR lpszSource, CString& strCachePath, BOOL bCopy);
    BOOL Remove(LPCTSTR lpszCachePath);
    void Trim(ULONGLONG nLimit, ULONGLONG nMargin, int nMaxAgeDays);

    BOOL IsOpen() const { return m_file.m_hFile != CFile::hFileNull; }
    const CString& GetIndexPath() const { return m_strIndexPath; }
    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    const Entry* GetEntry(int n) const;
    const Header& GetHeader() const { return m_header; }
    int GetFileCounter() const { return m_nFileCounter; }
    int GetLockDepth() const { return m_nLockDepth; }

    // Today as the index stores dates: (year << 16) + (month << 8) + day.
    static DWORD Today();

private:
    BOOL WriteIndex();
    BOOL ReadHeader();
    BOOL WriteHeader();
    // Takes this instance off the header's open count (the file is locked).
    void CountOut();
    BOOL LoadEntries();
    BOOL ClearCache();
    void Abandon();
    void ResetHeader() { m_header = Header(); }
    bool IsOwnCachePath(const char* pszPath) const;
    void RemoveAt(size_t n);
    void TrimLoaded(ULONGLONG nLimit, ULONGLONG nMargin, int nMaxAgeDays);

    CString m_strIndexPath;
    CString m_strCacheFolder;
    int m_nLockDepth = 0;
    std::vector<Entry> m_entries;
    CFile m_file;
    int m_nFileCounter = -1;
    Header m_header;
};
