// CPmtStoreCheck: the page store's own format held against itself, in a
// loaded store, and its mend.
//
// A course is consistent when every entry's chain is whole and its own (no
// two chains meet, none leaves the table), every size lies within its
// chain, no page's or book's records that are whole with true check sums
// run on past its size, a page's record names its own page, every book the
// list of books names is there, and no picture, film or sound states a
// length of its own past its size. A consistent course is never changed, in either mode, whatever its
// media's bytes hold: bytes that merely read like the store's fill, a record
// header or an end mark prove nothing.
//
// Mend looks for the explanation made of the fewest primitive damages: a
// field of one entry (slot, size, state, name), an exchange of two entries'
// fields (a ring of k entries costs k - 1 exchanges), a sector link. It is
// applied only where it is the single smallest and every name keeps bytes
// its own evidence ties to it (a page's record names its page, a book's
// first record is a book's, the kind its name says and the length the
// bytes state; a name that takes another slot and another size, or where
// another name of its kind would fit as well, is tied by nothing). Where
// two explanations fit, or the bytes tie nothing, Mend refuses and
// Undecided names every entry involved; the mend works on a copy, which is
// then dropped, so the course is not changed.
//
// The fields of entries are searched as one (ExplainEntries: each entry
// that does not fit its sectors, the places the bytes allow it, the
// entries those places move, every way of placing them on distinct slots
// by its cost). Damages of links (chains that meet, cut or run into
// another's) are still weighed by the steps that follow, each of which
// places nothing by a guess. Retired: the cut of a size where the bytes
// after a medium's content read like the store's fill, the fill's word on
// whether a chain fits an entry, on whose sectors two meeting chains share
// and on where the size of bytes of no kind known here is cut.
//
// Space that nothing names (a chain no entry names, sectors in use in no
// chain) is no failure: it may be what another program keeps there, or
// what is left of a sub-file whose chain was cut. A store open only for
// reading keeps it as it is. A mend for writing keeps each such chain that
// holds data (more than the store's own fill) as a sub-file of its own,
// "RECOVERED-0001.BIN" and on (the extension that of a page, picture, film
// or sound when its first bytes are one), and tells its name and size, so
// that nothing is left where no name reaches it. Only space the program
// can show it took itself is freed: what its own writes left when it was
// ended in the middle of them (see FreeWhatOwnWritesLeft).
#pragma once

#include "platform/core/String.h"

#include <functional>
#include <map>
#include <set>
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
    // Loads the tables of a store open for writing to be mended: chains
    // that meet, which a store open for writing refuses, are taken too.
    static BOOL LoadTablesToMend(CPmtStore& store);
    // Mends a store open for writing and loads its tables again; what was
    // done, one text each (each recovered sub-file by its name and size;
    // space that nothing names and that holds only fill is told once).
    // FALSE when the store still fails the check. A store open for reading
    // with nothing else wrong than space that nothing names: TRUE, and
    // nothing changes.
    BOOL Mend(std::vector<CString>& told);
    // What the mend could not decide by what the sectors hold (chains that
    // meet where nothing tells whose the sectors are, loose runs that could
    // be more than one sub-file's): one text each. Mend returns FALSE then
    // and the course is to be opened for reading as it is.
    const std::vector<CString>& Undecided() const { return m_undecided; }
    // How the author knows a sub-file: for a page, its book and page name.
    // Without it, or where it gives nothing, the file name is told.
    void SetNamer(std::function<CString(const CString& strFile)> namer) { m_namer = std::move(namer); }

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
        // The sector where this chain runs into one walked before it (its
        // sectors end before it), or -1.
        int nMeets = -1;
    };
    // A chain that no entry names: in no slot (nSlot -1), or in a slot of
    // its own.
    struct Loose {
        int nSlot = -1;
        std::vector<int> sectors;
    };
    // The chains no entry names, by their first sector (after Survey).
    std::map<int, Loose> LooseChains() const;
    // The loose chains that hold data: a sector the file holds whose bytes
    // are not the store's own fill (after Survey). Free sectors are in no
    // chain, loose or not.
    std::map<int, Loose> LooseData() const;
    // The book files the course's list of books names.
    std::vector<CString> ListedBooks() const;
    // Those no entry in use holds.
    std::vector<CString> MissingBooks() const;
    // Entries in use under names that are no book's whose bytes are a
    // whole book.
    std::vector<int> UnlistedBooks() const;
    // The first entry in use that names the slot, or none.
    const Entry* EntryNaming(int nSlot) const;
    // How well a run of sectors is the entry's: 4 when the record in it
    // names the entry, 2 when nothing in it tells, and 1 more when it is as
    // long as the entry's size needs; -1 without an entry.
    int Evidence(const Entry* pEntry, const std::vector<int>& sectors) const;
    // Parts the chain of the slot from the chain it runs into (after
    // Survey): the sectors from the meeting on stay with the entry they
    // are more likely to be; the other chain ends before them and gets
    // back the loose rest that fits it, or its entry is left out.
    // FALSE with *pWaits set: nothing in the sectors decides and nothing
    // was changed (told in m_undecided).
    BOOL MendMeeting(int nSlot, std::vector<CString>& told, bool* pWaits = nullptr);
    // Where a chain runs on, at the start of one of its sectors, into the
    // whole first record of another file (a page's, a book's): where its
    // own records end or break off, or anywhere in a chain of other bytes.
    // The offset of that sector; 0 where it does not.
    long long ForeignRecordsAt(const std::vector<int>& chain) const;
    // Whether a chain that ends before the entry's size needs has its rest
    // loose: a run of just the sectors it lacks, in no slot, with which its
    // records are whole and name it (a page).
    bool RestMakesItWhole(const Entry& entry, const std::vector<int>& chain) const;
    // The page the entry's chain holds, by its record: read whole from
    // its sectors, or, where its chain was cut inside the record, with the
    // one loose rest that makes its records whole to its size. Empty when
    // nothing names one.
    CString OwnPageName(const Entry& entry) const;
    void Survey();
    // Whether the sector lies in no chain a sound named entry reaches
    // (after Survey).
    bool IsUnnamed(int nSector) const;
    // The first nBytes of a run of sectors, as far as the file holds them.
    std::vector<unsigned char> SectorBytes(const std::vector<int>& sectors, long long nBytes) const;
    // Bytes of the slot's chain that the file holds.
    long long HeldBytes(int nSlot) const;
    BOOL WriteEntry(int nIndex, const std::vector<unsigned char>& bytes);
    BOOL ReadEntry(int nIndex, std::vector<unsigned char>& bytes);
    // Only the entries the store's own walk reaches count, as for reading.
    CPmtStore& m_store;
    std::function<CString(const CString&)> m_namer;
    std::vector<CString> m_undecided;
    // Heads of runs of sectors in use in no chain that run into a chain
    // (after LooseChains).
    mutable std::set<int> m_runsIntoChains;
    // The name the author knows a sub-file by; the file name (in quotes
    // with bQuoted) when there is none.
    CString Named(const CString& strFile, bool bQuoted = false) const;
    // Entries whose own bytes say they are longer than their size says
    // (records that run whole on past it, a picture's or film's header or
    // structure), and the size they say; after Survey.
    std::map<int, long long> LongerByContent() const;
    // Entries the walk reaches that are not in use (an unknown state, or
    // deleted) while naming a whole chain no entry in use names; after
    // Survey.
    std::vector<int> KeptByDamagedState() const;
    // Whether a loose chain in no slot is whole as the page of the entry:
    // as many sectors as its size needs, its record naming it, its records
    // whole with their check sums to its size; after Survey.
    bool WholeElsewhere(const Entry& entry) const;
    // The heads of the loose chains in no slot, nRest sectors long, whose
    // bytes after those of the chain pass the test; after Survey.
    std::vector<int> LooseRestsWhere(const std::vector<int>& chain, long long nRest,
                                     const std::function<bool(const std::vector<unsigned char>&)>& test) const;
    // In-use entries whose name an entry before them has; after Survey.
    std::vector<int> NamedTwice() const;
    std::vector<CString> ContentProblems() const;
    // Two entries, each alone on its chain and neither fitting it, that fit
    // each other's: their slots, their sizes or both given to the other
    // (nSwap 1 slots, 2 sizes, 3 both), found by what each chain's own
    // bytes say (a page's record naming its page, a kind, the length of
    // its own structure). With nSwap 0 more than one of these fits, and
    // nothing tells which was done; after Survey.
    struct Exchange {
        int nFirst = -1, nSecond = -1;
        int nSwap = 0;
    };
    std::vector<Exchange> Exchanges() const;
    // Entries that do not fit their own sectors and would fit one
    // another's, each reached from each along such fits (two that would
    // fit each other's, three in a ring): bTurns where the kinds their
    // names say rule out that each keeps its sectors with another size and
    // each has one place in the ring (slots: where each goes), else two
    // readings fit; after Survey.
    struct Ring {
        std::vector<int> entries;
        std::vector<int> slots;
        bool bTurns = false;
    };
    std::vector<Ring> Rings() const;
    // How the slot's chain reads as the named sub-file of nSize bytes: -1
    // its bytes say it is not (another kind, another page, records broken
    // or running on past the size, a length they state past it, a chain of
    // another length), 1 they say it is (records whole to just that size,
    // a length they state, of the kind the name says), 0 nothing tells.
    int Fit(const CString& strName, int nSlot, long long nSize) const;
    // The search over the fields of the entries in use (slot, size): the
    // entries that do not fit their sectors and those whose places they
    // could take, placed in the way of the fewest damages. 1 one way
    // alone explains it and it is done (told); -1 more than one does
    // (m_undecided says so, nothing changed); 0 nothing here explains it.
    int ExplainEntries(std::vector<CString>& told);
    // How a slot's chain reads as the named sub-file of nSize bytes: 1 its
    // own bytes say it is (its record names it, or its own structure ends
    // at that size, of the kind the name says), -1 they say it is not, 0
    // nothing tells.
    int ChainFits(const CString& strName, int nSlot, long long nSize) const;
    // Whether an entry's chain does not read as its own, told cheaply
    // where its end marks agree.
    bool ChainMisfits(const Entry& entry) const;
    // Entries alone on a chain that is not as long as their size needs and
    // holds another kind of bytes than their name says; after Survey.
    std::vector<int> OfAnotherKind() const;
    // Chains whose last sectors are the rest of another's chain, given
    // back (see Mend); FALSE where nothing tells whose they are (told in
    // m_undecided). After Survey.
    BOOL MendForeignTails(std::vector<CString>& told);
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
