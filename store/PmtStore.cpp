#include "store/PmtStore.h"

#include "foundation/FileUtils.h"
#include "platform/core/ErrorCodes.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Modal.h"
#include "platform/core/Path.h"
#include "platform/core/StringArray.h"
#include "platform/core/WriteBeside.h"
#include "platform/profile/Profile.h"
#include "store/AppFile.h"
#include "store/AppendedFileReader.h"
#include "store/DataChunk.h"
#include "store/LittleEndian.h"
#include "store/PmtStoreCheck.h"
#include "store/PmtSubFile.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>
#include <set>
#include <string>
#include <unordered_map>

const char g_szPmtMagic[] = "Brevalincoursia Page Management Table";

namespace {

// Store files are addressed with 32-bit positions.
constexpr LONGLONG kMaxFilePosition = 0x7FFFFFFFLL;
constexpr int kMinSectorSize = 16;
constexpr int kMaxSectorSize = 16 << 20;
constexpr int kMaxSlots = 1 << 24;
constexpr int kMaxSectors = 1 << 28;
// The largest sector size a request for a larger store is followed to.
constexpr int kMostUsefulSectorSize = 64 << 10;
// Tables written together in one write at most this long (see Flush).
constexpr LONGLONG kFlushInOneWrite = 4 << 20;

void ErrorBox(const CString& strText)
{
    AfxMessageBox(strText, MB_OK | MB_ICONSTOP);
}

// The text "DSn-" (or "NEW-DATA-") repeated over a sector, the last copy
// cut: the text once, then what is filled so far copied after itself.
void FillPattern(std::vector<BYTE>& block, const char* pszText)
{
    const size_t nText = std::min(std::strlen(pszText), block.size());
    if (nText == 0)
        return;
    std::memcpy(block.data(), pszText, nText);
    for (size_t nDone = nText; nDone < block.size();) {
        const size_t n = std::min(nDone, block.size() - nDone);
        std::memcpy(block.data() + nDone, block.data(), n);
        nDone += n;
    }
}

bool IsOwnExecutable(LPCTSTR lpszPath)
{
    return platform::IsOwnExecutable(platform::NativePath(lpszPath));
}

// The header at the start of the store's region; false when the file is
// shorter than a header.
bool ReadHeaderAt(CFile& file, LONG nOffset, BYTE* pHeader)
{
    file.Seek(nOffset, CFile::begin);
    return file.Read(pHeader, PMT_HEADER_SIZE) == PMT_HEADER_SIZE;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

CPmtStore::CPmtStore()
{
    InitHeader();
}

CPmtStore::~CPmtStore()
{
    if (m_bOpen)
        Close();
}

void CPmtStore::InitHeader()
{
    std::memset(m_magic, 0, sizeof m_magic);
    std::memcpy(m_magic, g_szPmtMagic, std::strlen(g_szPmtMagic));
    m_magic[PMT_MAGIC_COMPARE - 1] = 0x1A;
    m_nVersion = PMT_VERSION;
    m_nHighestSector = 0;
    m_nSlots = 2048;
    m_nSectors = 8192;
    m_nSectorSize = 2048;
    m_nDirSlot = -1;
    m_nRequestedSectors = 0;
    m_nRequestedSectorSize = 0;
    m_nReserved78 = 0;
    m_byFlag82 = 0;
    std::memset(m_reserved83, 0, sizeof m_reserved83);
}

void CPmtStore::HeaderToBytes(BYTE* p) const
{
    std::memset(p, 0, PMT_HEADER_SIZE);
    std::memcpy(p, m_magic, 48);
    PutLE16(p + 48, static_cast<WORD>(m_nVersion));
    PutLE32(p + 50, static_cast<uint32_t>(m_nHighestSector));
    PutLE32(p + 54, static_cast<uint32_t>(m_nSlots));
    PutLE32(p + 58, static_cast<uint32_t>(m_nSectors));
    PutLE32(p + 62, static_cast<uint32_t>(m_nSectorSize));
    PutLE32(p + 66, static_cast<uint32_t>(m_nDirSlot));
    PutLE32(p + 70, static_cast<uint32_t>(m_nRequestedSectors));
    PutLE32(p + 74, static_cast<uint32_t>(m_nRequestedSectorSize));
    PutLE32(p + 78, static_cast<uint32_t>(m_nReserved78));
    p[82] = m_byFlag82;
    std::memcpy(p + 83, m_reserved83, 13);
}

void CPmtStore::HeaderFromBytes(const BYTE* p)
{
    std::memcpy(m_magic, p, 48);
    m_nVersion = GetLE16(p + 48);
    m_nHighestSector = GetLE32(p + 50);
    m_nSlots = GetLE32(p + 54);
    m_nSectors = GetLE32(p + 58);
    m_nSectorSize = GetLE32(p + 62);
    m_nDirSlot = GetLE32(p + 66);
    m_nRequestedSectors = GetLE32(p + 70);
    m_nRequestedSectorSize = GetLE32(p + 74);
    m_nReserved78 = GetLE32(p + 78);
    m_byFlag82 = p[82];
    std::memcpy(m_reserved83, p + 83, 13);
}

LONGLONG CPmtStore::DataStart() const
{
    return static_cast<LONGLONG>(m_nBaseOffset) + PMT_HEADER_SIZE +
           static_cast<LONGLONG>(m_nEntryWidth) * (static_cast<LONGLONG>(m_nSlots) + m_nSectors);
}

LONGLONG CPmtStore::RegionEnd()
{
    const LONGLONG nFileEnd = static_cast<LONGLONG>(m_file.GetLength());
    return m_nRegionEnd >= 0 ? std::min(m_nRegionEnd, nFileEnd) : nFileEnd;
}

LONGLONG CPmtStore::SectorPosition(int nSector) const
{
    return DataStart() + static_cast<LONGLONG>(nSector) * m_nSectorSize;
}

static bool ShapeFits(LONGLONG nBase, int nSlots, int nSectors, int nSectorSize)
{
    if (nSlots < 1 || nSlots > kMaxSlots || nSectors < 1 || nSectors > kMaxSectors)
        return false;
    if (nSectorSize < kMinSectorSize || nSectorSize > kMaxSectorSize)
        return false;
    LONGLONG nEnd = nBase + PMT_HEADER_SIZE + 4LL * (static_cast<LONGLONG>(nSlots) + nSectors) +
                    static_cast<LONGLONG>(nSectors) * nSectorSize;
    return nEnd <= kMaxFilePosition;
}

// ---------------------------------------------------------------------------
// Creating and opening

BOOL CPmtStore::Create(LPCTSTR lpszPath)
{
    UINT nSectors = platform::GetProfileInt("TechSupport", "PmtSectorCount", 16384);
    if (nSectors < 4096u)
        nSectors = 4096u;
    nSectors &= ~15u;
    UINT nSectorSize = platform::GetProfileInt("TechSupport", "PmtSectorSize", 2048);
    if (nSectorSize < 2048u)
        nSectorSize = 2048u;
    // A course in larger sectors could not be written (see LoadTables).
    if (nSectorSize > static_cast<UINT>(kMostUsefulSectorSize))
        nSectorSize = static_cast<UINT>(kMostUsefulSectorSize);
    nSectorSize &= ~1023u;
    if (nSectors > static_cast<UINT>(INT_MAX) || nSectorSize > static_cast<UINT>(INT_MAX))
        return FALSE;
    return CreateFile(lpszPath, 4096, static_cast<int>(nSectors), static_cast<int>(nSectorSize));
}

BOOL CPmtStore::CreateFile(LPCTSTR lpszPath, int nSlots, int nSectors, int nSectorSize)
{
    if (nSectors == -1 || nSectorSize == -1 || !lpszPath || !*lpszPath)
        return FALSE;
    if (!ShapeFits(0, nSlots, nSectors, nSectorSize))
        return FALSE;

    BYTE header[PMT_HEADER_SIZE];
    {
        CPmtStore shape;
        shape.m_nSlots = nSlots;
        shape.m_nSectors = nSectors;
        shape.m_nSectorSize = nSectorSize;
        shape.HeaderToBytes(header);
    }
    std::vector<BYTE> tables(4u * (static_cast<size_t>(nSlots) + static_cast<size_t>(nSectors)), 0xFF);

    CFile file;
    if (!file.Open(lpszPath, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive))
        return FALSE;
    try {
        file.Seek(m_nBaseOffset, CFile::begin);
        file.Write(header, PMT_HEADER_SIZE);
        file.Write(tables.data(), static_cast<UINT>(tables.size()));
        file.Flush();
        file.Close();
    } catch (CFileException* e) {
        e->Delete();
        file.Abort();
        // A store without its whole tables is no store: nothing is left.
        ::DeleteFile(lpszPath);
        return FALSE;
    }
    return TRUE;
}

BOOL CPmtStore::Open(LPCTSTR lpszPath, BOOL bWritable)
{
    if (m_bOpen || !lpszPath || !*lpszPath)
        return FALSE;
    ForgetChanges();
    CString strPath(lpszPath);
    CString strTail = strPath.Right(4);
    strTail.MakeUpper();
    if (strTail == ".EXE" || IsOwnExecutable(lpszPath)) {
        // The course appended to the program's own executable.
        m_bFromExe = TRUE;
        const char* pszName = GetAppendedCourseName();
        CAppendedFileReader reader;
        if (!pszName || !reader.Open(pszName)) {
            CString strMsg;
            strMsg.Format("Can't open internal file %s.", pszName ? pszName : "");
            ErrorBox(strMsg);
            return FALSE;
        }
        if (reader.GetOffset() > static_cast<DWORD>(kMaxFilePosition)) {
            reader.Close();
            return FALSE;
        }
        m_nBaseOffset = static_cast<LONG>(reader.GetOffset());
        m_nRegionEnd = static_cast<LONGLONG>(reader.GetOffset()) + std::max<LONG>(reader.GetLength(), 0);
        reader.Close();
    } else {
        m_bFromExe = FALSE;
        m_nRegionEnd = -1;
    }
    UINT nFlags = bWritable ? (CFile::modeReadWrite | CFile::shareDenyWrite) : (CFile::modeRead | CFile::shareDenyWrite);
    m_bReadOnly = bWritable ? FALSE : TRUE;
    m_bWritesHeld = FALSE;
    m_nOpenFlags = nFlags;
    m_bOpen = m_file.Open(lpszPath, nFlags);
    return m_bOpen;
}

void CPmtStore::ReportDamage(const CString& strProblem) const
{
    CString strMsg;
    strMsg.Format("The course file %s is damaged: %s.\nCan't open course.", m_file.GetFilePath().GetString(),
                  strProblem.GetString());
    ErrorBox(strMsg);
}

BOOL CPmtStore::CheckTables(CString& strProblem, int& nMeeting) const
{
    nMeeting = -1;
    std::vector<uint8_t> indegree(static_cast<size_t>(m_nSectors), 0);
    auto arrive = [&](int nTarget, const char* pszFrom, int nFrom) -> bool {
        if (nTarget < 0 || nTarget >= m_nSectors) {
            strProblem.Format("%s %d points outside the sector table (%d)", pszFrom, nFrom, nTarget);
            return false;
        }
        if (m_sectorTable[static_cast<size_t>(nTarget)] == PMT_SECTOR_FREE) {
            strProblem.Format("%s %d points to free sector %d", pszFrom, nFrom, nTarget);
            return false;
        }
        uint8_t& nIn = indegree[static_cast<size_t>(nTarget)];
        if (nIn > 0 && nMeeting < 0)
            nMeeting = nTarget;
        nIn = nIn > 0 ? 2 : 1;
        return true;
    };
    for (int i = 0; i < m_nSlots; ++i) {
        int32_t head = m_slotTable[static_cast<size_t>(i)];
        if (head == PMT_SECTOR_FREE)
            continue;
        if (!arrive(head, "slot", i))
            return FALSE;
    }
    for (int i = 0; i < m_nSectors; ++i) {
        int32_t next = m_sectorTable[static_cast<size_t>(i)];
        if (next == PMT_SECTOR_FREE || next == PMT_SECTOR_LAST)
            continue;
        if (!arrive(next, "sector", i))
            return FALSE;
    }
    // With no sector reached twice, every chain that starts at a slot ends
    // at a last sector; nothing can loop back into it.
    if (nMeeting < 0)
        return TRUE;
    // A sector reached twice: chains that meet can be read (and mended), a
    // chain that loops cannot. Each sector is walked once: 1 while on the
    // walk, 2 once its chain is known to end.
    std::vector<uint8_t> state(static_cast<size_t>(m_nSectors), 0);
    std::vector<int> walk;
    for (int i = 0; i < m_nSlots; ++i) {
        walk.clear();
        for (int32_t n = m_slotTable[static_cast<size_t>(i)]; n != PMT_SECTOR_FREE && n != PMT_SECTOR_LAST;
             n = m_sectorTable[static_cast<size_t>(n)]) {
            if (state[static_cast<size_t>(n)] == 2)
                break;
            if (state[static_cast<size_t>(n)] == 1) {
                strProblem.Format("sector %d belongs to a chain that loops", n);
                return FALSE;
            }
            state[static_cast<size_t>(n)] = 1;
            walk.push_back(n);
        }
        for (int n : walk)
            state[static_cast<size_t>(n)] = 2;
    }
    strProblem.Format("sector %d belongs to two chains", nMeeting);
    return TRUE;
}

BOOL CPmtStore::HasCourseHeader()
{
    BYTE header[PMT_HEADER_SIZE];
    if (!m_bOpen || !ReadHeaderAt(m_file, m_nBaseOffset, header))
        return FALSE;
    if (GetLE16(header + 48) > PMT_VERSION)
        return TRUE;
    const CPmtStore fresh;
    return std::memcmp(header, fresh.m_magic, PMT_MAGIC_COMPARE) == 0;
}

BOOL CPmtStore::LoadTables()
{
    BYTE header[PMT_HEADER_SIZE];
    if (!m_bOpen || !ReadHeaderAt(m_file, m_nBaseOffset, header))
        return FALSE;
    // The version comes first: a course from a newer program may have
    // changed anything after it, the magic included, and its user is told
    // why it cannot be opened.
    int nVersion = GetLE16(header + 48);
    if (nVersion > PMT_VERSION) {
        CString strMsg;
        strMsg.Format("QXC Version (%u) is newer than this version (%u).\nCan't open course.", nVersion, PMT_VERSION);
        ErrorBox(strMsg);
        return FALSE;
    }
    BYTE magic[48];
    {
        CPmtStore fresh;
        std::memcpy(magic, fresh.m_magic, 48);
    }
    if (std::memcmp(header, magic, PMT_MAGIC_COMPARE) != 0)
        return FALSE;
    HeaderFromBytes(header);
    // Older stores: fields that later versions added are cleared.
    if (m_nVersion <= 2) {
        m_nRequestedSectors = 0;
        m_nRequestedSectorSize = 0;
        m_nReserved78 = 0;
    }
    if (m_nVersion <= 6)
        m_byFlag82 = 0;
    m_nVersion = PMT_VERSION;

    if (!ShapeFits(m_nBaseOffset, m_nSlots, m_nSectors, m_nSectorSize)) {
        ReportDamage("its slot count, sector count or sector size is impossible");
        return FALSE;
    }
    // Every sub-file written takes a sector at least: in sectors of
    // megabytes a few pages fill gigabytes. Such a course is read as it is
    // and never written.
    if (!m_bReadOnly && m_nSectorSize > kMostUsefulSectorSize) {
        CString strMsg;
        strMsg.Format("The course file %s is laid out in sectors of %d bytes, more than any course needs: every "
                      "part of the course written into it would take that much of the disk.\nIt can be read, but "
                      "not changed.",
                      (m_strCourseName.IsEmpty() ? GetFilePath() : m_strCourseName).GetString(), m_nSectorSize);
        ErrorBox(strMsg);
        return FALSE;
    }
    LONGLONG nTablesEnd = DataStart();
    if (nTablesEnd > RegionEnd()) {
        ReportDamage("its tables are longer than the file");
        return FALSE;
    }
    if (m_nDirSlot < -1 || m_nDirSlot >= m_nSlots) {
        ReportDamage("its directory slot is outside the slot table");
        return FALSE;
    }
    if (m_nHighestSector < 0 || m_nHighestSector >= m_nSectors)
        m_nHighestSector = 0;

    // The slot table, then the sector table: little-endian 32-bit entries.
    auto readTable = [this](int nCount, std::vector<int32_t>& table) {
        std::vector<BYTE> raw(4u * static_cast<size_t>(nCount));
        if (m_file.Read(raw.data(), static_cast<UINT>(raw.size())) != raw.size())
            return false;
        table.resize(static_cast<size_t>(nCount));
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = GetLE32(&raw[4u * i]);
        return true;
    };
    m_chains.Clear();
    m_dirSectors.clear();
    m_nFreeSlotCeiling = INT_MAX;
    if (!readTable(m_nSlots, m_slotTable) || !readTable(m_nSectors, m_sectorTable))
        return FALSE;

    CString strProblem;
    int nMeeting = -1;
    // Chains that meet are read as they are; only the mend writes into
    // them (one chain's write would change the other's bytes).
    if (!CheckTables(strProblem, nMeeting) || (nMeeting >= 0 && !m_bReadOnly && !m_bLoadMeetingChains)) {
        ReportDamage(strProblem);
        m_slotTable.clear();
        m_sectorTable.clear();
        return FALSE;
    }
    m_nFreeSectorHint = 0;
    m_nSlotDirtyLo = 0, m_nSlotDirtyHi = -1;
    m_nSectorDirtyLo = 0, m_nSectorDirtyHi = -1;
    DirInvalidate();
    m_cutChains.clear();
    m_shortEntries.clear();
    m_bChainsChecked = false;
    if (m_strCourseName.IsEmpty()) {
        m_reportedDirDamage.clear();
        m_reportedChainDamage.clear();
        m_reportedShortEntries.clear();
        m_toldDamage.clear();
    }
    m_bLoaded = TRUE;

    if (m_nDirSlot == -1) {
        if (m_bReadOnly) {
            CString strMsg;
            strMsg.Format("The course file %s has no directory yet and is opened read-only.\nCan't open course.",
                          m_file.GetFilePath().GetString());
            ErrorBox(strMsg);
            m_bLoaded = FALSE;
            return FALSE;
        }
        if (!CreateDirectory()) {
            m_bLoaded = FALSE;
            return FALSE;
        }
    }
    return TRUE;
}

void CPmtStore::SetCourseName(const CString& strName)
{
    if (strName != m_strCourseName) {
        m_reportedDirDamage.clear();
        m_reportedChainDamage.clear();
        m_reportedShortEntries.clear();
        m_toldDamage.clear();
    }
    m_strCourseName = strName;
}

BOOL CPmtStore::FirstTelling(const CString& strWhat)
{
    return m_toldDamage.insert(strWhat).second ? TRUE : FALSE;
}

BOOL CPmtStore::HasDamageToKeep()
{
    return !DirEnsure() || !m_dir.Damaged().empty() || !m_dir.UnknownState().empty() || !m_cutChains.empty();
}

BOOL CPmtStore::DirNameMayBeDamaged(const char* pszName)
{
    if (!pszName || !DirEnsure())
        return FALSE;
    return m_dir.DamagedMayHold(pszName);
}

BOOL CPmtStore::Flush()
{
    if (m_bReadOnly || !m_bLoaded || !m_bOpen)
        return TRUE;
    if (m_nDirSlot == -1)
        CreateDirectory();
    BYTE header[PMT_HEADER_SIZE];
    HeaderToBytes(header);
    // The header and both tables up to their last changed entry in one
    // write where that is not long: a program ended between two writes
    // would leave a slot that leads to a sector still free, or the other
    // way round. The tables are stored right after the header.
    const LONGLONG nSpan = m_nSectorDirtyLo <= m_nSectorDirtyHi
                               ? PMT_HEADER_SIZE + 4LL * (static_cast<LONGLONG>(m_nSlots) + m_nSectorDirtyHi + 1)
                               : PMT_HEADER_SIZE + 4LL * (m_nSlotDirtyHi + 1);
    if (nSpan <= kFlushInOneWrite && nSpan > PMT_HEADER_SIZE) {
        std::vector<BYTE> raw(static_cast<size_t>(nSpan));
        std::memcpy(raw.data(), header, PMT_HEADER_SIZE);
        const size_t nSlotEntries = std::min<size_t>(m_slotTable.size(), (raw.size() - PMT_HEADER_SIZE) / 4);
        for (size_t i = 0; i < nSlotEntries; ++i)
            PutLE32(&raw[PMT_HEADER_SIZE + 4 * i], static_cast<uint32_t>(m_slotTable[i]));
        for (size_t i = 0; PMT_HEADER_SIZE + 4 * (m_slotTable.size() + i) < raw.size(); ++i)
            PutLE32(&raw[PMT_HEADER_SIZE + 4 * (m_slotTable.size() + i)], static_cast<uint32_t>(m_sectorTable[i]));
        if (!WriteAt(m_nBaseOffset, raw.data(), static_cast<UINT>(raw.size())))
            return FALSE;
        m_nSlotDirtyLo = 0, m_nSlotDirtyHi = -1;
        m_nSectorDirtyLo = 0, m_nSectorDirtyHi = -1;
        return TRUE;
    }
    if (!WriteAt(m_nBaseOffset, header, PMT_HEADER_SIZE))
        return FALSE;
    // Only the parts of the tables that changed since the last flush differ
    // from the file. A range that cannot be written stays marked, and the
    // next flush (at the latest, closing) writes it again.
    auto writeRange = [&](const std::vector<int32_t>& table, LONGLONG nStart, int lo, int hi) {
        if (lo > hi)
            return true;
        std::vector<BYTE> raw(4u * static_cast<size_t>(hi - lo + 1));
        for (int i = lo; i <= hi; ++i)
            PutLE32(&raw[4u * static_cast<size_t>(i - lo)], static_cast<uint32_t>(table[static_cast<size_t>(i)]));
        return WriteAt(nStart + 4LL * lo, raw.data(), static_cast<UINT>(raw.size())) == TRUE;
    };
    LONGLONG nSlotStart = static_cast<LONGLONG>(m_nBaseOffset) + PMT_HEADER_SIZE;
    if (!writeRange(m_sectorTable, nSlotStart + 4LL * m_nSlots, m_nSectorDirtyLo, m_nSectorDirtyHi) ||
        !writeRange(m_slotTable, nSlotStart, m_nSlotDirtyLo, m_nSlotDirtyHi))
        return FALSE;
    m_nSlotDirtyLo = 0, m_nSlotDirtyHi = -1;
    m_nSectorDirtyLo = 0, m_nSectorDirtyHi = -1;
    return TRUE;
}

BOOL CPmtStore::FlushFile()
{
    if (!m_bOpen || m_bReadOnly)
        return TRUE;
    try {
        m_file.Flush();
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

void CPmtStore::SetWholeMark(const CString& strPath)
{
    m_strWholeMark = strPath;
    m_bMarkedWhole = !strPath.IsEmpty() && platform::IsRegularFile(platform::NativePath(strPath.GetString()));
}

void CPmtStore::Unmark()
{
    m_bMarkedWhole = false;
    if (m_strWholeMark.IsEmpty())
        return;
    const std::string native = platform::NativePath(m_strWholeMark.GetString());
    ::DeleteFile(m_strWholeMark);
    // Gone from the folder before the first byte of the store changes.
    platform::SyncFolderOf(native);
}

BOOL CPmtStore::MarkWhole()
{
    if (!m_bOpen || m_bReadOnly)
        return FALSE;
    if (!Flush() || !FlushFile())
        return FALSE;
    if (m_strWholeMark.IsEmpty() || m_bMarkedWhole)
        return TRUE;
    CFile mark;
    if (!mark.Open(m_strWholeMark, CFile::modeCreate | CFile::modeWrite))
        return FALSE;
    try {
        static const char kText[] = "whole\n";
        mark.Write(kText, sizeof kText - 1);
        mark.Flush();
        mark.Close();
    } catch (CException* e) {
        e->Delete();
        mark.Abort();
        ::DeleteFile(m_strWholeMark);
        return FALSE;
    }
    platform::SyncFolderOf(platform::NativePath(m_strWholeMark.GetString()));
    m_bMarkedWhole = true;
    return TRUE;
}

LONGLONG CPmtStore::BytesInFile()
{
    if (!m_bOpen)
        return 0;
    try {
        return std::max<LONGLONG>(RegionEnd() - m_nBaseOffset, 0);
    } catch (CException* e) {
        e->Delete();
    }
    return 0;
}

BOOL CPmtStore::SettleFileEnd()
{
    if (!m_bOpen || !m_bLoaded || m_bReadOnly || m_bFromExe || m_nBaseOffset != 0 || m_nRegionEnd >= 0)
        return FALSE;
    // A header from elsewhere may give no highest sector (0) or one past
    // its sectors: the tables tell which sectors are taken.
    int nTop = std::clamp(m_nHighestSector, 0, std::max(m_nSectors - 1, 0));
    for (int nSector = m_nSectors - 1; nSector > nTop; --nSector)
        if (m_sectorTable[static_cast<size_t>(nSector)] != PMT_SECTOR_FREE) {
            nTop = nSector;
            break;
        }
    m_nHighestSector = nTop;
    if (!Flush() || !FlushFile())
        return FALSE;
    const LONGLONG nEnd = DataStart() + (static_cast<LONGLONG>(nTop) + 1) * m_nSectorSize;
    try {
        if (static_cast<LONGLONG>(m_file.GetLength()) > nEnd) {
            m_file.SetLength(static_cast<DWORD>(nEnd));
            m_file.Flush();
        }
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

BOOL CPmtStore::HoldWrites()
{
    if (!m_bOpen || m_bReadOnly)
        return m_bWritesHeld;
    if (!Flush())
        return FALSE;
    m_bReadOnly = TRUE;
    m_bWritesHeld = TRUE;
    return TRUE;
}

void CPmtStore::ReleaseWrites()
{
    if (!m_bWritesHeld)
        return;
    m_bWritesHeld = FALSE;
    m_bReadOnly = FALSE;
}

// FALSE when the tables or the file's buffers could not be written: the
// store is closed all the same, and what the file holds is what was last
// written whole.
BOOL CPmtStore::Close()
{
    if (!m_bOpen)
        return FALSE;
    // A store that holds its writes closes as the writable store it is.
    ReleaseWrites();
    // A store closed with its tables written is whole.
    BOOL bOk = Flush();
    bOk = FlushFile() && bOk;
    if (bOk && !m_bReadOnly && m_bLoaded && !m_strWholeMark.IsEmpty() && !m_bMarkedWhole)
        bOk = MarkWhole();
    try {
        m_file.Close();
    } catch (CException* e) {
        e->Delete();
        m_file.Abort();
        bOk = FALSE;
    }
    m_bOpen = FALSE;
    m_bLoaded = FALSE;
    DirInvalidate();
    m_chains.Clear();
    m_dirSectors.clear();
    ForgetChanges();
    return bOk;
}

void CPmtStore::NoteSubFileChanged(const char* pszName, SubFileChange change)
{
    if (m_nUntold != 0)
        return;
    {
        std::lock_guard<std::mutex> lock(m_changeLock);
        // A change without a name is never taken back.
        const std::string name = pszName ? pszName : "";
        switch (change) {
        case SubFileChange::Made:
            if (name.empty() || m_changedNames.count(name) == 0)
                m_madeNames.insert(name);
            break;
        case SubFileChange::Changed:
            if (name.empty() || m_madeNames.count(name) == 0)
                m_changedNames.insert(name);
            break;
        case SubFileChange::Gone:
            // Made since and gone again: as if it had never been.
            if (!name.empty() && m_madeNames.erase(name) > 0)
                break;
            m_changedNames.insert(name);
            break;
        }
    }
    if (m_onChange)
        m_onChange();
}

BOOL CPmtStore::HasNetChanges() const
{
    std::lock_guard<std::mutex> lock(m_changeLock);
    return m_madeNames.empty() && m_changedNames.empty() ? FALSE : TRUE;
}

void CPmtStore::ForgetChanges()
{
    std::lock_guard<std::mutex> lock(m_changeLock);
    m_madeNames.clear();
    m_changedNames.clear();
}

CString CPmtStore::GetFilePath() const
{
    return m_file.GetFilePath();
}

// ---------------------------------------------------------------------------
// Tables

int CPmtStore::GetSlotHead(int nSlot) const
{
    if (nSlot < 0 || nSlot >= static_cast<int>(m_slotTable.size()))
        return PMT_SECTOR_FREE;
    return m_slotTable[static_cast<size_t>(nSlot)];
}

int CPmtStore::GetSectorLink(int nSector) const
{
    if (nSector < 0 || nSector >= static_cast<int>(m_sectorTable.size()))
        return PMT_SECTOR_FREE;
    return m_sectorTable[static_cast<size_t>(nSector)];
}

void CPmtStore::SetSlot(int nSlot, int nValue)
{
    m_slotTable[static_cast<size_t>(nSlot)] = nValue;
    m_chains.SlotChanged(nSlot);
    if (nValue == PMT_SECTOR_FREE && nSlot > m_nFreeSlotCeiling)
        m_nFreeSlotCeiling = nSlot;
    m_nSlotDirtyLo = m_nSlotDirtyLo > m_nSlotDirtyHi ? nSlot : std::min(m_nSlotDirtyLo, nSlot);
    m_nSlotDirtyHi = std::max(m_nSlotDirtyHi, nSlot);
}

void CPmtStore::SetLink(int nSector, int nValue)
{
    m_sectorTable[static_cast<size_t>(nSector)] = nValue;
    m_chains.LinkChanged(nSector, m_sectorTable);
    m_nSectorDirtyLo = m_nSectorDirtyLo > m_nSectorDirtyHi ? nSector : std::min(m_nSectorDirtyLo, nSector);
    m_nSectorDirtyHi = std::max(m_nSectorDirtyHi, nSector);
    if (nValue == PMT_SECTOR_FREE) {
        if (nSector < m_nFreeSectorHint)
            m_nFreeSectorHint = nSector;
        if (!m_dirSectors.empty())
            m_dirSectors.erase(nSector);
    }
}

int CPmtStore::NextInChain(int nSector) const
{
    int nNext = GetSectorLink(nSector);
    if (nNext < 0 || nNext >= m_nSectors)
        return -1;
    return nNext;
}

int CPmtStore::GetChainLength(int nSlot) const
{
    if (!m_bLoaded)
        return 0;
    if (const std::vector<int>* pChain = KeptChain(nSlot))
        return static_cast<int>(pChain->size());
    int nSector = GetSlotHead(nSlot);
    if (nSector < 0 || nSector >= m_nSectors)
        return 0;
    int n = 0;
    while (nSector >= 0 && n <= m_nSectors) {
        ++n;
        nSector = NextInChain(nSector);
    }
    return n;
}

BOOL CPmtStore::ChainHolds(int nSlot, int nBytes) const
{
    if (nBytes <= 0)
        return TRUE;
    const LONGLONG nNeeded = (static_cast<LONGLONG>(nBytes) + m_nSectorSize - 1) / m_nSectorSize;
    // A long chain is counted through the kept chains.
    constexpr LONGLONG kWalk = 32;
    if (!m_bLoaded || nNeeded > kWalk)
        return GetChainLength(nSlot) >= nNeeded;
    int nSector = GetSlotHead(nSlot);
    if (nSector < 0 || nSector >= m_nSectors)
        return FALSE;
    for (LONGLONG n = 1; n < nNeeded; ++n)
        if ((nSector = NextInChain(nSector)) < 0)
            return FALSE;
    return TRUE;
}

const std::vector<int>* CPmtStore::KeptChain(int nSlot) const
{
    if (nSlot < 0 || nSlot >= static_cast<int>(m_slotTable.size()))
        return nullptr;
    return m_chains.Chain(nSlot, m_slotTable, m_sectorTable);
}

// The sector at position nIndex of the chain, or -1 when the chain is shorter.
int CPmtStore::ChainSectorAt(int nSlot, int nIndex) const
{
    if (const std::vector<int>* pChain = KeptChain(nSlot))
        return nIndex >= 0 && static_cast<size_t>(nIndex) < pChain->size() ? (*pChain)[static_cast<size_t>(nIndex)] : -1;
    int nSector = GetSlotHead(nSlot);
    if (nSector < 0 || nSector >= m_nSectors)
        return -1;
    for (int i = 0; i < nIndex && nSector >= 0; ++i)
        nSector = NextInChain(nSector);
    return nSector;
}

int CPmtStore::CountFreeSlots() const
{
    return static_cast<int>(std::count(m_slotTable.begin(), m_slotTable.end(), PMT_SECTOR_FREE));
}

int CPmtStore::CountFreeSectors() const
{
    return static_cast<int>(std::count(m_sectorTable.begin(), m_sectorTable.end(), PMT_SECTOR_FREE));
}

int CPmtStore::GetFreeBytes() const
{
    LONGLONG n = static_cast<LONGLONG>(CountFreeSectors()) * m_nSectorSize;
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

int CPmtStore::GetCapacityBytes() const
{
    LONGLONG n = static_cast<LONGLONG>(m_nSectors) * m_nSectorSize;
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

int CPmtStore::CountWastedSectors()
{
    if (m_sectorTable.empty())
        return 0;
    if (m_nHighestSector == 0) {
        for (int i = m_nSectors - 1; i >= 0; --i) {
            if (m_sectorTable[static_cast<size_t>(i)] != PMT_SECTOR_FREE) {
                m_nHighestSector = i;
                break;
            }
        }
    }
    int nLimit = std::min(m_nHighestSector, m_nSectors);
    int n = 0;
    for (int i = 0; i < nLimit; ++i)
        if (m_sectorTable[static_cast<size_t>(i)] == PMT_SECTOR_FREE)
            ++n;
    return n;
}

void CPmtStore::RequestExpansion(int nBytesNeeded)
{
    LONGLONG nFree = GetFreeBytes();
    LONGLONG nCapacity = static_cast<LONGLONG>(m_nSectorSize) * m_nSectors;
    LONGLONG f = 2;
    while (f < 4096 && nFree - nBytesNeeded - 1024 + nCapacity * (f * f - 1) < 0)
        ++f;
    m_nRequestedSectors = static_cast<int>(std::min<LONGLONG>(f * m_nSectors, INT_MAX));
    m_nRequestedSectorSize = static_cast<int>(std::min<LONGLONG>(f * m_nSectorSize, INT_MAX));
    m_nReserved78 = 0;
}

int CPmtStore::FindLowestFreeSector(int nFrom)
{
    int nStart = std::max(nFrom, m_nFreeSectorHint);
    for (int i = nStart; i < m_nSectors; ++i) {
        if (m_sectorTable[static_cast<size_t>(i)] == PMT_SECTOR_FREE) {
            if (nStart == m_nFreeSectorHint)
                m_nFreeSectorHint = i;
            return i;
        }
    }
    if (nStart == m_nFreeSectorHint)
        m_nFreeSectorHint = m_nSectors;
    return -1;
}

int CPmtStore::FindHighestFreeSlot() const
{
    for (int i = std::min(m_nSlots - 1, m_nFreeSlotCeiling); i >= 0; --i)
        if (i < static_cast<int>(m_slotTable.size()) && m_slotTable[static_cast<size_t>(i)] == PMT_SECTOR_FREE) {
            m_nFreeSlotCeiling = i;
            return i;
        }
    m_nFreeSlotCeiling = -1;
    return -1;
}

BOOL CPmtStore::CanChange()
{
    if (!m_bOpen || !m_bLoaded)
        return FALSE;
    if (m_bReadOnly) {
        ErrorBox("The course is open read-only; it can't be changed.");
        return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------
// Sectors

LONG CPmtStore::SeekSector(int nSector)
{
    LONGLONG nPos = SectorPosition(nSector);
    if (nPos < 0 || nPos > kMaxFilePosition)
        AfxThrowFileException(CFileException::badSeek, ERROR_SEEK, m_file.GetFilePath());
    return m_file.Seek(static_cast<LONG>(nPos), CFile::begin);
}

void CPmtStore::NoteSectorWritten(int nSector)
{
    if (nSector > m_nHighestSector)
        m_nHighestSector = nSector;
}

// Every write of the store goes through here: a failing file (a full disk,
// a file-size limit, an I/O error) gives FALSE instead of an exception, so
// that the caller can give back what it took for the step.
BOOL CPmtStore::WriteAt(LONGLONG nPos, const void* pBuffer, UINT nCount)
{
    if (nPos < 0 || nPos > kMaxFilePosition)
        return FALSE;
    if (m_bMarkedWhole)
        Unmark();
    BOOL bOk = TRUE;
    try {
        m_file.WriteAt(static_cast<ULONGLONG>(nPos), pBuffer, nCount);
    } catch (CException* e) {
        e->Delete();
        bOk = FALSE;
    }
    SectorsWritten(nPos, static_cast<const BYTE*>(pBuffer), nCount, bOk);
    return bOk;
}

// Brings the kept directory sectors that a write touched up to date, or
// drops them when the write failed.
void CPmtStore::SectorsWritten(LONGLONG nPos, const BYTE* pBytes, UINT nCount, bool bOk)
{
    if (m_dirSectors.empty() || nCount == 0)
        return;
    const LONGLONG nStart = DataStart();
    const LONGLONG nEnd = nPos + nCount;
    if (nEnd <= nStart)
        return;
    const LONGLONG S = m_nSectorSize;
    const LONGLONG nFirst = nPos < nStart ? 0 : (nPos - nStart) / S;
    const LONGLONG nLast = (nEnd - 1 - nStart) / S;
    if (nLast - nFirst + 1 > static_cast<LONGLONG>(m_dirSectors.size())) {
        // A long write: look at the kept sectors rather than at every one written.
        for (auto it = m_dirSectors.begin(); it != m_dirSectors.end();) {
            if (it->first < nFirst || it->first > nLast) {
                ++it;
                continue;
            }
            if (!bOk) {
                it = m_dirSectors.erase(it);
                continue;
            }
            const LONGLONG nSectorPos = nStart + it->first * S;
            const LONGLONG a = std::max(nPos, nSectorPos), b = std::min(nEnd, nSectorPos + S);
            std::memcpy(it->second.get() + (a - nSectorPos), pBytes + (a - nPos), static_cast<size_t>(b - a));
            ++it;
        }
        return;
    }
    for (LONGLONG k = nFirst; k <= nLast; ++k) {
        auto it = m_dirSectors.find(static_cast<int>(k));
        if (it == m_dirSectors.end())
            continue;
        if (!bOk) {
            m_dirSectors.erase(it);
            continue;
        }
        const LONGLONG nSectorPos = nStart + k * S;
        const LONGLONG a = std::max(nPos, nSectorPos), b = std::min(nEnd, nSectorPos + S);
        std::memcpy(it->second.get() + (a - nSectorPos), pBytes + (a - nPos), static_cast<size_t>(b - a));
    }
}

void CPmtStore::KeepSector(int nSector, const BYTE* pBytes)
{
    auto& kept = m_dirSectors[nSector];
    if (!kept)
        kept = std::make_unique<BYTE[]>(static_cast<size_t>(m_nSectorSize));
    std::memcpy(kept.get(), pBytes, static_cast<size_t>(m_nSectorSize));
}

// A sector of the directory, read from the file when it is not kept yet;
// nullptr when the file does not hold it whole (it is then read as before).
const BYTE* CPmtStore::DirSector(int nSector)
{
    auto it = m_dirSectors.find(nSector);
    if (it != m_dirSectors.end())
        return it->second.get();
    const LONGLONG nPos = SectorPosition(nSector);
    if (nPos + m_nSectorSize > kMaxFilePosition || (m_nRegionEnd >= 0 && nPos + m_nSectorSize > m_nRegionEnd))
        return nullptr;
    auto bytes = std::make_unique<BYTE[]>(static_cast<size_t>(m_nSectorSize));
    try {
        if (m_file.ReadAt(static_cast<ULONGLONG>(nPos), bytes.get(), static_cast<UINT>(m_nSectorSize)) !=
            static_cast<UINT>(m_nSectorSize))
            return nullptr;
    } catch (CException* e) {
        e->Delete();
        return nullptr;
    }
    return (m_dirSectors[nSector] = std::move(bytes)).get();
}

// ReadSubFile for the directory: whole sectors from memory, and what the
// file does not hold whole read as any other chain is.
int CPmtStore::ReadDirectory(void* pBuffer, int nCount, int nOffset)
{
    BYTE* pOut = static_cast<BYTE*>(pBuffer);
    const int S = m_nSectorSize;
    const std::vector<int>* pChain = KeptChain(m_nDirSlot);
    if (static_cast<LONGLONG>(nOffset) + nCount > INT_MAX)
        return ReadSubFileFromDisk(m_nDirSlot, pBuffer, nCount, nOffset);
    int nPos = 0;
    while (nPos < nCount) {
        const int nAt = nOffset + nPos;
        const int nIndex = nAt / S;
        const int nSector = pChain ? (static_cast<size_t>(nIndex) < pChain->size() ? (*pChain)[static_cast<size_t>(nIndex)] : -1)
                                   : ChainSectorAt(m_nDirSlot, nIndex);
        if (nSector < 0)
            break;
        const BYTE* pSector = DirSector(nSector);
        if (!pSector)
            break;
        const int nIn = nAt % S;
        const int n = std::min(S - nIn, nCount - nPos);
        std::memcpy(pOut + nPos, pSector + nIn, static_cast<size_t>(n));
        nPos += n;
    }
    if (nPos == nCount)
        return nPos;
    // The rest (a sector the file ends inside, a damaged chain) as before.
    return nPos + ReadSubFileFromDisk(m_nDirSlot, pOut + nPos, nCount - nPos, nOffset + nPos);
}

const BYTE* CPmtStore::NewDataFill()
{
    if (m_newDataFill.size() != static_cast<size_t>(m_nSectorSize)) {
        m_newDataFill.assign(static_cast<size_t>(m_nSectorSize), 0);
        FillPattern(m_newDataFill, "NEW-DATA-");
    }
    return m_newDataFill.data();
}

BOOL CPmtStore::WriteFillSector(int nSector, bool bKeep)
{
    std::vector<BYTE>& block = m_fillBlock;
    block.resize(static_cast<size_t>(m_nSectorSize));
    char text[32];
    std::snprintf(text, sizeof text, "DS%u-", static_cast<unsigned>(nSector));
    FillPattern(block, text);
    if (!WriteAt(SectorPosition(nSector), block.data(), static_cast<UINT>(block.size())))
        return FALSE;
    if (bKeep)
        KeepSector(nSector, block.data());
    NoteSectorWritten(nSector);
    return TRUE;
}

BOOL CPmtStore::GrowChain(int nSlot, int nLength)
{
    return GrowChainSkipping(nSlot, nLength, 0, 0);
}

// Sectors that a caller is about to overwrite completely (chain bytes
// nCoverFrom .. nCoverTo) are linked without writing their fill text first.
// A growth that fails (no free sector, or a fill that cannot be written)
// gives back every sector it took, so that no chain ends past the file.
BOOL CPmtStore::GrowChainSkipping(int nSlot, int nLength, LONGLONG nCoverFrom, LONGLONG nCoverTo)
{
    ChainGrowth growth;
    return GrowChainRecorded(nSlot, nLength, nCoverFrom, nCoverTo, growth);
}

BOOL CPmtStore::GrowChainRecorded(int nSlot, int nLength, LONGLONG nCoverFrom, LONGLONG nCoverTo, ChainGrowth& growth)
{
    growth = ChainGrowth();
    if (!CanChange() || nSlot < 0 || nSlot >= m_nSlots || nLength < 0)
        return FALSE;
    const LONGLONG S = m_nSectorSize;
    LONGLONG nNeeded = (static_cast<LONGLONG>(nLength) + S - 1) / S;
    int nHave = GetChainLength(nSlot);
    if (nHave >= nNeeded)
        return TRUE;
    auto covered = [&](LONGLONG nIndex) { return nIndex * S >= nCoverFrom && (nIndex + 1) * S <= nCoverTo; };
    if (nSlot == m_nDirSlot)
        m_bDirScanPending = true;

    growth.nSlot = nSlot;
    growth.bHeadWasFree = GetSlotHead(nSlot) == PMT_SECTOR_FREE;
    m_bGrowthFailedOnDisk = false;
    auto fail = [&](bool bFull) {
        if (bFull && !m_bGrowthFailedOnDisk)
            ErrorBox("File is Full");
        UndoGrowth(growth);
        return FALSE;
    };
    int nFound = 0;
    int nLast = -1;
    if (growth.bHeadWasFree) {
        int nSector = TakeFreeSector(0, nNeeded);
        if (nSector < 0)
            return fail(true);
        SetSlot(nSlot, nSector);
        SetLink(nSector, PMT_SECTOR_LAST);
        growth.added.push_back(nSector);
        if (!covered(0) && !WriteFillSector(nSector, nSlot == m_nDirSlot))
            return fail(false);
        nFound = nSector;
        nLast = nSector;
        nHave = 1;
    } else {
        nLast = ChainSectorAt(nSlot, nHave - 1);
        growth.nOldLast = nLast;
    }
    for (LONGLONG nIndex = nHave; nIndex < nNeeded; ++nIndex) {
        int nSector = TakeFreeSector(nFound, nNeeded - nIndex);
        if (nSector < 0)
            return fail(true);
        SetLink(nLast, nSector);
        SetLink(nSector, PMT_SECTOR_LAST);
        growth.added.push_back(nSector);
        if (!covered(nIndex) && !WriteFillSector(nSector, nSlot == m_nDirSlot))
            return fail(false);
        nFound = nSector;
        nLast = nSector;
    }
    return TRUE;
}

// Puts the chain back as it was before the growth: the sectors it added are
// free again and the old last sector ends the chain (or the slot is free).
void CPmtStore::UndoGrowth(const ChainGrowth& growth)
{
    if (growth.nSlot < 0 || growth.added.empty())
        return;
    for (int nSector : growth.added)
        SetLink(nSector, PMT_SECTOR_FREE);
    if (growth.bHeadWasFree)
        SetSlot(growth.nSlot, PMT_SECTOR_FREE);
    else if (growth.nOldLast >= 0)
        SetLink(growth.nOldLast, PMT_SECTOR_LAST);
    if (growth.nSlot == m_nDirSlot)
        DirInvalidate();
}

BOOL CPmtStore::TruncateChain(int nSlot, int nLength)
{
    if (!m_bLoaded || nSlot < 0 || nSlot >= m_nSlots || nLength < 0)
        return FALSE;
    const LONGLONG S = m_nSectorSize;
    LONGLONG nKeep = (static_cast<LONGLONG>(nLength) + S - 1) / S;
    if (GetChainLength(nSlot) <= nKeep)
        return TRUE;
    if (GetSlotHead(nSlot) == PMT_SECTOR_FREE)
        return FALSE;
    if (!CanChange())
        return FALSE;
    if (nSlot == m_nDirSlot)
        DirInvalidate();
    int nEnd = ChainSectorAt(nSlot, nKeep == 0 ? 0 : static_cast<int>(nKeep - 1));
    int nSector = NextInChain(nEnd);
    SetLink(nEnd, PMT_SECTOR_LAST);
    while (nSector >= 0) {
        int nNext = NextInChain(nSector);
        SetLink(nSector, PMT_SECTOR_FREE);
        nSector = nNext;
    }
    Flush();
    return TRUE;
}

BOOL CPmtStore::FreeChain(int nSlot)
{
    if (!m_bLoaded || nSlot < 0 || nSlot >= m_nSlots || GetSlotHead(nSlot) == PMT_SECTOR_FREE)
        return FALSE;
    if (!CanChange())
        return FALSE;
    if (nSlot == m_nDirSlot)
        DirInvalidate();
    int nSector = GetSlotHead(nSlot);
    // The slot is let go before its sectors, so that a file whose tables
    // are written in more than one piece never has a slot that leads to a
    // free sector (at worst sectors in no chain, which go back at the next
    // load).
    SetSlot(nSlot, PMT_SECTOR_FREE);
    if (PMT_HEADER_SIZE + 4LL * (static_cast<LONGLONG>(m_nSlots) + m_nSectors) > kFlushInOneWrite)
        Flush();
    while (nSector >= 0) {
        int nNext = NextInChain(nSector);
        SetLink(nSector, PMT_SECTOR_FREE);
        nSector = nNext;
    }
    Flush();
    return TRUE;
}

// ---------------------------------------------------------------------------
// Reading and writing at an offset of a chain

// Walks the chain of a slot from a byte offset and hands each run of
// neighbouring sectors to the visitor, so that a compact chain is read or
// written in one go. The visitor gets the run's file position, its place in
// the caller's buffer, its length and its last sector, and returns the bytes
// it handled; fewer than asked end the walk. Returns the bytes handled in all.
template <class Visit>
int CPmtStore::ForEachRun(int nSlot, int nOffset, int nCount, Visit&& visit)
{
    const int S = m_nSectorSize;
    int nSector = GetSlotHead(nSlot);
    if (nSector < 0)
        return 0;
    if (nOffset >= S) {
        nSector = ChainSectorAt(nSlot, nOffset / S);
        if (nSector < 0)
            return 0;
    }
    int nPos = 0;
    int nInSector = nOffset % S;
    while (nPos < nCount && nSector >= 0) {
        const int nRunStart = nSector;
        const int nRunOffset = nInSector;
        int nRunLength = std::min(S - nInSector, nCount - nPos);
        int nEndInSector = nInSector + nRunLength;
        int nNext = NextInChain(nSector);
        while (nEndInSector == S && nPos + nRunLength < nCount && nNext == nSector + 1) {
            int nAdd = std::min(S, nCount - nPos - nRunLength);
            nRunLength += nAdd;
            nEndInSector = nAdd;
            nSector = nNext;
            nNext = NextInChain(nSector);
        }
        const LONGLONG nFilePos = SectorPosition(nRunStart) + nRunOffset;
        if (nFilePos > kMaxFilePosition)
            break;
        const int nDone = visit(nFilePos, nPos, nRunLength, nSector);
        nPos += nDone;
        if (nDone != nRunLength)
            break;
        nSector = nNext;
        nInSector = 0;
    }
    return nPos;
}

int CPmtStore::ReadSubFile(int nSlot, void* pBuffer, int nCount, int nOffset)
{
    if (!m_bLoaded || !pBuffer || nCount <= 0 || nOffset < 0 || nSlot < 0 || nSlot >= m_nSlots)
        return 0;
    if (nSlot == m_nDirSlot)
        return ReadDirectory(pBuffer, nCount, nOffset);
    return ReadSubFileFromDisk(nSlot, pBuffer, nCount, nOffset);
}

int CPmtStore::ReadSubFileFromDisk(int nSlot, void* pBuffer, int nCount, int nOffset)
{
    BYTE* pOut = static_cast<BYTE*>(pBuffer);
    return ForEachRun(nSlot, nOffset, nCount, [&](LONGLONG nFilePos, int nPos, int nLength, int) {
        // A chain that leaves the store's own bytes reads as a file that
        // ends there.
        if (m_nRegionEnd >= 0 && nFilePos + nLength > m_nRegionEnd)
            nLength = static_cast<int>(std::max<LONGLONG>(m_nRegionEnd - nFilePos, 0));
        if (nLength <= 0)
            return 0;
        // A file that ends inside the chain stops the read at what is contiguous.
        return static_cast<int>(m_file.ReadAt(static_cast<ULONGLONG>(nFilePos), pOut + nPos, static_cast<UINT>(nLength)));
    });
}

int CPmtStore::WriteSubFile(int nSlot, const void* pBuffer, int nCount, int nOffset)
{
    if (!pBuffer || nCount <= 0 || nOffset < 0 || nSlot < 0 || nSlot >= m_nSlots)
        return 0;
    if (static_cast<LONGLONG>(nOffset) + nCount > INT_MAX)
        return 0;
    // A directory entry names chains and sizes: what it names is on the
    // disk first, so that the file, ended after any of its writes, never
    // holds an entry whose slot is free or whose chain is shorter than its
    // size (at worst a chain that no entry names yet, which goes back at
    // the next load).
    if (nSlot == m_nDirSlot && !m_bReadOnly && !TablesClean() && !Flush())
        return 0;
    const LONGLONG nOldBytes = static_cast<LONGLONG>(GetChainLength(nSlot)) * m_nSectorSize;
    ChainGrowth growth;
    if (!GrowChainRecorded(nSlot, nOffset + nCount, nOffset, static_cast<LONGLONG>(nOffset) + nCount, growth))
        return 0;
    const BYTE* pIn = static_cast<const BYTE*>(pBuffer);
    int nDone = ForEachRun(nSlot, nOffset, nCount, [&](LONGLONG nFilePos, int nPos, int nLength, int nLast) {
        if (!WriteAt(nFilePos, pIn + nPos, static_cast<UINT>(nLength)))
            return 0;
        NoteSectorWritten(nLast);
        return nLength;
    });
    if (nDone != nCount) {
        // The sectors taken for this write hold none of it for certain: they
        // go back, and only what landed in the old chain counts as written.
        UndoGrowth(growth);
        nDone = static_cast<int>(std::clamp<LONGLONG>(std::min<LONGLONG>(nDone, nOldBytes - nOffset), 0, nDone));
    }
    if (nSlot == m_nDirSlot) {
        // An entry written anew names what was written into its chain.
        for (std::set<int>* entries : {&m_cutChains, &m_shortEntries})
            if (nDone > 0 && !entries->empty())
                entries->erase(entries->lower_bound(nOffset / PMT_DIR_ENTRY_SIZE),
                               entries->upper_bound((nOffset + nDone - 1) / PMT_DIR_ENTRY_SIZE));
        if (nDone == nCount)
            DirWritten(nOffset, pBuffer, nCount);
        else
            DirInvalidate();
    }
    return nDone;
}

int CPmtStore::WriteBufferToSlot(int nSlot, const void* pBuffer, int nCount)
{
    return WriteSubFile(nSlot, pBuffer, nCount, 0);
}

// ---------------------------------------------------------------------------
// The directory

BOOL CPmtStore::CreateDirectory()
{
    if (!m_bLoaded && m_slotTable.empty())
        return FALSE;
    int nSlot = FindHighestFreeSlot();
    if (nSlot < 0)
        return FALSE;
    m_nDirSlot = nSlot;
    m_nVersion = PMT_VERSION;
    DirInvalidate();
    BYTE entry[PMT_DIR_ENTRY_SIZE];
    std::memset(entry, 0x55, sizeof entry);
    std::memcpy(entry, "DIR0000-", 8);
    entry[8] = 0;
    PutLE32(entry + 264, 0);
    PutLE32(entry + 268, static_cast<uint32_t>(-1));
    PutLE32(entry + 272, 0);
    PutLE32(entry + 276, 0);
    PutLE32(entry + 280, 0);
    PutLE32(entry + 284, 0);
    PutLE32(entry + 288, static_cast<uint32_t>(-1));
    if (WriteSubFile(nSlot, entry, PMT_DIR_ENTRY_SIZE, 0) != PMT_DIR_ENTRY_SIZE) {
        m_nDirSlot = -1;
        return FALSE;
    }
    return TRUE;
}

BOOL CPmtStore::WriteDirectoryEnd(int nIndex)
{
    if (m_nDirSlot < 0 || nIndex < 0 || nIndex > INT_MAX / PMT_DIR_ENTRY_SIZE - 1)
        return FALSE;
    BYTE entry[PMT_DIR_ENTRY_SIZE];
    std::memset(entry, 0, sizeof entry);
    std::memcpy(entry, "DIRLAST-", 8);
    std::memcpy(entry + 9, ">NEVER-USED<", 12);
    PutLE32(entry + 264, static_cast<uint32_t>(-1));
    PutLE32(entry + 268, 0);
    PutLE32(entry + 272, 0);
    PutLE32(entry + 276, static_cast<uint32_t>(nIndex));
    PutLE32(entry + 280, 0);
    PutLE32(entry + 284, 0);
    PutLE32(entry + 288, 0);
    return WriteSubFile(m_nDirSlot, entry, PMT_DIR_ENTRY_SIZE, nIndex * PMT_DIR_ENTRY_SIZE) == PMT_DIR_ENTRY_SIZE;
}

void CPmtStore::DirInvalidate()
{
    m_dir.Clear();
    m_bDirValid = false;
    m_bDirScanPending = false;
}

void CPmtStore::DirScanFromEnd()
{
    m_bDirScanPending = false;
    // The first entry alone: after a new last entry only the end mark
    // behind it is looked at, in the kept sectors. A longer walk (loading
    // the tables) reads large blocks straight from the file and keeps
    // none of the directory's sectors.
    constexpr int kBlockEntries = 200;
    std::vector<BYTE> block(PMT_DIR_ENTRY_SIZE);
    auto readEntries = [&](int nEntries) {
        if (m_dir.Count() > INT_MAX / PMT_DIR_ENTRY_SIZE - nEntries)
            return false;
        block.resize(static_cast<size_t>(nEntries) * PMT_DIR_ENTRY_SIZE);
        const int nAt = m_dir.Count() * PMT_DIR_ENTRY_SIZE;
        const int nSize = static_cast<int>(block.size());
        const int nGot = nEntries == 1 ? ReadSubFile(m_nDirSlot, block.data(), nSize, nAt)
                                       : ReadSubFileFromDisk(m_nDirSlot, block.data(), nSize, nAt);
        if (nGot <= 0)
            return false; // cannot be read: a free entry
        if (nGot < nSize)
            std::memset(block.data() + nGot, 0, block.size() - static_cast<size_t>(nGot));
        for (int k = 0; k < nEntries; ++k) {
            if (k * PMT_DIR_ENTRY_SIZE >= nGot)
                return false;
            const BYTE* e = block.data() + k * PMT_DIR_ENTRY_SIZE;
            if (CPmtDirIndex::EndsWalk(m_dir.Count(), e))
                return false;
            m_dir.Append(e);
        }
        return true;
    };
    if (!readEntries(1))
        return;
    // Room for as many entries as the directory's chain holds.
    const LONGLONG nChainBytes = static_cast<LONGLONG>(GetChainLength(m_nDirSlot)) * m_nSectorSize;
    m_dir.BeginWalk(static_cast<size_t>(std::clamp<LONGLONG>(nChainBytes / PMT_DIR_ENTRY_SIZE, 0, 1 << 22)));
    try {
        while (readEntries(kBlockEntries)) {
        }
    } catch (...) {
        m_dir.EndWalk();
        throw;
    }
    m_dir.EndWalk();
}

BOOL CPmtStore::DirEnsure()
{
    if (!m_bLoaded || m_nDirSlot < 0)
        return FALSE;
    if (!m_bDirValid) {
        m_dir.Clear();
        m_bDirValid = true;
        m_bDirScanPending = true;
    }
    if (m_bDirScanPending)
        DirScanFromEnd();
    if (!m_bChainsChecked) {
        m_bChainsChecked = true;
        CheckEntryChains();
    }
    // Every damaged entry not told of yet, in one message.
    CString strProblems, strShort;
    auto note = [&](int k, const char* pszFormat) {
        if (!m_reportedDirDamage.insert(k).second)
            return;
        CString strLine;
        strLine.Format(pszFormat, k);
        strProblems += "\n" + strLine;
    };
    for (int k : m_dir.Damaged())
        note(k, "the name of directory entry %d has no end; that sub-file is left out and kept as it is.");
    for (int k : m_dir.UnknownState())
        note(k, "directory entry %d has an unknown state; that sub-file is left out and kept as it is.");
    // (All are marked told before any is named: the namer reads the store,
    // and what it reads tells nothing again.)
    std::vector<std::string> cut, shortened;
    for (int k : m_cutChains) {
        if (!m_reportedChainDamage.insert(k).second)
            continue;
        std::string name;
        m_dir.InUse(k, &name);
        cut.push_back(name);
    }
    for (int k : m_shortEntries) {
        if (m_cutChains.count(k) || !m_reportedShortEntries.insert(k).second)
            continue;
        std::string name;
        m_dir.InUse(k, &name);
        shortened.push_back(name);
    }
    auto named = [&](const std::string& name) {
        CString strNamed;
        if (m_namer && !m_bNaming) {
            m_bNaming = true;
            try {
                strNamed = m_namer(CString(name.c_str()));
            } catch (...) {
                m_bNaming = false;
                throw;
            }
            m_bNaming = false;
        }
        if (strNamed.IsEmpty())
            strNamed = CString(name.c_str());
        return strNamed;
    };
    for (const std::string& name : cut) {
        CString strLine;
        strLine.Format("the sectors of %s end before its last byte; that sub-file is left out and kept as it is.",
                       named(name).GetString());
        strProblems += "\n" + strLine;
    }
    for (const std::string& name : shortened) {
        CString strLine;
        strLine.Format("%s ends, by its entry, before records of its own that follow it; it is read without them "
                       "(Writer mode gives them back).",
                       named(name).GetString());
        strShort += "\n" + strLine;
    }
    if (!strShort.IsEmpty()) {
        CString strMsg;
        strMsg.Format("The course file %s is damaged:%s",
                      (m_strCourseName.IsEmpty() ? m_file.GetFilePath() : m_strCourseName).GetString(),
                      strShort.GetString());
        if (strProblems.IsEmpty())
            ErrorBox(strMsg);
        else
            strProblems = strShort + strProblems;
    }
    if (!strProblems.IsEmpty()) {
        CString strMsg;
        strMsg.Format("The course file %s is damaged:%s\nNo space of the course is reused while it is.",
                      (m_strCourseName.IsEmpty() ? m_file.GetFilePath() : m_strCourseName).GetString(),
                      strProblems.GetString());
        ErrorBox(strMsg);
    }
    return TRUE;
}

// A chain that ends before the size its entry gives (its last sectors cut
// off, which no chain reaches then), or whose sectors lie past the end of
// the file, cannot give its sub-file back whole. The tables were checked
// when loaded: no chain loops or shares a sector, so each walk ends.
void CPmtStore::CheckEntryChains()
{
    m_cutChains.clear();
    const LONGLONG nEnd = RegionEnd();
    const LONGLONG S = m_nSectorSize;
    for (int k = 0; k < m_dir.Count(); ++k) {
        CPmtDirIndex::Fields fields;
        if (!m_dir.InUse(k, nullptr, &fields) || fields.nSize <= 0 || fields.nSlot < 0 || fields.nSlot >= m_nSlots ||
            fields.nSlot == m_nDirSlot)
            continue;
        LONGLONG nLeft = fields.nSize;
        int nSector = GetSlotHead(fields.nSlot);
        if (nSector < 0 || nSector >= m_nSectors)
            continue; // a slot that holds no chain is told when it is opened
        bool bSound = true;
        while (nLeft > 0) {
            if (nSector < 0 || SectorPosition(nSector) + std::min(nLeft, S) > nEnd) {
                bSound = false;
                break;
            }
            nLeft -= S;
            if (nLeft > 0)
                nSector = NextInChain(nSector);
        }
        if (!bSound)
            m_cutChains.insert(k);
        else if (RecordsRunPast(fields.nSlot, fields.nSize))
            m_shortEntries.insert(k);
    }
}

bool CPmtStore::RecordsRunPast(int nSlot, LONGLONG nSize)
{
    const LONGLONG S = m_nSectorSize;
    const LONGLONG nChain = GetChainLength(nSlot);
    const LONGLONG nHeld = nChain * S;
    if (nSize <= 0 || nSize + DC_HEADER_SIZE > nHeld || nHeld > INT_MAX)
        return false;
    // The program's records begin with their mark; a page's or book's own
    // first record opens a file, so one after the size belongs to another.
    BYTE head[DC_HEADER_SIZE];
    auto recordAt = [&](LONGLONG nAt, bool bFirst) -> LONGLONG {
        if (nAt + DC_HEADER_SIZE > nHeld ||
            ReadSubFile(nSlot, head, DC_HEADER_SIZE, static_cast<int>(nAt)) != DC_HEADER_SIZE ||
            std::memcmp(head, "CHK", 3) != 0)
            return -1;
        if (!bFirst && (std::memcmp(head + 4, "PAGEDATA", 9) == 0 || std::memcmp(head + 4, "NAV_CHK", 8) == 0))
            return -1;
        const LONGLONG nHeader = static_cast<int32_t>(GetLE32(head + 20));
        const LONGLONG nUsed = static_cast<int32_t>(GetLE32(head + 28));
        if (nHeader < DC_HEADER_SIZE || nUsed < 0 || nAt + nHeader + nUsed > nHeld)
            return -1;
        // Whole under its check sum.
        std::vector<BYTE> record(static_cast<size_t>(nHeader + nUsed));
        if (ReadSubFile(nSlot, record.data(), static_cast<int>(record.size()), static_cast<int>(nAt)) !=
            static_cast<int>(record.size()))
            return -1;
        CDataChunk chunk;
        int nTotal = 0;
        if (!chunk.LoadFromBlock(record.data(), static_cast<int>(record.size()), &nTotal, nullptr, TRUE) ||
            nTotal <= 0 || !chunk.CheckCRC(FALSE, TRUE))
            return -1;
        return nAt + nTotal;
    };
    // A sub-file of records, and a whole record where its size ends.
    if (recordAt(0, true) < 0)
        return false;
    LONGLONG nAt = nSize;
    for (LONGLONG nNext = recordAt(nAt, false); nNext > nAt; nNext = recordAt(nAt, false))
        nAt = nNext;
    // The program writes a sub-file anew into sectors of its own fill:
    // records that run on whole into its last sector were written as its
    // own.
    return nAt > nSize && (nAt + S - 1) / S == nChain;
}

void CPmtStore::DirWritten(int nOffset, const void* pBuffer, int nCount)
{
    if (!m_bDirValid)
        return;
    if (nOffset % PMT_DIR_ENTRY_SIZE != 0 || nCount % PMT_DIR_ENTRY_SIZE != 0) {
        DirInvalidate();
        return;
    }
    const BYTE* p = static_cast<const BYTE*>(pBuffer);
    for (int i = 0; i < nCount / PMT_DIR_ENTRY_SIZE; ++i) {
        const int k = nOffset / PMT_DIR_ENTRY_SIZE + i;
        const BYTE* e = p + i * PMT_DIR_ENTRY_SIZE;
        const int32_t state = GetLE32(e + 280);
        const int nFirstFree = m_dir.Count();
        if (k > nFirstFree)
            continue; // beyond the end of every walk
        const bool bEnd = state == 0 && CPmtDirIndex::EndsWalk(k, e);
        if (k == nFirstFree) {
            if (bEnd) {
                m_bDirScanPending = false;
            } else {
                m_dir.Append(e);
                m_bDirScanPending = true;
            }
            continue;
        }
        if (bEnd) {
            m_dir.CutAt(k);
            m_bDirScanPending = false;
        } else {
            m_dir.Set(k, e);
        }
    }
}

int CPmtStore::DirFindEntry(const char* pszName, CPmtDirIndex::Fields* pFields)
{
    if (!pszName || !DirEnsure())
        return -1;
    return m_dir.Find(pszName, pFields);
}

int CPmtStore::DirFirstReusableEntry()
{
    if (!DirEnsure())
        return -1;
    const int nDeleted = m_dir.FirstDeleted();
    return nDeleted >= 0 ? nDeleted : m_dir.Count();
}

int CPmtStore::DirCountEntries()
{
    if (!DirEnsure())
        return 0;
    return m_dir.Count();
}

int CPmtStore::DirNextInUse(int nAfter)
{
    if (!DirEnsure())
        return -1;
    for (int k = std::max(nAfter + 1, 0); k < m_dir.Count(); ++k)
        if (m_dir.State(k) == PMT_ENTRY_IN_USE && !m_dir.IsDamaged(k))
            return k;
    return -1;
}

// ---------------------------------------------------------------------------
// Whole-store services

CStringArray* CPmtStore::GetSubFileNames()
{
    std::lock_guard<std::recursive_mutex> lock(AppFileMutex());
    CStringArray* pNames = new CStringArray;
    CPmtSubFile sub(this);
    for (int i = sub.FindFirst(); i >= 0; i = sub.FindNext(i))
        pNames->Add(sub.GetName());
    return pNames;
}

BOOL CPmtStore::ExportSubFile(LPCTSTR lpszName, LPCTSTR lpszDiskPath)
{
    if (!lpszName || !lpszDiskPath || !*lpszDiskPath)
        return FALSE;
    CAppFile source;
    source.SetMode(APPFILE_SUBFILE);
    if (!source.OpenFile(this, lpszName, CFile::modeRead))
        return FALSE;
    std::vector<BYTE> block;
    try {
        block.resize(32768);
    } catch (const std::bad_alloc&) {
        ErrorBox("Copy buffer allocation failed.");
        return FALSE;
    }
    // Written beside the target and renamed over it when complete.
    CFile out;
    if (!out.Open(lpszDiskPath, CFile::modeCreate | CFile::modeCreateUnique | CFile::modeWrite))
        return FALSE;
    const CString strTemp = out.GetFilePath();
    return ReplaceThroughTemp(out, strTemp, lpszDiskPath, [&](CFile& file) {
        for (UINT n; (n = source.Read(block.data(), static_cast<UINT>(block.size()))) > 0;)
            file.Write(block.data(), n);
        return TRUE;
    });
}

BOOL CPmtStore::SelfTest()
{
    std::lock_guard<std::recursive_mutex> lock(AppFileMutex());
    static const char kPattern[] = "Real-Data";
    BYTE data[257];
    for (size_t i = 0; i < sizeof data; ++i)
        data[i] = static_cast<BYTE>(kPattern[i % (sizeof kPattern - 1)]);
    CPmtSubFile sub(this);
    if (!sub.Create("TEST1"))
        return FALSE;
    if (sub.Write(data, sizeof data) != static_cast<int>(sizeof data)) {
        sub.Close();
        return FALSE;
    }
    sub.Seek(0, 0);
    BYTE back[257] = {};
    int n = sub.Read(back, sizeof back);
    sub.Close();
    return n == static_cast<int>(sizeof back) && std::memcmp(data, back, sizeof data) == 0;
}

static CPmtStore::CopyRunner& InstalledCopyRunner()
{
    static CPmtStore::CopyRunner s_runner;
    return s_runner;
}

CPmtStore::CopyRunnerScope::CopyRunnerScope(CopyRunner runner) : m_previous(std::move(InstalledCopyRunner()))
{
    InstalledCopyRunner() = std::move(runner);
}

CPmtStore::CopyRunnerScope::~CopyRunnerScope()
{
    InstalledCopyRunner() = std::move(m_previous);
}

BOOL CPmtStore::Optimize(LPCTSTR lpszNewPath, BOOL bGrow, const OptimizeProgress& progress)
{
    if (!lpszNewPath || !*lpszNewPath || !m_bLoaded)
        return FALSE;
    int nSlots = m_nSlots;
    int nSectors = m_nSectors;
    int nSectorSize = m_nSectorSize;
    if (bGrow) {
        if (static_cast<double>(CountFreeSectors()) / m_nSectors < 0.2)
            nSectors *= 2;
        if (static_cast<double>(CountFreeSlots()) / m_nSlots < 0.2)
            nSlots += nSlots / 4;
        BOOL bExpand = FALSE;
        if (m_nVersion > 2 && IsRequestSound()) {
            if (m_nRequestedSectors > nSectors) {
                nSectors = m_nRequestedSectors;
                bExpand = TRUE;
            }
            if (m_nRequestedSectorSize > nSectorSize) {
                nSectorSize = m_nRequestedSectorSize;
                bExpand = TRUE;
            }
        }
        if (bExpand)
            AfxMessageBox("Data File will be Expanded.", MB_OK | MB_ICONINFORMATION);
    }

    // The copy is made beside the target and renamed into place only when
    // it is complete.
    CString strTemp = CString(lpszNewPath) + ".tmp";
    CPmtStore* pNew = new CPmtStore;
    std::unique_ptr<CPmtStore> newStore(pNew);
    if (!pNew->CreateFile(strTemp, nSlots, nSectors, nSectorSize)) {
        CString strMsg;
        strMsg.Format("Can't create file: %s", lpszNewPath);
        ErrorBox(strMsg);
        return FALSE;
    }
    BOOL bOk = FALSE;
    try {
        if (pNew->Open(strTemp, TRUE) && pNew->LoadTables()) {
            std::vector<CString> names;
            int nEntries;
            {
                std::lock_guard<std::recursive_mutex> lock(AppFileMutex());
                CPmtSubFile list(this);
                nEntries = list.CountDirEntries();
                for (int i = list.FindFirst(); i >= 0; i = list.FindNext(i))
                    names.emplace_back(list.GetName());
                CPmtSubFile dir(pNew);
                dir.PreExtendDirectory(static_cast<unsigned>(nEntries + 10));
            }
            const CopyRunner runner = InstalledCopyRunner();
            if (runner) {
                CopyJob job;
                job.strCaption = "Optimizing Book";
                job.pSource = this;
                job.pDest = pNew;
                job.names = names;
                bOk = runner(job);
                names.clear();
            } else {
                bOk = TRUE;
            }
            int nDone = 0;
            for (const CString& name : names) {
                if (progress && !progress(nDone, static_cast<int>(names.size()))) {
                    bOk = FALSE;
                    break;
                }
                if (!CAppFile::CopyFile(this, name, APPFILE_SUBFILE, pNew, name, APPFILE_SUBFILE)) {
                    bOk = FALSE;
                    break;
                }
                ++nDone;
            }
            if (bOk && progress && !runner)
                progress(nDone, static_cast<int>(names.size()));
        }
        // The copy takes the target's place only when its tables are on disk.
        if (bOk && !pNew->Close())
            bOk = FALSE;
        if (bOk)
            CFile::ReplaceFile(strTemp, lpszNewPath);
    } catch (CException* e) {
        e->ReportError(MB_OK | MB_ICONSTOP);
        e->Delete();
        bOk = FALSE;
    }
    if (!bOk) {
        if (pNew->IsOpen())
            pNew->Close();
        ::DeleteFile(strTemp);
    }
    return bOk;
}

BOOL CPmtStore::IsRequestSound() const
{
    const int nSectors = std::max(m_nRequestedSectors, m_nSectors);
    const int nSectorSize = std::max(m_nRequestedSectorSize, m_nSectorSize);
    // The program asks for twice, three times ... the sector size when a
    // medium does not fit (a few kilobytes); sectors larger than this only
    // make every sub-file take that much of the disk.
    return m_nRequestedSectorSize <= kMostUsefulSectorSize && ShapeFits(0, m_nSlots, nSectors, nSectorSize);
}

BOOL CPmtStore::GrowAsRequested(BOOL bTellRefusal)
{
    if (!m_bOpen || !m_bLoaded || m_bReadOnly || m_bFromExe || m_nBaseOffset != 0 || !IsExpansionRequested())
        return FALSE;
    if (!IsRequestSound()) {
        if (bTellRefusal) {
            CString strMsg;
            strMsg.Format(
                "The course file %s asks for a store of %d sectors of %d bytes, more than any course needs.\n"
                "The request is not followed: the course keeps its %d sectors of %d bytes and grows as it fills.",
                (m_strCourseName.IsEmpty() ? GetFilePath() : m_strCourseName).GetString(),
                std::max(m_nRequestedSectors, m_nSectors), std::max(m_nRequestedSectorSize, m_nSectorSize),
                m_nSectors, m_nSectorSize);
            ErrorBox(strMsg);
        }
        m_nRequestedSectors = 0;
        m_nRequestedSectorSize = 0;
        m_nReserved78 = 0;
        Flush();
        return FALSE;
    }
    // The copy takes the sub-files the directory can name: one with damaged
    // entries, or with space that nothing names, is not grown, so that what
    // they hold stays in the file (it grows as it fills instead).
    if (HasDamageToKeep() || !CPmtStoreCheck(*this).Unnamed().empty())
        return FALSE;
    const CString strPath = GetFilePath();
    if (strPath.IsEmpty() || !Flush() || !FlushFile())
        return FALSE;
    if (m_bMarkedWhole)
        Unmark();
    // Optimize writes the grown store beside the file and renames it into
    // place; until then the file is untouched.
    if (!Optimize(strPath, TRUE))
        return FALSE;
    // The file open here is the old one, no longer at the path.
    Close();
    if (Open(strPath, TRUE) && LoadTables())
        return TRUE;
    if (m_bOpen)
        Close();
    return FALSE;
}

// ---------------------------------------------------------------------------
// Growing as the store fills

int CPmtStore::TakeFreeSector(int nFrom, LONGLONG nStillNeeded)
{
    const int nSector = FindLowestFreeSector(nFrom);
    if (nSector >= 0 || !m_bGrowsWhenFull || !GrowFile(nStillNeeded, 0))
        return nSector;
    return FindLowestFreeSector(nFrom);
}

BOOL CPmtStore::MakeRoomForSlot()
{
    if (FindHighestFreeSlot() >= 0)
        return TRUE;
    m_bGrowthFailedOnDisk = false;
    return m_bGrowsWhenFull && GrowFile(0, 1) && FindHighestFreeSlot() >= 0;
}

// The grown store is the old one with longer tables: the header with the
// new counts, the slot table and the sector table as the file holds them
// (what changed in memory since the last flush is written by the next one,
// as before), each followed by its new free entries, then the sectors'
// bytes unchanged. A slot or sector keeps its number, so chains, the
// directory and open sub-files need nothing. The grown file is made beside
// the store's file and takes its place only when it is whole and on disk;
// until then the store's file is untouched.
BOOL CPmtStore::GrowFile(LONGLONG nMoreSectors, LONGLONG nMoreSlots)
{
    if (!m_bGrowsWhenFull || !m_bOpen || !m_bLoaded || m_bReadOnly || m_bFromExe || m_nBaseOffset != 0 ||
        m_nRegionEnd >= 0 || nMoreSectors < 0 || nMoreSlots < 0)
        return FALSE;
    const LONGLONG nOldSlots = m_nSlots, nOldSectors = m_nSectors;
    LONGLONG nSlots = nOldSlots, nSectors = nOldSectors;
    // Twice the room at least, so that a store filled bit by bit is copied
    // only now and then.
    if (nMoreSlots > 0)
        nSlots = std::min<LONGLONG>(std::max(nSlots * 2, nSlots + nMoreSlots), kMaxSlots);
    if (nMoreSectors > 0) {
        nSectors = (std::max(nSectors * 2, nSectors + nMoreSectors) + 15) & ~15LL;
        // Within the file positions the store can address.
        const LONGLONG nRoom = (kMaxFilePosition - PMT_HEADER_SIZE - 4 * nSlots) / (m_nSectorSize + 4LL);
        nSectors = std::min<LONGLONG>({nSectors, nRoom, kMaxSectors});
    }
    if (nSlots < nOldSlots + nMoreSlots || nSectors < nOldSectors + nMoreSectors ||
        !ShapeFits(0, static_cast<int>(nSlots), static_cast<int>(nSectors), m_nSectorSize))
        return FALSE;
    if (m_bMarkedWhole)
        Unmark();

    const CString strPath = m_file.GetFilePath();
    CString strTemp;
    {
        CFile made;
        CFileException error;
        if (!made.Open(strPath, CFile::modeCreate | CFile::modeCreateUnique | CFile::modeWrite, &error)) {
            platform::NoteWriteError(error.m_lOsError);
            m_bGrowthFailedOnDisk = true;
            return FALSE;
        }
        strTemp = made.GetFilePath();
        made.Close();
    }
    platform::TakeModeOf(platform::NativePath(strPath.GetString()), platform::NativePath(strTemp.GetString()));
    CFile grown;
    bool bOk = grown.Open(strTemp, m_nOpenFlags) != FALSE;
    try {
        std::vector<BYTE> block;
        // Copies nCount bytes from the store's file at nFrom to the grown
        // file at nTo, in blocks of a megabyte at most.
        auto copy = [&](LONGLONG nFrom, LONGLONG nTo, LONGLONG nCount) {
            block.resize(static_cast<size_t>(std::min<LONGLONG>(std::max<LONGLONG>(nCount, 1), 1 << 20)));
            for (LONGLONG nDone = 0; nDone < nCount;) {
                const UINT n = static_cast<UINT>(std::min<LONGLONG>(nCount - nDone, static_cast<LONGLONG>(block.size())));
                const UINT nRead = m_file.ReadAt(static_cast<ULONGLONG>(nFrom + nDone), block.data(), n);
                if (nRead == 0)
                    break; // the file ends before: so does the copy
                grown.WriteAt(static_cast<ULONGLONG>(nTo + nDone), block.data(), nRead);
                nDone += nRead;
            }
        };
        auto freeEntries = [&](LONGLONG nAt, LONGLONG nCount) {
            const std::vector<BYTE> entries(static_cast<size_t>(4 * nCount), 0xFF);
            if (!entries.empty())
                grown.WriteAt(static_cast<ULONGLONG>(nAt), entries.data(), static_cast<UINT>(entries.size()));
        };
        if (bOk) {
            BYTE header[PMT_HEADER_SIZE];
            m_nSlots = static_cast<int>(nSlots);
            m_nSectors = static_cast<int>(nSectors);
            HeaderToBytes(header);
            m_nSlots = static_cast<int>(nOldSlots);
            m_nSectors = static_cast<int>(nOldSectors);
            grown.WriteAt(0, header, PMT_HEADER_SIZE);
            copy(PMT_HEADER_SIZE, PMT_HEADER_SIZE, 4 * nOldSlots);
            freeEntries(PMT_HEADER_SIZE + 4 * nOldSlots, nSlots - nOldSlots);
            copy(PMT_HEADER_SIZE + 4 * nOldSlots, PMT_HEADER_SIZE + 4 * nSlots, 4 * nOldSectors);
            freeEntries(PMT_HEADER_SIZE + 4 * (nSlots + nOldSectors), nSectors - nOldSectors);
            const LONGLONG nOldData = DataStart();
            const LONGLONG nNewData = PMT_HEADER_SIZE + 4 * (nSlots + nSectors);
            copy(nOldData, nNewData, static_cast<LONGLONG>(m_file.GetLength()) - nOldData);
            grown.Flush();
            CFile::ReplaceFile(strTemp, strPath);
        }
    } catch (CException* e) {
        // A step that failed in the file system (a full disk at the flush
        // or the rename as well as at a write) leaves its cause for the
        // caller to tell.
        if (auto* pFile = dynamic_cast<CFileException*>(e); pFile && pFile->m_lOsError > 0)
            platform::NoteWriteError(pFile->m_lOsError);
        e->Delete();
        bOk = false;
    }
    if (!bOk) {
        grown.Abort();
        ::DeleteFile(strTemp);
        m_bGrowthFailedOnDisk = true;
        return FALSE;
    }
    // The grown file stands under the store's name now: the store works on
    // it from here on (the old file, gone from its folder, is let go).
    try {
        m_file.Close();
    } catch (CException* e) {
        e->Delete();
    }
    if (!m_file.Open(strPath, m_nOpenFlags)) {
        // Whatever took the name meanwhile, the grown file is the store's.
        m_file.m_hFile = grown.m_hFile;
        grown.m_hFile = CFile::hFileNull;
        m_file.SetFilePath(strPath);
    }
    grown.Abort();
    m_slotTable.resize(static_cast<size_t>(nSlots), PMT_SECTOR_FREE);
    m_sectorTable.resize(static_cast<size_t>(nSectors), PMT_SECTOR_FREE);
    // The kept chains know the tables by their old sizes.
    m_chains.Clear();
    m_nSlots = static_cast<int>(nSlots);
    m_nSectors = static_cast<int>(nSectors);
    m_nFreeSlotCeiling = INT_MAX;
    return TRUE;
}
