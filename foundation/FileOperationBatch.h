// A batch of file operations (move, copy, delete, rename) over lists of
// paths kept in the double-NUL-terminated form: each path ends in a NUL and
// one more NUL ends the list. Deleting with FOF_ALLOWUNDO sends the files to
// the desktop's trash (the freedesktop trash), from where the user can
// restore them.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Trash.h"
#include "platform/core/Types.h"

#include <string>

class CFileOperationBatch {
public:
    // Operation codes.
    static constexpr UINT FO_MOVE = 1;
    static constexpr UINT FO_COPY = 2;
    static constexpr UINT FO_DELETE = 3;
    static constexpr UINT FO_RENAME = 4;
    // Flags.
    static constexpr WORD FOF_MULTIDESTFILES = 0x0001;   // one destination per source
    static constexpr WORD FOF_SILENT = 0x0004;
    static constexpr WORD FOF_RENAMEONCOLLISION = 0x0008; // "Copy of <name>" beside an existing one
    static constexpr WORD FOF_NOCONFIRMATION = 0x0010;    // replace and delete without asking
    static constexpr WORD FOF_ALLOWUNDO = 0x0040;         // delete into the trash
    static constexpr WORD FOF_FILESONLY = 0x0080;         // wildcards match files only
    static constexpr WORD FOF_SIMPLEPROGRESS = 0x0100;
    static constexpr WORD FOF_NOCONFIRMMKDIR = 0x0200;
    static constexpr WORD FOF_NOERRORUI = 0x0400;
    // The result when the user cancels.
    static constexpr int ERROR_CANCELLED = 1223;

    // The operation as the batch runs it.
    struct Operation {
        HWND hwnd = nullptr;
        UINT wFunc = 0;
        const char* pFrom = nullptr;
        const char* pTo = nullptr;
        WORD fFlags = 0;
        BOOL fAnyOperationsAborted = FALSE;
        void* hNameMappings = nullptr;
        const char* lpszProgressTitle = nullptr;
    };

    CFileOperationBatch();
    // Runs one operation at once; its result goes to nResult (left alone for
    // a code outside 1 to 4).
    CFileOperationBatch(HWND hOwner, UINT nOperation, LPCTSTR lpszSource, LPCTSTR lpszDestination, WORD wFlags,
                        LPCTSTR lpszProgressTitle, int& nResult);
    virtual ~CFileOperationBatch();
    CFileOperationBatch(const CFileOperationBatch&) = delete;
    CFileOperationBatch& operator=(const CFileOperationBatch&) = delete;

    // Appends a path to the destination list (bDestination TRUE) or the
    // source list. FALSE when memory runs out (the list is unchanged).
    BOOL AddPath(BOOL bDestination, LPCTSTR lpszPath);
    // Makes the list's buffer nSize + 1 bytes (never less than its contents).
    BOOL Reserve(BOOL bDestination, int nSize);
    void ClearList(BOOL bDestination);

    void SetProgressTitle(LPCTSTR lpszTitle);
    void SetProgressTitle(UINT nStringId);
    void SetOwner(HWND hOwner) { m_op.hwnd = hOwner; }
    void SetFlags(WORD wFlags) { m_op.fFlags = wFlags; }
    WORD GetFlags() const { return m_op.fFlags; }
    BOOL WasAborted() const { return m_op.fAnyOperationsAborted; }

    int Move();
    int Copy();
    int Delete();
    int Rename();

    // The lists as they are kept (for callers that hand them on).
    const char* GetSourceList() const { return m_pSource; }
    const char* GetDestinationList() const { return m_pDestination; }
    int GetSourceUsed() const { return m_nSourceUsed; }
    int GetDestinationUsed() const { return m_nDestinationUsed; }
    int GetSourceCapacity() const { return m_nSourceCapacity; }
    int GetDestinationCapacity() const { return m_nDestinationCapacity; }

private:
    int Run(UINT nOperation);

    int m_nSourceCapacity = 0;
    int m_nDestinationCapacity = 0;
    int m_nSourceUsed = 0;
    int m_nDestinationUsed = 0;
    Operation m_op;
    char* m_pDestination = nullptr;
    char* m_pSource = nullptr;
    char* m_pSourceEnd = nullptr;
    char* m_pDestinationEnd = nullptr;
    char* m_pProgressTitle = nullptr;
};

// Sends the file to the trash; TRUE when it went there. Shows nothing.
BOOL MoveFileToRecycleBin(LPCTSTR lpszPath);

namespace foundation {

// The desktop's trash, as the batch's undoable delete uses it.
using platform::GetHomeTrashFolder;
using platform::MoveToTrash;

} // namespace foundation
