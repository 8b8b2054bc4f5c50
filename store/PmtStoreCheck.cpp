#include "store/PmtStoreCheck.h"

#include "store/LittleEndian.h"
#include "store/PmtStore.h"
#include "store/PmtSubFile.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>

namespace {

CString Quoted(const CString& strName)
{
    return "\"" + strName + "\"";
}

} // namespace

long long CPmtStoreCheck::HeldBytes(int nSlot) const
{
    const long long S = m_store.m_nSectorSize;
    long long nHeld = 0;
    for (int nSector : m_chains[static_cast<size_t>(nSlot)].sectors) {
        const long long nPos = m_store.SectorPosition(nSector) - m_store.m_nBaseOffset;
        if (nPos >= m_nFileBytes)
            break;
        if (nPos + S > m_nFileBytes)
            return nHeld + (m_nFileBytes - nPos);
        nHeld += S;
    }
    return nHeld;
}

BOOL CPmtStoreCheck::ReadEntry(int nIndex, std::vector<unsigned char>& bytes)
{
    bytes.assign(PMT_DIR_ENTRY_SIZE, 0);
    if (nIndex < 0 || nIndex > INT_MAX / PMT_DIR_ENTRY_SIZE - 1)
        return FALSE;
    return m_store.ReadSubFile(m_store.m_nDirSlot, bytes.data(), PMT_DIR_ENTRY_SIZE, nIndex * PMT_DIR_ENTRY_SIZE) ==
           PMT_DIR_ENTRY_SIZE;
}

BOOL CPmtStoreCheck::WriteEntry(int nIndex, const std::vector<unsigned char>& bytes)
{
    return m_store.WriteSubFile(m_store.m_nDirSlot, bytes.data(), PMT_DIR_ENTRY_SIZE, nIndex * PMT_DIR_ENTRY_SIZE) ==
           PMT_DIR_ENTRY_SIZE;
}

void CPmtStoreCheck::Survey()
{
    m_problems.clear();
    m_entries.clear();
    m_named.clear();
    m_bKeepUnnamed = false;
    CPmtStore& s = m_store;
    if (!s.m_bLoaded) {
        m_problems.push_back("the store is not loaded");
        return;
    }
    const int nSlots = s.m_nSlots;
    const int nSectors = s.m_nSectors;
    m_nFileBytes = s.BytesInFile();
    m_owner.assign(static_cast<size_t>(nSectors), -1);
    m_chains.assign(static_cast<size_t>(nSlots), Chain());
    CString text;

    // Chains.
    for (int nSlot = 0; nSlot < nSlots; ++nSlot) {
        Chain& chain = m_chains[static_cast<size_t>(nSlot)];
        for (int nSector = s.GetSlotHead(nSlot); nSector != PMT_SECTOR_FREE;) {
            if (nSector < 0 || nSector >= nSectors) {
                text.Format("the chain of slot %d leaves the sector table", nSlot);
                m_problems.push_back(text);
                chain.bSound = false;
                break;
            }
            if (m_owner[static_cast<size_t>(nSector)] != -1) {
                text.Format("sector %d lies in the chains of slots %d and %d", nSector,
                            m_owner[static_cast<size_t>(nSector)], nSlot);
                m_problems.push_back(text);
                chain.bSound = false;
                break;
            }
            m_owner[static_cast<size_t>(nSector)] = nSlot;
            chain.sectors.push_back(nSector);
            const int nNext = s.GetSectorLink(nSector);
            if (nNext == PMT_SECTOR_FREE) {
                text.Format("the chain of slot %d leads to free sector %d", nSlot, nSector);
                m_problems.push_back(text);
                chain.bSound = false;
                break;
            }
            nSector = nNext == PMT_SECTOR_LAST ? PMT_SECTOR_FREE : nNext;
        }
    }
    for (int nSlot = 0; nSlot < nSlots; ++nSlot) {
        int nPast = 0;
        for (int nSector : m_chains[static_cast<size_t>(nSlot)].sectors)
            if (s.SectorPosition(nSector) - s.m_nBaseOffset + s.m_nSectorSize > m_nFileBytes)
                ++nPast;
        if (nPast > 0) {
            text.Format("%d sectors of slot %d lie past the end of the file", nPast, nSlot);
            m_problems.push_back(text);
        }
    }
    // Sectors in use in no chain are kept (see Unnamed), not wrong.

    // The directory, as far as the store's own walk reaches.
    const int nDirSlot = s.m_nDirSlot;
    if (nDirSlot < 0 || nDirSlot >= nSlots || m_chains[static_cast<size_t>(nDirSlot)].sectors.empty()) {
        m_problems.push_back("the store has no directory");
        return;
    }
    const int nCount = s.DirCountEntries();
    std::vector<unsigned char> bytes;
    for (int k = 0; k < nCount; ++k) {
        if (!ReadEntry(k, bytes))
            break;
        Entry entry;
        entry.nIndex = k;
        entry.nState = static_cast<int>(GetLE32(bytes.data() + 280));
        entry.nSlot = static_cast<int>(GetLE32(bytes.data() + 268));
        entry.nSize = static_cast<int>(GetLE32(bytes.data() + 272));
        const void* pEnd = std::memchr(bytes.data() + 8, 0, 256);
        entry.bNameEnds = pEnd != nullptr;
        if (pEnd)
            entry.strName = CString(reinterpret_cast<const char*>(bytes.data() + 8));
        m_entries.push_back(entry);
    }
    auto holds = [&](int nSlot) {
        return nSlot >= 0 && nSlot < nSlots && nSlot != nDirSlot && !m_chains[static_cast<size_t>(nSlot)].sectors.empty();
    };
    std::vector<int>& named = m_named;
    named.assign(static_cast<size_t>(nSlots), -1);
    for (const Entry& entry : m_entries) {
        if (entry.nState != PMT_ENTRY_IN_USE || !entry.bNameEnds) {
            // An entry no name opens (a name without its end, a state of no
            // meaning, a deleted entry that still names a slot) keeps what
            // it names, as reading does.
            if (entry.nState == PMT_ENTRY_DELETED && !holds(entry.nSlot))
                continue;
            m_bKeepUnnamed = true;
            if (holds(entry.nSlot) && named[static_cast<size_t>(entry.nSlot)] == -1)
                named[static_cast<size_t>(entry.nSlot)] = entry.nIndex;
            continue;
        }
        if (!holds(entry.nSlot)) {
            text.Format("%s names slot %d, which holds no sectors", Quoted(entry.strName).GetString(), entry.nSlot);
            m_problems.push_back(text);
            continue;
        }
        const int nFirst = named[static_cast<size_t>(entry.nSlot)];
        if (nFirst != -1) {
            CString strOther = "another entry";
            for (const Entry& other : m_entries)
                if (other.nIndex == nFirst)
                    strOther = other.bNameEnds ? Quoted(other.strName) : CString("a damaged entry");
            text.Format("%s and %s name the same sectors", strOther.GetString(), Quoted(entry.strName).GetString());
            m_problems.push_back(text);
            continue;
        }
        named[static_cast<size_t>(entry.nSlot)] = entry.nIndex;
        if (entry.nSize < 0 || entry.nSize > HeldBytes(entry.nSlot)) {
            text.Format("%s is %d bytes long, but its sectors hold %lld", Quoted(entry.strName).GetString(),
                        entry.nSize, HeldBytes(entry.nSlot));
            m_problems.push_back(text);
        }
    }
    // Slots in use that no entry names are kept (see Unnamed), not wrong.
}

bool CPmtStoreCheck::IsUnnamed(int nSector) const
{
    if (nSector < 0 || static_cast<size_t>(nSector) >= m_owner.size() ||
        m_store.GetSectorLink(nSector) == PMT_SECTOR_FREE)
        return false;
    const int nSlot = m_owner[static_cast<size_t>(nSector)];
    if (nSlot == -1)
        return true;
    if (nSlot == m_store.m_nDirSlot || static_cast<size_t>(nSlot) >= m_named.size())
        return false;
    return m_named[static_cast<size_t>(nSlot)] == -1;
}

std::vector<int> CPmtStoreCheck::Unnamed()
{
    Survey();
    std::vector<int> unnamed;
    // Without a directory to read, nothing can be told to be unnamed.
    if (m_named.empty())
        return unnamed;
    for (int nSector = 0; nSector < m_store.m_nSectors; ++nSector)
        if (IsUnnamed(nSector))
            unnamed.push_back(nSector);
    return unnamed;
}

void CPmtStoreCheck::FreeWhatOwnWritesLeft(std::vector<int> kept)
{
    std::sort(kept.begin(), kept.end());
    m_keptBefore = std::move(kept);
    m_bOwnWrites = true;
}

std::vector<CString> CPmtStoreCheck::Check()
{
    Survey();
    return m_problems;
}

BOOL CPmtStoreCheck::Mend(std::vector<CString>& told)
{
    CPmtStore& s = m_store;
    // Space that the program's own writes left: taken by them, nothing else
    // of the course lies in it.
    auto ownSpace = [&]() {
        std::vector<int> own;
        if (!m_bOwnWrites || m_bKeepUnnamed || m_named.empty())
            return own;
        for (int nSector = 0; nSector < s.m_nSectors; ++nSector)
            if (IsUnnamed(nSector) && !std::binary_search(m_keptBefore.begin(), m_keptBefore.end(), nSector))
                own.push_back(nSector);
        return own;
    };
    Survey();
    if (m_problems.empty() && ownSpace().empty())
        return TRUE;
    if (s.m_bReadOnly || !s.m_bOpen)
        return FALSE;
    // A chain that leaves the table or meets another was refused when the
    // tables were loaded; here it is not for mending.
    for (const Chain& chain : m_chains)
        if (!chain.bSound)
            return FALSE;
    const int nSlots = s.m_nSlots;
    const int nSectors = s.m_nSectors;
    const int nDirSlot = s.m_nDirSlot;
    const long long S = s.m_nSectorSize;
    CString text;
    auto holds = [&](int nSlot) {
        return nSlot >= 0 && nSlot < nSlots && nSlot != nDirSlot && s.GetSlotHead(nSlot) != PMT_SECTOR_FREE;
    };

    // Chains that no slot leads to: sectors in use in no chain, from a
    // sector no other such sector links to, to a last sector.
    std::vector<int> linkedFrom(static_cast<size_t>(nSectors), 0);
    for (int nSector = 0; nSector < nSectors; ++nSector) {
        const int nNext = s.GetSectorLink(nSector);
        if (m_owner[static_cast<size_t>(nSector)] == -1 && nNext >= 0 && nNext < nSectors)
            ++linkedFrom[static_cast<size_t>(nNext)];
    }
    std::map<int, long long> looseChains; // head -> sectors
    for (int nHead = 0; nHead < nSectors; ++nHead) {
        if (m_owner[static_cast<size_t>(nHead)] != -1 || s.GetSectorLink(nHead) == PMT_SECTOR_FREE ||
            linkedFrom[static_cast<size_t>(nHead)] != 0)
            continue;
        long long nLength = 0;
        bool bClean = true;
        for (int nSector = nHead; nSector >= 0;) {
            if (nSector >= nSectors || m_owner[static_cast<size_t>(nSector)] != -1 || nLength > nSectors ||
                s.GetSectorLink(nSector) == PMT_SECTOR_FREE) {
                bClean = false;
                break;
            }
            ++nLength;
            const int nNext = s.GetSectorLink(nSector);
            nSector = nNext == PMT_SECTOR_LAST ? -1 : nNext;
        }
        if (bClean)
            looseChains[nHead] = nLength;
    }

    std::vector<unsigned char> bytes;
    // Entries whose slot holds nothing: the one loose chain of their length
    // is theirs; without one they are left out.
    std::vector<const Entry*> lost;
    for (const Entry& entry : m_entries)
        if (entry.nState == PMT_ENTRY_IN_USE && entry.bNameEnds && !holds(entry.nSlot))
            lost.push_back(&entry);
    auto sectorsFor = [&](int nSize) { return std::max<long long>(1, (static_cast<long long>(nSize) + S - 1) / S); };
    for (const Entry* pEntry : lost) {
        int nHead = -1;
        int nFits = 0, nOthers = 0;
        for (const auto& [head, length] : looseChains)
            if (length == sectorsFor(pEntry->nSize)) {
                nHead = head;
                ++nFits;
            }
        for (const Entry* pOther : lost)
            if (pOther != pEntry && sectorsFor(pOther->nSize) == sectorsFor(pEntry->nSize))
                ++nOthers;
        if (!ReadEntry(pEntry->nIndex, bytes))
            return FALSE;
        if (nFits == 1 && nOthers == 0 && pEntry->nSize >= 0) {
            int nSlot = pEntry->nSlot;
            if (nSlot < 0 || nSlot >= nSlots || nSlot == nDirSlot || s.GetSlotHead(nSlot) != PMT_SECTOR_FREE)
                nSlot = s.MakeRoomForSlot() ? s.FindHighestFreeSlot() : -1;
            if (nSlot >= 0) {
                s.SetSlot(nSlot, nHead);
                looseChains.erase(nHead);
                PutLE32(bytes.data() + 268, static_cast<uint32_t>(nSlot));
                if (!WriteEntry(pEntry->nIndex, bytes))
                    return FALSE;
                text.Format("%s named sectors that were not marked as its own; they are its own again.",
                            pEntry->strName.GetString());
                told.push_back(text);
                continue;
            }
        }
        PutLE32(bytes.data() + 268, static_cast<uint32_t>(-1));
        bytes[8] = 0;
        PutLE32(bytes.data() + 280, PMT_ENTRY_DELETED);
        if (!WriteEntry(pEntry->nIndex, bytes))
            return FALSE;
        text.Format("%s named sectors that hold nothing; it is left out.", pEntry->strName.GetString());
        told.push_back(text);
    }

    // Entries that name the sectors of an entry before them: each gets a
    // copy of its own.
    std::vector<int> named(static_cast<size_t>(nSlots), -1);
    for (const Entry& entry : m_entries) {
        if (!holds(entry.nSlot))
            continue;
        if (entry.nState != PMT_ENTRY_IN_USE || !entry.bNameEnds) {
            if (entry.nState != PMT_ENTRY_DELETED && named[static_cast<size_t>(entry.nSlot)] == -1)
                named[static_cast<size_t>(entry.nSlot)] = entry.nIndex;
            continue;
        }
        if (named[static_cast<size_t>(entry.nSlot)] == -1) {
            named[static_cast<size_t>(entry.nSlot)] = entry.nIndex;
            continue;
        }
        if (!ReadEntry(entry.nIndex, bytes))
            return FALSE;
        const int nBytes = static_cast<int>(std::clamp<long long>(entry.nSize, 0, HeldBytes(entry.nSlot)));
        std::vector<unsigned char> content(static_cast<size_t>(std::max(nBytes, 1)));
        int nCopy = -1;
        if (s.ReadSubFile(entry.nSlot, content.data(), nBytes, 0) == nBytes && s.MakeRoomForSlot()) {
            nCopy = s.FindHighestFreeSlot();
            const BOOL bWritten = nCopy >= 0 && (nBytes > 0 ? s.WriteSubFile(nCopy, content.data(), nBytes, 0) == nBytes
                                                            : s.GrowChain(nCopy, 1));
            if (!bWritten) {
                if (nCopy >= 0 && s.GetSlotHead(nCopy) != PMT_SECTOR_FREE)
                    s.FreeChain(nCopy);
                nCopy = -1;
            }
        }
        if (nCopy >= 0) {
            PutLE32(bytes.data() + 268, static_cast<uint32_t>(nCopy));
            PutLE32(bytes.data() + 272, static_cast<uint32_t>(nBytes));
            text.Format("%s named the sectors of another sub-file; it has a copy of them now, which may not be what "
                        "it held.",
                        entry.strName.GetString());
        } else {
            PutLE32(bytes.data() + 268, static_cast<uint32_t>(-1));
            bytes[8] = 0;
            PutLE32(bytes.data() + 280, PMT_ENTRY_DELETED);
            text.Format("%s named the sectors of another sub-file; it is left out.", entry.strName.GetString());
        }
        if (!WriteEntry(entry.nIndex, bytes))
            return FALSE;
        told.push_back(text);
    }

    // Entries longer than their chains: cut to what the chain holds.
    Survey();
    for (const Entry& entry : m_entries) {
        if (entry.nState != PMT_ENTRY_IN_USE || !entry.bNameEnds || !holds(entry.nSlot))
            continue;
        const long long nHeld = HeldBytes(entry.nSlot);
        if (entry.nSize >= 0 && entry.nSize <= nHeld)
            continue;
        if (!ReadEntry(entry.nIndex, bytes))
            return FALSE;
        const int nCut = static_cast<int>(std::clamp<long long>(nHeld, 0, std::max(entry.nSize, 0)));
        PutLE32(bytes.data() + 272, static_cast<uint32_t>(nCut));
        if (!WriteEntry(entry.nIndex, bytes))
            return FALSE;
        text.Format("%s ended before its last byte; it is cut to the %d bytes that are there.",
                    entry.strName.GetString(), nCut);
        told.push_back(text);
    }

    Survey();
    // Chains that run past the end of the file end with the last sector
    // their cut size needs: the sectors after it that the file holds stay
    // in use as they were (the bytes of the sub-file past its cut), those
    // wholly past the end hold nothing and go.
    auto pastEnd = [&](int nSector) {
        return s.SectorPosition(nSector) - s.m_nBaseOffset + S > m_nFileBytes;
    };
    auto outside = [&](int nSector) { return s.SectorPosition(nSector) - s.m_nBaseOffset >= m_nFileBytes; };
    for (const Entry& entry : m_entries) {
        if (entry.nState != PMT_ENTRY_IN_USE || !entry.bNameEnds || !holds(entry.nSlot))
            continue;
        const std::vector<int>& chain = m_chains[static_cast<size_t>(entry.nSlot)].sectors;
        if (std::none_of(chain.begin(), chain.end(), pastEnd))
            continue;
        const size_t nNeeded =
            static_cast<size_t>(std::max<long long>(1, (static_cast<long long>(std::max(entry.nSize, 0)) + S - 1) / S));
        if (nNeeded >= chain.size())
            continue;
        s.SetLink(chain[nNeeded - 1], PMT_SECTOR_LAST);
        for (size_t k = nNeeded; k < chain.size(); ++k) {
            if (outside(chain[k]))
                s.SetLink(chain[k], PMT_SECTOR_FREE);
            else if (k + 1 == chain.size() || outside(chain[k + 1]))
                s.SetLink(chain[k], PMT_SECTOR_LAST);
        }
    }
    // Space that the program's own writes left goes back; any other space
    // that nothing names stays as it is.
    Survey();
    if (!ownSpace().empty()) {
        auto kept = [&](int nSector) {
            return std::binary_search(m_keptBefore.begin(), m_keptBefore.end(), nSector);
        };
        for (int nSlot = 0; nSlot < nSlots; ++nSlot) {
            const std::vector<int>& chain = m_chains[static_cast<size_t>(nSlot)].sectors;
            if (holds(nSlot) && m_named[static_cast<size_t>(nSlot)] == -1 && std::none_of(chain.begin(), chain.end(), kept))
                s.FreeChain(nSlot);
        }
        Survey();
        for (int nSector = 0; nSector < nSectors; ++nSector)
            if (s.GetSectorLink(nSector) != PMT_SECTOR_FREE && m_owner[static_cast<size_t>(nSector)] == -1 &&
                !kept(nSector))
                s.SetLink(nSector, PMT_SECTOR_FREE);
    }
    Survey();
    for (int nSlot = 0; nSlot < nSlots; ++nSlot) {
        for (int nSector : m_chains[static_cast<size_t>(nSlot)].sectors) {
            if (!pastEnd(nSector))
                continue;
            const long long nPos = s.SectorPosition(nSector);
            const long long nFileEnd = s.m_nBaseOffset + m_nFileBytes;
            if (nPos < nFileEnd) {
                const std::vector<unsigned char> zeros(static_cast<size_t>(nPos + S - nFileEnd), 0);
                if (!s.WriteAt(nFileEnd, zeros.data(), static_cast<UINT>(zeros.size())))
                    return FALSE;
            } else if (!s.WriteFillSector(nSector, nSlot == nDirSlot)) {
                return FALSE;
            }
            m_nFileBytes = s.BytesInFile();
        }
    }
    if (!s.Flush() || !s.FlushFile())
        return FALSE;
    // The store's own knowledge of its directory is read again.
    if (!s.LoadTables())
        return FALSE;
    const size_t nKept = Unnamed().size();
    if (nKept > 0) {
        text.Format("Space that no part of the course names (%d sectors) is kept as it was.", static_cast<int>(nKept));
        told.push_back(text);
    }
    return Check().empty() ? TRUE : FALSE;
}
