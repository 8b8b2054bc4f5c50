// CPmtStore: the page store, the one file that holds a whole course. A 96-byte
// header, a slot table and a sector table, then fixed-size sectors; each slot
// owns a chain of sectors, and named sub-files live in slots through the
// directory (itself a sub-file, see PmtSubFile.h).
//
// Everything in the file is outside input: the tables are checked when they
// are loaded (shape, chains that loop, share sectors or leave the table), and
// a damaged store is refused with a message instead of being used.
#pragma once

#include "platform/core/File.h"
#include "platform/core/String.h"
#include "platform/core/Types.h"
#include "store/PmtChainIndex.h"
#include "store/PmtDirIndex.h"

#include <atomic>
#include <climits>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class CStringArray;

constexpr int PMT_HEADER_SIZE = 96;
constexpr int PMT_VERSION = 7;
constexpr int PMT_MAGIC_COMPARE = 38; // the text and the 0x1A byte
constexpr int PMT_DIR_ENTRY_SIZE = 320;
constexpr int PMT_SECTOR_FREE = -1;
constexpr int PMT_SECTOR_LAST = -2;

extern const char g_szPmtMagic[]; // "Brevalincoursia Page Management Table"

class CPmtStore {
public:
    CPmtStore();
    virtual ~CPmtStore();
    CPmtStore(const CPmtStore&) = delete;
    CPmtStore& operator=(const CPmtStore&) = delete;

    // A new course file with 4096 slots and the profile's shape
    // (TechSupport/PmtSectorCount and PmtSectorSize).
    BOOL Create(LPCTSTR lpszPath);
    BOOL CreateFile(LPCTSTR lpszPath, int nSlots, int nSectors, int nSectorSize);
    BOOL Open(LPCTSTR lpszPath, BOOL bWritable);
    BOOL LoadTables();
    // Whether the open file begins with a course's header (a course of a
    // newer version counts): tells a file that is no course at all from a
    // course that LoadTables refused with its reason.
    BOOL HasCourseHeader();
    // The writes of the store report a failing file (a full disk, a size
    // limit, an I/O error) by their result, never by an exception; a failed
    // step gives back the sectors it took, so the file keeps every chain
    // inside it.
    BOOL Flush();
    BOOL FlushFile();
    BOOL Close();

    LONG SeekSector(int nSector);
    int ReadSubFile(int nSlot, void* pBuffer, int nCount, int nOffset);
    int WriteSubFile(int nSlot, const void* pBuffer, int nCount, int nOffset);
    BOOL GrowChain(int nSlot, int nLength);
    BOOL TruncateChain(int nSlot, int nLength);
    BOOL FreeChain(int nSlot);
    int GetChainLength(int nSlot) const;
    // Whether the chain of the slot is long enough to hold nBytes (a short
    // walk for a small sub-file, however long the tables are).
    BOOL ChainHolds(int nSlot, int nBytes) const;

    int CountFreeSlots() const;
    int CountFreeSectors() const;
    int GetFreeBytes() const;
    int GetCapacityBytes() const;
    int CountWastedSectors();
    void RequestExpansion(int nBytesNeeded);
    CString GetFilePath() const;

    // Copies every in-use sub-file into a new, compacted store at the path
    // (written beside it and renamed into place when complete). With grow,
    // the new store is larger where this one is nearly full or where a
    // larger shape was requested. The optional progress callback gets the
    // number of files done and the total, and may return FALSE to cancel.
    using OptimizeProgress = std::function<BOOL(int nDone, int nTotal)>;
    BOOL Optimize(LPCTSTR lpszNewPath, BOOL bGrow, const OptimizeProgress& progress = nullptr);

    // Carries out a larger shape recorded with RequestExpansion on a store
    // open for writing: the whole store is copied into a grown store written
    // beside its file, which takes the file's place only when it is whole,
    // and the store is opened on it again. TRUE when the store grew; FALSE
    // when nothing was recorded or growing failed, and then the file is as
    // it was and the store stays open on it. A request that is refused is
    // dropped, and said unless bTellRefusal is FALSE (the author heard it
    // already for this course).
    BOOL GrowAsRequested(BOOL bTellRefusal = TRUE);
    // Whether the recorded shape is one a course can need: a store of
    // sectors of megabytes, or one past what the file can address, is not
    // made (GrowAsRequested drops the request).
    BOOL IsRequestSound() const;
    BOOL IsExpansionRequested() const
    {
        return m_nRequestedSectors > m_nSectors || m_nRequestedSectorSize > m_nSectorSize;
    }

    // A store that grows as it fills: when a chain needs a sector (or a new
    // sub-file a slot) and none is free, the whole store is copied into a
    // file beside it with more sectors (or slots) and that file takes its
    // place, so that the write goes on. Every slot and sector keeps its
    // number, so open sub-files stay open. Off unless asked for (the working
    // copy of a course being edited asks); a store inside another file, or
    // open read-only, never grows.
    void SetGrowsWhenFull(BOOL bGrow) { m_bGrowsWhenFull = bGrow; }
    BOOL GrowsWhenFull() const { return m_bGrowsWhenFull; }
    // Makes a free slot where none is left, in a store that grows when
    // full; TRUE when one is free now.
    BOOL MakeRoomForSlot();

    // Brings the file's end and the header's highest sector together, as a
    // program ended in the middle of a write may have left them: sectors
    // past the highest sector that a chain (or space nothing names) holds
    // raise it, and free sectors past it, which hold nothing, are cut off
    // the file. The tables are written first. FALSE when the store is not
    // open for writing on a file of its own, or a write failed.
    BOOL SettleFileEnd();

    // Whoever owns the course learns here that its content changed: called
    // after a named sub-file took other bytes, was made, took another's
    // place or a new name, or went (CPmtSubFile tells it), whatever the
    // code that wrote it; a sub-file written again with the bytes it held
    // is no change. Called on the thread that wrote, which may be a
    // worker's.
    using ChangeListener = std::function<void()>;
    void SetChangeListener(ChangeListener listener) { m_onChange = std::move(listener); }
    BOOL HasChangeListener() const { return m_onChange ? TRUE : FALSE; }
    // How a named sub-file changed: new bytes or a new length, made under a
    // name no entry had, or gone.
    enum class SubFileChange { Changed, Made, Gone };
    void NoteSubFileChanged(const char* pszName, SubFileChange change);
    // Whether what was told since the last ForgetChanges (or opening) still
    // leaves the store other than it was then: a sub-file made and deleted
    // again in between (a copy taken in for a picture or film that was then
    // refused) leaves nothing. The owner asks it when told.
    BOOL HasNetChanges() const;
    // The store as it stands is the one the owner keeps (saved, or read).
    void ForgetChanges();
    // While one of these lives, changes are not told: the program's own
    // writes that change nothing the author made (reading a course into
    // the view, a page written back as it was read, the save's own writes).
    class UntoldChanges {
    public:
        explicit UntoldChanges(CPmtStore* pStore) : m_pStore(pStore)
        {
            if (m_pStore)
                ++m_pStore->m_nUntold;
        }
        ~UntoldChanges()
        {
            if (m_pStore)
                --m_pStore->m_nUntold;
        }
        UntoldChanges(const UntoldChanges&) = delete;
        UntoldChanges& operator=(const UntoldChanges&) = delete;

    private:
        CPmtStore* m_pStore;
    };

    // The copy of Optimize, carried out with the user watching by whoever
    // shows windows (the "Copy Progress" dialog and its worker thread):
    // every name is copied from the source store into the same name of the
    // destination. TRUE only when every file was copied; FALSE after a
    // failure or a cancel. Without a runner installed, Optimize copies the
    // files itself and reports to its progress callback.
    struct CopyJob {
        CString strCaption;
        CPmtStore* pSource = nullptr;
        CPmtStore* pDest = nullptr;
        std::vector<CString> names;
    };
    using CopyRunner = std::function<BOOL(const CopyJob&)>;
    // Installs a runner for its lifetime and puts the previous one back.
    class CopyRunnerScope {
    public:
        explicit CopyRunnerScope(CopyRunner runner);
        ~CopyRunnerScope();
        CopyRunnerScope(const CopyRunnerScope&) = delete;
        CopyRunnerScope& operator=(const CopyRunnerScope&) = delete;

    private:
        CopyRunner m_previous;
    };

    // The directory (PmtSubFile.h uses these).
    BOOL CreateDirectory();
    BOOL WriteDirectoryEnd(int nIndex);
    int FindHighestFreeSlot() const;
    // Names of all in-use sub-files in directory order (the caller deletes it).
    CStringArray* GetSubFileNames();
    // Damage of the directory or of a chain was told since the tables were
    // loaded.
    bool ToldDamage() const
    {
        return !m_reportedDirDamage.empty() || !m_reportedChainDamage.empty() || !m_reportedShortEntries.empty();
    }
    // A sector's worth of the text a new sub-file's first sector holds
    // until it is written ("NEW-DATA-" over and over).
    const BYTE* NewDataFill();
    // Writes count bytes into a slot from offset 0.
    int WriteBufferToSlot(int nSlot, const void* pBuffer, int nCount);
    // Copies one sub-file to a disk file in 32 KB blocks.
    BOOL ExportSubFile(LPCTSTR lpszName, LPCTSTR lpszDiskPath);
    // Creates "TEST1", writes 257 bytes of "Real-Data" and reads them back.
    BOOL SelfTest();

    // Header fields and state.
    int GetVersion() const { return m_nVersion; }
    int GetHighestSector() const { return m_nHighestSector; }
    int GetSlotCount() const { return m_nSlots; }
    int GetSectorCount() const { return m_nSectors; }
    int GetSectorSize() const { return m_nSectorSize; }
    int GetDirectorySlot() const { return m_nDirSlot; }
    int GetRequestedSectors() const { return m_nRequestedSectors; }
    int GetRequestedSectorSize() const { return m_nRequestedSectorSize; }
    BOOL IsOpen() const { return m_bOpen; }
    BOOL IsLoaded() const { return m_bLoaded; }
    BOOL IsReadOnly() const { return m_bReadOnly; }
    // A store open for writing that takes no writes for a while, as one
    // opened only to read (a working copy its author looks at as a reader
    // sees it); its tables are written first. FALSE when it could not be.
    BOOL HoldWrites();
    void ReleaseWrites();
    BOOL AreWritesHeld() const { return m_bWritesHeld; }
    // Writes taken for the time of a scope (a save of a held store).
    class WritesLifted {
    public:
        explicit WritesLifted(CPmtStore* pStore) : m_pStore(pStore && pStore->m_bWritesHeld ? pStore : nullptr)
        {
            if (m_pStore)
                m_pStore->ReleaseWrites();
        }
        ~WritesLifted()
        {
            if (m_pStore && m_pStore->IsOpen())
                m_pStore->HoldWrites();
        }
        WritesLifted(const WritesLifted&) = delete;
        WritesLifted& operator=(const WritesLifted&) = delete;

    private:
        CPmtStore* m_pStore;
    };
    BOOL IsFromExecutable() const { return m_bFromExe; }
    LONG GetBaseOffset() const { return m_nBaseOffset; }
    void SetBaseOffset(LONG nOffset) { m_nBaseOffset = nOffset; }
    int GetSlotHead(int nSlot) const;
    int GetSectorLink(int nSector) const;

    // Directory look-ups kept in memory: the same answers as walking the
    // entries from 0 to the first free one, without reading them each time.
    // DirFindEntry also gives the entry's fields when asked, so that a
    // sub-file is opened without reading its entry.
    int DirFindEntry(const char* pszName, CPmtDirIndex::Fields* pFields = nullptr);
    int DirFirstReusableEntry();
    int DirCountEntries();
    int DirNextInUse(int nAfter);
    // Whether a damaged directory entry may hold the sub-file of that name:
    // such a name is not to be made anew over it.
    BOOL DirNameMayBeDamaged(const char* pszName);
    // The course the store's file holds, as its author knows it: damage is
    // reported by this name (the file may be a working copy of it), and
    // only once for as long as the name stays the same, however often its
    // tables are loaded again. An empty name: the file's own path, and
    // every load reports again.
    void SetCourseName(const CString& strName);
    // How the author knows a sub-file (a page by its book and page name),
    // for the damage the store tells; empty from it, or without one, the
    // file name is told. It may read the store.
    void SetNamer(std::function<CString(const CString& strFile)> namer) { m_namer = std::move(namer); }
    // Whether the damage named by strWhat is to be told now: TRUE the first
    // time for the course (as damage to the store is, see SetCourseName),
    // FALSE once it was told. Pages tell damage inside their records so.
    BOOL FirstTelling(const CString& strWhat);
    // Whether the sub-file of directory entry k lies in a chain that ends
    // before its size, or runs past the end of the file: found when the
    // directory is first read after the tables are loaded, told once in
    // the directory's message, and no space of the course is reused while
    // such a sub-file is there.
    BOOL IsChainDamaged(int nEntry) const { return m_cutChains.count(nEntry) != 0; }

    // The mark that the store's file is whole: a file beside it (the
    // working copy's folder names it) that is removed before the first
    // write that changes the store and made again only once the tables are
    // written and the file is on the disk. A store whose mark is missing
    // was ended in the middle of its writes. Without a path there is none.
    void SetWholeMark(const CString& strPath);
    // Writes the tables, syncs the file and makes the mark; FALSE when a
    // step failed (the mark is then missing).
    BOOL MarkWhole();
    BOOL IsMarkedWhole() const { return m_bMarkedWhole; }
    // The bytes of the store the file holds (from its base offset on).
    LONGLONG BytesInFile();

private:
    friend class CPmtStoreCheck;
    void InitHeader();
    void HeaderToBytes(BYTE* p) const;
    void HeaderFromBytes(const BYTE* p);
    LONGLONG SectorPosition(int nSector) const;
    LONGLONG DataStart() const;
    LONGLONG RegionEnd();
    // FALSE with the problem for tables that cannot be read; nMeeting is a
    // sector that two chains share (-1 for none), the problem then says so.
    BOOL CheckTables(CString& strProblem, int& nMeeting) const;
    int FindLowestFreeSector(int nFrom);
    void SetSlot(int nSlot, int nValue);
    void SetLink(int nSector, int nValue);
    void ReportDamage(const CString& strProblem) const;
    void NoteSectorWritten(int nSector);
    BOOL WriteFillSector(int nSector, bool bKeep);
    BOOL WriteAt(LONGLONG nPos, const void* pBuffer, UINT nCount);
    // Removes the whole mark before the file changes.
    void Unmark();
    bool TablesClean() const { return m_nSlotDirtyLo > m_nSlotDirtyHi && m_nSectorDirtyLo > m_nSectorDirtyHi; }
    // The directory's sectors kept in memory (see m_dirSectors).
    int ReadDirectory(void* pBuffer, int nCount, int nOffset);
    int ReadSubFileFromDisk(int nSlot, void* pBuffer, int nCount, int nOffset);
    const BYTE* DirSector(int nSector);
    void KeepSector(int nSector, const BYTE* pBytes);
    void SectorsWritten(LONGLONG nPos, const BYTE* pBytes, UINT nCount, bool bOk);
    BOOL GrowChainSkipping(int nSlot, int nLength, LONGLONG nCoverFrom, LONGLONG nCoverTo);
    // The lowest free sector from nFrom on, the store grown first when none
    // is left and it grows when full (nStillNeeded sectors at least).
    int TakeFreeSector(int nFrom, LONGLONG nStillNeeded);
    // Copies the store into a larger one beside its file (at least nMore...
    // more sectors and slots) and puts it in the file's place.
    BOOL GrowFile(LONGLONG nMoreSectors, LONGLONG nMoreSlots);
    // What one growth of a chain took, so that a failed step can give it back.
    struct ChainGrowth {
        int nSlot = -1;
        bool bHeadWasFree = false;
        int nOldLast = -1;
        std::vector<int> added;
    };
    BOOL GrowChainRecorded(int nSlot, int nLength, LONGLONG nCoverFrom, LONGLONG nCoverTo, ChainGrowth& growth);
    void UndoGrowth(const ChainGrowth& growth);
    BOOL CanChange();
    // Follows a chain link; -1 for the end or a link that leaves the table.
    int NextInChain(int nSector) const;
    template <class Visit>
    int ForEachRun(int nSlot, int nOffset, int nCount, Visit&& visit);
    int ChainSectorAt(int nSlot, int nIndex) const;
    // The kept chain of a slot (see CPmtChainIndex), or nullptr.
    const std::vector<int>* KeptChain(int nSlot) const;
    void DirWritten(int nOffset, const void* pBuffer, int nCount);
    void DirInvalidate();
    BOOL DirEnsure();
    // Finds the in-use entries whose chains do not hold their bytes
    // (m_cutChains), and those whose records run on past their size
    // (m_shortEntries).
    void CheckEntryChains();
    // Whether the records of the slot's chain, from nSize on, run on whole
    // to the chain's last sector: what its entry's size leaves out.
    bool RecordsRunPast(int nSlot, LONGLONG nSize);
    // Damage whose space must stay as it is: damaged directory entries and
    // chains that do not hold their sub-files.
    BOOL HasDamageToKeep();
    void DirScanFromEnd();

    int m_nEntryWidth = 4;
    // Header (stored form in HeaderToBytes / HeaderFromBytes)
    BYTE m_magic[48];
    int m_nVersion = PMT_VERSION;
    int m_nHighestSector = 0;
    int m_nSlots = 2048;
    int m_nSectors = 8192;
    int m_nSectorSize = 2048;
    int m_nDirSlot = -1;
    int m_nRequestedSectors = 0;
    int m_nRequestedSectorSize = 0;
    int m_nReserved78 = 0;
    BYTE m_byFlag82 = 0;
    BYTE m_reserved83[13];

    std::vector<int32_t> m_slotTable;
    std::vector<int32_t> m_sectorTable;
    CFile m_file;
    BOOL m_bOpen = FALSE;
    BOOL m_bFromExe = FALSE;
    BOOL m_bReadOnly = TRUE;
    BOOL m_bWritesHeld = FALSE;
    BOOL m_bLoaded = FALSE;
    LONG m_nBaseOffset = 0;
    // Set by the store's mend while it loads a store open for writing whose
    // chains may meet (see CPmtStoreCheck::LoadTablesToMend).
    bool m_bLoadMeetingChains = false;
    // The flags the file was opened with (a grown file is opened so again).
    UINT m_nOpenFlags = 0;
    BOOL m_bGrowsWhenFull = FALSE;
    ChangeListener m_onChange;
    std::atomic<int> m_nUntold{0};
    // What was told since ForgetChanges: sub-files made under new names,
    // and the names of sub-files held then that changed or went. A copy
    // worker tells too, hence the lock.
    mutable std::mutex m_changeLock;
    std::set<std::string> m_madeNames;
    std::set<std::string> m_changedNames;
    // The last growth failed in the file system (a full disk, a size limit):
    // the failing write has noted why, and "File is Full" would mislead.
    bool m_bGrowthFailedOnDisk = false;
    // The end of the store's bytes in the file: a course appended to the
    // executable may be followed by other appended files, which it must
    // never read as its own sectors. -1: the store runs to the end of file.
    LONGLONG m_nRegionEnd = -1;

    // Every sector below m_nFreeSectorHint is in use.
    int m_nFreeSectorHint = 0;
    // Table entries changed since the last flush (lo > hi: none).
    int m_nSlotDirtyLo = 0, m_nSlotDirtyHi = -1;
    int m_nSectorDirtyLo = 0, m_nSectorDirtyHi = -1;
    // The directory in memory (see CPmtDirIndex). Entries at and after its
    // first free one are read from the file again whenever they may have
    // changed (m_bDirScanPending); an index that is not valid is built
    // again from the file when next asked.
    CPmtDirIndex m_dir;
    bool m_bDirValid = false;
    bool m_bDirScanPending = false;
    // Where the recently used chains run, so that offsets far into a long
    // chain are found without walking it.
    mutable CPmtChainIndex m_chains;
    // Every slot above this one is in use (slots are handed out from the top).
    mutable int m_nFreeSlotCeiling = INT_MAX;
    // Whole sectors of the directory's chain as the file holds them, so that
    // looking up and updating entries reads nothing from the file. Every
    // write of the store passes through WriteAt, which keeps them equal to
    // the file (a sector whose write failed is dropped: its bytes on disk
    // are unknown). Writes still go to the file at once.
    std::unordered_map<int, std::unique_ptr<BYTE[]>> m_dirSectors;
    // The fill texts of new sectors, kept between writes.
    std::vector<BYTE> m_newDataFill;
    std::vector<BYTE> m_fillBlock;
    // Damaged directory entries already reported for this course (see
    // SetCourseName).
    std::set<int> m_reportedDirDamage;
    // Entries whose chain ends before their size or runs past the file
    // (see IsChainDamaged), whether the entries were checked since the
    // tables were loaded, and which were told of for this course.
    std::set<int> m_cutChains;
    bool m_bChainsChecked = false;
    std::set<int> m_reportedChainDamage;
    // Entries of records whose size ends before whole records of their own
    // that follow in their chain (read without them), and which were told.
    std::set<int> m_shortEntries;
    std::set<int> m_reportedShortEntries;
    std::function<CString(const CString&)> m_namer;
    bool m_bNaming = false;
    // What FirstTelling was told of for this course.
    std::set<CString> m_toldDamage;
    CString m_strCourseName;
    CString m_strWholeMark;
    bool m_bMarkedWhole = false;
};
