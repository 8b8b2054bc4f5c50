// CIndexTable: the keyword index of a book. A ternary search tree of the
// words of the book's pages: each word ends in a terminator node whose equal
// link roots a binary tree of the page numbers it occurs on. The nodes live
// in blocks that are never moved; links are node indices, so the index is
// stored as a flat array of 18-byte records in the book's index sub-file
// ("<book>.IDX") and read back in one pass.
//
// An index sub-file is outside input: a read checks that the links form a
// tree (no cycle, no node reached twice, parents that match) and refuses the
// file otherwise; every walk keeps its own stack, so a long chain of nodes
// costs memory, never the call stack.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

#include <memory>
#include <unordered_map>
#include <vector>

class CNavObjBase;
class CPmtStore;

// One node; an index of -1 links to nothing.
class CIndexNode {
public:
    WORD nValue = 0;     // a character (signed byte), 0 for a terminator, or a page number
    int nParent = -1;    // the node of the previous character; -1 at the first and in page trees
    int nLow = -1;
    int nEqual = -1;     // next character; for a terminator the root of its page tree
    int nHigh = -1;
};

// The stored size of a node.
constexpr int INDEX_RECORD_SIZE = 18;

class CIndexTable {
public:
    // Result of ReadIndex.
    enum ReadResult { READ_OK = 1, READ_MISSING = 0, READ_DAMAGED = -1 };

    CIndexTable(BOOL bCreateEmpty = FALSE, int nBlockSize = 1024, int nBatchSize = 100);
    // A display cursor: walks the source's nodes with its own output.
    explicit CIndexTable(const CIndexTable& source);
    virtual ~CIndexTable();
    CIndexTable& operator=(const CIndexTable&) = delete;

    void SetStore(CPmtStore* pStore) { m_pStore = pStore; }
    CPmtStore* GetStore() const { return m_pStore; }
    void SetIncludeNumbers(BOOL bInclude) { m_bIncludeNumbers = bInclude ? 1 : 0; }
    BOOL GetIncludeNumbers() const { return m_bIncludeNumbers; }

    // Adds every word of the text with the page: a word is a run of
    // letters and digits, and every other character parts words, except a
    // hyphen or apostrophe inside a word. Without numbers a word of letters
    // only.
    void AddText(const CString& strText, int nPage);
    // Lower-cases the word; skips it when excluded (unless forced).
    void AddWord(CString strWord, int nPage, BOOL bForce);
    // Adds the word and page: the index of the word's first page node when
    // the word had no page before, else -1.
    int Insert(const char* pszWord, int nPage);
    BOOL Contains(CString strWord) const;
    BOOL IsExcluded(const CString& strWord) const;
    // Takes ownership (may be null).
    void SetExcludeTable(CIndexTable* pTable);
    CIndexTable* GetExcludeTable() const { return m_pExclude.get(); }

    // READ_MISSING (the table gets an empty first block) when there is no
    // such sub-file; READ_DAMAGED (the table is left empty) when its nodes
    // do not form an index.
    int ReadIndex(const CString& strSubFile);
    // Reads nodes from bytes (length / 18 records) and checks them.
    int ReadFromBytes(const BYTE* pData, size_t nLength);
    // FALSE when the sub-file cannot be written; the old index then stays.
    BOOL WriteIndex(const CString& strSubFile) const;
    // The stored form of the nodes.
    std::vector<BYTE> ToBytes() const;

    // In-order walks; the output operations below get each word and page.
    void ListWords(void* pTarget, void* pParam);
    void ListPages(int nRoot, void* pTarget, void* pParam);
    // The word that ends in a terminator node.
    CString GetWord(int nTerminator) const;
    // The terminator of a stored word, -1 when not stored.
    int FindWord(CString strWord) const;
    // The pages of a word in ascending order.
    std::vector<int> GetPages(int nTerminator) const;

    const CIndexNode* GetNode(int nIndex) const;
    CIndexNode* GetNode(int nIndex);
    int GetNodeCount() const { return m_nNodeCount; }
    BOOL HasFirstBlock() const { return !m_pShared->blocks.empty(); }

    // The word a reader looks up when typing the text: its first word as
    // AddText takes it, without the punctuation typed around it
    // ("Deutschland?"); empty when it holds none.
    static CString SearchWord(const CString& strTyped);
    // The index sub-file name of a book: its file name with "IDX" for the
    // last three characters.
    static CString IndexFileName(const CString& strBookFile);
    // The exclusion list in the user's data folder (the words an author
    // excluded).
    static CString ExcludeListPath();
    // The program's own exclusion list, beside its help file; empty when the
    // program has no help file.
    static CString ProgramExcludeListPath();
    // The words of a text file, each line followed by one blank; empty when
    // the file cannot be read.
    static CString ReadTextFile(const CString& strPath);
    // Builds a book's index from the text of its pages and writes it; the
    // program's exclusion list and the one at strExcludePath are applied
    // where they exist. FALSE when
    // the index could not be written.
    static BOOL BuildBookIndex(CNavObjBase& book, CPmtStore* pStore, BOOL bIncludeNumbers,
                               const CString& strExcludePath);
    // The same index in its stored form, written nowhere: a course that is
    // only read keeps it in memory.
    static std::vector<BYTE> CollectBookIndex(CNavObjBase& book, CPmtStore* pStore, BOOL bIncludeNumbers,
                                              const CString& strExcludePath);

protected:
    virtual void OnPage(WORD nPage, int nPageNode);
    virtual void OnWord(const CString& strWord, int nTerminator);

    void* m_pTarget = nullptr;
    void* m_pParam = nullptr;

private:
    // Adds the words of every page of the book, with the exclusion list.
    void FillFromBook(CNavObjBase& book, CPmtStore* pStore, BOOL bIncludeNumbers, const CString& strExcludePath);

    struct Nodes {
        std::vector<std::unique_ptr<CIndexNode[]>> blocks;
        int nFirstBlock = 0;
    };
    // Drops every node and block.
    void Clear();
    // A new block of m_nBlockSize free nodes.
    void AddBlock();
    int NewNode();
    int AddPage(int nTerminator, int nPage);
    BOOL CheckTree() const;

    CPmtStore* m_pStore = nullptr;
    int m_bIncludeNumbers = 0;
    std::shared_ptr<Nodes> m_pShared;
    std::unique_ptr<CIndexTable> m_pExclude;
    // The node of each word's highest page, for words this table added.
    std::unordered_map<int, int> m_HighestPage;
    int m_bBorrowed = 0;
    int m_nNodeCount = 0;
    int m_nBlockSize = 1024;
    int m_nBatchSize = 100;
    int m_nFreeLeft = 0;
};
