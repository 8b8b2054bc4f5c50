// A check of a course file's structure that reads the bytes itself and uses
// none of the store's code: every chain lies inside the file and belongs to
// one slot only, every sector in use belongs to a chain, every slot in use
// is the directory's or named by exactly one directory entry (in use, or
// damaged: of a state of no meaning), and every entry in use names a slot
// in use whose chain holds its size. Space that nothing names may be kept
// on purpose (what another program left in a course): the sectors listed in
// kept are then no problem, and StoreKept lists all such sectors.
#pragma once

#include "tests/store/StoreTestSupport.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace storetest {

// The problems found, one text each; empty for a sound file. With
// unnamed, the sectors in use that nothing names, lowest first.
inline std::vector<std::string> StoreProblems(const std::string& path, const std::set<int>& kept = {},
                                              std::vector<int>* unnamed = nullptr)
{
    std::vector<std::string> problems;
    auto problem = [&](const std::string& text) { problems.push_back(text); };
    const std::vector<unsigned char> b = ReadBytes(path);
    if (b.size() < 96) {
        problem("shorter than the header");
        return problems;
    }
    const int slots = static_cast<int>(Le32(b, 54));
    const int sectors = static_cast<int>(Le32(b, 58));
    const int sectorSize = static_cast<int>(Le32(b, 62));
    const int dirSlot = static_cast<int>(Le32(b, 66));
    const size_t tables = 96 + 4 * (static_cast<size_t>(slots) + static_cast<size_t>(sectors));
    if (slots <= 0 || sectors <= 0 || sectorSize <= 0 || b.size() < tables) {
        problem("impossible shape or tables past the end");
        return problems;
    }
    auto slotHead = [&](int i) { return static_cast<int>(Le32(b, 96 + 4 * static_cast<size_t>(i))); };
    auto link = [&](int s) { return static_cast<int>(Le32(b, 96 + 4 * static_cast<size_t>(slots + s))); };
    auto sectorEnd = [&](int s) { return tables + (static_cast<size_t>(s) + 1) * static_cast<size_t>(sectorSize); };

    // Chains.
    std::vector<int> owner(static_cast<size_t>(sectors), -1);
    std::vector<std::vector<int>> chains(static_cast<size_t>(slots));
    for (int slot = 0; slot < slots; ++slot) {
        for (int s = slotHead(slot); s != -1;) {
            std::ostringstream where;
            where << "slot " << slot << " sector " << s;
            if (s < 0 || s >= sectors) {
                problem(where.str() + ": outside the sector table");
                break;
            }
            if (owner[static_cast<size_t>(s)] != -1) {
                problem(where.str() + ": already in the chain of slot " + std::to_string(owner[static_cast<size_t>(s)]));
                break;
            }
            owner[static_cast<size_t>(s)] = slot;
            chains[static_cast<size_t>(slot)].push_back(s);
            if (sectorEnd(s) > b.size())
                problem(where.str() + ": past the end of the file");
            const int next = link(s);
            if (next == -1) {
                problem(where.str() + ": links to a free sector");
                break;
            }
            s = next == -2 ? -1 : next;
        }
    }
    if (!problems.empty())
        return problems;
    if (unnamed)
        unnamed->clear();
    for (int s = 0; s < sectors; ++s)
        if (link(s) != -1 && owner[static_cast<size_t>(s)] == -1) {
            if (unnamed)
                unnamed->push_back(s);
            if (kept.count(s) == 0)
                problem("sector " + std::to_string(s) + " is in use but in no chain");
        }

    // The directory.
    if (dirSlot < 0 || dirSlot >= slots || chains[static_cast<size_t>(dirSlot)].empty()) {
        problem("no directory");
        return problems;
    }
    std::vector<unsigned char> dir;
    for (int s : chains[static_cast<size_t>(dirSlot)]) {
        const size_t at = tables + static_cast<size_t>(s) * static_cast<size_t>(sectorSize);
        dir.insert(dir.end(), b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + sectorSize));
    }
    std::set<int> named;
    for (size_t k = 0; (k + 1) * 320 <= dir.size(); ++k) {
        const size_t e = k * 320;
        const int state = static_cast<int>(Le32(dir, e + 280));
        if (state == 0)
            break;
        const int slot = static_cast<int>(Le32(dir, e + 268));
        // An entry of a state of no meaning is damaged: it names nothing
        // that can be opened, but its sectors are kept, not lost.
        if (state != 1) {
            if (state != 2 && slot >= 0 && slot < slots && slot != dirSlot && !chains[static_cast<size_t>(slot)].empty())
                named.insert(slot);
            continue;
        }
        const int size = static_cast<int>(Le32(dir, e + 272));
        const std::string where = "entry " + std::to_string(k);
        if (slot < 0 || slot >= slots || slot == dirSlot || chains[static_cast<size_t>(slot)].empty()) {
            problem(where + ": names slot " + std::to_string(slot) + ", which is not in use");
            continue;
        }
        if (!named.insert(slot).second)
            problem(where + ": names slot " + std::to_string(slot) + " named by another entry");
        if (size < 0 || static_cast<size_t>(size) > chains[static_cast<size_t>(slot)].size() * static_cast<size_t>(sectorSize))
            problem(where + ": size " + std::to_string(size) + " longer than its chain");
    }
    for (int slot = 0; slot < slots; ++slot) {
        const std::vector<int>& chain = chains[static_cast<size_t>(slot)];
        if (slot == dirSlot || chain.empty() || named.count(slot) != 0)
            continue;
        if (unnamed)
            unnamed->insert(unnamed->end(), chain.begin(), chain.end());
        for (int s : chain)
            if (kept.count(s) == 0) {
                problem("slot " + std::to_string(slot) + " is in use but no directory entry names it");
                break;
            }
    }
    if (unnamed)
        std::sort(unnamed->begin(), unnamed->end());
    return problems;
}

// The ends of a sub-file's top records walked from its start (plain
// records only), before its last: every size at a record's end.
inline std::vector<int> RecordEnds(const std::string& bytes)
{
    std::vector<int> ends;
    size_t at = 0;
    auto word = [&](size_t off) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + off);
        return static_cast<long long>(static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24));
    };
    while (bytes.size() - at >= 32 && bytes.compare(at, 3, "CHK") == 0) {
        const long long nHeader = word(at + 20), nUsed = word(at + 28);
        if (nHeader < 32 || nUsed < 0 || nHeader + nUsed > static_cast<long long>(bytes.size() - at))
            break;
        at += static_cast<size_t>(nHeader + nUsed);
        if (at < bytes.size())
            ends.push_back(static_cast<int>(at));
    }
    return ends;
}

// The sectors in use that nothing names, lowest first (empty when the file
// fails in another way).
inline std::vector<int> StoreKept(const std::string& path)
{
    std::vector<int> unnamed;
    StoreProblems(path, {}, &unnamed);
    return unnamed;
}

} // namespace storetest
