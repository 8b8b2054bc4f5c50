// The course in memory: its ordered list of books with the one that is
// current, the course's list of book files ("NAV.LST"), the temporary book
// of a test, and the course's HTML table of contents.
#pragma once

#include "platform/core/Array.h"
#include "platform/core/Object.h"
#include "platform/core/String.h"
#include "store/model/NavObjBase.h"

#include <functional>
#include <vector>

class CFile;
class CPmtStore;
class CStringArray;

class CNavObjArray : public CObject {
    DECLARE_DYNAMIC(CNavObjArray)
public:
    // More books than this in a list of books is taken as a damaged list.
    enum { kMaxBooks = 4096 };

    CNavObjArray();
    ~CNavObjArray() override;
    CNavObjArray(const CNavObjArray&) = delete;
    CNavObjArray& operator=(const CNavObjArray&) = delete;

    int GetSize() const { return m_Books.GetSize(); }
    int GetBookCount() const { return m_Books.GetSize(); }
    CNavObjBase* GetAt(int nIndex) const { return m_Books.GetAt(nIndex); }
    int Add(CNavObjBase* pBook) { return m_Books.Add(pBook); }
    void SetSize(int nNewSize, int nGrowBy = -1);
    void SetAtGrow(int nIndex, CNavObjBase* pBook) { m_Books.SetAtGrow(nIndex, pBook); }
    void RemoveAt(int nIndex, int nCount = 1);
    void RemoveAll(int bSave);

    CNavObjBase* FindBookById(int nBookId) const;
    // The book that lists the page of this GUID and the page's index there:
    // the book of the given id first, then any book of the course (a page
    // moved into another book keeps its GUID). None when no book lists it.
    CNavObjBase* FindPageByGuid(int nBookId, const CGuidValue& guid, int& nIndex) const;
    CNavObjBase* FindBookByName(const CString& name, BOOL bIgnoreCase) const;
    CNavObjBase* FindBookByFileName(const CString& fileName) const;
    BOOL RemoveBookByName(const CString& name, BOOL bIgnoreCase);
    BOOL IsBookNameUsed(const CString& name) const;
    BOOL IsBookIdUsed(int nBookId) const;
    int MakeUniqueBookId() const;

    CNavObjBase* GetNextBookWithPages(int bSkipHidden) const;
    CNavObjBase* GetPrevBookWithPages(int bSkipHidden) const;

    BOOL CollectAllQuestions();
    void ClearAllScores();

    // Splits the list text at any separator character and loads one book per
    // name; returns the number of books added. With pMissing, a name whose
    // book file the store does not hold, or holds with no record in it, adds
    // no book: the name goes to *pMissing (a name that a damaged directory
    // entry may hold is loaded as any other, to keep its place).
    int LoadBooks(CPmtStore* pStore, const char* pszListText, const char* pszSeparators,
                  std::vector<CString>* pMissing = nullptr);
    CString GetBookListText() const;
    BOOL SaveBooks(CPmtStore* pStore);

    // The temporary book of a configured test, owned by the caller; none when
    // the configuration cannot be read or yields nothing.
    CNavObjBase* BuildTestBook(const CString& testFileName, CPmtStore* pStore, CString& title);

    void WriteHtmlToc(CFile& out, const CString& title);
    BOOL DumpText(CFile& out, BOOL bRecurse);
    CStringArray* GetReferencedFiles();

    CNavObjBase* m_pCurrentBook;

private:
    int IndexOf(const CNavObjBase* pBook) const;

    CArray<CNavObjBase*, CNavObjBase*> m_Books;
};
