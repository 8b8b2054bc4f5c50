/*
 * Turns operating system failures into exceptions that carry a portable cause, a platform code and
 * a file name. An errno value takes two steps: OsErrorFromErrno gives the platform code, and
 * OsErrorToException narrows that to one of the enum's causes. Both tables fold several inputs
 * into one result, so the original errno cannot be recovered from the object. The throwing
 * functions allocate the exception with new, and GetErrorMessage builds its text from the cause
 * and the name, leaving the numeric code out.
 */
#include "platform/core/FileException.h"

#include "platform/core/ErrorCodes.h"

#include <cerrno>

IMPLEMENT_DYNAMIC(CFileException, CException)

CFileException::CFileException(int cause, LONG lOsError, LPCTSTR lpszArchiveName)
    : CException(TRUE), m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszArchiveName)
{
}

// Replaces all three fields together, so a reused object keeps nothing of an earlier failure.
void CFileException::Set(int cause, LONG lOsError, LPCTSTR lpszFileName)
{
    m_cause = cause;
    m_lOsError = lOsError;
    m_strFileName = lpszFileName;
}

// Matches exact codes; one without a case of its own, such as the default -1, becomes generic.
int CFileException::OsErrorToException(LONG lOsError)
{
    switch (lOsError) {
    case 0: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case 15: // invalid drive
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
    case 161: // bad path name
        return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    // An existing file counts as denied access here. A caller that must tell the two apart reads
    // m_lOsError: 80 or 183 for an existing file, 19 for write protection.
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_CURRENT_DIRECTORY: return removeCurrentDir;
    case ERROR_NO_MORE_FILES:
    case ERROR_CANNOT_MAKE:
    case ERROR_DIR_NOT_EMPTY:
        return directoryFull;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK:
        return badSeek;
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case 21: // device not ready
    case 23: // data error (CRC)
    case 1117: // I/O device error
        return hardIO;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
    case 39: // handle disk full
        return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    default: return generic;
    }
}

// The code chosen here also decides the cause, because ErrnoToException feeds it to
// OsErrorToException. A code that has no case there ends as generic, as ERROR_NOT_ENOUGH_MEMORY
// does for ENOMEM.
LONG CFileException::OsErrorFromErrno(int nErrno)
{
    switch (nErrno) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP:
        return ERROR_PATH_NOT_FOUND;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ESPIPE:
    case EOVERFLOW:
        return ERROR_SEEK;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    // EIO does not tell reading from writing, so a failed read gets the write code too; the cause
    // is hardIO either way.
    case EIO: return ERROR_WRITE_FAULT;
    case EBUSY:
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    // On Linux EAGAIN is the same number, so this case covers it; a separate label for it would
    // not compile.
    case EWOULDBLOCK: return ERROR_LOCK_VIOLATION;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EFBIG: return ERROR_FILE_TOO_LARGE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return 31; // general failure
    }
}

// ENOSPC, for example, becomes ERROR_DISK_FULL (112) and then diskFull; EROFS becomes
// ERROR_WRITE_PROTECT (19) and then accessDenied.
int CFileException::ErrnoToException(int nErrno)
{
    return OsErrorToException(OsErrorFromErrno(nErrno));
}

void CFileException::ThrowOsError(LONG lOsError, LPCTSTR lpszFileName)
{
    throw new CFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

void CFileException::ThrowErrno(int nErrno, LPCTSTR lpszFileName)
{
    throw new CFileException(ErrnoToException(nErrno), OsErrorFromErrno(nErrno), lpszFileName);
}

BOOL CFileException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext)
{
    const CString name = m_strFileName.IsEmpty() ? CString("an unnamed file") : m_strFileName;
    // n points into name, so name has to stay alive and unchanged until the switch is done.
    const char* n = name.GetString();
    CString text;
    switch (m_cause) {
    case none: text.Format("No error occurred with %s.", n); break;
    case fileNotFound: text.Format("%s was not found.", n); break;
    case badPath: text.Format("%s contains an invalid path.", n); break;
    case tooManyOpenFiles: text.Format("%s could not be opened because there are too many open files.", n); break;
    case accessDenied: text.Format("Access to %s was denied.", n); break;
    case invalidFile: text.Format("An invalid file handle was used with %s.", n); break;
    case removeCurrentDir: text.Format("%s could not be removed because it is the current directory.", n); break;
    case directoryFull: text.Format("%s could not be created because the directory is full.", n); break;
    case badSeek: text.Format("Seek failed on %s.", n); break;
    case hardIO: text.Format("A hardware I/O error was reported while accessing %s.", n); break;
    case sharingViolation: text.Format("A sharing violation occurred while accessing %s.", n); break;
    case lockViolation: text.Format("A locking violation occurred while accessing %s.", n); break;
    case diskFull: text.Format("The disk is full while accessing %s.", n); break;
    case endOfFile: text.Format("An attempt was made to access %s past its end.", n); break;
    // Takes generic as well as any number outside the enum, which the int field can hold.
    default: text.Format("An unexpected error occurred while accessing %s.", n); break;
    }
    return platform::CopyErrorMessage(text, lpszError, nMaxError, pnHelpContext);
}

// Keeps cause and code exactly as given, without deriving the one from the other as ThrowOsError
// does.
void AfxThrowFileException(int cause, LONG lOsError, LPCTSTR lpszFileName)
{
    throw new CFileException(cause, lOsError, lpszFileName);
}
