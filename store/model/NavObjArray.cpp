/*
 * Owns the books of an open course, loads them from the store and saves them back to it. LoadBooks
 * turns the list text into book objects in list order, and SaveBooks writes the listed books and
 * then NAV.LST from what is in memory. Removing books deletes them, so the removal methods also
 * clear m_pCurrentBook when its book goes; next and previous navigation starts from that pointer.
 * BuildTestBook refreshes the score lists, picks questions from them and copies the matching page
 * entries into a separate book that belongs to the caller.
 */
#include "store/model/NavObjArray.h"

#include "foundation/WriteFailure.h"

#include "foundation/GlobalHelpers.h"
#include "platform/core/Exception.h"
#include "platform/core/Modal.h"
#include "store/model/ModelServices.h"
#include "platform/core/StringArray.h"
#include "store/model/TestConfig.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"
#include "store/model/BookHtml.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

IMPLEMENT_DYNAMIC(CNavObjArray, CObject)

namespace {

std::vector<int> MakePermutation(int n)
{
    if (n <= 0)
        return {};
    // Tests install a seeded source; the default draws a fresh permutation.
    const auto& permutation = GetModelServices().permutation;
    if (permutation)
        return permutation(n);
    // The generator is given the highest value wanted, not the count: for n = 5 it gets 4, and
    // five values, 0 to 4, are copied out. An empty result tells BuildTestBook that there is no
    // order to use.
    std::unique_ptr<int[]> order(CreateRandomPermutation(n - 1));
    if (!order)
        return {};
    return std::vector<int>(order.get(), order.get() + n);
}

CString Upper(const CString& text)
{
    CString s(text);
    s.MakeUpper();
    return s;
}

void StopBox(const char* text)
{
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
}

} // namespace

CNavObjArray::CNavObjArray() : m_pCurrentBook(nullptr) {}

// Deleting a book runs its destructor, which saves a listed book with unsaved changes, so the
// store the books point to must outlive this array.
CNavObjArray::~CNavObjArray()
{
    for (int i = 0; i < m_Books.GetSize(); ++i)
        delete m_Books[i];
    m_Books.SetSize(0);
}

void CNavObjArray::SetSize(int nNewSize, int nGrowBy)
{
    // The array holds bare pointers, so books beyond the new end are deleted before it shrinks.
    // The lower bound of 0 keeps a negative size from giving a negative index.
    for (int i = std::max(nNewSize, 0); i < m_Books.GetSize(); ++i) {
        if (m_Books[i] == m_pCurrentBook)
            m_pCurrentBook = nullptr;
        delete m_Books[i];
        m_Books[i] = nullptr;
    }
    m_Books.SetSize(nNewSize, nGrowBy);
}

void CNavObjArray::RemoveAt(int nIndex, int nCount)
{
    if (nIndex < 0 || nCount <= 0 || nIndex >= m_Books.GetSize())
        return;
    // Cuts the count to what is there: RemoveAt(3, 10) on five books deletes two.
    nCount = std::min(nCount, m_Books.GetSize() - nIndex);
    for (int i = nIndex; i < nIndex + nCount; ++i) {
        if (m_Books[i] == m_pCurrentBook)
            m_pCurrentBook = nullptr;
        delete m_Books[i];
    }
    m_Books.RemoveAt(nIndex, nCount);
}

void CNavObjArray::RemoveAll(int bSave)
{
    for (int i = 0; i < m_Books.GetSize(); ++i) {
        if (m_Books[i] && bSave == 1)
            m_Books[i]->Save(0);
        delete m_Books[i];
        m_Books[i] = nullptr;
    }
    m_pCurrentBook = nullptr;
    // The size goes to 0; the capacity stays for the next course.
    int capacity = m_Books.GetAllocSize();
    m_Books.SetSize(0);
    if (capacity > 0) {
        m_Books.SetSize(capacity);
        m_Books.SetSize(0);
    }
}

int CNavObjArray::IndexOf(const CNavObjBase* pBook) const
{
    for (int i = 0; i < m_Books.GetSize(); ++i)
        if (m_Books[i] == pBook)
            return i;
    return -1;
}

// Two books can share an id, since LoadBooks warns about a duplicate but still adds it; the
// earlier one in course order is then found.
CNavObjBase* CNavObjArray::FindBookById(int nBookId) const
{
    for (int i = 0; i < m_Books.GetSize(); ++i)
        if (m_Books[i] && m_Books[i]->GetBookId() == nBookId)
            return m_Books[i];
    return nullptr;
}

CNavObjBase* CNavObjArray::FindPageByGuid(int nBookId, const CGuidValue& guid, int& nIndex) const
{
    nIndex = -1;
    if (CNavObjBase* pBook = FindBookById(nBookId)) {
        nIndex = pBook->FindPage(nBookId, guid);
        if (nIndex >= 0)
            return pBook;
    }
    // CNavObjBase::FindPage refuses an id that is not the book's own, so the search through the
    // whole course compares GUIDs directly. IsValidPage ends the inner loop at the first unused
    // entry or at the page count. If nothing matches, nIndex is still -1.
    for (int i = 0; i < m_Books.GetSize(); ++i) {
        CNavObjBase* pBook = m_Books[i];
        if (!pBook)
            continue;
        for (int k = 0; pBook->IsValidPage(k); ++k) {
            if (pBook->GetPageGuid(k) == guid) {
                nIndex = k;
                return pBook;
            }
        }
    }
    return nullptr;
}

CNavObjBase* CNavObjArray::FindBookByName(const CString& name, BOOL bIgnoreCase) const
{
    // With bIgnoreCase both sides are put in capitals before the comparison, so "Unit 1" finds
    // "UNIT 1". The first match in course order is returned.
    CString wanted = bIgnoreCase ? Upper(name) : name;
    for (int i = 0; i < m_Books.GetSize(); ++i) {
        if (!m_Books[i])
            continue;
        CString bookName = m_Books[i]->GetName();
        if ((bIgnoreCase ? Upper(bookName) : bookName) == wanted)
            return m_Books[i];
    }
    return nullptr;
}

CNavObjBase* CNavObjArray::FindBookByFileName(const CString& fileName) const
{
    for (int i = 0; i < m_Books.GetSize(); ++i)
        if (m_Books[i] && m_Books[i]->GetFileName() == fileName)
            return m_Books[i];
    return nullptr;
}

// Removes the first matching book only and deletes the object, so pointers to it that callers hold
// become invalid.
BOOL CNavObjArray::RemoveBookByName(const CString& name, BOOL bIgnoreCase)
{
    CNavObjBase* book = FindBookByName(name, bIgnoreCase);
    if (!book)
        return 0;
    RemoveAt(IndexOf(book));
    return 1;
}

BOOL CNavObjArray::IsBookNameUsed(const CString& name) const
{
    // Ignoring case means that two names differing only in capitals count as the same name.
    return FindBookByName(name, TRUE) != nullptr;
}

BOOL CNavObjArray::IsBookIdUsed(int nBookId) const
{
    return FindBookById(nBookId) != nullptr;
}

int CNavObjArray::MakeUniqueBookId() const
{
    // The number of draws is limited so that a crowded course cannot keep this loop running for
    // ever. The result is -1 only when the ids from 0 to 32767 are all taken; passing that -1 to a
    // new book makes Init draw an id without this check.
    for (int attempt = 0; attempt < 100000; ++attempt) {
        int id = RandomNumber(-1);
        if (!IsBookIdUsed(id))
            return id;
    }
    // Practically unreachable: take the lowest free id.
    for (int id = 0; id <= 32767; ++id)
        if (!IsBookIdUsed(id))
            return id;
    return -1;
}

CNavObjBase* CNavObjArray::GetNextBookWithPages(int bSkipHidden) const
{
    int index = IndexOf(m_pCurrentBook);
    // IndexOf(nullptr) would find an empty slot if the array had one, so the pointer is tested as
    // well as the index.
    if (index < 0 || !m_pCurrentBook)
        return nullptr;
    // The search starts behind the current book and passes over books whose GetFirstPage gives -1,
    // such as one with only hidden pages when bSkipHidden is 1. An empty slot ends the search
    // instead of being skipped.
    for (int i = index + 1; i < m_Books.GetSize(); ++i) {
        if (!m_Books[i])
            return nullptr;
        if (m_Books[i]->GetFirstPage(bSkipHidden) != -1)
            return m_Books[i];
    }
    return nullptr;
}

CNavObjBase* CNavObjArray::GetPrevBookWithPages(int bSkipHidden) const
{
    int index = IndexOf(m_pCurrentBook);
    if (index < 0 || !m_pCurrentBook)
        return nullptr;
    for (int i = index - 1; i >= 0; --i) {
        if (!m_Books[i])
            return nullptr;
        // GetLastPage gives -1 in the same cases as GetFirstPage, so both directions pass over the
        // same books.
        if (m_Books[i]->GetLastPage(bSkipHidden) != -1)
            return m_Books[i];
    }
    return nullptr;
}

// Rebuilds the score lists book by book. An empty slot stops the run with 0, and the books before
// it have already been refreshed by then.
BOOL CNavObjArray::CollectAllQuestions()
{
    for (int i = 0; i < m_Books.GetSize(); ++i) {
        if (!m_Books[i])
            return 0;
        m_Books[i]->CollectQuestions();
    }
    return 1;
}

void CNavObjArray::ClearAllScores()
{
    for (int i = 0; i < m_Books.GetSize(); ++i)
        if (m_Books[i])
            m_Books[i]->GetScoreList().RemoveAll();
}

int CNavObjArray::LoadBooks(CPmtStore* pStore, const char* pszListText, const char* pszSeparators,
                           std::vector<CString>* pMissing)
{
    if (!pszListText)
        return 0;
    const char* separators = pszSeparators ? pszSeparators : "";
    std::vector<CString> names;
    const char* p = pszListText;
    while (*p) {
        // A run of separators is skipped as one, so "A~~B" with "~" gives A and B and no empty
        // name. With an empty separator set the whole text becomes a single name.
        size_t skip = std::strspn(p, separators);
        p += skip;
        if (!*p)
            break;
        size_t len = std::strcspn(p, separators);
        names.emplace_back(p, static_cast<int>(len));
        p += len;
    }
    // Books already in the array count towards the limit: with 4000 present and 200 names listed,
    // the first 96 names are kept.
    if (static_cast<int>(names.size()) + GetSize() > kMaxBooks) {
        CString text;
        text.Format("The list of books of this course names %d books; only the first %d are loaded.",
                    static_cast<int>(names.size()), std::max(0, kMaxBooks - GetSize()));
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        names.resize(static_cast<size_t>(std::max(0, kMaxBooks - GetSize())));
    }

    int added = 0;
    for (const CString& name : names) {
        // The id -1 makes the new book draw a random id, which a successful load replaces with the
        // stored one. When pMissing is null, a book that cannot be loaded is still added under its
        // file name and so keeps its place in the list.
        CNavObjBase* book = new (std::nothrow) CNavObjBase(pStore, -1);
        if (!book)
            return 0;
        book->SetFileName(name);
        const BOOL bLoaded = book->Load(1);
        // A name is missing when its file was read but held no record, or when the load failed and
        // the store has no such file. A file that exists but cannot be read therefore still gets a
        // book.
        if (pMissing && !(pStore && pStore->DirNameMayBeDamaged(name)) &&
            (bLoaded ? book->HeldNoRecord() : !CAppFile::SubFileExists(pStore, name))) {
            pMissing->push_back(name);
            book->SetListed(0); // nothing of it is there to save
            delete book;
            continue;
        }
        if (!m_pCurrentBook)
            m_pCurrentBook = book;
        // This check has to come before Add, or the book would find its own id and be reported as
        // a duplicate. The book is added even after the warning, so its pages stay reachable.
        if (IsBookIdUsed(book->GetBookId())) {
            CString text;
            text.Format("Mentora has disovered a problem with a book in this course.\nThe book titled \"%s\"\nhas an ID "
                        "that has already been used.\nTo fix it, you must create a new book in your course,\nand "
                        "drag all pages from the bad book into the new one.\n",
                        book->GetName().GetString());
            AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        }
        Add(book);
        ++added;
    }
    return added;
}

CString CNavObjArray::GetBookListText() const
{
    // Separators go between listed names only: a book that is not listed
    // (the test book) at the end leaves no "~" behind the last name.
    CString text;
    bool first = true;
    // Books A.NAV, an unlisted test book and B.NAV give "A.NAV~B.NAV".
    for (int i = 0; i < m_Books.GetSize(); ++i) {
        CNavObjBase* book = m_Books[i];
        if (!book || !book->IsListed())
            continue;
        if (!first)
            text += "~";
        text += book->GetFileName();
        first = false;
    }
    return text;
}

BOOL CNavObjArray::SaveBooks(CPmtStore* pStore)
{
    // A book that fails to save does not stop the others or the list; the failure is remembered
    // and returned at the end.
    BOOL ok = 1;
    for (int i = 0; i < m_Books.GetSize(); ++i)
        if (m_Books[i] && m_Books[i]->IsListed() && !m_Books[i]->Save(0))
            ok = 0;
    if (!pStore)
        return ok;
    // The list is written on each call with a store, whether or not a book changed, because Save
    // returns success without writing for an unchanged book.
    CString list = GetBookListText();
    CWriteStep step;
    try {
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        if (!file.OpenFile(pStore, "NAV.LST", CFile::modeCreate | CFile::modeWrite)) {
            step.TellFailure("Can't save the list of books NAV.LST.", "The course's store did not take the file.");
            return 0;
        }
        if (list.GetLength() > 0)
            file.Write(list.GetString(), static_cast<UINT>(list.GetLength()));
        file.Close();
    } catch (CException* e) {
        e->Delete();
        step.TellFailure("Can't save the list of books NAV.LST.", "The course's store did not take the file.");
        return 0;
    }
    return ok;
}

// Returns null when the configuration cannot be loaded, no book is included or no included book
// has questions. A test whose questions lead to no page still comes back, with no pages in it.
CNavObjBase* CNavObjArray::BuildTestBook(const CString& testFileName, CPmtStore* pStore, CString& title)
{
    CTestConfig config;
    config.m_pStore = pStore;
    if (config.Load(testFileName) != 1)
        return nullptr;

    std::unique_ptr<CNavObjBase> test(new (std::nothrow) CNavObjBase(pStore, -1));
    // The selection below reads the score lists, so they are emptied and filled again first;
    // scores they held until now are gone afterwards.
    CollectAllQuestions();
    if (!test)
        return nullptr;
    // The test book still has the file name MAIN.NAV from Init. Being unlisted makes its Save
    // return early, so destroying the test book cannot write over a book of that name.
    test->SetListed(0);
    test->m_bRestrictUsers = config.m_bRestrictUsers;
    test->m_bAllowReview = config.m_bAllowReview;
    test->m_bShowScore = config.m_bShowScore;
    test->m_bShowCertificate = config.m_bShowCertificate;
    test->m_nCertBookId = config.m_nCertBookId;
    test->m_CertPageGuid = config.m_CertPageGuid;
    test->m_strCertPageName = config.m_strCertPageName;
    test->m_dMinPercent = config.m_dMinPercent;
    title = config.GetTitle();
    test->SetName(testFileName);

    bool anyIncluded = false;
    bool anyQuestions = false;
    int taken = 0;
    // A test book holds at most 256 pages; later pages are not taken.
    auto take = [&](CNavObjBase* book, int index) {
        // FindPageOfScore gives -1 for a question whose page the book no longer lists, and such a
        // question is dropped here.
        if (index < 0 || taken >= NAV_MAX_PAGES)
            return;
        test->SetPageCount(taken + 1);
        // Only the first page taken starts a chapter, so the whole test is one chapter named after
        // the title. The hidden flag is passed as 0, so a page hidden in its book is shown in the
        // test. Auto-naming is off too, which fixes the name at what the page is called now.
        test->SetPageEntry(taken, book->GetPageId(index), book->GetPageGuid(index), book->GetPageName(index), title,
                           taken == 0, 0, 0, 0);
        ++taken;
    };
    CQuestionScore previous;
    bool havePrevious = false;

    for (int n = 0; n < config.GetSize(); ++n) {
        const CTestBookEntry& entry = config.GetEntryAt(n);
        if (entry.GetInclude() != 1)
            continue;
        anyIncluded = true;
        CNavObjBase* book = FindBookByFileName(entry.GetBookFile());
        if (!book)
            continue;
        const CScoreList& scores = book->GetScoreList();
        int total = scores.GetSize();
        if (total == 0)
            continue;
        anyQuestions = true;
        int toAsk = entry.GetQuestionsToAsk();
        int order = entry.GetOrder();
        // Zero asks for all questions, and so does a number above the total: with 8 questions,
        // both 0 and 20 become 8.
        if ((order == TEST_ORDER_FORWARD || order == TEST_ORDER_RANDOM) && (toAsk == 0 || toAsk > total))
            toAsk = total;

        if (order == TEST_ORDER_FORWARD) {
            // The count is of question records, not pages. With records on pages P, P and Q and
            // two to ask, both records belong to P and the test gets that page alone.
            for (int k = 0; k < toAsk; ++k) {
                const CQuestionScore& record = scores[k];
                if (havePrevious && record.IsSamePage(previous))
                    continue;
                previous = record;
                havePrevious = true;
                take(book, book->FindPageOfScore(record));
            }
        } else if (order == TEST_ORDER_RANDOM) {
            std::vector<int> permutation = MakePermutation(total);
            // The drawn values are used as indexes into the score list, so an order of another
            // length is not used and the book is left out.
            if (static_cast<int>(permutation.size()) != total)
                continue;
            std::vector<int> used(permutation.begin(), permutation.begin() + toAsk);
            auto consume = [&used](int r) {
                auto it = std::find(used.begin(), used.end(), r);
                if (it != used.end())
                    used.erase(it);
            };
            int consumed = 0;
            while (consumed < toAsk && !used.empty()) {
                int r = used.front();
                used.erase(used.begin());
                ++consumed;
                previous = scores[r];
                havePrevious = true;
                take(book, book->FindPageOfScore(scores[r]));
                // Taking a page brings all its questions along, so neighbouring records on that
                // page count as asked even if they were not drawn. Example: of 5 records, 1 and 2
                // share a page, and 2 and 4 are drawn. Taking 2 also counts 1, consumed reaches 2,
                // and 4 is not asked.
                for (int s = r + 1; s < total && scores[s].IsSamePage(scores[r]); ++s) {
                    consume(s);
                    ++consumed;
                }
                for (int s = r - 1; s >= 0 && scores[s].IsSamePage(scores[r]); --s) {
                    consume(s);
                    ++consumed;
                }
            }
        } else if (order == TEST_ORDER_USER_DRIVEN) {
            // The reader chooses, so the number of questions to ask is ignored and the book's
            // pages are offered in order, including those without questions.
            for (int i = 0; i < book->GetPageCount(); ++i)
                if (book->IsValidPage(i))
                    take(book, i);
        }
    }

    // An entry counts as included even if its book is not in the course, so a test of absent books
    // ends with the second message, not this one.
    if (!anyIncluded) {
        StopBox("This test does not have any books included in it.");
        return nullptr;
    }
    if (!anyQuestions) {
        StopBox("None of the books included in this\ntest have any questions in them.");
        return nullptr;
    }
    return test.release();
}

void CNavObjArray::WriteHtmlToc(CFile& out, const CString& title)
{
    static const char* const kHead[] = {
        "<html>",
        "  <head>",
        "<STYLE>BODY { background:white;color:black;font-family:Arial;};</STYLE>",
        "<SCRIPT Language=JavaScript>",
        "function showIt(page)",
        "{ javascript:self.opener.showPage(page);",
        "  self.close();",
        "};",
        "",
    };
    for (const char* line : kHead)
        WriteHtmlLine(out, line);
    CString text;
    text.Format("   foldersTree = gFld(\"%s\", \"\");", JsStringText(title).GetString());
    WriteHtmlLine(out, text);
    // The slot index becomes part of the book's script variable, so an empty slot leaves a gap in
    // the numbering but no clash.
    for (int k = 0; k < m_Books.GetSize(); ++k)
        if (m_Books[k])
            m_Books[k]->WriteHtmlToc(out, k);
    static const char* const kTail[] = {
        "     initializeDocument();", "   </script>", "  </head>", "  <body bgcolor=white>", "  </body>", "</html>",
    };
    for (const char* line : kTail)
        WriteHtmlLine(out, line);
}

BOOL CNavObjArray::DumpText(CFile& out, BOOL bRecurse)
{
    auto line = [&out](const char* text) { out.Write(text, static_cast<UINT>(std::strlen(text))); };
    line("OBJECT:COURSE\n");
    line("{\n");
    for (int i = 0; i < m_Books.GetSize(); ++i)
        if (m_Books[i])
            m_Books[i]->DumpText(out, bRecurse);
    line("};\n");
    return 1;
}

CStringArray* CNavObjArray::GetReferencedFiles()
{
    auto* files = new CStringArray;
    for (int i = 0; i < m_Books.GetSize(); ++i) {
        if (!m_Books[i])
            continue;
        // Each book hands over a new array that is freed here after copying. Duplicates stay: a
        // file used by two books is listed twice. The caller deletes the combined array.
        std::unique_ptr<CStringArray> book(m_Books[i]->GetReferencedFiles());
        for (int k = 0; book && k < book->GetSize(); ++k)
            files->Add(book->GetAt(k));
    }
    return files;
}
