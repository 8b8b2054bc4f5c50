// CPmtStoreCheck: the page store's own format held against itself, in a
// loaded store: every chain stays inside the sector table and shares no
// sector, every sector in use lies in a chain, every directory entry in use
// names a slot in use that no other entry names, with a chain that holds
// its size inside the file, and every slot in use is the directory's or
// named by an entry.
//
// A working copy that the program was ended in the middle of writing, or a
// course file that another program wrote badly, fails it. Mend puts right
// what it can show: an entry whose slot is free gets back the one chain
// that fits it (or is left out), an entry that shares its slot gets a copy
// of the chain, and an entry longer than its chain is cut to what the chain
// holds (its sectors all stay). It tells each in the author's words.
//
// Space that nothing names (a chain no entry names, sectors in use in no
// chain) is no failure: it may be what another program keeps there, or
// what is left of a sub-file whose chain was cut, and it is kept as it is.
// Only space the program can show it took itself is freed: what its own
// writes left when it was ended in the middle of them (see
// FreeWhatOwnWritesLeft).
#pragma once

#include "platform/core/String.h"

#include <vector>

class CPmtStore;

class CPmtStoreCheck {
public:
    explicit CPmtStoreCheck(CPmtStore& store) : m_store(store) {}

    // What is wrong, one text each; empty for a sound store (space that
    // nothing names is kept, not wrong).
    std::vector<CString> Check();
    // The sectors in use that no named sub-file reaches, lowest first.
    std::vector<int> Unnamed();
    // The store was ended in the middle of the program's own writes, and
    // kept holds every sector that nothing named when the store was last
    // whole: space that nothing names now and that is not in kept was taken
    // by those writes, and Mend frees it.
    void FreeWhatOwnWritesLeft(std::vector<int> kept);
    // Mends a store open for writing and loads its tables again; what was
    // done, one text each (space that nothing names and that is kept is
    // told once). FALSE when the store still fails the check.
    BOOL Mend(std::vector<CString>& told);

private:
    struct Entry {
        int nIndex = -1;
        int nState = 0;
        int nSlot = -1;
        int nSize = 0;
        bool bNameEnds = true;
        CString strName;
    };
    struct Chain {
        std::vector<int> sectors;
        bool bSound = true;
    };
    void Survey();
    // Whether the sector lies in no chain a sound named entry reaches
    // (after Survey).
    bool IsUnnamed(int nSector) const;
    // Bytes of the slot's chain that the file holds.
    long long HeldBytes(int nSlot) const;
    BOOL WriteEntry(int nIndex, const std::vector<unsigned char>& bytes);
    BOOL ReadEntry(int nIndex, std::vector<unsigned char>& bytes);
    // Only the entries the store's own walk reaches count, as for reading.
    CPmtStore& m_store;
    std::vector<CString> m_problems;
    std::vector<Entry> m_entries;
    std::vector<Chain> m_chains;
    std::vector<int> m_owner;
    // Per slot: the index of the entry that names it, or -1.
    std::vector<int> m_named;
    long long m_nFileBytes = 0;
    // The directory holds entries that no name opens (damaged): space that
    // no sound entry names may be theirs, and stays.
    bool m_bKeepUnnamed = false;
    // Set by FreeWhatOwnWritesLeft: the sectors that stay whatever names
    // them (sorted), and whether any space is the program's own.
    bool m_bOwnWrites = false;
    std::vector<int> m_keptBefore;
};
