#include "store/PmtSubFile.h"

#include "platform/core/Modal.h"
#include "store/LittleEndian.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <ctime>
#include <vector>

namespace {

bool NameFits(const char* pszName)
{
    return pszName && *pszName && std::strlen(pszName) <= static_cast<size_t>(PMT_MAX_NAME);
}

bool IndexFits(int nIndex)
{
    return nIndex >= 0 && nIndex <= INT_MAX / PMT_DIR_ENTRY_SIZE - 1;
}

// Comparisons read the chains in blocks of this size.
constexpr int kCompareBlock = 65536;

// Whether the chain of the slot holds the bytes at the offset.
bool ChainHolds(CPmtStore& store, int nSlot, int nOffset, const BYTE* pBytes, int nCount)
{
    std::vector<BYTE> block(static_cast<size_t>(std::min(nCount, kCompareBlock)));
    for (int nDone = 0; nDone < nCount;) {
        const int n = std::min(nCount - nDone, kCompareBlock);
        if (store.ReadSubFile(nSlot, block.data(), n, nOffset + nDone) != n ||
            std::memcmp(block.data(), pBytes + nDone, static_cast<size_t>(n)) != 0)
            return false;
        nDone += n;
    }
    return true;
}

// Whether two chains begin with the same nCount bytes.
bool SameChains(CPmtStore& store, int nSlotA, int nSlotB, int nCount)
{
    std::vector<BYTE> block(static_cast<size_t>(std::min(nCount, kCompareBlock)));
    for (int nDone = 0; nDone < nCount;) {
        const int n = std::min(nCount - nDone, kCompareBlock);
        if (store.ReadSubFile(nSlotA, block.data(), n, nDone) != n || !ChainHolds(store, nSlotB, nDone, block.data(), n))
            return false;
        nDone += n;
    }
    return true;
}

} // namespace

CPmtSubFile::CPmtSubFile(CPmtStore* pStore) : m_pStore(pStore)
{
    m_szName[0] = 0;
    std::memset(m_entry, 0, sizeof m_entry);
}

void CPmtSubFile::SetClosed()
{
    m_nSlot = -1;
    m_nTime = -1;
    m_nPosition = 0;
    m_szName[0] = 0;
    m_nEntryIndex = -1;
    m_nSize = 0;
    m_bChanged = FALSE;
    m_bMade = FALSE;
}

// ---------------------------------------------------------------------------
// Entry buffer fields

int CPmtSubFile::EntryState() const { return GetLE32(m_entry + 280); }
int CPmtSubFile::EntrySlot() const { return GetLE32(m_entry + 268); }
int CPmtSubFile::EntrySize() const { return GetLE32(m_entry + 272); }
int CPmtSubFile::EntryTime() const { return GetLE32(m_entry + 288); }
int CPmtSubFile::EntryRefCount() const { return GetLE32(m_entry + 264); }

CString CPmtSubFile::EntryName() const
{
    const char* p = reinterpret_cast<const char*>(m_entry + 8);
    const void* z = std::memchr(p, 0, 256);
    return CString(p, z ? static_cast<int>(static_cast<const char*>(z) - p) : 256);
}

// ---------------------------------------------------------------------------
// Directory entries

BOOL CPmtSubFile::ReadDirEntry(int nIndex)
{
    std::memset(m_entry, 0, sizeof m_entry);
    PutLE32(m_entry + 268, static_cast<uint32_t>(-1));
    if (!m_pStore || m_pStore->GetDirectorySlot() < 0 || !IndexFits(nIndex))
        return FALSE;
    return m_pStore->ReadSubFile(m_pStore->GetDirectorySlot(), m_entry, PMT_DIR_ENTRY_SIZE,
                                 nIndex * PMT_DIR_ENTRY_SIZE) > 0;
}

BOOL CPmtSubFile::WriteDirEntry(int nIndex)
{
    if (!m_pStore || m_pStore->GetDirectorySlot() < 0 || !IndexFits(nIndex))
        return FALSE;
    return m_pStore->WriteSubFile(m_pStore->GetDirectorySlot(), m_entry, PMT_DIR_ENTRY_SIZE,
                                  nIndex * PMT_DIR_ENTRY_SIZE) == PMT_DIR_ENTRY_SIZE;
}

BOOL CPmtSubFile::PreExtendDirectory(unsigned nEntries)
{
    if (!m_pStore || m_pStore->GetDirectorySlot() < 0)
        return FALSE;
    unsigned nBlocks = nEntries / 20 + 1;
    if (nBlocks > static_cast<unsigned>(INT_MAX / 6400))
        return FALSE;
    std::vector<BYTE> zeros(6400, 0);
    for (unsigned i = 0; i < nBlocks; ++i) {
        if (m_pStore->WriteSubFile(m_pStore->GetDirectorySlot(), zeros.data(), 6400, static_cast<int>(i * 6400)) != 6400)
            return FALSE;
    }
    return TRUE;
}

int CPmtSubFile::FindEntry(const char* pszName)
{
    if (!m_pStore || !NameFits(pszName))
        return -1;
    int nIndex = m_pStore->DirFindEntry(pszName);
    if (nIndex >= 0)
        ReadDirEntry(nIndex);
    return nIndex;
}

int CPmtSubFile::CountDirEntries()
{
    if (!m_pStore)
        return 0;
    return m_pStore->DirCountEntries();
}

void CPmtSubFile::TakeEntry(int nIndex)
{
    CString strName = EntryName();
    std::memset(m_szName, 0, sizeof m_szName);
    std::memcpy(m_szName, strName.GetString(), static_cast<size_t>(std::min(strName.GetLength(), PMT_MAX_NAME)));
    m_nSize = EntrySize();
    m_nTime = EntryTime();
    m_nRefCount = EntryRefCount();
    m_nEntryIndex = nIndex;
}

int CPmtSubFile::FindFirst()
{
    m_nSlot = -1;
    if (!m_pStore || m_pStore->GetDirectorySlot() < 0)
        return -1;
    return FindNext(-1);
}

int CPmtSubFile::FindNext(int nPrevious)
{
    if (!m_pStore || m_pStore->GetDirectorySlot() < 0)
        return -1;
    int nIndex = m_pStore->DirNextInUse(nPrevious);
    if (nIndex < 0)
        return -1;
    ReadDirEntry(nIndex);
    TakeEntry(nIndex);
    return nIndex;
}

// ---------------------------------------------------------------------------
// Opening, creating, closing, deleting

BOOL CPmtSubFile::Open(const char* pszName)
{
    if (m_nSlot != -1) {
        AfxMessageBox("Subfile already open", MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    if (!m_pStore || m_pStore->GetDirectorySlot() < 0 || !NameFits(pszName))
        return FALSE;
    // The entry's fields come from the store's index: the entry itself is
    // not read (the entry buffer keeps what was last read into it).
    CPmtDirIndex::Fields fields;
    int nIndex = m_pStore->DirFindEntry(pszName, &fields);
    if (nIndex < 0)
        return FALSE;
    // A sub-file whose chain does not hold it was told of, with the rest
    // of the directory's damage, when the directory was read: it is left
    // out.
    if (m_pStore->IsChainDamaged(nIndex))
        return FALSE;
    const int nSlot = fields.nSlot;
    const int nSize = fields.nSize;
    // An entry from a damaged file must not send the handle outside the
    // store: its slot must hold a chain long enough for its size.
    if (nSlot < 0 || nSlot >= m_pStore->GetSlotCount() || nSlot == m_pStore->GetDirectorySlot() || nSize < 0 ||
        !m_pStore->ChainHolds(nSlot, nSize)) {
        CString strMsg;
        strMsg.Format("The course file is damaged: the directory entry of %s does not fit the store.", pszName);
        AfxMessageBox(strMsg, MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    std::memset(m_szName, 0, sizeof m_szName);
    std::memcpy(m_szName, pszName, std::strlen(pszName));
    m_nSize = nSize;
    m_nTime = fields.nTime;
    m_nRefCount = fields.nRefCount;
    m_nEntryIndex = nIndex;
    m_nSlot = nSlot;
    m_nPosition = 0;
    m_bDirty = FALSE;
    m_bChanged = FALSE;
    m_bMade = FALSE;
    return TRUE;
}

BOOL CPmtSubFile::Create(const char* pszName)
{
    if (m_nSlot != -1) {
        AfxMessageBox("Subfile already open", MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    if (!m_pStore || m_pStore->GetDirectorySlot() < 0 || !NameFits(pszName))
        return FALSE;
    if (FindEntry(pszName) >= 0) {
        if (!Open(pszName))
            return FALSE;
        return SetLength(0);
    }
    m_bDirty = TRUE;
    m_bChanged = TRUE;
    m_bMade = TRUE;
    int nIndex = m_pStore->DirFirstReusableEntry();
    if (!IndexFits(nIndex + 1))
        return FALSE;
    BOOL bAtEnd = nIndex >= m_pStore->DirCountEntries();

    std::memset(m_entry, 0, sizeof m_entry);
    std::strncpy(reinterpret_cast<char*>(m_entry + 8), pszName, 255);
    char tag[32];
    std::snprintf(tag, sizeof tag, "DIR%04u-", static_cast<unsigned>(nIndex));
    std::memcpy(m_entry, tag, 8); // cut to its field from entry 10000 on
    PutLE32(m_entry + 280, PMT_ENTRY_IN_USE);
    PutLE32(m_entry + 276, static_cast<uint32_t>(nIndex));
    PutLE32(m_entry + 272, 0);
    PutLE32(m_entry + 284, 0);
    PutLE32(m_entry + 264, static_cast<uint32_t>(-1));

    int nSlot = m_pStore->MakeRoomForSlot() ? m_pStore->FindHighestFreeSlot() : -1;
    if (nSlot < 0) {
        m_bDirty = FALSE;
        return FALSE;
    }
    PutLE32(m_entry + 268, static_cast<uint32_t>(nSlot));
    m_nSlot = nSlot;
    m_nEntryIndex = nIndex;
    m_nSize = 0;
    m_nPosition = 0;
    m_nRefCount = -1;
    std::memset(m_szName, 0, sizeof m_szName);
    std::strncpy(m_szName, pszName, PMT_MAX_NAME);

    // The new sub-file owns one sector from the start.
    int nSector = m_pStore->GetSectorSize();
    BYTE entry[PMT_DIR_ENTRY_SIZE];
    std::memcpy(entry, m_entry, sizeof entry);
    if (Write(m_pStore->NewDataFill(), nSector) != nSector) {
        m_pStore->FreeChain(nSlot);
        m_bDirty = FALSE;
        SetClosed();
        return FALSE;
    }
    m_nPosition = 0;
    m_nSize = 0;
    std::memcpy(m_entry, entry, sizeof entry);
    // A new last entry needs the end mark after it before it is written:
    // should the directory not grow, the old end mark still ends the walk
    // at this entry, and no entry names the chain, which goes back.
    if ((bAtEnd && !m_pStore->WriteDirectoryEnd(nIndex + 1)) || !WriteDirEntry(nIndex)) {
        if (bAtEnd)
            m_pStore->WriteDirectoryEnd(nIndex);
        m_pStore->FreeChain(nSlot);
        m_bDirty = FALSE;
        SetClosed();
        return FALSE;
    }
    return TRUE;
}

BOOL CPmtSubFile::Close()
{
    if (m_nSlot == -1)
        return FALSE;
    BOOL bResult = FALSE;
    const BOOL bChanged = m_bDirty && m_bChanged;
    const CPmtStore::SubFileChange change =
        m_bMade ? CPmtStore::SubFileChange::Made : CPmtStore::SubFileChange::Changed;
    const std::string name = m_szName;
    if (m_bDirty) {
        if (ReadDirEntry(m_nEntryIndex)) {
            PutLE32(m_entry + 272, static_cast<uint32_t>(m_nSize));
            PutLE32(m_entry + 288, static_cast<uint32_t>(m_nTime));
            PutLE32(m_entry + 264, static_cast<uint32_t>(m_nRefCount));
            bResult = WriteDirEntry(m_nEntryIndex);
        }
    }
    m_bDirty = FALSE;
    SetClosed();
    // Its bytes changed in the store even when the entry could not follow.
    if (bChanged)
        m_pStore->NoteSubFileChanged(name.c_str(), change);
    return bResult;
}

BOOL CPmtSubFile::Delete(const char* pszName)
{
    if (!m_pStore)
        return FALSE;
    int nIndex = FindEntry(pszName);
    if (nIndex < 0)
        return FALSE;
    int nSlot = EntrySlot();
    PutLE32(m_entry + 268, static_cast<uint32_t>(-1));
    m_entry[8] = 0;
    PutLE32(m_entry + 280, PMT_ENTRY_DELETED);
    if (!WriteDirEntry(nIndex))
        return FALSE;
    if (nSlot >= 0 && nSlot != m_pStore->GetDirectorySlot())
        m_pStore->FreeChain(nSlot);
    m_pStore->NoteSubFileChanged(pszName, CPmtStore::SubFileChange::Gone);
    return TRUE;
}

CString CPmtSubFile::StagingName(const char* pszTarget)
{
    // A suffix, so that a staging file left by a crash never passes for a
    // book (".NAV") or a page (".PG") in a listing by extension.
    static const char kSuffix[] = "~NEW";
    CString strName(pszTarget ? pszTarget : "");
    if (strName.GetLength() + static_cast<int>(sizeof kSuffix) - 1 <= PMT_MAX_NAME)
        return strName + kSuffix;
    // Too long for the suffix: a short name of its own (kept unique by the
    // caller holding the file layer's lock while it writes).
    unsigned nHash = 2166136261u;
    for (const char* p = pszTarget; *p; ++p)
        nHash = (nHash ^ static_cast<BYTE>(*p)) * 16777619u;
    CString strShort;
    strShort.Format("~%08X%s", nHash, kSuffix);
    return strShort;
}

BOOL CPmtSubFile::CommitOver(const char* pszTarget)
{
    if (!m_pStore || m_nSlot == -1 || !NameFits(pszTarget))
        return FALSE;
    const int nNewSlot = m_nSlot;
    const int nNewSize = m_nSize;
    const int nNewTime = m_nTime;
    const int nStaging = m_nEntryIndex;
    m_bDirty = FALSE;
    SetClosed();

    CPmtSubFile target(m_pStore);
    const int nTarget = target.FindEntry(pszTarget);
    if (nTarget < 0) {
        // No old content: the staging entry itself takes the name.
        if (!ReadDirEntry(nStaging))
            return FALSE;
        std::memset(m_entry + 8, 0, 256);
        std::strncpy(reinterpret_cast<char*>(m_entry + 8), pszTarget, PMT_MAX_NAME);
        PutLE32(m_entry + 272, static_cast<uint32_t>(nNewSize));
        PutLE32(m_entry + 288, static_cast<uint32_t>(nNewTime));
        const BOOL bRenamed = WriteDirEntry(nStaging);
        if (bRenamed)
            m_pStore->NoteSubFileChanged(pszTarget, CPmtStore::SubFileChange::Made);
        return bRenamed;
    }
    // The staging entry goes first: should anything stop half way, the
    // target still names its old, complete chain (the new one is then only
    // unreferenced space).
    if (!ReadDirEntry(nStaging))
        return FALSE;
    PutLE32(m_entry + 268, static_cast<uint32_t>(-1));
    m_entry[8] = 0;
    PutLE32(m_entry + 280, PMT_ENTRY_DELETED);
    if (!WriteDirEntry(nStaging))
        return FALSE;
    const int nOldSlot = target.EntrySlot();
    // Written again as it was: nothing the owner need hear of.
    const bool bSame = target.EntrySize() == nNewSize && nOldSlot >= 0 && m_pStore->HasChangeListener() &&
                       SameChains(*m_pStore, nOldSlot, nNewSlot, nNewSize);
    PutLE32(target.m_entry + 268, static_cast<uint32_t>(nNewSlot));
    PutLE32(target.m_entry + 272, static_cast<uint32_t>(nNewSize));
    PutLE32(target.m_entry + 288, static_cast<uint32_t>(nNewTime));
    if (!target.WriteDirEntry(nTarget)) {
        m_pStore->FreeChain(nNewSlot);
        return FALSE;
    }
    if (nOldSlot >= 0 && nOldSlot != nNewSlot && nOldSlot != m_pStore->GetDirectorySlot())
        m_pStore->FreeChain(nOldSlot);
    if (!bSame)
        m_pStore->NoteSubFileChanged(pszTarget, CPmtStore::SubFileChange::Changed);
    return TRUE;
}

BOOL CPmtSubFile::DeleteOpen()
{
    if (!m_pStore || m_nSlot == -1)
        return FALSE;
    const int nSlot = m_nSlot;
    const int nIndex = m_nEntryIndex;
    m_bDirty = FALSE;
    SetClosed();
    BOOL bOk = FALSE;
    if (ReadDirEntry(nIndex) && EntrySlot() == nSlot) {
        PutLE32(m_entry + 268, static_cast<uint32_t>(-1));
        m_entry[8] = 0;
        PutLE32(m_entry + 280, PMT_ENTRY_DELETED);
        bOk = WriteDirEntry(nIndex);
    }
    // A chain is freed only when no entry names it any more.
    if (bOk && nSlot != m_pStore->GetDirectorySlot())
        m_pStore->FreeChain(nSlot);
    return bOk;
}

// ---------------------------------------------------------------------------
// Data

int CPmtSubFile::Read(void* pBuffer, int nCount)
{
    if (!m_pStore || m_nSlot == -1 || !pBuffer || nCount <= 0)
        return 0;
    if (m_nPosition < 0 || m_nPosition >= m_nSize)
        return 0;
    int n = nCount;
    if (n > m_nSize - m_nPosition)
        n = m_nSize - m_nPosition;
    int nGot = m_pStore->ReadSubFile(m_nSlot, pBuffer, n, m_nPosition);
    m_nPosition += n;
    return nGot;
}

int CPmtSubFile::Write(const void* pBuffer, int nCount)
{
    if (!m_pStore || m_nSlot == -1 || !pBuffer || nCount <= 0 || m_nPosition < 0)
        return 0;
    if (static_cast<long long>(m_nPosition) + nCount > INT_MAX)
        return 0;
    // Whether the bytes differ from those they overwrite; bytes past the
    // end always do. Asked only where someone listens for changes.
    bool bDiffers = true;
    if (!m_bChanged && m_pStore->HasChangeListener() && m_nPosition + nCount <= m_nSize)
        bDiffers = !ChainHolds(*m_pStore, m_nSlot, m_nPosition, static_cast<const BYTE*>(pBuffer), nCount);
    int nWritten = m_pStore->WriteSubFile(m_nSlot, pBuffer, nCount, m_nPosition);
    if (nWritten != nCount)
        return nWritten; // a failed or short write changes nothing here
    m_nPosition += nCount;
    if (m_nSize < m_nPosition)
        m_nSize = m_nPosition;
    m_bDirty = TRUE;
    if (bDiffers)
        m_bChanged = TRUE;
    m_nTime = static_cast<int>(std::time(nullptr));
    return nWritten;
}

int CPmtSubFile::Seek(int nOffset, int nOrigin)
{
    long long nNew = m_nPosition;
    switch (nOrigin) {
    case 0:
        nNew = nOffset;
        break;
    case 1:
        nNew = static_cast<long long>(m_nPosition) + nOffset;
        break;
    case 2:
        nNew = static_cast<long long>(m_nSize) + nOffset;
        break;
    default:
        break;
    }
    if (nNew > INT_MAX)
        nNew = INT_MAX;
    if (nNew < INT_MIN)
        nNew = INT_MIN;
    m_nPosition = static_cast<int>(nNew);
    return m_nPosition;
}

BOOL CPmtSubFile::SetLength(int nLength)
{
    if (!m_pStore || m_nSlot == -1 || nLength < 0)
        return FALSE;
    // The entry gives up the bytes before its chain does: the file, ended
    // between the two writes, never names more bytes than the chain holds.
    const LONGLONG S = m_pStore->GetSectorSize();
    if (m_nEntryIndex >= 0 && m_pStore->GetChainLength(m_nSlot) > (static_cast<LONGLONG>(nLength) + S - 1) / S) {
        BYTE kept[PMT_DIR_ENTRY_SIZE];
        std::memcpy(kept, m_entry, sizeof kept);
        if (ReadDirEntry(m_nEntryIndex) && EntrySlot() == m_nSlot && EntryState() == PMT_ENTRY_IN_USE &&
            EntrySize() > nLength) {
            PutLE32(m_entry + 272, static_cast<uint32_t>(nLength));
            if (!WriteDirEntry(m_nEntryIndex)) {
                std::memcpy(m_entry, kept, sizeof kept);
                return FALSE;
            }
        }
        std::memcpy(m_entry, kept, sizeof kept);
    }
    if (!m_pStore->TruncateChain(m_nSlot, nLength))
        return FALSE;
    if (nLength != m_nSize)
        m_bChanged = TRUE;
    m_nSize = nLength;
    m_bDirty = TRUE;
    return TRUE;
}

void CPmtSubFile::SetTime(int nTime)
{
    m_nTime = nTime;
}

// ---------------------------------------------------------------------------
// Reference counts

BOOL CPmtSubFile::ResetReferenceCounts()
{
    if (!m_pStore || m_pStore->GetDirectorySlot() < 0)
        return FALSE;
    int nCount = CountDirEntries();
    for (int i = 1; i < nCount; ++i) {
        if (!ReadDirEntry(i) || EntryState() != PMT_ENTRY_IN_USE)
            continue;
        PutLE32(m_entry + 264, 0);
        if (!WriteDirEntry(i))
            return FALSE;
    }
    return TRUE;
}

BOOL CPmtSubFile::AddReference(const char* pszName)
{
    int nIndex = FindEntry(pszName);
    if (nIndex < 0)
        return FALSE;
    PutLE32(m_entry + 264, static_cast<uint32_t>(EntryRefCount() + 1));
    return WriteDirEntry(nIndex);
}

int CPmtSubFile::DeleteUnreferenced()
{
    if (!m_pStore || m_pStore->GetDirectorySlot() < 0)
        return 0;
    int nDeleted = 0;
    int nCount = CountDirEntries();
    for (int i = 1; i < nCount; ++i) {
        if (!ReadDirEntry(i) || EntryState() != PMT_ENTRY_IN_USE || EntryRefCount() != 0)
            continue;
        const CString strName = EntryName();
        int nSlot = EntrySlot();
        PutLE32(m_entry + 268, static_cast<uint32_t>(-1));
        m_entry[8] = 0;
        PutLE32(m_entry + 280, PMT_ENTRY_DELETED);
        if (!WriteDirEntry(i))
            break;
        if (nSlot >= 0 && nSlot != m_pStore->GetDirectorySlot())
            m_pStore->FreeChain(nSlot);
        m_pStore->NoteSubFileChanged(strName.GetString(), CPmtStore::SubFileChange::Gone);
        ++nDeleted;
    }
    return nDeleted;
}
