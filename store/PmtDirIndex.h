// CPmtDirIndex: the page store's directory as far as a walk from entry 0 to
// the first free entry reaches, kept in memory: for every entry its state
// and, for one in use, its name, slot, size, time and reference count, and
// a table from names to entries. Opening a sub-file by name then costs one
// look-up in a flat table and touches none of the directory's sectors,
// however many entries the directory holds.
//
// The store parses every entry it writes into the index (Set, Append,
// CutAt), so the index answers what the file holds; see CPmtStore.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class CPmtDirIndex {
public:
    // What an in-use entry says about its sub-file.
    struct Fields {
        int nSlot = -1;
        int nSize = 0;
        int nTime = 0;
        int nRefCount = 0;
    };

    void Clear();
    // A long walk: room for about n entries, and the name table built once
    // at its end (EndWalk) instead of entry by entry. Find is not asked
    // in between.
    void BeginWalk(std::size_t n);
    void EndWalk();
    // Entries 0 .. Count() - 1 are known; Count() is the first free entry.
    int Count() const { return static_cast<int>(m_entries.size()); }
    int State(int k) const { return m_entries[static_cast<std::size_t>(k)].state; }
    // An in-use entry whose name fills its whole field without an end: no
    // name can open it, so listing, opening and copying all pass it by.
    bool IsDamaged(int k) const { return m_entries[static_cast<std::size_t>(k)].damaged; }
    const std::set<int>& Damaged() const { return m_damaged; }
    // Entries whose state is none of free, in use and deleted, a free
    // entry that is neither the end entry nor zero-filled, or a deleted
    // entry that still names a slot: no name opens them, and their
    // sub-files are not ours to reuse either.
    const std::set<int>& UnknownState() const { return m_unknownState; }
    // Whether a walk over the directory ends soundly at these 320 bytes of
    // entry k: a free entry that is the end entry, zero-filled, or the
    // first entry of a new directory. A free entry of another form is a
    // damaged state word, and the walk goes on past it.
    static bool EndsWalk(int k, const unsigned char* pEntry);
    // Whether a damaged entry (either kind) may be the sub-file of that
    // name: its name field begins with the name.
    bool DamagedMayHold(std::string_view name) const;
    // Whether entry k (below Count()) is in use with a sound name and
    // state; its name and fields go to pName and pFields when given.
    bool InUse(int k, std::string* pName = nullptr, Fields* pFields = nullptr) const;
    // The lowest deleted entry, or -1.
    int FirstDeleted() const { return m_deleted.empty() ? -1 : *m_deleted.begin(); }

    // The lowest in-use entry of that name (names are told apart by case),
    // or -1; its fields go to pFields when given.
    int Find(std::string_view name, Fields* pFields = nullptr) const;

    // Entry k (below Count()) now holds these 320 bytes of the directory.
    void Set(int k, const unsigned char* pEntry);
    // A new entry at Count().
    void Append(const unsigned char* pEntry);
    // Entries from k on are forgotten: k is the first free entry now.
    void CutAt(int k);

private:
    struct Entry {
        int32_t state = 0;
        bool damaged = false;
        bool unknown = false;
        uint32_t hash = 0;
        // The name field's bytes up to its end, for a damaged entry.
        std::string rawName;
        Fields fields;
        std::string name;
    };
    // One place of the open-addressing table: entry + 1 (0: empty) and the
    // name's hash, so that most places are passed over without a look at
    // the entry.
    struct Place {
        uint32_t entry = 0;
        uint32_t hash = 0;
    };

    void Forget(int k);
    static uint32_t Hash(std::string_view name);
    void Insert(int k);
    void Erase(int k);
    void Rehash(std::size_t nPlaces);

    std::vector<Entry> m_entries;
    std::vector<Place> m_places;
    std::size_t m_nIndexed = 0;
    bool m_bWalking = false;
    std::set<int> m_deleted;
    std::set<int> m_damaged;
    std::set<int> m_unknownState;
};
