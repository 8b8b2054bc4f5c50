/*
 * Caches sector chains read from the slot and link tables that callers pass in. Chain answers from
 * a kept copy or walks the links into the place least recently used, while m_owner records which
 * place holds each sector. That record exposes loops and shared sectors during a walk and leads
 * LinkChanged straight to the chain concerned. Table changes must be reported before the next
 * Chain call, which does not compare a kept copy with the tables.
 */
#include "store/PmtChainIndex.h"

const std::vector<int>* CPmtChainIndex::Chain(int nSlot, const std::vector<int32_t>& slots,
                                              const std::vector<int32_t>& sectors)
{
    if (m_owner.size() != sectors.size()) {
        Clear();
        m_owner.assign(sectors.size(), -1);
    }
    if (m_kept.empty())
        m_kept.resize(kKept);
    // Free places have lastUse 0 and used ones at least 1, so a free place is taken before a kept
    // chain is given up.
    std::size_t nVictim = 0;
    for (std::size_t k = 0; k < m_kept.size(); ++k) {
        if (m_kept[k].slot == nSlot) {
            m_kept[k].lastUse = ++m_nUse;
            return &m_kept[k].sectors;
        }
        if (m_kept[k].lastUse < m_kept[nVictim].lastUse)
            nVictim = k;
    }
    // Frees the old chain's sectors first; still marked, they would look shared to the new walk.
    Drop(nVictim);
    Kept& kept = m_kept[nVictim];
    kept.slot = nSlot;
    kept.lastUse = ++m_nUse;
    const int32_t nHead = nSlot >= 0 && static_cast<std::size_t>(nSlot) < slots.size() ? slots[static_cast<std::size_t>(nSlot)] : -1;
    if (nHead >= 0 && static_cast<std::size_t>(nHead) < sectors.size()) {
        if (m_owner[static_cast<std::size_t>(nHead)] != -1) {
            // Two chains share a sector: walked from the tables each time.
            Drop(nVictim);
            return nullptr;
        }
        kept.sectors.push_back(nHead);
        m_owner[static_cast<std::size_t>(nHead)] = static_cast<int>(nVictim);
        if (!Extend(nVictim, sectors)) {
            Drop(nVictim);
            return nullptr;
        }
    }
    return &kept.sectors;
}

bool CPmtChainIndex::Extend(std::size_t k, const std::vector<int32_t>& sectors)
{
    Kept& kept = m_kept[k];
    for (int nSector = kept.sectors.back();;) {
        const int32_t nNext = sectors[static_cast<std::size_t>(nSector)];
        if (nNext < 0 || static_cast<std::size_t>(nNext) >= sectors.size())
            return true;
        // Sectors appended so far stay marked, so both callers drop the chain on false.
        if (m_owner[static_cast<std::size_t>(nNext)] != -1)
            return false; // a loop, or a sector another chain holds
        kept.sectors.push_back(nNext);
        m_owner[static_cast<std::size_t>(nNext)] = static_cast<int>(k);
        nSector = nNext;
    }
}

void CPmtChainIndex::Drop(std::size_t k)
{
    Kept& kept = m_kept[k];
    for (int nSector : kept.sectors)
        m_owner[static_cast<std::size_t>(nSector)] = -1;
    kept.sectors.clear();
    kept.slot = -1;
    kept.lastUse = 0;
}

void CPmtChainIndex::SlotChanged(int nSlot)
{
    for (std::size_t k = 0; k < m_kept.size(); ++k)
        if (m_kept[k].slot == nSlot)
            Drop(k);
}

void CPmtChainIndex::LinkChanged(int nSector, const std::vector<int32_t>& sectors)
{
    if (m_owner.size() != sectors.size()) {
        // The table changed its size: every chain is built again when asked.
        Clear();
        return;
    }
    if (nSector < 0 || static_cast<std::size_t>(nSector) >= m_owner.size())
        return;
    const int k = m_owner[static_cast<std::size_t>(nSector)];
    if (k < 0)
        return;
    // A chain that grows at its end stays; any other change is read again.
    const std::size_t nKept = static_cast<std::size_t>(k);
    // With sectors 5, 9 kept, a new link from 9 to 12 appends 12, while a changed link at 5 drops
    // the chain.
    if (m_kept[nKept].sectors.back() != nSector || !Extend(nKept, sectors))
        Drop(nKept);
}

void CPmtChainIndex::Clear()
{
    m_kept.clear();
    m_owner.clear();
    m_nUse = 0;
}
