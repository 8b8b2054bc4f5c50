// CFile: an unbuffered disk file over a POSIX descriptor, with the
// framework's open flags, seek origins and error reporting.
//
// Names are Windows-1252 text, as the program keeps them; they reach the
// disk as UTF-8. They are used as given (Linux paths): course paths go
// through the path service before they get here.
//
// Errors: Open reports failure by its result (and the optional error
// object); every other operation throws a CFileException* (Exception.h).
//
// Sharing flags become advisory locks (flock) between opens of this layer:
// shareExclusive and shareDenyRead take an exclusive lock, shareDenyWrite a
// shared one; a conflict fails with sharingViolation. shareDenyNone and
// shareCompat take none.
#pragma once

#include "platform/core/FileException.h"
#include "platform/core/FileStatus.h"
#include "platform/core/Object.h"
#include "platform/core/String.h"

class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        // With modeCreate: a new file beside the name given, under a name no
        // one else uses ("<name>.XXXXXX", see GetFilePath), made exclusively
        // and never through a link; for content that is then renamed over
        // the name given.
        modeCreateUnique = 0x0100,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,   // used by CStdioFile only
        typeBinary = 0x8000, // used by CStdioFile only
        // A file that modeCreate makes is readable by its owner only (0600).
        modePrivate = 0x10000
    };

    enum Attribute : BYTE {
        normal = 0x00,
        readOnly = 0x01,
        hidden = 0x02,
        system = 0x04,
        volume = 0x08,
        directory = 0x10,
        archive = 0x20
    };

    enum SeekPosition : UINT { begin = 0x0, current = 0x1, end = 0x2 };

    static constexpr int hFileNull = -1;

    CFile();
    // Adopts an open descriptor (closed by Close, not by the destructor).
    explicit CFile(int hFile);
    // Opens at once; throws CFileException* on failure.
    CFile(LPCTSTR lpszFileName, UINT nOpenFlags);
    ~CFile() override;

    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opening: FALSE on failure, with the cause in *pError when given.
    // A directory cannot be opened (accessDenied).
    virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);

    // Reads up to nCount bytes; fewer only at the end of the file.
    virtual UINT Read(void* lpBuf, UINT nCount);
    // Writes all nCount bytes (a full disk throws diskFull) and returns nCount.
    virtual UINT Write(const void* lpBuf, UINT nCount);
    // Reads or writes at a file position without moving the file's own
    // position (one system call instead of a seek and a transfer); errors
    // as Read and Write.
    UINT ReadAt(ULONGLONG nPos, void* lpBuf, UINT nCount);
    UINT WriteAt(ULONGLONG nPos, const void* lpBuf, UINT nCount);
    // Moves and returns the new position; a position before the start
    // throws badSeek. Moving past the end is allowed.
    virtual LONG Seek(LONG lOff, UINT nFrom);
    void SeekToBegin() { Seek(0, begin); }
    DWORD SeekToEnd() { return static_cast<DWORD>(Seek(0, end)); }
    virtual DWORD GetPosition() const;
    virtual DWORD GetLength() const;
    virtual void SetLength(DWORD dwNewLen);
    // Pushes written data to the disk (fsync).
    virtual void Flush();
    virtual void Close();
    // Closes without reporting errors.
    virtual void Abort();

    virtual void LockRange(DWORD dwPos, DWORD dwCount);
    virtual void UnlockRange(DWORD dwPos, DWORD dwCount);

    // Status of the open file / of a named file (FALSE when it does not exist).
    virtual BOOL GetStatus(CFileStatus& rStatus) const;
    static BOOL GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus);
    // Sets modification/access times and the read-only attribute.
    static void SetStatus(LPCTSTR lpszFileName, const CFileStatus& status);

    // The full path given to Open (made absolute), the name after the last
    // separator and that name without its extension.
    virtual CString GetFilePath() const;
    virtual CString GetFileName() const;
    virtual CString GetFileTitle() const;
    virtual void SetFilePath(LPCTSTR lpszNewName);

    // Renames; fails (accessDenied, ERROR_ALREADY_EXISTS) when the new name
    // exists, as on the original platform. Throws on failure.
    static void Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName);
    // Renames over an existing file in one step (write beside, then
    // replace). Throws on failure.
    static void ReplaceFile(LPCTSTR lpszNewContent, LPCTSTR lpszTarget);
    // Deletes a file (not a directory). Throws on failure.
    static void Remove(LPCTSTR lpszFileName);

    int m_hFile;

protected:
    // Throws ERROR_INVALID_HANDLE for this file unless it is open.
    void RequireOpen(bool bOpen) const;
    // The POSIX origin of a seek position; another value throws badSeek.
    int SeekOrigin(UINT nFrom) const;

    BOOL m_bCloseOnDelete;
    CString m_strFileName;

private:
    // Takes (F_WRLCK) or lets go (F_UNLCK) of a lock on a byte range.
    void SetRangeLock(short nType, DWORD dwPos, DWORD dwCount);
};
