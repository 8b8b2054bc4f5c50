/*
 * Gives one CFile-style interface over three sources: a disk file, a sub-file inside a CPmtStore,
 * or a resource in a module. OpenFile and OpenResource pick the source, and Read, Write, Seek and
 * the status calls then test the resource reader first, the sub-file next and the disk handle
 * last. New sub-file content stays pending from CreateSubFile until FinishCreated either puts it
 * in place or throws it away; Close, Abort, the destructor and the imports all end there. Imports,
 * file copies, line-based text and the RIFF chunk walk are built on these same calls. An object
 * whose m_bLock is set holds one mutex shared by the whole process during its calls.
 */
#include "store/AppFile.h"

#include "platform/core/Modal.h"
#include "platform/core/Path.h"
#include "platform/resources/Resources.h"
#include "store/PmtStore.h"
#include "store/PmtSubFile.h"
#include "store/ResourceReader.h"

#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

IMPLEMENT_DYNAMIC(CAppFile, CFile)

std::recursive_mutex& AppFileMutex()
{
    // Recursive because locked calls nest: OpenFile holds the mutex while Route, on an import,
    // calls FinishCreated, which takes it again. A plain mutex would deadlock there. As a function
    // static it is built on first use, so it is ready however early a caller runs.
    static std::recursive_mutex s_mutex;
    return s_mutex;
}

namespace {

constexpr int kImportBlock = 32768;
constexpr int kCopyBlock = 60000;

void ErrorBox(const char* pszText)
{
    AfxMessageBox(pszText, MB_OK | MB_ICONSTOP);
}

// Holds the global mutex for one call when the object asks for it.
class CallLock {
public:
    // The optional stays empty when bLock is FALSE, and then the call runs without the mutex.
    // Otherwise the guard is built in place and lets go when the CallLock leaves scope, on an
    // exception as well.
    explicit CallLock(BOOL bLock)
    {
        if (bLock)
            m_lock.emplace(AppFileMutex());
    }

private:
    std::optional<std::lock_guard<std::recursive_mutex>> m_lock;
};

// Course data may name disk files with Windows paths.
CString DiskName(LPCTSTR lpszName)
{
    return platform::ProgramPath(platform::NativePath(lpszName));
}

// Builds a second exception that carries the name the caller passed, so the message shows that
// name and not the path DiskName made of it. The copy lives on the stack, so auto-delete is
// switched off; freeing it as a heap object would corrupt memory.
void ReportOpenError(const CFileException& ex, LPCTSTR lpszName)
{
    CFileException report(ex.m_cause, ex.m_lOsError, lpszName);
    report.m_bAutoDelete = FALSE;
    report.ReportError(MB_OK | MB_ICONSTOP);
}

// Windows passes a numeric resource id in the pointer itself, with all bits above the low 16
// clear. The value 101 shifts to 0 and is a number; 0x10000 shifts to 1 and is taken as a string
// address. Such a number must not be read as text.
bool IsIntResource(LPCTSTR p)
{
    return (reinterpret_cast<ULONG_PTR>(p) >> 16) == 0;
}

} // namespace

CAppFile::CAppFile()
{
    m_hResourceModule = BrevalResourceModule();
}

// Because the default constructor has already finished when this body runs, a throw from here
// still runs the destructor. The exception carries the bracketed label OpenResource builds, since
// a resource has no file name.
CAppFile::CAppFile(LPCTSTR lpszResourceId, LPCTSTR lpszResourceType) : CAppFile()
{
    CFileException ex;
    if (!OpenResource(lpszResourceId, lpszResourceType, CFile::modeRead, &ex))
        AfxThrowFileException(ex.m_cause, ex.m_lOsError, ex.m_strFileName);
}

// Exceptions must not leave a destructor, so they are deleted here. The count of exceptions in
// flight is compared with the one noted at creation: created at 0 and destroyed at 1 means
// discard, while an object both created and destroyed during the same unwinding sees 1 and 1 and
// keeps its content.
CAppFile::~CAppFile()
{
    try {
        // Going out of scope while an exception unwinds means the writer
        // did not finish: its new content is not put in place.
        if (m_bCreated && std::uncaught_exceptions() > m_nUncaught)
            FinishCreated(FALSE);
        CloseSubFile();
    } catch (CException* e) {
        e->Delete();
    }
    ReleaseResource();
    if (m_hFile != hFileNull)
        CFile::Abort();
}

BOOL CAppFile::IsOpen() const
{
    return m_pSubFile != nullptr || m_pResourceReader != nullptr || m_hFile != hFileNull;
}

// Ends the sub-file without reporting a commit that fails, which suits the destructor. A caller
// that has to know whether its new content was kept must call Close, which throws in that case.
void CAppFile::CloseSubFile()
{
    if (!m_pSubFile)
        return;
    if (m_bCreated) {
        FinishCreated(!m_bWriteFailed);
        return;
    }
    // Ownership moves to a local before the close, so if Close throws, the member no longer points
    // at a sub-file about to be freed.
    std::unique_ptr<CPmtSubFile> pSub(m_pSubFile);
    m_pSubFile = nullptr;
    pSub->Close();
}

// Starts new content under a name. If the directory already has that name, writing goes to a
// staging name and the old content stays readable until FinishCreated commits over it; otherwise
// the entry is created under its own name. On failure the members are left untouched, so no
// pending state remains.
BOOL CAppFile::CreateSubFile(CPmtStore* pStore, const char* pszName)
{
    auto pSub = std::make_unique<CPmtSubFile>(pStore);
    BOOL bStaged = pSub->FindEntry(pszName) >= 0;
    BOOL bOk = pSub->Create(bStaged ? CPmtSubFile::StagingName(pszName).GetString() : pszName);
    if (!bOk)
        return FALSE;
    m_pSubFile = pSub.release();
    m_strCreated = pszName;
    m_bCreated = TRUE;
    m_bStaged = bStaged;
    m_bWriteFailed = FALSE;
    m_nUncaught = std::uncaught_exceptions();
    return TRUE;
}

// Settles a creation: TRUE only when the content was asked for and is in place. The flags and the
// name are copied and cleared first, so the object is already out of the pending state if a store
// call throws, and a later Close or destructor does not settle it twice.
BOOL CAppFile::FinishCreated(BOOL bCommit)
{
    std::unique_ptr<CPmtSubFile> pSub(m_pSubFile);
    m_pSubFile = nullptr;
    const BOOL bStaged = m_bStaged;
    const CString strName = m_strCreated;
    m_bCreated = FALSE;
    m_bStaged = FALSE;
    m_bWriteFailed = FALSE;
    m_strCreated.Empty();
    if (!pSub)
        return FALSE;
    CallLock lock(m_bLock);
    if (!bCommit) {
        // Removes what was written. For a staged creation that is the staging entry, so the
        // sub-file under the real name keeps its old content.
        pSub->DeleteOpen();
        return FALSE;
    }
    if (!bStaged)
        return pSub->Close(); // FALSE when its size could not be recorded

    return pSub->CommitOver(strName);
}

// Deletes the reader and forgets the data pointer and counters with it. Harmless when no resource
// is open, so Abort and a failed OpenResource call it without a test.
void CAppFile::ReleaseResource()
{
    delete m_pResourceReader;
    m_pResourceReader = nullptr;
    m_pResourceData = nullptr;
    m_nResourceSize = 0;
    m_nResourcePosition = 0;
}

// ---------------------------------------------------------------------------
// Opening

BOOL CAppFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    if (!lpszFileName || !*lpszFileName)
        return FALSE;
    // The mode stays on disk after this. Later OpenFile calls on the same object go straight to
    // the disk, even with a store, until the mode is set again.
    m_nMode = APPFILE_DISK;
    return CFile::Open(DiskName(lpszFileName), nOpenFlags, pError);
}

BOOL CAppFile::OpenFile(CPmtStore* pStore, const char* pszName, UINT nOpenFlags, CFileException* pError)
{
    if (!pszName || !*pszName)
        return FALSE;
    // Closing first puts the pending content of an earlier creation in place, and like any Close
    // it may throw if that fails.
    if (IsOpen())
        Close();
    // A disk file's name is as long as the file system lets it be; only a
    // name that must be a sub-file is held to what the directory holds.
    if (!pStore || m_nMode == APPFILE_DISK)
        return Open(pszName, nOpenFlags, pError);
    if (m_nMode != APPFILE_SUBFILE_OR_DISK && std::strlen(pszName) > static_cast<size_t>(PMT_MAX_NAME)) {
        if (pError)
            pError->Set(CFileException::badPath, ERROR_FILENAME_EXCED_RANGE, pszName);
        return FALSE;
    }
    CallLock lock(m_bLock);
    return Route(pStore, pszName, nOpenFlags, pError, m_nMode);
}

// Takes the mode as a parameter instead of reading m_nMode, so that an import can run it a second
// time as a plain sub-file open.
BOOL CAppFile::Route(CPmtStore* pStore, const char* pszName, UINT nOpenFlags, CFileException* pError, int nMode)
{
    switch (nMode) {
    case APPFILE_DISK:
        return Open(pszName, nOpenFlags, pError);

    case APPFILE_SUBFILE: {
        if (nOpenFlags & CFile::modeCreate)
            return CreateSubFile(pStore, pszName);
        auto pSub = std::make_unique<CPmtSubFile>(pStore);
        BOOL bOk = pSub->Open(pszName);
        if (!bOk)
            return FALSE;
        m_pSubFile = pSub.release();
        return TRUE;
    }

    case APPFILE_IMPORT: {
        auto pSub = std::make_unique<CPmtSubFile>(pStore);
        // A sub-file that already exists is used as it is; the disk file is then not read at all.
        if (pSub->Open(pszName)) {
            m_pSubFile = pSub.release();
            return TRUE;
        }
        if (!CreateSubFile(pStore, pszName)) {
            ErrorBox("PMT File Creation Failed");
            return FALSE;
        }
        // No empty or partial copy stays behind to hide the disk file.
        if (!FinishCreated(CopyDiskIntoSubFile(m_pSubFile, pszName, pError)))
            return FALSE;
        m_nMode = APPFILE_SUBFILE;
        // The import is opened, not created again (which would empty it).
        return Route(pStore, pszName, nOpenFlags & ~static_cast<UINT>(CFile::modeCreate), pError, APPFILE_SUBFILE);
    }

    case APPFILE_SUBFILE_OR_DISK: {
        auto pSub = std::make_unique<CPmtSubFile>(pStore);
        // The store is searched first, so a sub-file hides a disk file of the same name. The open
        // flags reach only the disk open; a sub-file found here is opened with its content intact.
        if (pSub->Open(pszName)) {
            m_pSubFile = pSub.release();
            return TRUE;
        }
        return Open(pszName, nOpenFlags, pError);
    }

    default:
        return FALSE;
    }
}

// Copies a disk file into a sub-file just created; every failure is reported
// and gives FALSE.
BOOL CAppFile::CopyDiskIntoSubFile(CPmtSubFile* pSub, const char* pszDiskPath, CFileException* pError)
{
    CFile disk;
    CFileException ex;
    if (!disk.Open(DiskName(pszDiskPath), CFile::modeRead | CFile::shareDenyWrite, &ex)) {
        if (pError)
            pError->Set(ex.m_cause, ex.m_lOsError, pszDiskPath);
        ReportOpenError(ex, pszDiskPath);
        return FALSE;
    }
    std::vector<BYTE> block;
    try {
        block.resize(kImportBlock);
    } catch (const std::bad_alloc&) {
        ErrorBox("Copy buffer allocation failed.");
        disk.Abort();
        return FALSE;
    }
    try {
        // Copies until a read gives 0 bytes. A disk file of 70000 bytes goes over in blocks of
        // 32768, 32768 and 4464. The failure paths use Abort on the disk file because, unlike
        // Close, it does not throw.
        for (;;) {
            UINT n = disk.Read(block.data(), kImportBlock);
            if (n == 0)
                break;
            if (pSub->Write(block.data(), static_cast<int>(n)) != static_cast<int>(n)) {
                CString strMsg;
                strMsg.Format("Can't copy %s into the course.", pszDiskPath);
                ErrorBox(strMsg);
                disk.Abort();
                return FALSE;
            }
        }
    } catch (CFileException* e) {
        e->ReportError(MB_OK | MB_ICONSTOP);
        e->Delete();
        disk.Abort();
        return FALSE;
    }
    disk.Close();
    return TRUE;
}

// Opens a resource for reading only. The data pointer and size are set only when the load
// succeeds; each failure ends in one place, which fills pError and releases the reader, so IsOpen
// gives FALSE afterwards.
BOOL CAppFile::OpenResource(LPCTSTR lpszId, LPCTSTR lpszType, UINT nOpenFlags, CFileException* pError)
{
    if (IsOpen())
        Close();
    m_nMode = APPFILE_RESOURCE;
    if (!m_hResourceModule)
        m_hResourceModule = BrevalResourceModule();

    CString strType, strId;
    if (IsIntResource(lpszType))
        strType.Format("[Resource type: %d, ", static_cast<int>(reinterpret_cast<ULONG_PTR>(lpszType)));
    else
        strType.Format("[Resource type: '%s', ", lpszType);
    if (IsIntResource(lpszId))
        strId.Format("resource ID: %d]", static_cast<int>(reinterpret_cast<ULONG_PTR>(lpszId)));
    else
        strId.Format("resource ID: '%s']", lpszId);
    // This label stands in for a file name in the exceptions raised by Read, Write and Seek on a
    // resource, for example "[Resource type: 10, resource ID: 101]".
    m_strName = strType + strId;

    LONG lCode = 0;
    // modeRead is 0 and cannot be tested as a bit, so the check looks for the flags that ask for
    // writing.
    if (nOpenFlags & (CFile::modeWrite | CFile::modeReadWrite | CFile::modeCreate)) {
        lCode = ERROR_WRITE_FAULT;
    } else {
        m_pResourceReader = new (std::nothrow) CResourceReader;
        if (!m_pResourceReader) {
            lCode = ERROR_OUTOFMEMORY;
        } else {
            const void* pData = m_pResourceReader->Load(m_hResourceModule, lpszId, lpszType);
            DWORD dwError = m_pResourceReader->LastError();
            if (dwError == 0 && !pData) {
                lCode = ERROR_INVALID_DATA;
            } else if (dwError == 0) {
                DWORD dwSize = m_pResourceReader->Size();
                // Size and position are kept as int; a larger size would turn negative and break
                // the range checks in Read and Seek.
                if (dwSize > 0x7FFFFFFFu) {
                    lCode = ERROR_INVALID_DATA;
                } else {
                    m_pResourceData = static_cast<const BYTE*>(pData);
                    m_nResourceSize = static_cast<int>(dwSize);
                    m_nResourcePosition = 0;
                    return TRUE;
                }
            } else {
                lCode = static_cast<LONG>(dwError);
            }
        }
    }
    if (pError)
        pError->Set(CFileException::OsErrorToException(lCode), lCode, m_strName);
    ReleaseResource();
    return FALSE;
}

// Closes whichever source is open and does nothing when there is none. It is the only way of
// ending a creation that tells the caller when the commit failed.
void CAppFile::Close()
{
    CallLock lock(m_bLock);
    if (m_pResourceReader) {
        ReleaseResource();
        return;
    }
    if (m_pSubFile && m_bCreated && !m_bWriteFailed) {
        // As a disk file's close can fail, so can putting new content in place.
        const CString strName = m_strCreated;
        if (!FinishCreated(TRUE))
            AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, strName);
        return;
    }
    // Reached by a sub-file that was opened rather than created, and by a creation with a failed
    // write. The latter is discarded quietly, since Write has already thrown.
    if (m_pSubFile) {
        CloseSubFile();
        return;
    }
    if (m_hFile != hFileNull)
        CFile::Close();
}

// Gives up on the file without throwing CExceptions: a creation still pending is discarded even if
// every write succeeded, which is the difference from Close.
void CAppFile::Abort()
{
    ReleaseResource();
    try {
        if (m_bCreated)
            FinishCreated(FALSE);
        CloseSubFile();
    } catch (CException* e) {
        e->Delete();
    }
    if (m_hFile != hFileNull)
        CFile::Abort();
}

// ---------------------------------------------------------------------------
// Data

UINT CAppFile::Read(void* lpBuf, UINT nCount)
{
    CallLock lock(m_bLock);
    if (m_nMode == APPFILE_RESOURCE && m_pResourceReader) {
        if (!lpBuf || m_nResourcePosition >= m_nResourceSize)
            return 0;
        // Cuts the request to what is left: at position 90 of 100 bytes, asking for 64 gives 10,
        // and the next call gives 0.
        UINT n = static_cast<UINT>(m_nResourceSize - m_nResourcePosition);
        if (n > nCount)
            n = nCount;
        std::memcpy(lpBuf, m_pResourceData + m_nResourcePosition, n);
        m_nResourcePosition += static_cast<int>(n);
        return n;
    }
    if (m_pSubFile) {
        // The sub-file counts in int, so a larger request is clipped and comes back as a short
        // read.
        int n = m_pSubFile->Read(lpBuf, nCount > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(nCount));
        return n > 0 ? static_cast<UINT>(n) : 0u;
    }
    return CFile::Read(lpBuf, nCount);
}

// Writes the whole block or throws; for a sub-file no short count is returned. The failure is also
// remembered in m_bWriteFailed, so a caller that swallows the exception and closes still does not
// put incomplete content in place.
UINT CAppFile::Write(const void* lpBuf, UINT nCount)
{
    CallLock lock(m_bLock);
    if (m_nMode == APPFILE_RESOURCE && m_pResourceReader)
        AfxThrowFileException(CFileException::accessDenied, ERROR_ACCESS_DENIED, m_strName);
    if (m_pSubFile) {
        if (nCount == 0)
            return 0;
        // During a staged creation the sub-file's own name is the staging name, so messages use
        // the name the caller asked for.
        const CString strName = m_bCreated ? m_strCreated : CString(m_pSubFile->GetName());
        if (nCount > 0x7FFFFFFFu) {
            m_bWriteFailed = TRUE;
            AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, strName);
        }
        int n = m_pSubFile->Write(lpBuf, static_cast<int>(nCount));
        if (n != static_cast<int>(nCount)) {
            m_bWriteFailed = TRUE;
            AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, strName);
        }
        return nCount;
    }
    return CFile::Write(lpBuf, nCount);
}

LONG CAppFile::Seek(LONG lOff, UINT nFrom)
{
    CallLock lock(m_bLock);
    if (m_nMode == APPFILE_RESOURCE && m_pResourceReader) {
        // Summed in 64 bits, because a position and an offset of 2000000000 each would overflow an
        // int before the range check.
        long long nTarget = m_nResourcePosition;
        switch (nFrom) {
        case CFile::begin:
            nTarget = lOff;
            break;
        case CFile::current:
            nTarget = static_cast<long long>(m_nResourcePosition) + lOff;
            break;
        case CFile::end:
            nTarget = static_cast<long long>(m_nResourceSize) + lOff;
            break;
        default:
            break;
        }
        // Standing exactly at the end is allowed, and Read then returns 0. With 100 bytes, an
        // offset of -10 from the end gives 90, while +1 gives 101 and throws, leaving the position
        // unchanged.
        if (nTarget > m_nResourceSize || nTarget < 0)
            AfxThrowFileException(CFileException::badSeek, ERROR_SEEK, m_strName);
        m_nResourcePosition = static_cast<int>(nTarget);
        return m_nResourcePosition;
    }
    if (m_pSubFile)
        return m_pSubFile->Seek(lOff, static_cast<int>(nFrom));
    return CFile::Seek(lOff, nFrom);
}

DWORD CAppFile::GetPosition() const
{
    CallLock lock(m_bLock);
    if (m_nMode == APPFILE_RESOURCE && m_pResourceReader)
        return static_cast<DWORD>(m_nResourcePosition);
    if (m_pSubFile)
        return static_cast<DWORD>(m_pSubFile->GetPosition());
    return CFile::GetPosition();
}

DWORD CAppFile::GetLength() const
{
    // Resources are answered here because GetStatus knows only sub-files and disk files and would
    // give FALSE for them. With nothing open the length is 0.
    if (m_nMode == APPFILE_RESOURCE && m_pResourceReader)
        return static_cast<DWORD>(m_nResourceSize);
    CFileStatus status;
    if (!GetStatus(status))
        return 0;
    return static_cast<DWORD>(status.m_size);
}

BOOL CAppFile::GetStatus(CFileStatus& rStatus) const
{
    if (m_pSubFile) {
        rStatus.m_size = static_cast<ULONGLONG>(m_pSubFile->GetSize() < 0 ? 0 : m_pSubFile->GetSize());
        rStatus.m_mtime = CTime(static_cast<time_t>(m_pSubFile->GetTime()));
        rStatus.m_ctime = CTime(static_cast<time_t>(-1));
        rStatus.m_atime = CTime(static_cast<time_t>(-1));
        rStatus.m_attribute = CFile::archive;
        // Clearing the buffer and copying at most its size less one keeps the name terminated,
        // since strncpy adds no zero when the name fills the space.
        std::memset(rStatus.m_szFullName, 0, sizeof rStatus.m_szFullName);
        std::strncpy(rStatus.m_szFullName, m_bCreated ? m_strCreated.GetString() : m_pSubFile->GetName(),
                     sizeof rStatus.m_szFullName - 1);
        return TRUE;
    }
    if (m_hFile == hFileNull)
        return FALSE;
    return CFile::GetStatus(rStatus);
}

// Two values stand for no time: -1 for a resource, and 0 when no status can be had.
CTime CAppFile::GetModificationTime() const
{
    if (m_nMode == APPFILE_RESOURCE && m_pResourceReader)
        return CTime(static_cast<time_t>(-1));
    CFileStatus status;
    if (!GetStatus(status))
        return CTime(static_cast<time_t>(0));
    return status.m_mtime;
}

// Works only while the sub-file is open and does nothing for the other sources, so it has to come
// before Close.
void CAppFile::SetSubFileTime(time_t tTime)
{
    if (m_pSubFile)
        m_pSubFile->SetTime(static_cast<int>(tTime));
}

void CAppFile::Flush()
{
    CallLock lock(m_bLock);
    if (m_pSubFile) {
        // Flushes through the store the sub-file belongs to, not the sub-file alone.
        m_pSubFile->GetStore()->FlushFile();
        return;
    }
    if (m_hFile != hFileNull)
        CFile::Flush();
}

// ---------------------------------------------------------------------------
// Text

BOOL CAppFile::ReadLine(CString& strLine)
{
    // Reads byte by byte so that the position ends just behind the line feed and mixed use with
    // Read stays exact. An empty line gives TRUE with an empty string, so the end of the data
    // shows only in the return value.
    strLine.Empty();
    std::string line;
    for (;;) {
        char ch = 0;
        if (Read(&ch, 1) != 1)
            return FALSE; // a last line without a line feed is not returned
        line.push_back(ch);
        if (ch == '\n')
            break;
    }
    // Strips every trailing carriage return, not just one, so "abc\r\r\n" also gives "abc".
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    strLine = CString(line);
    return TRUE;
}

// Turns each line feed into a carriage return and line feed: "a\nb" is written as 4 bytes. Callers
// pass bare line feeds, because a carriage return already in the text is kept and would be
// doubled.
void CAppFile::WriteText(const char* pszText)
{
    if (!pszText)
        return;
    std::string out;
    // Twice the length covers the worst case, a text made only of line feeds.
    out.reserve(std::strlen(pszText) * 2);
    for (const char* p = pszText; *p; ++p) {
        if (*p == '\n')
            out.push_back('\r');
        out.push_back(*p);
    }
    if (!out.empty())
        Write(out.data(), static_cast<UINT>(out.size()));
}

// Works in two ways. Without a sub-file name the disk path itself names the sub-file, one already
// there is left alone, and the object ends closed. With a name the disk file is always copied,
// replacing any old content, and the object stays open on the new sub-file.
BOOL CAppFile::ImportFile(CPmtStore* pStore, const char* pszDiskPath, const char* pszSubFileName)
{
    if (!pszSubFileName) {
        m_nMode = APPFILE_IMPORT;
        BOOL bResult = OpenFile(pStore, pszDiskPath, 0, nullptr);
        if (bResult)
            Close();
        return bResult;
    }
    if (!pStore || !pszDiskPath)
        return FALSE;
    if (IsOpen())
        Close();
    CallLock lock(m_bLock);
    if (!CreateSubFile(pStore, pszSubFileName)) {
        ErrorBox("PMT File Creation Failed");
        return FALSE;
    }
    // A sub-file of that name keeps its content until the import is whole.
    if (!FinishCreated(CopyDiskIntoSubFile(m_pSubFile, pszDiskPath, nullptr)))
        return FALSE;
    auto pSub = std::make_unique<CPmtSubFile>(pStore);
    if (!pSub->Open(pszSubFileName))
        return FALSE;
    m_pSubFile = pSub.release();
    m_nMode = APPFILE_SUBFILE;
    return TRUE;
}

// Takes the mutex regardless of any object's m_bLock setting, and answers from the directory
// without opening the sub-file.
BOOL CAppFile::SubFileExists(CPmtStore* pStore, const CString& strName)
{
    if (!pStore)
        return FALSE;
    std::lock_guard<std::recursive_mutex> lock(AppFileMutex());
    CPmtSubFile sub(pStore);
    return sub.FindEntry(strName) >= 0;
}

BOOL CAppFile::DamagedEntryMayHold(CPmtStore* pStore, const CString& strName)
{
    if (!pStore)
        return FALSE;
    std::lock_guard<std::recursive_mutex> lock(AppFileMutex());
    return pStore->DirNameMayBeDamaged(strName);
}

BOOL CAppFile::CopyFile(CPmtStore* pSourceStore, const char* pszSource, int nSourceMode, CPmtStore* pDestStore,
                        const char* pszDest, int nDestMode)
{
    CAppFile source;
    source.SetMode(nSourceMode);
    if (!source.OpenFile(pSourceStore, pszSource, CFile::modeRead | CFile::shareDenyWrite)) {
        ErrorBox("Can't open source file.");
        return FALSE;
    }
    CAppFile dest;
    dest.SetMode(nDestMode);
    if (!dest.OpenFile(pDestStore, pszDest, CFile::modeCreate | CFile::modeWrite)) {
        ErrorBox("Can't create destination file.");
        return FALSE;
    }
    std::vector<BYTE> block;
    try {
        block.resize(kCopyBlock);
    } catch (const std::bad_alloc&) {
        ErrorBox("CopyFile Buffer Allocation Failed.");
        return FALSE;
    }
    try {
        for (;;) {
            UINT n = source.Read(block.data(), kCopyBlock);
            if (n == 0)
                break;
            dest.Write(block.data(), n);
        }
    } catch (CException* e) {
        // The destination is left as it was.
        dest.Abort();
        e->ReportError(MB_OK | MB_ICONSTOP);
        e->Delete();
        return FALSE;
    }
    // The time must be set before Close, which lets go of the sub-file; after that the call would
    // have no effect.
    if (dest.IsSubFile())
        dest.SetSubFileTime(source.GetModificationTime().GetTime());
    dest.Close();
    source.Close();
    return TRUE;
}

// ---------------------------------------------------------------------------
// RIFF chunks

UINT CAppFile::RiffDescend(MMCKINFO* pChunk, const MMCKINFO* pParent, UINT nFlags)
{
    if (!pChunk)
        return MMIOERR_CHUNKNOTFOUND;
    CallLock lock(m_bLock);
    // RIFF and LIST chunks are told apart by their form type, plain chunks by their id, so the
    // value to look for comes from a different field.
    FOURCC target = (nFlags & (MMIO_FINDRIFF | MMIO_FINDLIST)) ? pChunk->fccType : pChunk->ckid;
    long long nStart = GetPosition();
    if (pParent) {
        nStart = pParent->dwDataOffset;
        Seek(static_cast<LONG>(pParent->dwDataOffset), CFile::begin);
    }
    auto readHead = [&](MMCKINFO& ck) -> bool {
        BYTE raw[20];
        if (Read(raw, 20) != 20)
            return false;
        // RIFF numbers are little-endian. Building them by shifts gives the same value on any
        // machine: bytes 24 00 00 00 in hex give 36.
        auto le = [&](int o) {
            return static_cast<DWORD>(raw[o]) | (static_cast<DWORD>(raw[o + 1]) << 8) |
                   (static_cast<DWORD>(raw[o + 2]) << 16) | (static_cast<DWORD>(raw[o + 3]) << 24);
        };
        ck.ckid = le(0);
        ck.cksize = le(4);
        ck.fccType = le(8);
        ck.dwDataOffset = le(12);
        ck.dwFlags = le(16);
        return true;
    };
    // Seek takes a LONG, so offsets are added up in 64 bits and checked against this limit. A huge
    // size field then ends the search instead of wrapping round to an earlier offset and looping.
    const long long nLimit = 0x7FFFFFFFLL;
    if (nFlags & (MMIO_FINDCHUNK | MMIO_FINDRIFF | MMIO_FINDLIST)) {
        for (;;) {
            MMCKINFO ck{};
            if (nStart > nLimit || !readHead(ck)) {
                // A search that fails leaves the file at the start of the last place tried, not
                // behind the bytes just read.
                Seek(static_cast<LONG>(std::min(nStart, nLimit)), CFile::begin);
                return MMIOERR_CHUNKNOTFOUND;
            }
            bool bMatch = (nFlags & MMIO_FINDCHUNK) ? ck.ckid == target : ck.fccType == target;
            if (bMatch) {
                *pChunk = ck;
                break;
            }
            // The size field counts neither itself nor the id, hence the extra 8: from offset 12,
            // a chunk of 16 bytes leads to 36.
            nStart += 8 + static_cast<long long>(ck.cksize);
            if (nStart <= nLimit)
                Seek(static_cast<LONG>(nStart), CFile::begin);
        }
    } else {
        MMCKINFO ck{};
        if (!readHead(ck)) {
            Seek(static_cast<LONG>(nStart), CFile::begin);
            return MMIOERR_CHUNKNOTFOUND;
        }
        *pChunk = ck;
    }
    bool bContainer = pChunk->ckid == mmioFOURCC('R', 'I', 'F', 'F') || pChunk->ckid == mmioFOURCC('L', 'I', 'S', 'T');
    // A container has 4 more bytes of form type before its first child. A RIFF at 0 gives data at
    // 12, and a plain chunk at 12 gives data at 20. Passing the container back as the parent
    // therefore starts at its first child.
    long long nData = nStart + (bContainer ? 12 : 8);
    pChunk->dwDataOffset = static_cast<DWORD>(nData);
    Seek(static_cast<LONG>(nData), CFile::begin);
    m_lMmioDiskOffset = static_cast<LONG>(nData);
    return 0;
}

// Reports success without moving the file; the next RiffDescend with a parent seeks to its own
// start.
UINT CAppFile::RiffAscend(MMCKINFO*, UINT)
{
    return 0;
}

LONG CAppFile::RiffRead(void* pBuffer, LONG nCount)
{
    // A negative count cast to UINT would become a huge request, so it is turned away here.
    if (nCount <= 0)
        return 0;
    return static_cast<LONG>(Read(pBuffer, static_cast<UINT>(nCount)));
}
