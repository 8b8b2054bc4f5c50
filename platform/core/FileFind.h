// CFileFind: the files of one folder whose names match a pattern with * and
// ?. The folder part of the pattern is taken as the file system has it; the
// wildcard comparison of the last part ignores case (course data names files
// in mixed case). A last part without wildcards names one file exactly.
// "*.*" matches every name, with or without a dot. Results come in name
// order, "." and ".." included as on the original platform.
//
//   CFileFind ff;
//   BOOL more = ff.FindFile("/data/*.nav");
//   while (more) { more = ff.FindNextFile(); use(ff.GetFilePath()); }
#pragma once

#include "platform/core/Object.h"
#include "platform/core/String.h"
#include "platform/core/Time.h"

#include <vector>

class CFileFind : public CObject {
    DECLARE_DYNAMIC(CFileFind)
public:
    CFileFind();
    ~CFileFind() override;

    // NULL: "*.*" in the current folder. FALSE when nothing matches.
    virtual BOOL FindFile(LPCTSTR pstrName = nullptr, DWORD dwUnused = 0);
    // Steps to the next match; FALSE when the match it stepped to is the last.
    virtual BOOL FindNextFile();
    void Close();

    DWORD GetLength() const;
    ULONGLONG GetLength64() const;
    virtual CString GetFileName() const;
    virtual CString GetFilePath() const;
    virtual CString GetFileTitle() const;
    virtual CString GetFileURL() const;
    virtual CString GetRoot() const;

    virtual BOOL GetLastWriteTime(CTime& refTime) const;
    virtual BOOL GetLastAccessTime(CTime& refTime) const;
    virtual BOOL GetCreationTime(CTime& refTime) const;

    virtual BOOL IsDots() const;
    BOOL IsDirectory() const;
    BOOL IsReadOnly() const;
    BOOL IsHidden() const;   // names starting with '.'
    BOOL IsArchived() const; // regular files
    BOOL IsSystem() const { return FALSE; }
    BOOL IsCompressed() const { return FALSE; }
    BOOL IsTemporary() const { return FALSE; }
    BOOL IsNormal() const;
    // TRUE when the current file has any of the CFile::Attribute bits given.
    virtual BOOL MatchesMask(DWORD dwMask) const;

private:
    struct Found {
        CString name;
        ULONGLONG size = 0;
        time_t mtime = 0, atime = 0, ctime = 0;
        BYTE attribute = 0;
    };
    std::vector<Found> m_found;
    int m_nNext = 0;     // index of the entry FindNextFile steps to
    int m_nCurrent = -1; // entry the getters report
    CString m_strRoot;   // folder of the matches, no trailing separator
};
