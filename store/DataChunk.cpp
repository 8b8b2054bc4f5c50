/*
 * Holds a record as a header and one buffer in which its variables lie back to back. Each entry
 * gives its own size, so look-ups, edits, checks and dumps walk from offset 0 by adding sizes, and
 * an entry whose size does not fit ends the walk. Setters change a value in place or build an
 * entry for AddVariable, which grows the buffer when needed, so a pointer into it holds only until
 * the next change. LoadFromBlock takes a stored block in, GetHandle and the write methods give it
 * out, and a nested record is such a block kept as a value.
 */
#include "store/DataChunk.h"
#include "store/EntryDamage.h"
#include "store/RecordLimits.h"

#include "exchange/schema/ObjectTypeTable.h"
#include "exchange/schema/SchemaTables.h"
#include "exchange/schema/TextDumpFormat.h"
#include "platform/core/DWordArray.h"
#include "platform/core/File.h"
#include "platform/core/Modal.h"
#include "store/AppFile.h"
#include "store/Crc.h"
#include "store/LittleEndian.h"
#include "store/StoreServices.h"
#include "store/Trace.h"

#include <climits>
#include <cstring>
#include <set>
#include <new>
#include <vector>

namespace {

const BYTE kMagic[4] = {'C', 'H', 'K', 0};
const BYTE kEndMagic[4] = {'E', 'C', 'H', 0};
const BYTE kMarker[4] = {'-', '-', '-', '>'};

// A stored capacity this far beyond the used bytes is not allocated: it is
// either damage or slack left by deleted variables, and the buffer grows
// again on demand.
constexpr int kMaxCapacitySlack = 1 << 20;

void ErrorBox(const char* pszText)
{
    AfxMessageBox(pszText, MB_OK | MB_ICONSTOP);
}

// Gives null instead of throwing when memory runs out, and at least one byte for a size of 0. The
// caller frees it with delete[]. The zeros matter: bytes behind the last entry must read as an
// entry of size 0, which ends a walk.
BYTE* AllocZeroed(size_t n)
{
    BYTE* p = new (std::nothrow) BYTE[n ? n : 1];
    if (p)
        std::memset(p, 0, n ? n : 1);
    return p;
}

// Entry size of a byte string or nested record of n data bytes.
int BlockEntrySize(int n)
{
    // A multiple of 16 that is 33 to 48 bytes more than the data: 15 bytes give 63 & ~15 = 48, and
    // 16 bytes give 64. The rounding stays inside the entry, which is why its size and its data
    // length are stored separately.
    return (n + 48) & ~15;
}

// nSize counts the head itself, nDataLength only the value. The head is cleared first so that the
// byte after the three-letter tag is 0, as TagFitsType demands.
void FillEntryHead(BYTE* p, const char* tag, int nId, int nSize, int nType, int nDataLength)
{
    std::memset(p, 0, DC_VAR_HEADER_SIZE);
    std::memcpy(p, tag, 3);
    PutLE32(p + 4, 0);
    PutLE32(p + 8, static_cast<uint32_t>(nId));
    PutLE32(p + 12, static_cast<uint32_t>(nSize));
    PutLE32(p + 16, static_cast<uint32_t>(nType));
    PutLE32(p + 20, static_cast<uint32_t>(nDataLength));
    std::memcpy(p + 24, kMarker, 4);
}

} // namespace

// ---------------------------------------------------------------------------
// DC_VARIABLE

CString DC_VARIABLE::GetTag() const
{
    int n = 0;
    // The field holds four bytes and need not end with a zero, so the count stops there.
    while (n < 4 && head[n])
        ++n;
    return CString(reinterpret_cast<const char*>(head), n);
}

int DC_VARIABLE::Field(int offset) const
{
    return GetLE32(head + offset);
}

// ---------------------------------------------------------------------------
// Construction

CDataChunk::CDataChunk()
{
    Reset();
}

CDataChunk::CDataChunk(const CDataChunk& source)
{
    // Makes the buffer pointer null before the assignment, which begins by freeing whatever buffer
    // it finds.
    Reset();
    *this = source;
}

CDataChunk::~CDataChunk()
{
    if (m_pBuffer) {
        FreeBuffer();
        m_nTypeId = -1;
    }
}

void CDataChunk::Reset()
{
    std::memcpy(m_magic, kMagic, 4);
    std::memset(m_szName, ' ', sizeof m_szName);
    // Copies the terminator too. This name marks a record that was never named; GetHandle and both
    // write methods refuse it.
    std::memcpy(m_szName, "UNDEF", 6);
    m_dwReserved16 = 0;
    m_nHeaderSize = DC_HEADER_SIZE;
    m_nTypeId = -1;
    m_nUsed = 0;
    m_nCapacity = 0;
    // Drops the pointer without freeing it, so on a record that already holds a buffer FreeBuffer
    // must come first.
    m_pBuffer = nullptr;
    m_dwCRC = 0xFFFFFFFFu;
    m_bModified = 0;
    std::memset(m_reserved48, 0, sizeof m_reserved48);
    std::memcpy(m_endMagic, kEndMagic, 4);
    m_bCrcReported = 0;
    m_bVersionReported = 0;
}

void CDataChunk::FreeBuffer()
{
    delete[] m_pBuffer;
    m_pBuffer = nullptr;
    m_nUsed = 0;
    m_nCapacity = 0;
}

CString CDataChunk::GetName() const
{
    int n = 0;
    // A stored name may fill the whole field without a terminator, so the length is bounded by the
    // field.
    while (n < static_cast<int>(sizeof m_szName) && m_szName[n])
        ++n;
    return CString(m_szName, n);
}

void CDataChunk::SetName(const char* pszName)
{
    // Copied over the field like a C string: the bytes after the terminator
    // keep what they held, as in every stored record.
    if (!pszName)
        return;
    size_t n = std::strlen(pszName);
    if (n > sizeof m_szName - 1)
        n = sizeof m_szName - 1;
    std::memcpy(m_szName, pszName, n);
    m_szName[n] = 0;
}

// Writes the fields at the offsets where LoadFromBlock reads them; the two must change together.
// The capacity is stored as well, although only the used bytes follow the header in a stored
// record.
void CDataChunk::GetHeaderBytes(BYTE header[DC_HEADER_SIZE]) const
{
    std::memset(header, 0, DC_HEADER_SIZE);
    std::memcpy(header, m_magic, 4);
    std::memcpy(header + 4, m_szName, 12);
    PutLE32(header + 16, m_dwReserved16);
    PutLE32(header + 20, static_cast<uint32_t>(m_nHeaderSize));
    PutLE32(header + 24, static_cast<uint32_t>(m_nTypeId));
    PutLE32(header + 28, static_cast<uint32_t>(m_nUsed));
    PutLE32(header + 32, static_cast<uint32_t>(m_nCapacity));
    PutLE32(header + 36, 0); // a memory address when the record was in memory
    PutLE32(header + 40, m_dwCRC);
    PutLE32(header + 44, static_cast<uint32_t>(m_bModified));
    std::memcpy(header + 48, m_reserved48, 12);
    std::memcpy(header + 60, m_endMagic, 4);
}

// ---------------------------------------------------------------------------
// Buffer

BOOL CDataChunk::ExpandBuffer(int nRequest)
{
    // The request is added to the capacity, not to the used length, and growth is at least 512
    // bytes: a capacity of 1000 with a request of 40 becomes 1512. The sum is taken in 64 bits,
    // and one above INT_MAX is treated like memory that ran out, leaving the old buffer as it was.
    int nGrow = nRequest > 512 ? nRequest : 512;
    long long nNew = static_cast<long long>(m_nCapacity) + nGrow;
    BYTE* pNew = nullptr;
    if (nNew <= INT_MAX)
        pNew = AllocZeroed(static_cast<size_t>(nNew));
    if (!pNew) {
        ErrorBox("CDataChunk::ExpandBuffer Failed.");
        return FALSE;
    }
    StoreTraceChunk("-[ CDataChunk::ExpandBuffer");
    StoreTraceChunk("Expanding to %u bytes from %u.", static_cast<unsigned>(nNew), static_cast<unsigned>(m_nCapacity));
    StoreTraceChunk("]- CDataChunk::ExpandBuffer");
    if (m_pBuffer && m_nUsed > 0)
        std::memcpy(pNew, m_pBuffer, static_cast<size_t>(m_nUsed));
    // Every DC_VARIABLE pointer obtained before this point is now dangling.
    delete[] m_pBuffer;
    m_pBuffer = pNew;
    m_nCapacity = static_cast<int>(nNew);
    return TRUE;
}

// Promises only that a whole entry head lies inside the used bytes. The size and data length in
// that head are still unchecked, so callers pass the result to EntryFits before stepping on or
// reading the value.
DC_VARIABLE* CDataChunk::EntryAt(int nOffset) const
{
    if (!m_pBuffer || nOffset < 0 || nOffset > m_nUsed - DC_VAR_HEADER_SIZE)
        return nullptr;
    return reinterpret_cast<DC_VARIABLE*>(m_pBuffer + nOffset);
}

// Sizes of an entry are trusted only when they keep it inside the used
// bytes; anything else ends a walk like an entry size of 0.
static bool EntryFits(const DC_VARIABLE* pVar, int nOffset, int nUsed)
{
    int nSize = pVar->GetSize();
    // Compared with the bytes left instead of adding the size to the offset, since a huge stored
    // size could overflow that sum.
    if (nSize < DC_VAR_HEADER_SIZE || nSize > nUsed - nOffset)
        return false;
    int nData = pVar->GetDataLength();
    if (nData < 0 || nData > nSize - DC_VAR_HEADER_SIZE)
        return false;
    // Decode reads 4 or 8 bytes whatever data length the entry gives, so these two types need that
    // much room behind the head.
    if (pVar->GetType() == DC_DATA_INT && nSize < DC_VAR_HEADER_SIZE + 4)
        return false;
    if (pVar->GetType() == DC_DATA_DOUBLE && nSize < DC_VAR_HEADER_SIZE + 8)
        return false;
    return true;
}

BOOL CDataChunk::ReportBadVersion()
{
    // Every look-up stops at the same damaged entry: its owner is told once.
    if (m_bVersionReported)
        return FALSE;
    // Set before the box opens, so that a look-up made while it is shown does not open another.
    m_bVersionReported = 1;
    ErrorBox(DescribeEntryDamage(*this));
    ShowHexDump();
    return FALSE;
}

namespace {

// What the tag of an entry head says of its type.
bool TagFitsType(const BYTE* p, int nType)
{
    if (p[3] != 0)
        return false;
    if (std::memcmp(p, "INT", 3) == 0)
        return nType == DC_DATA_INT;
    if (std::memcmp(p, "DBL", 3) == 0)
        return nType == DC_DATA_DOUBLE;
    // Byte strings and nested records share one tag; only the type tells them apart.
    if (std::memcmp(p, "STR", 3) == 0)
        return nType == DC_DATA_PCH || nType == DC_DATA_SUBCHUNK;
    return false;
}

// The size an entry head gives by its tag, type and data length, as this
// program writes entries; 0 when the head does not hold together.
int SizeByHead(const DC_VARIABLE* pVar)
{
    // Leaves the entry's size field aside, since that is the field in doubt, and works the size
    // out from the rest of the head. An STR entry with 20 data bytes gives (20 + 48) & ~15 = 64.
    const BYTE* p = pVar->head;
    const int nType = pVar->GetType();
    const int nData = pVar->GetDataLength();
    if (!TagFitsType(p, nType) || std::memcmp(p + 24, kMarker, 4) != 0)
        return 0;
    if (nType == DC_DATA_INT)
        return nData == 4 ? DC_VAR_HEADER_SIZE + 4 : 0;
    if (nType == DC_DATA_DOUBLE)
        return nData == 8 ? DC_VAR_HEADER_SIZE + 8 : 0;
    // Keeps the rounding in BlockEntrySize from overflowing; SetBlock has the same limit.
    if (nData < 0 || nData > INT_MAX - 64)
        return 0;
    return BlockEntrySize(nData);
}

bool AllZero(const BYTE* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i])
            return false;
    return true;
}

} // namespace

// Nested records deeper than this are not looked into for damage (a damaged
// file could otherwise nest them until the stack runs out).
constexpr int kMaxMendDepth = 32;
// Counts levels across separate CDataChunk objects, as each nested record is loaded into its own.
// It is kept per thread, so that work on one thread does not use up the depth of another.
thread_local int t_nMendDepth = 0;

// Takes the level back on each way out of the scope, early returns and exceptions included.
struct MendDepthGuard {
    MendDepthGuard() { ++t_nMendDepth; }
    ~MendDepthGuard() { --t_nMendDepth; }
};

// A whole entry starts at the offset: its head holds together and it fits.
static bool WholeEntryAt(const BYTE* pBuffer, int nOffset, int nUsed)
{
    // Stricter than EntryFits: the version, tag and marker must hold too. It is used to find where
    // entries begin again among unreadable bytes, where a size that happens to fit would prove
    // little.
    if (nOffset < 0 || nOffset > nUsed - DC_VAR_HEADER_SIZE)
        return false;
    const auto* pVar = reinterpret_cast<const DC_VARIABLE*>(pBuffer + nOffset);
    return pVar->GetVersion() == 0 && pVar->GetSize() > 0 && EntryFits(pVar, nOffset, nUsed) &&
           TagFitsType(pVar->head, pVar->GetType()) && std::memcmp(pVar->head + 24, kMarker, 4) == 0;
}

// Where a walk from the offset meets no damage: the zero bytes after the
// last entry end it as the used length does.
static bool WalkEndsAt(const BYTE* pBuffer, int nOffset, int nUsed)
{
    return nOffset >= nUsed || AllZero(pBuffer + nOffset, nUsed - nOffset);
}

// Mends the record in place, first its own entries and then its nested records. An entry of
// another version is cut out, a wrong size is replaced when the head tells the right one, and
// bytes that cannot be told apart are cut out up to the next whole entry. The result counts the
// mended places, and *pnUnread receives a tally of what could not be read, mostly in bytes.
int CDataChunk::DropDamagedEntries(BOOL bReport, int* pnUnread)
{
    int nMended = 0;
    int nUnread = 0;
    int nOffset = 0;
    // Closes the gap and clears the freed tail. With 200 bytes used, taking out 48 at offset 80
    // moves the last 72 bytes down and leaves 152 used. The next entry then lies at the same
    // offset, so the loop goes on without advancing.
    auto takeOut = [&](int nFrom, int nBytes) {
        std::memmove(m_pBuffer + nFrom, m_pBuffer + nFrom + nBytes, static_cast<size_t>(m_nUsed - nFrom - nBytes));
        m_nUsed -= nBytes;
        std::memset(m_pBuffer + m_nUsed, 0, static_cast<size_t>(m_nCapacity - m_nUsed));
        m_bModified = 1;
    };
    while (m_pBuffer && nOffset < m_nUsed) {
        if (WalkEndsAt(m_pBuffer, nOffset, m_nUsed))
            break;
        DC_VARIABLE* pVar = EntryAt(nOffset);
        const bool bFits = pVar && pVar->GetSize() > 0 && EntryFits(pVar, nOffset, m_nUsed);
        if (bFits && pVar->GetVersion() == 0) {
            nOffset += pVar->GetSize();
            continue;
        }
        // Reported before the first change, so that the message and the hex dump still show the
        // damage.
        if (bReport && nMended == 0)
            ReportBadVersion();
        ++nMended;
        if (bFits) {
            // Another version: the entry goes, and its value with it.
            takeOut(nOffset, pVar->GetSize());
            continue;
        }
        // A size that cannot be walked. The head may still tell the size.
        const int nBySize = pVar ? SizeByHead(pVar) : 0;
        // The worked-out size is believed only if what follows confirms it: either the end of the
        // entries or another whole entry.
        if (nBySize > 0 && nBySize <= m_nUsed - nOffset &&
            (WalkEndsAt(m_pBuffer, nOffset + nBySize, m_nUsed) || WholeEntryAt(m_pBuffer, nOffset + nBySize, m_nUsed))) {
            if (pVar->GetVersion() != 0) {
                takeOut(nOffset, nBySize);
                continue;
            }
            // Only the size field is rewritten; the value behind it was whole and stays.
            PutLE32(pVar->head + 12, static_cast<uint32_t>(nBySize));
            m_bModified = 1;
            nOffset += nBySize;
            continue;
        }
        // Nothing tells where it ends: up to the next whole entry (entries
        // lie on four-byte steps), the bytes cannot be read.
        int nNext = nOffset + 4;
        // With damage at offset 100 and the next whole entry at 148, 48 bytes are given up. If no
        // entry follows, the search ends at or just past the used length, and the clamp below
        // brings it back.
        while (nNext < m_nUsed && !WholeEntryAt(m_pBuffer, nNext, m_nUsed))
            nNext += 4;
        if (nNext > m_nUsed)
            nNext = m_nUsed;
        nUnread += nNext - nOffset;
        takeOut(nOffset, nNext - nOffset);
    }
    // The nested records are mended the same way and stored again (a nested
    // record of another length moves to the end, as a changed one does). One
    // whose header does not hold cannot be read at all.
    if (m_pBuffer && t_nMendDepth < kMaxMendDepth) {
        const MendDepthGuard depth;
        std::vector<int> nested;
        for (int nAt = 0; nAt < m_nUsed;) {
            const DC_VARIABLE* pVar = EntryAt(nAt);
            if (!pVar || pVar->GetSize() <= 0 || !EntryFits(pVar, nAt, m_nUsed))
                break;
            if (pVar->GetType() == DC_DATA_SUBCHUNK)
                nested.push_back(nAt);
            nAt += pVar->GetSize();
        }
        // From the last one, so that the offsets before it hold.
        std::vector<int> mendedIds;
        // The mended copies are stored only after the loop. SetDataChunk can delete an entry and
        // append it at the end, which would make the offsets in nested and the pointer pVar wrong
        // while they are still in use.
        std::vector<CDataChunk> mendedRecords;
        for (auto it = nested.rbegin(); it != nested.rend(); ++it) {
            const DC_VARIABLE* pVar = EntryAt(*it);
            CDataChunk inner;
            // Loaded with damaged entries allowed, since a strict load would refuse the very
            // record that is to be mended. What fails here has a broken header or a used length
            // that runs past its data.
            if (!inner.LoadFromBlock(pVar->GetData(), pVar->GetDataLength(), nullptr, nullptr, TRUE)) {
                nUnread += pVar->GetDataLength();
                ++nMended;
                continue;
            }
            if (!inner.HasDamagedEntries())
                continue;
            // An unnamed record is never stored again (see GetHandle).
            if (inner.GetName() == "UNDEF") {
                nUnread += pVar->GetDataLength();
                ++nMended;
                continue;
            }
            int nInnerUnread = 0;
            // Without a report of its own: the caller's report is for the outer record only.
            nMended += inner.DropDamagedEntries(FALSE, &nInnerUnread);
            nUnread += nInnerUnread;
            mendedIds.push_back(pVar->GetId());
            mendedRecords.push_back(inner);
        }
        const BOOL bModified = m_bModified;
        for (size_t i = 0; i < mendedIds.size(); ++i)
            if (!SetDataChunk(mendedIds[i], &mendedRecords[i]))
                nUnread += 1; // kept as it was: still damaged
        // Any mended nested record marks this one as changed, whatever the calls above did to the
        // flag.
        m_bModified = bModified || !mendedIds.empty();
    }
    if (pnUnread)
        *pnUnread = nUnread;
    return nMended;
}

// Applies the tests of DropDamagedEntries without changing anything, nested records included. An
// entry size of 0 with other bytes behind it counts as damage here, although a look-up just stops
// there. Records nested beyond the depth limit are not opened and pass as undamaged.
BOOL CDataChunk::HasDamagedEntries() const
{
    int nOffset = 0;
    while (m_pBuffer && nOffset < m_nUsed) {
        if (WalkEndsAt(m_pBuffer, nOffset, m_nUsed))
            return FALSE;
        const DC_VARIABLE* pVar = EntryAt(nOffset);
        if (!pVar || pVar->GetVersion() != 0 || pVar->GetSize() <= 0 || !EntryFits(pVar, nOffset, m_nUsed))
            return TRUE;
        if (pVar->GetType() == DC_DATA_SUBCHUNK && t_nMendDepth < kMaxMendDepth) {
            const MendDepthGuard depth;
            CDataChunk inner;
            if (!inner.LoadFromBlock(pVar->GetData(), pVar->GetDataLength(), nullptr, nullptr, TRUE) ||
                inner.HasDamagedEntries())
                return TRUE;
        }
        nOffset += pVar->GetSize();
    }
    return FALSE;
}

// Looks for entries that can be read but are unusual, and describes the first one found; the text
// is empty if there is none. The walk stops at the first damaged entry, which is left to
// DescribeEntryDamage.
CString DescribeOddEntries(const CDataChunk& record)
{
    const BYTE* pBuffer = record.GetBuffer();
    const int nUsed = record.GetUsedLength();
    std::set<int> ids;
    CString strText;
    for (int nOffset = 0; pBuffer && !WalkEndsAt(pBuffer, nOffset, nUsed);) {
        if (nOffset > nUsed - DC_VAR_HEADER_SIZE)
            break;
        const auto* pVar = reinterpret_cast<const DC_VARIABLE*>(pBuffer + nOffset);
        if (pVar->GetVersion() != 0 || pVar->GetSize() <= 0 || !EntryFits(pVar, nOffset, nUsed))
            break;
        if (!TagFitsType(pVar->head, pVar->GetType())) {
            strText.Format("The entry %d of the record %s is marked %s but holds a value of type %d; it is kept as "
                           "it is.",
                           pVar->GetId(), record.GetName().GetString(), pVar->GetTag().GetString(), pVar->GetType());
            return strText;
        }
        // The insert reports false in second when the id was already in the set.
        if (!ids.insert(pVar->GetId()).second) {
            strText.Format("The record %s holds the entry %d twice; the first is read, and both are kept as they are.",
                           record.GetName().GetString(), pVar->GetId());
            return strText;
        }
        nOffset += pVar->GetSize();
    }
    return strText;
}

// Describes the first damage on the walk, testing in an order that lets each message rely on the
// tests before it. A record without damage also gets the text on the last line, so call this only
// where damage has already been met.
CString DescribeEntryDamage(const CDataChunk& record)
{
    const BYTE* pBuffer = record.GetBuffer();
    const int nUsed = record.GetUsedLength();
    int nOffset = 0;
    while (pBuffer && nOffset < nUsed) {
        if (WalkEndsAt(pBuffer, nOffset, nUsed))
            break;
        const DC_VARIABLE* pVar =
            nOffset + DC_VAR_HEADER_SIZE <= nUsed ? reinterpret_cast<const DC_VARIABLE*>(pBuffer + nOffset) : nullptr;
        CString strText;
        if (!pVar) {
            strText.Format("Invalid Variable Size: the record %s ends %d bytes into the head of an entry.",
                           record.GetName().GetString(), nUsed - nOffset);
            return strText;
        }
        if (pVar->GetVersion() != 0)
            return "Invalid Variable Version";
        const int nSize = pVar->GetSize();
        if (nSize < DC_VAR_HEADER_SIZE || nSize > nUsed - nOffset) {
            strText.Format("Invalid Variable Size: the entry %d of the record %s gives its size as %d bytes, where %d "
                           "are left.",
                           pVar->GetId(), record.GetName().GetString(), nSize, nUsed - nOffset);
            return strText;
        }
        // The entry's own size has passed above, so what fails here is the room for its value.
        if (!EntryFits(pVar, nOffset, nUsed)) {
            strText.Format("Invalid Variable Size: the entry %d of the record %s gives a value of %d bytes in its %d.",
                           pVar->GetId(), record.GetName().GetString(), pVar->GetDataLength(), nSize);
            return strText;
        }
        if (pVar->GetType() == DC_DATA_SUBCHUNK && t_nMendDepth < kMaxMendDepth) {
            const MendDepthGuard depth;
            CDataChunk inner;
            if (!inner.LoadFromBlock(pVar->GetData(), pVar->GetDataLength(), nullptr, nullptr, TRUE)) {
                strText.Format("Invalid Variable Size: the record in the entry %d of the record %s cannot be read.",
                               pVar->GetId(), record.GetName().GetString());
                return strText;
            }
            // The text then names the nested record, where the damage lies, and not the one around
            // it.
            if (inner.HasDamagedEntries())
                return DescribeEntryDamage(inner);
        }
        nOffset += nSize;
    }
    return "Invalid Variable Version";
}

// Copies as many bytes as the entry's size field says, so pVar must have that many behind it. It
// must not point into this record's own buffer, which ExpandBuffer may free before the copy. A
// duplicate id is not looked for; the setters call FindVariable first.
BOOL CDataChunk::AddVariable(const DC_VARIABLE* pVar)
{
    if (!pVar)
        return FALSE;
    int nSize = pVar->GetSize();
    if (nSize < DC_VAR_HEADER_SIZE)
        return FALSE;
    m_bModified = 1;
    if (static_cast<long long>(m_nUsed) + nSize > m_nCapacity) {
        if (!ExpandBuffer(nSize)) {
            ErrorBox("Can't Add Data Variable.\nOut of Memory");
            return FALSE;
        }
        if (static_cast<long long>(m_nUsed) + nSize > m_nCapacity)
            return FALSE;
    }
    // Every walk ends at an entry of size 0 (or one that does not fit): an
    // entry appended after it could never be found again, and each change
    // would append another. It goes in front of that end instead; the bytes
    // from there on stay as they were, behind it.
    const int nReach = ReachableLength();
    // With 300 bytes used, a walk that stops at 200 and a new entry of 48, the last 100 bytes move
    // to offset 248, the entry goes in at 200 and 348 bytes are used.
    if (nReach < m_nUsed)
        std::memmove(m_pBuffer + nReach + nSize, m_pBuffer + nReach, static_cast<size_t>(m_nUsed - nReach));
    std::memcpy(m_pBuffer + nReach, pVar, static_cast<size_t>(nSize));
    m_nUsed += nSize;
    return TRUE;
}

// Gives the offset at which FindVariable would stop, or the used length when it would pass over
// everything. The two need the same stop conditions; otherwise AddVariable could put an entry
// where no look-up comes.
int CDataChunk::ReachableLength()
{
    int nOffset = 0;
    while (m_pBuffer && nOffset < m_nUsed) {
        DC_VARIABLE* pVar = EntryAt(nOffset);
        if (!pVar || pVar->GetVersion() != 0 || pVar->GetSize() == 0 || !EntryFits(pVar, nOffset, m_nUsed))
            return nOffset;
        nOffset += pVar->GetSize();
    }
    return m_nUsed;
}

// The first entry with the id wins. The pointer leads into the buffer and holds only until an
// entry is added or deleted. Null can also mean that the walk met damage before it reached the id.
DC_VARIABLE* CDataChunk::FindVariable(int nId)
{
    if (!m_pBuffer)
        return nullptr;
    int nOffset = 0;
    while (nOffset < m_nUsed) {
        DC_VARIABLE* pVar = EntryAt(nOffset);
        if (!pVar)
            return nullptr;
        if (pVar->GetVersion() != 0) {
            ReportBadVersion();
            return nullptr;
        }
        if (pVar->GetSize() == 0 || !EntryFits(pVar, nOffset, m_nUsed))
            return nullptr;
        if (pVar->GetId() == nId)
            return pVar;
        nOffset += pVar->GetSize();
    }
    return nullptr;
}

// Does not look at the version, unlike FindVariable, so entries of another version are counted and
// returned here too.
DC_VARIABLE* CDataChunk::GetVariableAt(int n)
{
    if (!m_pBuffer || n < 0)
        return nullptr;
    int nOffset = 0;
    for (int i = 0; nOffset < m_nUsed; ++i) {
        DC_VARIABLE* pVar = EntryAt(nOffset);
        if (!pVar || pVar->GetSize() == 0 || !EntryFits(pVar, nOffset, m_nUsed))
            return nullptr;
        if (i == n)
            return pVar;
        nOffset += pVar->GetSize();
    }
    return nullptr;
}

// The caller owns the array. An entry of another version ends the list, and the ids before it are
// returned; a size of 0 or one that does not fit gives null instead, as does a record without a
// buffer.
CDWordArray* CDataChunk::GetVariableIds()
{
    if (!m_pBuffer)
        return nullptr;
    CDWordArray* pIds = new (std::nothrow) CDWordArray;
    if (!pIds)
        return nullptr;
    int nOffset = 0;
    while (nOffset < m_nUsed) {
        DC_VARIABLE* pVar = EntryAt(nOffset);
        if (pVar && pVar->GetVersion() != 0) {
            ReportBadVersion();
            return pIds;
        }
        if (!pVar || pVar->GetSize() == 0 || !EntryFits(pVar, nOffset, m_nUsed)) {
            delete pIds;
            return nullptr;
        }
        pIds->Add(static_cast<DWORD>(pVar->GetId()));
        nOffset += pVar->GetSize();
    }
    return pIds;
}

BOOL CDataChunk::DeleteVariable(int nId)
{
    DC_VARIABLE* pVar = FindVariable(nId);
    if (!pVar)
        return FALSE;
    m_bModified = 1;
    int nOffset = static_cast<int>(reinterpret_cast<BYTE*>(pVar) - m_pBuffer);
    int nSize = pVar->GetSize();
    // Moves everything up to the capacity and then clears what lies behind the new end, so that
    // old bytes cannot be taken for an entry later. Pointers to this entry and to those after it
    // no longer hold.
    std::memmove(m_pBuffer + nOffset, m_pBuffer + nOffset + nSize,
                 static_cast<size_t>(m_nCapacity - nOffset - nSize));
    m_nUsed -= nSize;
    std::memset(m_pBuffer + m_nUsed, 0, static_cast<size_t>(m_nCapacity - m_nUsed));
    return TRUE;
}

// ---------------------------------------------------------------------------
// Integers and doubles

BOOL CDataChunk::GetIntOrDefault(int nId, int nDefault, int& nOut)
{
    // The default goes in first and GetInt writes only when it succeeds, so nOut has a value
    // either way. The result still tells whether it was stored.
    nOut = nDefault;
    return GetInt(nId, nOut);
}

namespace {

// The values of a fixed size, as their entries hold them: an integer in 4
// bytes, a double in 8.
static_assert(sizeof(int) == 4 && sizeof(double) == 8);
void Decode(const BYTE* p, int& n) { n = GetLE32(p); }
void Decode(const BYTE* p, double& d) { d = GetLEDouble(p); }
void Encode(BYTE* p, int n) { PutLE32(p, static_cast<uint32_t>(n)); }
void Encode(BYTE* p, double d) { PutLEDouble(p, d); }

} // namespace

template <class T>
BOOL CDataChunk::GetFixed(int nId, int nType, T& out)
{
    DC_VARIABLE* pVar = FindVariable(nId);
    // A variable of another type is treated as missing, and out keeps what it held.
    if (!pVar || pVar->GetType() != nType)
        return FALSE;
    Decode(pVar->GetData(), out);
    return TRUE;
}

template <class T>
BOOL CDataChunk::SetFixed(int nId, int nType, const char* pszTag, T value)
{
    DC_VARIABLE* pVar = FindVariable(nId);
    if (pVar) {
        // An id keeps the type it was first stored with. To change it, the variable has to be
        // deleted first.
        if (pVar->GetType() != nType)
            return FALSE;
        // Compared as values: a double equal to the stored one is no change.
        T old;
        Decode(pVar->GetData(), old);
        // By this test -0.0 over a stored 0.0 writes nothing, while a NaN, which differs even from
        // itself, is written and marks the record changed each time.
        if (old != value) {
            Encode(pVar->GetData(), value);
            m_bModified = 1;
        }
        return TRUE;
    }
    m_bModified = 1;
    // The size is known at compile time, so the entry is built on the stack; AddVariable copies it
    // into the buffer.
    constexpr int nSize = DC_VAR_HEADER_SIZE + static_cast<int>(sizeof(T));
    BYTE entry[nSize];
    FillEntryHead(entry, pszTag, nId, nSize, nType, static_cast<int>(sizeof(T)));
    Encode(entry + DC_VAR_HEADER_SIZE, value);
    return AddVariable(reinterpret_cast<const DC_VARIABLE*>(entry));
}

BOOL CDataChunk::GetInt(int nId, int& nOut)
{
    return GetFixed(nId, DC_DATA_INT, nOut);
}

BOOL CDataChunk::SetInt(int nId, int nValue)
{
    return SetFixed(nId, DC_DATA_INT, "INT", nValue);
}

BOOL CDataChunk::GetDouble(int nId, double& dOut)
{
    return GetFixed(nId, DC_DATA_DOUBLE, dOut);
}

BOOL CDataChunk::SetDouble(int nId, double dValue)
{
    return SetFixed(nId, DC_DATA_DOUBLE, "DBL", dValue);
}

// ---------------------------------------------------------------------------
// Byte strings and nested records

BOOL CDataChunk::SetBlock(int nId, int nType, int nLength, const void* pBytes)
{
    // Null bytes are refused even for a length of 0. pBytes should not point into this record's
    // own buffer: when the length changes, DeleteVariable shifts that buffer before the bytes are
    // copied.
    if (!pBytes || nLength < 0 || nLength > INT_MAX - 64)
        return FALSE;
    DC_VARIABLE* pVar = FindVariable(nId);
    if (pVar) {
        StoreTraceChunk("Found Variable");
        if (pVar->GetType() != nType) {
            StoreTraceChunk("Wasn't type DC_DATA_PCH.");
            return FALSE;
        }
        StoreTraceChunk("Found Var: DataVar: %s, ID: %i, Type: %i, Size: %i", pVar->GetTag().GetString(), pVar->GetId(),
                   pVar->GetType(), pVar->GetSize());
        // The same length is overwritten in place and the entry keeps its position. Going from 5
        // bytes to 6 moves it to the end, although both lengths take an entry of 48 bytes.
        if (pVar->GetDataLength() == nLength) {
            if (nLength > 0 && std::memcmp(pVar->GetData(), pBytes, static_cast<size_t>(nLength)) != 0) {
                StoreTraceChunk("Copying over old data");
                std::memcpy(pVar->GetData(), pBytes, static_cast<size_t>(nLength));
                m_bModified = 1;
            }
            return TRUE;
        }
        // Another length: the value moves to the end of the buffer.
        DeleteVariable(nId);
    }
    m_bModified = 1;
    int nSize = BlockEntrySize(nLength);
    BYTE* pEntry = AllocZeroed(static_cast<size_t>(nSize));
    if (!pEntry)
        return FALSE;
    FillEntryHead(pEntry, "STR", nId, nSize, nType, nLength);
    if (nLength > 0)
        std::memcpy(pEntry + DC_VAR_HEADER_SIZE, pBytes, static_cast<size_t>(nLength));
    BOOL bResult = AddVariable(reinterpret_cast<const DC_VARIABLE*>(pEntry));
    delete[] pEntry;
    return bResult;
}

BOOL CDataChunk::SetCharArray(int nId, int nLength, const void* pBytes)
{
    StoreTraceChunk("-[ CDataChunk::SetCharArray");
    BOOL bResult = SetBlock(nId, DC_DATA_PCH, nLength, pBytes);
    StoreTraceChunk("]- CDataChunk::SetCharArray");
    return bResult;
}

BOOL CDataChunk::GetCharArray(int nId, int* pnLength, const void** ppBytes)
{
    // Both results are cleared before the look-up, so a failed call leaves no old pointer behind.
    // On success the pointer leads into the buffer, not to a copy, and the bytes need not end with
    // a zero.
    if (pnLength)
        *pnLength = 0;
    if (!ppBytes)
        return FALSE;
    *ppBytes = nullptr;
    DC_VARIABLE* pVar = FindVariable(nId);
    if (!pVar || pVar->GetType() != DC_DATA_PCH)
        return FALSE;
    *ppBytes = pVar->GetData();
    if (pnLength)
        *pnLength = pVar->GetDataLength();
    return TRUE;
}

BOOL CDataChunk::SetPsz(int nId, const char* pszText)
{
    if (!pszText)
        return FALSE;
    size_t n = std::strlen(pszText);
    if (n > static_cast<size_t>(DC_MAX_STRING_LENGTH))
        return FALSE;
    // The terminator is stored as part of the value: "abc" has a data length of 4. The limit above
    // counts the text without it.
    return SetCharArray(nId, static_cast<int>(n) + 1, pszText);
}

BOOL CDataChunk::SetString(int nId, const CString& strText)
{
    return SetPsz(nId, strText.GetString());
}

// Text of a stored byte string up to its first zero byte, never past its
// data (a stored string need not carry its terminator).
static CString TextOf(const DC_VARIABLE* pVar)
{
    const char* p = reinterpret_cast<const char*>(pVar->GetData());
    int n = pVar->GetDataLength();
    const void* z = std::memchr(p, 0, static_cast<size_t>(n));
    if (z)
        n = static_cast<int>(static_cast<const char*>(z) - p);
    return CString(p, n);
}

// A missing variable and a stored empty text both give an empty string; LookupString tells them
// apart.
CString CDataChunk::GetString(int nId)
{
    DC_VARIABLE* pVar = FindVariable(nId);
    if (!pVar || pVar->GetType() != DC_DATA_PCH)
        return CString();
    return TextOf(pVar);
}

BOOL CDataChunk::LookupString(int nId, CString& strOut)
{
    DC_VARIABLE* pVar = FindVariable(nId);
    if (!pVar || pVar->GetType() != DC_DATA_PCH)
        return FALSE;
    strOut = TextOf(pVar);
    return TRUE;
}

// Returns a separate copy that the caller must delete. Changes to it reach this record only
// through SetDataChunk.
CDataChunk* CDataChunk::GetSubChunk(int nId)
{
    DC_VARIABLE* pVar = FindVariable(nId);
    if (!pVar || pVar->GetType() != DC_DATA_SUBCHUNK)
        return nullptr;
    CDataChunk* pNested = new (std::nothrow) CDataChunk;
    if (!pNested)
        return nullptr;
    if (!pNested->LoadFromBlock(pVar->GetData(), pVar->GetDataLength())) {
        delete pNested;
        return nullptr;
    }
    // The CRC is computed anew from the loaded bytes, whatever value the nested header carried.
    pNested->UpdateCRC(TRUE);
    return pNested;
}

BOOL CDataChunk::SetDataChunk(int nId, const CDataChunk* pNested)
{
    if (!pNested)
        return FALSE;
    StoreTraceChunk("-[ CDataChunk::SetDataChunk");
    int nSize = 0;
    // The nested record is flattened into a block of its own, which SetBlock copies and which is
    // freed here. A record still named UNDEF gives no block, so it cannot be nested.
    BYTE* pBlock = const_cast<CDataChunk*>(pNested)->GetHandle(&nSize);
    if (!pBlock) {
        StoreTraceChunk("]- CDataChunk::SetDataChunk");
        return FALSE;
    }
    BOOL bResult = SetBlock(nId, DC_DATA_SUBCHUNK, nSize, pBlock);
    delete[] pBlock;
    StoreTraceChunk("]- CDataChunk::SetDataChunk");
    return bResult;
}

// ---------------------------------------------------------------------------
// Copying and stored form

CDataChunk& CDataChunk::operator=(const CDataChunk& source)
{
    if (this == &source)
        return *this;
    FreeBuffer();
    std::memcpy(m_magic, source.m_magic, 4);
    std::memcpy(m_szName, source.m_szName, sizeof m_szName);
    m_dwReserved16 = source.m_dwReserved16;
    m_nHeaderSize = source.m_nHeaderSize;
    m_nTypeId = source.m_nTypeId;
    m_dwCRC = source.m_dwCRC;
    m_bModified = source.m_bModified;
    m_bVersionReported = source.m_bVersionReported;
    std::memcpy(m_reserved48, source.m_reserved48, sizeof m_reserved48);
    std::memcpy(m_endMagic, source.m_endMagic, 4);
    // The whole capacity is copied, the zeros behind the used bytes included. The two lengths are
    // set only once the memory is there, so a failed copy leaves a record with a header but no
    // variables.
    if (source.m_pBuffer && source.m_nCapacity > 0) {
        m_pBuffer = AllocZeroed(static_cast<size_t>(source.m_nCapacity));
        if (!m_pBuffer) {
            ErrorBox("CDataChunk::operator= Failed");
            return *this;
        }
        std::memcpy(m_pBuffer, source.m_pBuffer, static_cast<size_t>(source.m_nCapacity));
        m_nCapacity = source.m_nCapacity;
        m_nUsed = source.m_nUsed;
    }
    return *this;
}

static bool IsUndefName(const char* pszName)
{
    // Six characters take in the terminator, so a name such as UNDEFINED does not match.
    return std::strncmp(pszName, "UNDEF", 6) == 0;
}

BYTE* CDataChunk::GetHandle(int* pnSize)
{
    if (IsUndefName(m_szName)) {
        ErrorBox("About to write out UNDEF chunk via GetHandle()!");
        return nullptr;
    }
    int nTotal = GetTotalSize();
    // The block belongs to the caller, who frees it with delete[].
    BYTE* pBlock = new (std::nothrow) BYTE[static_cast<size_t>(nTotal)];
    if (!pBlock)
        return nullptr;
    // The header takes m_dwCRC as it stands; unlike the write methods, this one does not compute
    // it first.
    GetHeaderBytes(pBlock);
    if (m_nUsed > 0)
        std::memcpy(pBlock + DC_HEADER_SIZE, m_pBuffer, static_cast<size_t>(m_nUsed));
    if (pnSize)
        *pnSize = nTotal;
    return pBlock;
}

void CDataChunk::UpdateCRC(BOOL bEnabled)
{
    // The sum covers the used variable bytes only, neither the header nor the spare capacity.
    // Without a buffer the CRC keeps its value.
    if (bEnabled && m_pBuffer)
        m_dwCRC = ComputeCrc32(m_pBuffer, static_cast<unsigned>(m_nUsed), 0xFFFFFFFFu);
}

BOOL CDataChunk::CheckCRC(BOOL bReport, BOOL bEnabled)
{
    // A check that is switched off, or a record without a buffer, passes.
    if (!bEnabled || !m_pBuffer)
        return TRUE;
    DWORD c = ComputeCrc32(m_pBuffer, static_cast<unsigned>(m_nUsed), 0xFFFFFFFFu);
    BOOL bEqual = c == m_dwCRC;
    if (!bEqual) {
        StoreTrace("Bad CRC");
        if (bReport) {
            if (!m_bCrcReported) {
                ErrorBox("Invalid Chunk CRC");
                // Takes the computed value over once the user has been told, so that later checks
                // of the unchanged record pass.
                m_dwCRC = c;
            }
            m_bCrcReported = 1;
        }
    }
    return bEqual;
}

// ---------------------------------------------------------------------------
// Reading a stored record

BOOL CDataChunk::CheckEntries(const BYTE* pBuffer, int nUsed, CString* pError)
{
    // Tests sizes only and does not look at versions. A record with an entry of another version
    // therefore loads, and the first look-up that reaches that entry reports it.
    int nOffset = 0;
    while (nOffset < nUsed) {
        if (nOffset > nUsed - DC_VAR_HEADER_SIZE) {
            if (pError)
                pError->Format("a variable at byte %d runs past the end of the record", nOffset);
            return FALSE;
        }
        const DC_VARIABLE* pVar = reinterpret_cast<const DC_VARIABLE*>(pBuffer + nOffset);
        if (pVar->GetSize() == 0)
            break; // ends every walk, as in a buffer with zeros after its last entry
        if (!EntryFits(pVar, nOffset, nUsed)) {
            if (pError)
                pError->Format("variable %d at byte %d has a size (%d, data %d) that does not fit the record",
                               pVar->GetId(), nOffset, pVar->GetSize(), pVar->GetDataLength());
            return FALSE;
        }
        nOffset += pVar->GetSize();
    }
    return TRUE;
}

BOOL CDataChunk::LoadFromBlock(const BYTE* pBlock, int nAvail, int* pnTotal, CString* pError,
                               BOOL bTakeDamagedEntries)
{
    CString strDummy;
    CString& strError = pError ? *pError : strDummy;
    if (!pBlock || nAvail < DC_HEADER_SIZE) {
        strError = "the record header is cut short";
        return FALSE;
    }
    if (std::memcmp(pBlock, kMagic, 3) != 0) {
        strError = "the record does not begin with CHK";
        return FALSE;
    }
    int nHeaderSize = GetLE32(pBlock + 20);
    int nUsed = GetLE32(pBlock + 28);
    int nCapacity = GetLE32(pBlock + 32);
    if (nHeaderSize != DC_HEADER_SIZE) {
        strError.Format("the record has a header size of %d", nHeaderSize);
        return FALSE;
    }
    if (nUsed < 0 || nCapacity < nUsed) {
        strError.Format("the record's used length %d does not fit its capacity %d", nUsed, nCapacity);
        return FALSE;
    }
    // Compared by subtraction, which cannot go below 0 after the test at the top, while header
    // size plus a huge used length could overflow.
    if (nUsed > nAvail - DC_HEADER_SIZE) {
        strError.Format("the record's used length %d runs past the end of its data", nUsed);
        return FALSE;
    }
    const BYTE* pData = pBlock + DC_HEADER_SIZE;
    if (!bTakeDamagedEntries && !CheckEntries(pData, nUsed, &strError))
        return FALSE;
    // With 1000 bytes used and a stored capacity of 2000000, the slack of 1999000 is over the
    // limit of 1048576, so only 1000 bytes are allocated.
    if (nCapacity - nUsed > kMaxCapacitySlack)
        nCapacity = nUsed;

    BYTE* pBuffer = nullptr;
    // A capacity of 0 leaves the buffer null; look-ups then find nothing, and the first
    // AddVariable allocates.
    if (nCapacity > 0) {
        pBuffer = AllocZeroed(static_cast<size_t>(nCapacity));
        if (!pBuffer) {
            strError = "out of memory";
            return FALSE;
        }
        if (nUsed > 0)
            std::memcpy(pBuffer, pData, static_cast<size_t>(nUsed));
    }
    // The tests and the allocation are all behind us, so a load that fails leaves the record with
    // its former content.
    FreeBuffer();
    std::memcpy(m_magic, pBlock, 4);
    std::memcpy(m_szName, pBlock + 4, 12);
    m_dwReserved16 = GetLEU32(pBlock + 16);
    m_nHeaderSize = nHeaderSize;
    m_nTypeId = GetLE32(pBlock + 24);
    m_nUsed = nUsed;
    m_nCapacity = nCapacity;
    m_pBuffer = pBuffer;
    m_dwCRC = GetLEU32(pBlock + 40);
    m_bModified = GetLE32(pBlock + 44);
    std::memcpy(m_reserved48, pBlock + 48, 12);
    std::memcpy(m_endMagic, pBlock + 60, 4);
    // Counts the used bytes and not the capacity, since only those are stored. WalkChunkFile steps
    // to the next record by this number.
    if (pnTotal)
        *pnTotal = DC_HEADER_SIZE + nUsed;
    return TRUE;
}

BOOL CDataChunk::WriteToAppFile(CAppFile& file)
{
    if (IsUndefName(m_szName)) {
        ErrorBox("About to write out UNDEF chunk!");
        return FALSE;
    }
    // Must come before GetHeaderBytes, because the header carries the CRC.
    UpdateCRC(TRUE);
    BYTE header[DC_HEADER_SIZE];
    GetHeaderBytes(header);
    // A write that does not complete throws, as a disk file's does.
    file.Write(header, DC_HEADER_SIZE);
    if (m_nUsed > 0)
        file.Write(m_pBuffer, static_cast<UINT>(m_nUsed));
    return TRUE;
}

BOOL CDataChunk::WriteToFile(CFile& file)
{
    if (IsUndefName(m_szName)) {
        ErrorBox("About to write out UNDEF chunk!");
        return FALSE;
    }
    CheckCRC(FALSE, FALSE);
    // The header built below carries this value, so the CRC has to be brought up to date first.
    UpdateCRC(TRUE);
    BYTE header[DC_HEADER_SIZE];
    GetHeaderBytes(header);
    file.Write(header, DC_HEADER_SIZE);
    if (m_nUsed > 0)
        file.Write(m_pBuffer, static_cast<UINT>(m_nUsed));
    CheckCRC(FALSE, FALSE);
    return TRUE;
}

// ---------------------------------------------------------------------------
// Text dump

namespace {

// Nested records deeper than this are not dumped (a damaged file could
// otherwise nest them until the stack runs out).
constexpr int kMaxDumpDepth = 32;
thread_local int t_nDumpDepth = 0;

void WriteLine(CFile& out, const CString& strLine)
{
    CString s = strLine + "\r\n";
    out.Write(s.GetString(), static_cast<UINT>(s.GetLength()));
}

} // namespace

// Writes the variables in stored order, and after them, if asked, the nested records inside the
// parent's braces. It returns FALSE without a buffer, beyond the depth limit or at a damaged
// entry; in the last case the lines before that entry have already been written, and the closing
// brace is missing.
BOOL CDataChunk::DumpText(CFile& out, BOOL bRecurse, BOOL bFrame, unsigned nIndent, unsigned nSubChunkId)
{
    if (!m_pBuffer)
        return FALSE;
    if (t_nDumpDepth >= kMaxDumpDepth)
        return FALSE;
    struct DepthGuard {
        DepthGuard() { ++t_nDumpDepth; }
        ~DepthGuard() { --t_nDumpDepth; }
    } depthGuard;

    const CObjectTypeTable types(schema::ObjectTypeEntries(), schema::ObjectTypeCount());
    CString strName = GetName();
    CVariableTable* pTable = types.FindVariableTable(strName);
    CString strHead = textform::HeaderIndent(nIndent);
    CString strVar = textform::VariableIndent(nIndent);
    // The nested records take this width as their own indent, which sets them one step deeper than
    // the variables here.
    unsigned nVarIndent = static_cast<unsigned>(strVar.GetLength());

    if (bFrame) {
        WriteLine(out, strHead + "OBJECT:" + strName);
        CString strBrace = strHead + "{";
        // An id of 0 stands for a record that is not nested; a nested one with id 12 opens with "{
        // SUBCHUNK_ID = 12;".
        if (nSubChunkId != 0) {
            CString strId;
            strId.Format("   SUBCHUNK_ID = %u;", nSubChunkId);
            strBrace += strId;
        }
        WriteLine(out, strBrace);
    }

    std::vector<int> nested;
    int nOffset = 0;
    while (nOffset < m_nUsed) {
        DC_VARIABLE* pVar = EntryAt(nOffset);
        if (pVar && pVar->GetVersion() != 0) {
            ErrorBox("Invalid Variable Version");
            return FALSE;
        }
        if (!pVar || pVar->GetSize() == 0 || !EntryFits(pVar, nOffset, m_nUsed))
            return FALSE;
        int nId = pVar->GetId();
        int nType = pVar->GetType();
        CString strLine;
        switch (nType) {
        case DC_DATA_INT:
            if (!textform::IsOmittedInteger(nId)) {
                strLine.Format("%s%s = %i;", strVar.GetString(), textform::VariableName(pTable, nId, TVT_INT).GetString(),
                               GetLE32(pVar->GetData()));
                WriteLine(out, strLine);
            }
            break;
        case DC_DATA_PCH: {
            // A text that a quoted string gives back as it is stored goes in
            // quotes; any other bytes (binary blocks among them) as a byte
            // array, under a name that reads them back as one.
            const BYTE* pBytes = pVar->GetData();
            int nLength = pVar->GetDataLength();
            // Declared outside the block below because pBytes may point into it until the line has
            // been formatted.
            CString strFile;
            if (textform::IsFileNameVariable(nId) && textform::IsQuotableText(pBytes, nLength)) {
                strFile = textform::FileNamePart(TextOf(pVar));
                pBytes = reinterpret_cast<const BYTE*>(strFile.GetString());
                // The terminator is counted in, as in a text stored by SetPsz.
                nLength = strFile.GetLength() + 1;
            }
            if (!textform::IsBinaryVariable(nId) && textform::IsQuotableText(pBytes, nLength)) {
                strLine.Format("%s%s = \"%s\";", strVar.GetString(),
                               textform::VariableName(pTable, nId, TVT_PCH).GetString(),
                               reinterpret_cast<const char*>(pBytes));
            } else {
                CString strHex = textform::BytesToHexText(pBytes, nLength);
                strLine.Format("%s%s = %s;", strVar.GetString(),
                               textform::VariableName(pTable, nId, TVT_BYTEARRAY).GetString(), strHex.GetString());
            }
            WriteLine(out, strLine);
            break;
        }
        case DC_DATA_SUBCHUNK:
            // Only the id is kept. The nested records are written after the plain variables, when
            // GetSubChunk looks each one up again.
            nested.push_back(nId);
            break;
        case DC_DATA_DOUBLE:
            strLine.Format("%s%s = %s;", strVar.GetString(), textform::VariableName(pTable, nId, TVT_DOUBLE).GetString(),
                           textform::DoubleText(GetLEDouble(pVar->GetData())).GetString());
            WriteLine(out, strLine);
            break;
        default:
            break;
        }
        nOffset += pVar->GetSize();
    }

    if (bRecurse) {
        for (int nId : nested) {
            CDataChunk* pSub = GetSubChunk(nId);
            // A nested record that cannot be loaded is left out, and the dump goes on with the
            // next one.
            if (!pSub)
                continue;
            // The result is not looked at, so damage inside a nested record does not stop the dump
            // of its parent.
            pSub->DumpText(out, bRecurse, bFrame, nVarIndent, static_cast<unsigned>(nId));
            delete pSub;
        }
    }
    if (bFrame) {
        WriteLine(out, strHead + "};");
        WriteLine(out, CString());
    }
    return TRUE;
}

// The developer's looks inside the record: its variable bytes as a hex
// dump, and its variables as a list. The dialogs live above the store.
void CDataChunk::ShowHexDump()
{
    // Works through a callback that the program sets; without one the call does nothing.
    if (GetStoreServices().showHexDump)
        GetStoreServices().showHexDump(*this);
}

void CDataChunk::ShowChunkList()
{
    if (GetStoreServices().showChunkList)
        GetStoreServices().showChunkList(*this);
}
