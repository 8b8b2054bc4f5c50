// CPmtChainIndex: the sectors of a few recently used chains of the page
// store, in chain order, so that reaching byte N of a long sub-file (the
// directory above all, which holds 320 bytes per sub-file) costs one look-up
// instead of a walk of the chain from its head on every read and write.
//
// The store reports every change of its tables (SlotChanged, LinkChanged);
// a chain that grows at its end is extended, any other change of a kept
// chain forgets it, and it is built again from the tables when next asked.
// A chain that loops is never kept: its callers walk it as before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CPmtChainIndex {
public:
    // The chain of nSlot, head first (empty for a free slot or a head
    // outside the table), or nullptr when the chain loops. Links to
    // sectors outside the table end a chain. The answer stays valid until
    // the next call of any member.
    const std::vector<int>* Chain(int nSlot, const std::vector<int32_t>& slots, const std::vector<int32_t>& sectors);

    // The tables changed: the head of nSlot, or the link of nSector.
    void SlotChanged(int nSlot);
    void LinkChanged(int nSector, const std::vector<int32_t>& sectors);
    // The tables were read again or dropped.
    void Clear();

private:
    static constexpr int kKept = 8;
    struct Kept {
        int slot = -1;
        std::vector<int> sectors;
        uint64_t lastUse = 0;
    };
    void Drop(std::size_t k);
    // Appends what follows the chain's last sector; false when it loops.
    bool Extend(std::size_t k, const std::vector<int32_t>& sectors);

    std::vector<Kept> m_kept;
    // The kept chain each sector belongs to (index into m_kept), or -1.
    std::vector<int> m_owner;
    uint64_t m_nUse = 0;
};
