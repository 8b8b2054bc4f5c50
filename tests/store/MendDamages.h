// Seeded damages of a course file, made on its bytes: sizes, chain links,
// chains of every kind of sub-file that run into one another, slots,
// states, names, and loose copies of a page with true and false check sums.
// Shared by the store's mend tests and its fuzz target; what a mend must
// keep is held by KeptProblems.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace menddamage {

inline uint32_t Le32(const std::vector<unsigned char>& b, size_t at)
{
    return at + 4 <= b.size() ? uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                                    uint32_t(b[at + 3]) << 24
                              : 0;
}

inline void PutLe32(std::vector<unsigned char>& b, size_t at, uint32_t v)
{
    if (at + 4 > b.size())
        return;
    for (int k = 0; k < 4; ++k)
        b[at + k] = static_cast<unsigned char>(v >> (8 * k));
}

// The store's shape and directory, read from its bytes.
struct Layout {
    struct Entry {
        int index = 0;
        std::string name;
        int slot = -1;
        int size = 0;
        int state = 0;
    };
    int slots = 0, sectors = 0, sectorSize = 0, dirSlot = -1;
    std::vector<int> dirChain;
    std::vector<Entry> entries; // in use

    explicit Layout(const std::vector<unsigned char>& b)
    {
        slots = static_cast<int>(Le32(b, 54));
        sectors = static_cast<int>(Le32(b, 58));
        sectorSize = static_cast<int>(Le32(b, 62));
        dirSlot = static_cast<int>(Le32(b, 66));
        if (slots <= 0 || sectors <= 0 || sectorSize <= 0 || dirSlot < 0 || dirSlot >= slots)
            return;
        dirChain = Chain(b, dirSlot);
        for (int k = 0;; ++k) {
            const size_t at = EntryAt(k, 0);
            if (at == 0 || EntryAt(k, 319) == 0 || EntryAt(k, 319) >= b.size())
                break;
            Entry e;
            e.index = k;
            e.state = static_cast<int>(Word(b, k, 280));
            if (e.state == 0)
                break;
            e.slot = static_cast<int>(Word(b, k, 268));
            e.size = static_cast<int>(Word(b, k, 272));
            for (int i = 8; i < 264; ++i) {
                const unsigned char c = b[EntryAt(k, i)];
                if (c == 0)
                    break;
                e.name += static_cast<char>(c);
            }
            if (e.state == 1)
                entries.push_back(e);
        }
    }
    size_t Tables() const { return 96 + 4 * static_cast<size_t>(slots + sectors); }
    size_t SlotAt(int slot) const { return 96 + 4 * static_cast<size_t>(slot); }
    size_t LinkAt(int sector) const { return 96 + 4 * static_cast<size_t>(slots + sector); }
    size_t SectorAt(int sector) const { return Tables() + static_cast<size_t>(sector) * sectorSize; }
    std::vector<int> Chain(const std::vector<unsigned char>& b, int slot) const
    {
        std::vector<int> chain;
        for (int s = static_cast<int>(Le32(b, SlotAt(slot))); s >= 0 && s < sectors && chain.size() <= static_cast<size_t>(sectors);
             s = static_cast<int>(Le32(b, LinkAt(s))))
            chain.push_back(s);
        return chain;
    }
    // The file offset of byte off of directory entry k; 0 when the
    // directory's chain does not reach it.
    size_t EntryAt(int k, int off) const
    {
        const size_t at = static_cast<size_t>(k) * 320 + static_cast<size_t>(off);
        const size_t n = at / static_cast<size_t>(sectorSize);
        return n < dirChain.size() ? SectorAt(dirChain[n]) + at % static_cast<size_t>(sectorSize) : 0;
    }
    uint32_t Word(const std::vector<unsigned char>& b, int k, int off) const
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const size_t at = EntryAt(k, off + i);
            v |= uint32_t(at && at < b.size() ? b[at] : 0) << (8 * i);
        }
        return v;
    }
    void PutWord(std::vector<unsigned char>& b, int k, int off, uint32_t v) const
    {
        for (int i = 0; i < 4; ++i) {
            const size_t at = EntryAt(k, off + i);
            if (at && at < b.size())
                b[at] = static_cast<unsigned char>(v >> (8 * i));
        }
    }
    void PutName(std::vector<unsigned char>& b, int k, const std::string& name) const
    {
        for (int i = 0; i < 256; ++i) {
            const size_t at = EntryAt(k, 8 + i);
            if (at && at < b.size())
                b[at] = i < static_cast<int>(name.size()) ? static_cast<unsigned char>(name[static_cast<size_t>(i)]) : 0;
        }
    }
};

// What a sub-file's first bytes are: 2 page records, 1 a picture, film or
// sound whose structure tells its length, 0 anything else.
inline int KindOf(const std::vector<unsigned char>& b, const Layout& lay, const std::vector<int>& chain)
{
    if (chain.empty() || lay.SectorAt(chain[0]) + 16 > b.size())
        return 0;
    const unsigned char* p = b.data() + lay.SectorAt(chain[0]);
    if (std::memcmp(p, "CHK", 3) == 0 || p[0] == '!')
        return 2;
    static const unsigned char kPng[4] = {0x89, 'P', 'N', 'G'};
    static const unsigned char kPack[4] = {0, 0, 1, 0xBA};
    if (std::memcmp(p, "BM", 2) == 0 || std::memcmp(p, "RIFF", 4) == 0 || std::memcmp(p, kPng, 4) == 0 ||
        std::memcmp(p, "GIF8", 4) == 0 || (p[0] == 0xFF && p[1] == 0xD8) || std::memcmp(p, kPack, 4) == 0)
        return 1;
    return 0;
}

// One or two damages, chosen by the seed; what was done, in words.
inline std::string Damage(std::vector<unsigned char>& b, uint64_t seed)
{
    std::mt19937_64 rng(seed);
    auto pick = [&](size_t n) { return n ? static_cast<size_t>(rng() % n) : 0; };
    std::string what;
    const int nDamages = rng() % 4 == 0 ? 2 : 1;
    for (int d = 0; d < nDamages; ++d) {
        const Layout lay(b);
        if (lay.entries.size() < 2)
            return what;
        const Layout::Entry& x = lay.entries[pick(lay.entries.size())];
        const Layout::Entry* py = &lay.entries[pick(lay.entries.size())];
        for (int tries = 0; tries < 8 && py->index == x.index; ++tries)
            py = &lay.entries[pick(lay.entries.size())];
        const Layout::Entry& y = *py;
        const std::vector<int> xc = lay.Chain(b, x.slot), yc = lay.Chain(b, y.slot);
        if (xc.empty() || yc.empty() || x.index == y.index)
            continue;
        const int S = lay.sectorSize;
        std::string one;
        switch (rng() % 11) {
        case 0: { // a size
            // Only where the course still tells the size: a page by its
            // records, a picture, film or sound by its own structure (never
            // longer than the size: bytes may follow it), anything by a size
            // that is no size or runs past its sectors.
            const int kind = KindOf(b, lay, xc);
            std::vector<int> sizes = {-5, x.size + 3 * S};
            if (kind > 0)
                sizes.insert(sizes.end(), {0, x.size > 1 ? 1 + static_cast<int>(pick(static_cast<size_t>(x.size - 1))) : 0,
                                           x.size - 1});
            const int size = sizes[pick(sizes.size())];
            lay.PutWord(b, x.index, 272, static_cast<uint32_t>(size));
            one = x.name + " size " + std::to_string(size);
            break;
        }
        case 1: { // a chain cut
            const size_t i = pick(xc.size());
            PutLe32(b, lay.LinkAt(xc[i]), 0xFFFFFFFEu);
            one = x.name + " cut after its sector " + std::to_string(i);
            break;
        }
        case 2:
        case 3:
        case 4: { // a chain that runs into another's
            const size_t i = pick(xc.size()), j = pick(yc.size());
            PutLe32(b, lay.LinkAt(xc[i]), static_cast<uint32_t>(yc[j]));
            one = x.name + " sector " + std::to_string(i) + " runs into " + y.name + " sector " + std::to_string(j);
            break;
        }
        case 5: // an entry on another's slot
            lay.PutWord(b, x.index, 268, static_cast<uint32_t>(y.slot));
            if (rng() % 2)
                PutLe32(b, lay.SlotAt(x.slot), 0xFFFFFFFFu);
            one = x.name + " names the slot of " + y.name;
            break;
        case 6: // a slot marked free
            PutLe32(b, lay.SlotAt(x.slot), 0xFFFFFFFFu);
            one = x.name + " slot marked free";
            break;
        case 7: // a slot that starts in another's chain
            PutLe32(b, lay.SlotAt(x.slot), static_cast<uint32_t>(yc[pick(yc.size())]));
            one = x.name + " slot starts in " + y.name;
            break;
        case 8: { // a state
            const uint32_t state = rng() % 2 ? 2 : 3;
            lay.PutWord(b, x.index, 280, state);
            one = x.name + " state " + std::to_string(state);
            break;
        }
        case 9: { // a name held twice: a page's, whose record names it
            const unsigned char* p = b.data() + lay.SectorAt(xc[0]);
            if (KindOf(b, lay, xc) != 2 || std::search(p, p + 64, "PAGEDATA", "PAGEDATA" + 8) == p + 64)
                break;
            lay.PutName(b, x.index, y.name);
            one = x.name + " named " + y.name;
            break;
        }
        case 10: { // an entry on another's slot, a stale copy of it loose beside its own
            std::vector<unsigned char> copy;
            for (int s : xc)
                if (lay.SectorAt(s) + static_cast<size_t>(S) <= b.size())
                    copy.insert(copy.end(), b.begin() + static_cast<long>(lay.SectorAt(s)),
                                b.begin() + static_cast<long>(lay.SectorAt(s) + static_cast<size_t>(S)));
            if (copy.size() != xc.size() * static_cast<size_t>(S) || x.size <= 0)
                break;
            copy[pick(static_cast<size_t>(std::min(x.size, static_cast<int>(copy.size()))))] ^= 0x20;
            // Free sectors past the end of the file, linked as one chain.
            std::vector<int> free;
            for (int s = 0; s < lay.sectors && free.size() < xc.size(); ++s)
                if (Le32(b, lay.LinkAt(s)) == 0xFFFFFFFFu && lay.SectorAt(s) >= b.size())
                    free.push_back(s);
            if (free.size() != xc.size())
                break;
            b.resize(lay.SectorAt(free.back()) + static_cast<size_t>(S), 0);
            for (size_t k = 0; k < free.size(); ++k) {
                std::copy(copy.begin() + static_cast<long>(k) * S, copy.begin() + static_cast<long>(k + 1) * S,
                          b.begin() + static_cast<long>(lay.SectorAt(free[k])));
                PutLe32(b, lay.LinkAt(free[k]), k + 1 < free.size() ? static_cast<uint32_t>(free[k + 1]) : 0xFFFFFFFEu);
            }
            PutLe32(b, 50, static_cast<uint32_t>(std::max<int>(static_cast<int>(Le32(b, 50)), free.back())));
            lay.PutWord(b, x.index, 268, static_cast<uint32_t>(y.slot));
            PutLe32(b, lay.SlotAt(x.slot), 0xFFFFFFFFu);
            one = x.name + " names the slot of " + y.name + ", a stale copy beside its own";
            break;
        }
        }
        if (!one.empty())
            what += (what.empty() ? "" : "; ") + one;
    }
    return what;
}

// Where a mended course breaks the rule a mend keeps: a sub-file of the
// sound course that is not its own bytes and that no message names, a
// sub-file the sound course did not have that no message names, or a
// sub-file holding a whole sector of another's bytes (that its own bytes
// do not hold). told: every message, one text.
inline std::vector<std::string> KeptProblems(const std::map<std::string, std::string>& sound,
                                             const std::map<std::string, std::string>& mended, const std::string& told,
                                             size_t sectorSize)
{
    std::vector<std::string> problems;
    for (const auto& [name, bytes] : sound) {
        const auto it = mended.find(name);
        if ((it == mended.end() || it->second != bytes) && told.find(name) == std::string::npos)
            problems.push_back(name + (it == mended.end() ? " is gone" : " changed") + " and no message names it");
    }
    for (const auto& [name, bytes] : mended)
        if (!sound.count(name) && told.find(name) == std::string::npos)
            problems.push_back(name + " is new and no message names it");
    // Every whole sector of every sub-file, by its bytes.
    std::map<std::string, std::set<std::string>> owners;
    for (const auto& [name, bytes] : sound)
        for (size_t at = 0; at + sectorSize <= bytes.size(); at += sectorSize)
            owners[bytes.substr(at, sectorSize)].insert(name);
    for (const auto& [name, bytes] : mended) {
        const auto own = sound.find(name);
        for (size_t at = 0; at + sectorSize <= bytes.size(); at += sectorSize) {
            const std::string block = bytes.substr(at, sectorSize);
            if (own != sound.end() && own->second.find(block) != std::string::npos)
                continue;
            const auto it = owners.find(block);
            if (it == owners.end())
                continue;
            // A recovered sub-file holds sectors no chain held: bytes like
            // another's are a copy of them while the other keeps its own,
            // or what is left of one the author is told about.
            const bool bRecovered = name.rfind("RECOVERED-", 0) == 0;
            for (const std::string& other : it->second)
                if (other != name &&
                    !(bRecovered && ((mended.count(other) && mended.at(other) == sound.at(other)) ||
                                     told.find(other) != std::string::npos))) {
                    problems.push_back(name + " holds bytes of " + other + " at " + std::to_string(at));
                    break;
                }
        }
    }
    return problems;
}

// Sectors in use that no sub-file reaches after a mend for writing and
// that hold data, not the store's own fill ("DSn-", "NEW-DATA-" or zeros,
// repeated from the sector's start): such bytes are where the author cannot
// reach them. kept: the sectors in use that nothing names.
inline std::vector<std::string> LooseDataProblems(const std::vector<unsigned char>& b, const std::vector<int>& kept)
{
    std::vector<std::string> problems;
    const Layout lay(b);
    for (int sector : kept) {
        const size_t at = lay.SectorAt(sector);
        if (at >= b.size())
            continue;
        const size_t n = std::min(b.size() - at, static_cast<size_t>(lay.sectorSize));
        const std::string ds = "DS" + std::to_string(static_cast<unsigned>(sector)) + "-";
        bool bFill = false;
        for (const std::string& text : {ds, std::string("NEW-DATA-"), std::string()}) {
            bool bSame = true;
            for (size_t k = 0; k < n && bSame; ++k)
                bSame = b[at + k] == (text.empty() ? 0 : static_cast<unsigned char>(text[k % text.size()]));
            bFill = bFill || bSame;
        }
        if (!bFill)
            problems.push_back("sector " + std::to_string(sector) + " holds data that no sub-file reaches");
    }
    return problems;
}

} // namespace menddamage
