// CAppFile: the program's file. A name is looked up, by the routing mode set
// before opening, in the open course (a sub-file of the page store), on disk
// or among the program's resources:
//   0 disk only, 1 sub-file only (created with modeCreate), 2 sub-file
//   imported from the same-named disk file when missing, 3 sub-file else disk
//   (the default), 4 program resource, read-only.
// One global mutex serialises every locked call: all sub-files of a store
// share the store's file position.
//
// A sub-file opened with modeCreate is never emptied in place: the new
// content goes into a staging sub-file beside it and replaces the old one
// only when the file is closed after every write succeeded. A failed write,
// Abort, or an exception that unwinds past the open file discards it, and
// the old sub-file (or no sub-file, when there was none) stays.
//
// Unlike a plain disk file, reads, writes, seeks, positions and lengths
// route by mode also when the object is used through CFile&; a sub-file
// write that does not complete throws CFileException (diskFull) as a disk
// file does.
#pragma once

#include "platform/core/File.h"
#include "platform/core/String.h"
#include "platform/core/Time.h"
#include "platform/core/Types.h"

#include <mutex>

class CPmtStore;
class CPmtSubFile;
class CResourceReader;

enum AppFileMode {
    APPFILE_DISK = 0,
    APPFILE_SUBFILE = 1,
    APPFILE_IMPORT = 2,
    APPFILE_SUBFILE_OR_DISK = 3,
    APPFILE_RESOURCE = 4,
};

#ifndef BREVAL_MMCKINFO_DEFINED
#define BREVAL_MMCKINFO_DEFINED
typedef DWORD FOURCC;
// A RIFF chunk as the platform's multimedia file calls describe it.
struct MMCKINFO {
    FOURCC ckid;
    DWORD cksize;
    FOURCC fccType;
    DWORD dwDataOffset;
    DWORD dwFlags;
};
typedef MMCKINFO* LPMMCKINFO;
constexpr UINT MMIO_FINDCHUNK = 0x0010;
constexpr UINT MMIO_FINDRIFF = 0x0020;
constexpr UINT MMIO_FINDLIST = 0x0040;
constexpr UINT MMIOERR_CHUNKNOTFOUND = 265;
constexpr FOURCC mmioFOURCC(char a, char b, char c, char d)
{
    return static_cast<FOURCC>(static_cast<BYTE>(a)) | (static_cast<FOURCC>(static_cast<BYTE>(b)) << 8) |
           (static_cast<FOURCC>(static_cast<BYTE>(c)) << 16) | (static_cast<FOURCC>(static_cast<BYTE>(d)) << 24);
}
#endif

// The mutex every locked CAppFile call holds (recursive).
std::recursive_mutex& AppFileMutex();

class CAppFile : public CFile {
    DECLARE_DYNAMIC(CAppFile)
public:
    CAppFile();
    // Opens a resource at once; throws CFileException* when that fails.
    CAppFile(LPCTSTR lpszResourceId, LPCTSTR lpszResourceType);
    ~CAppFile() override;

    BOOL OpenFile(CPmtStore* pStore, const char* pszName, UINT nOpenFlags, CFileException* pError = nullptr);
    BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;
    BOOL OpenResource(LPCTSTR lpszId, LPCTSTR lpszType, UINT nOpenFlags, CFileException* pError = nullptr);
    void Close() override;
    void Abort() override;

    UINT Read(void* lpBuf, UINT nCount) override;
    UINT Write(const void* lpBuf, UINT nCount) override;
    LONG Seek(LONG lOff, UINT nFrom) override;
    DWORD GetPosition() const override;
    DWORD GetLength() const override;
    BOOL GetStatus(CFileStatus& rStatus) const override;
    CTime GetModificationTime() const;
    void SetSubFileTime(time_t tTime);
    void Flush() override;

    BOOL ReadLine(CString& strLine);
    void WriteText(const char* pszText);
    BOOL ImportFile(CPmtStore* pStore, const char* pszDiskPath, const char* pszSubFileName);
    static BOOL SubFileExists(CPmtStore* pStore, const CString& strName);
    // Whether a damaged directory entry of the store may hold that name.
    static BOOL DamagedEntryMayHold(CPmtStore* pStore, const CString& strName);
    // Copies a file between two stores or disks in 60,000-byte blocks; each
    // side is opened by its mode (the destination with modeCreate).
    static BOOL CopyFile(CPmtStore* pSourceStore, const char* pszSource, int nSourceMode, CPmtStore* pDestStore,
                         const char* pszDest, int nDestMode);

    UINT RiffDescend(MMCKINFO* pChunk, const MMCKINFO* pParent, UINT nFlags);
    UINT RiffAscend(MMCKINFO* pChunk, UINT nFlags);
    LONG RiffRead(void* pBuffer, LONG nCount);

    int GetMode() const { return m_nMode; }
    void SetMode(int nMode) { m_nMode = nMode; }
    BOOL GetLock() const { return m_bLock; }
    void SetLock(BOOL bLock) { m_bLock = bLock; }
    BOOL IsSubFile() const { return m_pSubFile != nullptr; }
    CPmtSubFile* GetSubFile() const { return m_pSubFile; }
    const CString& GetResourceName() const { return m_strName; }
    HMODULE GetResourceModule() const { return m_hResourceModule; }
    void SetResourceModule(HMODULE hModule) { m_hResourceModule = hModule; }
    // Whether anything (disk file, sub-file or resource) is open.
    BOOL IsOpen() const;

private:
    BOOL Route(CPmtStore* pStore, const char* pszName, UINT nOpenFlags, CFileException* pError, int nMode);
    // Opens a sub-file for new content (see above); FALSE when that fails.
    BOOL CreateSubFile(CPmtStore* pStore, const char* pszName);
    // Ends the write of a created sub-file: commit puts it in place,
    // otherwise it is thrown away. TRUE when the commit succeeded.
    BOOL FinishCreated(BOOL bCommit);
    BOOL CopyDiskIntoSubFile(CPmtSubFile* pSub, const char* pszDiskPath, CFileException* pError);
    void ReleaseResource();
    void CloseSubFile();

    LONG m_lMmioDiskOffset = 0;
    HMODULE m_hResourceModule = nullptr;
    CResourceReader* m_pResourceReader = nullptr;
    const BYTE* m_pResourceData = nullptr;
    int m_nResourceSize = 0;
    int m_nResourcePosition = 0;
    CString m_strName;
    BOOL m_bLock = TRUE;
    int m_nMode = APPFILE_SUBFILE_OR_DISK;
    CPmtSubFile* m_pSubFile = nullptr;
    // A sub-file opened for new content: its final name, whether it is a
    // staging file beside an existing one, whether a write failed, and the
    // exceptions in flight when it was opened.
    CString m_strCreated;
    BOOL m_bCreated = FALSE;
    BOOL m_bStaged = FALSE;
    BOOL m_bWriteFailed = FALSE;
    int m_nUncaught = 0;
};
