// One book of a course: its name and id, its file in the course store
// (".NAV"), its 256 page entries with chapter marks, hidden flags and page
// names, the score list of the questions on its pages, and, for the
// temporary book of a running test, the test's settings.
#pragma once

#include "foundation/GuidValue.h"
#include "platform/core/Object.h"
#include "platform/core/String.h"
#include "store/model/ScoreList.h"
#include "store/DataChunk.h"

#include <array>
#include <functional>

class CFile;
class CPmtStore;
class CStringArray;
class CQuestionScore;

// Variable ids of the book record "NAV_CHK".
constexpr int DC_NAV_NEW_PAGE_ID = 50001; // page count
constexpr int DC_NAV_ORG_BOOK_ID = 50003;
constexpr int DC_NAV_NAME = 50004;
constexpr int DC_NAV_AUTO_CHAPTER_NAMING = 50005;
constexpr int DC_NAV_BOOK_GUID = 50006; // 50006 to 50009
constexpr int DC_NAV_PAGE_ID = 60000;
constexpr int DC_NAV_PAGE_HIDDEN = 80000;
constexpr int DC_NAV_PAGE_NAME = 90000;
constexpr int DC_NAV_CHAPTER_START = 100000;
constexpr int DC_NAV_PAGE_GUID2 = 110000;
constexpr int DC_NAV_PAGE_GUID1 = 120000;
constexpr int DC_NAV_CHAPTER_NAME = 130000;
constexpr int DC_NAV_PAGE_AUTONAME = 140000;
constexpr int DC_NAV_PAGE_GUID3 = 160000;
constexpr int DC_NAV_PAGE_GUID4 = 170000;
constexpr int NAV_RECORD_TYPE_ID = 50000;

constexpr int NAV_MAX_PAGES = 256;

// One page of a book.
struct NavPageEntry {
    int nPageId = -1; // id of the book whose store holds the page file; -1 free
    CGuidValue PageGuid;
    BOOL bHidden = FALSE;
    BOOL bChapterStart = FALSE;
    CString strPageName;
    CString strChapterName;
    BOOL bAutoNamed = FALSE;
    void* hTreeItem = nullptr; // the table-of-contents editor's item
    int nTag = -1;             // the page's fixed id; -1 none

    void Reset() { *this = NavPageEntry(); }
};

class CNavObjBase : public CObject {
    DECLARE_DYNAMIC(CNavObjBase)
public:
    CNavObjBase();
    CNavObjBase(CPmtStore* pStore, int nBookId);
    ~CNavObjBase() override;
    CNavObjBase(const CNavObjBase&) = delete;
    CNavObjBase& operator=(const CNavObjBase&) = delete;

    void Init(CPmtStore* pStore, int nBookId);
    void SerializeChunk(int nDirection);
    BOOL Load(BOOL bQuiet);
    // Takes the book from the bytes of a book file (the walk of Load).
    BOOL LoadFromBuffer(const BYTE* pData, int nLength);
    BOOL Save(int nUnused = 0);

    CString GetName() const { return m_strName; }
    void SetName(const CString& name) { m_strName = name; }
    int GetBookId() const { return m_nBookId; }
    void SetBookId(int nBookId) { m_nBookId = nBookId; }
    CString GetFileName() const { return m_strFileName; }
    void SetFileName(const CString& name) { m_strFileName = name; }
    CPmtStore* GetStore() const { return m_pStore; }
    void SetStore(CPmtStore* pStore) { m_pStore = pStore; }
    BOOL IsModified() const { return m_bModified; }
    void SetModified(BOOL bModified) { m_bModified = bModified; }
    BOOL IsListed() const { return m_bListed; }
    void SetListed(BOOL bListed) { m_bListed = bListed; }
    // Set when the loaded book file had a damaged entry: it was told and
    // mended, and a change writes the mended book.
    BOOL IsDamaged() const { return m_bDamaged; }
    // Whether the book file last loaded held no record at all (no bytes, or
    // none that start one): there was no book in it.
    BOOL HeldNoRecord() const { return m_bNoRecord; }
    const CGuidValue& GetBookGuid() const { return m_BookGuid; }
    CDataChunk& GetRecord() { return m_Record; }
    CScoreList& GetScoreList() { return m_ScoreList; }
    const CScoreList& GetScoreList() const { return m_ScoreList; }

    BOOL CheckBookPassword(int nWhich);
    void SetBookPassword(int nWhich, const CString& password);

    // Entry queries.
    BOOL IsValidPage(int nIndex) const;
    int GetPageCount() const { return m_nPageCount; }
    void SetPageCount(int nCount) { m_nPageCount = nCount; }
    int GetCurrentPage() const { return m_nCurrentPage; }
    BOOL SetCurrentPage(int nIndex);
    int GetPageId(int nIndex) const;
    CGuidValue GetPageGuid(int nIndex) const;
    // Gives the entry the GUID of the page it carries on (a page moved
    // within the course keeps the GUID that jumps to it name).
    void SetPageGuid(int nIndex, const CGuidValue& guid);
    CString GetPageFileName(int nIndex) const;
    CString GetPageName(int nIndex);
    CString GetChapterName(int nIndex) const;
    void SetPageName(int nIndex, const CString& name);
    void SetChapterName(int nIndex, const CString& name);
    BOOL IsPageHidden(int nIndex) const;
    void SetPageHidden(int nIndex, BOOL bHidden);
    BOOL IsChapterStart(int nIndex) const;
    void SetChapterStart(int nIndex, BOOL bStart);
    BOOL IsPageAutoNamed(int nIndex) const;
    void SetPageAutoNamed(int nIndex, BOOL bAutoNamed);
    void* GetPageTreeItem(int nIndex) const;
    void SetPageTreeItem(int nIndex, void* hItem);
    int GetChapterCount() const;
    int GetChapterPageCount(int nIndex) const;
    int GetChapterLastPage(int nIndex) const;
    BOOL IsChapterNameUnique(const CString& name, int nExcept) const;
    int FindPage(int nPageId, const CGuidValue& guid) const;
    int FindPageOfScore(const CQuestionScore& score) const;
    CGuidValue GetPageGuidByTag(int nTag) const;
    void SetCurrentPageTag(int nTag);
    void ClearAllTags();
    BOOL GetAutoChapterNames() const { return m_bAutoChapterNames; }
    void SetAutoChapterNames(BOOL bAuto) { m_bAutoChapterNames = bAuto; }
    int GetPageNumberingStyle() const { return m_nPageNumbering; }
    void SetPageNumberingStyle(int nStyle) { m_nPageNumbering = nStyle; }
    int GetChapterNumberingStyle() const { return m_nChapterNumbering; }
    void SetChapterNumberingStyle(int nStyle) { m_nChapterNumbering = nStyle; }
    const NavPageEntry& GetEntry(int nIndex) const;

    // Navigation; bSkipHidden 1 passes over hidden pages.
    int GetFirstPage(int bSkipHidden) const;
    int GetNextPage(int bSkipHidden) const;
    int GetPrevPage(int bSkipHidden) const;
    int GetLastPage(int bSkipHidden) const;

    // Editing.
    int AddPage(const CString& pageName, const CString& chapterName, BOOL bChapterStart, BOOL bHidden);
    int AddPage(int nPageId, const CString& pageName, const CString& chapterName, BOOL bChapterStart, BOOL bHidden);
    int InsertPage(int nIndex, const CString& pageName, const CString& chapterName, BOOL bChapterStart, BOOL bHidden,
                   BOOL bAutoNamed);
    int SetPageEntry(int nIndex, int nPageId, const CGuidValue& guid, const CString& pageName,
                     const CString& chapterName, BOOL bChapterStart, BOOL bHidden, BOOL bAutoNamed, BOOL bInsert);
    void InsertEntryAt(int nIndex);
    void DeletePage(int nIndex);
    void DeleteAllPages();
    void RemovePagesWithoutMisses();

    // Questions, HTML and text.
    BOOL CollectQuestions();
    int AddQuestionScore(int nPageId, const CGuidValue& pageGuid, int nKind, const CGuidValue& questionGuid,
                         const CString& reportName, int nEdition, int nCategory);
    CString GetHtmlFileName() const;
    // The name of the page's file when the page is exported as HTML, and of
    // the links to it from the book's other HTML pages: made from the page's
    // name, safe as a file name, one of its own in the book; empty for an
    // index that holds no page.
    CString GetPageHtmlFileName(int nIndex) const;
    CStringArray* GetReferencedFiles();
    BOOL DumpText(CFile& out, BOOL bRecurse);
    // The book's lines of the course's HTML table of contents.
    void WriteHtmlToc(CFile& out, int nBookIndex);

    void ShowHexDump() { m_Record.ShowHexDump(); }
    void ShowChunkList() { m_Record.ShowChunkList(); }


    // Test settings, copied from the test configuration into the test book.
    BOOL m_bRestrictUsers;
    BOOL m_bAllowReview;
    BOOL m_bShowScore;
    BOOL m_bShowCertificate;
    int m_nCertBookId;
    CGuidValue m_CertPageGuid;
    CString m_strCertPageName;
    double m_dMinPercent;

private:
    // The page's name as the book shows it (valid index).
    CString ShownPageName(int nIndex) const;

    NavPageEntry* EntryFor(int nIndex);
    const NavPageEntry* EntryFor(int nIndex) const;
    BOOL IsUsed(int nIndex) const;
    BOOL WriteBookFile();
    // A page whose id or GUID words the damage took: the store's page file
    // that agrees with the rest names it again (bHasId, hasWord: the parts
    // still read).
    void FindLostPageFile(int nIndex, bool bHasId, const std::array<bool, 4>& hasWord);
    // Sets a flag of a page's entry; a change marks the book modified.
    void SetEntryFlag(int nIndex, BOOL NavPageEntry::*pFlag, BOOL bValue);

    CString m_strPassword1;
    CString m_strPassword2;
    int m_nPageNumbering;
    int m_nChapterNumbering;
    CGuidValue m_BookGuid;
    CString m_strName;
    CString m_strFileName;
    CPmtStore* m_pStore;
    CScoreList m_ScoreList;
    NavPageEntry m_Entries[NAV_MAX_PAGES];
    int m_nBookId;
    int m_nCurrentPage;
    int m_nPageCount;
    BOOL m_bModified;
    BOOL m_bAutoChapterNames;
    BOOL m_bListed;
    CDataChunk m_Record;
    BOOL m_bDamaged = 0;
    BOOL m_bNoRecord = 0;
};
