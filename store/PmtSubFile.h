// CPmtSubFile: a handle on one named sub-file of a page store, and the walker
// of the store's directory. The directory is an array of 320-byte entries
// ("DIR%04u-" tag, name, reference count, slot, size, entry number, state,
// time) in a sub-file of its own; see PmtStore.h.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"
#include "store/PmtStore.h"

// Entry states.
constexpr int PMT_ENTRY_FREE = 0;
constexpr int PMT_ENTRY_IN_USE = 1;
constexpr int PMT_ENTRY_DELETED = 2;
// Longest sub-file name (the directory field holds 256 bytes with the NUL).
constexpr int PMT_MAX_NAME = 255;

class CPmtSubFile {
public:
    explicit CPmtSubFile(CPmtStore* pStore);
    virtual ~CPmtSubFile() = default;

    // Opens by name from the store's directory index, without reading the
    // entry into the entry buffer (FindEntry and ReadDirEntry do that).
    BOOL Open(const char* pszName);
    BOOL Create(const char* pszName);
    int Read(void* pBuffer, int nCount);
    int Write(const void* pBuffer, int nCount);
    int Seek(int nOffset, int nOrigin);
    BOOL SetLength(int nLength);
    int GetTime() const { return m_nTime; }
    void SetTime(int nTime);
    BOOL Close();
    BOOL Delete(const char* pszName);
    BOOL Delete(const CString& strName) { return Delete(strName.GetString()); }

    // Safe replacement of a sub-file: new content is written into a staging
    // sub-file beside it (StagingName), and only a complete one takes the
    // target's place. CommitOver, on an open staging handle, hands its chain
    // to the target's entry (keeping the entry's place, reference count and
    // directory order) and frees the old chain; without a target entry the
    // staging entry is renamed. DeleteOpen removes the open sub-file again.
    // Both close the handle.
    static CString StagingName(const char* pszTarget);
    BOOL CommitOver(const char* pszTarget);
    BOOL DeleteOpen();

    int FindEntry(const char* pszName);
    int FindFirst();
    int FindNext(int nPrevious);
    int CountDirEntries();
    BOOL ReadDirEntry(int nIndex);
    BOOL WriteDirEntry(int nIndex);
    BOOL PreExtendDirectory(unsigned nEntries);

    // Writer-side upkeep of the reference counts: every count to 0, one more
    // for a name, and deletion of every in-use entry whose count is 0 (entry
    // 0 is never reset or deleted by these).
    BOOL ResetReferenceCounts();
    BOOL AddReference(const char* pszName);
    int DeleteUnreferenced();

    CPmtStore* GetStore() const { return m_pStore; }
    const char* GetName() const { return m_szName; }
    int GetPosition() const { return m_nPosition; }
    int GetSlot() const { return m_nSlot; }
    int GetSize() const { return m_nSize; }
    int GetEntryIndex() const { return m_nEntryIndex; }
    int GetReferenceCount() const { return m_nRefCount; }
    BOOL IsDirty() const { return m_bDirty; }
    BOOL IsOpen() const { return m_nSlot != -1; }
    const BYTE* GetEntryBuffer() const { return m_entry; }

    // Fields of the entry buffer.
    int EntryState() const;
    int EntrySlot() const;
    int EntrySize() const;
    int EntryTime() const;
    int EntryRefCount() const;
    CString EntryName() const;

private:
    void TakeEntry(int nIndex);
    void SetClosed();

    CPmtStore* m_pStore;
    char m_szName[256];
    int m_nPosition = 0;
    int m_nSlot = -1;
    int m_nSize = 0;
    int m_nTime = -1;
    int m_nEntryIndex = -1;
    int m_nRefCount = -1;
    BOOL m_bDirty = FALSE;
    // The sub-file's bytes or length differ from what it held when opened
    // (a rewrite of the same bytes is no change the store tells of).
    BOOL m_bChanged = FALSE;
    // This handle made the entry under a name no entry had.
    BOOL m_bMade = FALSE;
    BYTE m_entry[PMT_DIR_ENTRY_SIZE];
};
