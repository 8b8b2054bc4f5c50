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
// of the chain, an entry longer than its chain is cut to what the chain
// holds, and space that nothing names is freed. It tells each in the
// author's words.
#pragma once

#include "platform/core/String.h"

#include <vector>

class CPmtStore;

class CPmtStoreCheck {
public:
    explicit CPmtStoreCheck(CPmtStore& store) : m_store(store) {}

    // What is wrong, one text each; empty for a sound store.
    std::vector<CString> Check();
    // Mends a store open for writing and loads its tables again; what was
    // done to named sub-files, one text each (space that nothing named is
    // freed without a word). FALSE when the store still fails the check.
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
    long long m_nFileBytes = 0;
    // The directory holds entries that no name opens (damaged): space that
    // no sound entry names may be theirs, and stays.
    bool m_bKeepUnnamed = false;
};
