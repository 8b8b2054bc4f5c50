// CPageExportLinks: the pages one page export writes, for the page being
// written: the previous, next, first and last page of its book and jumps go
// to the file written for their page, or nowhere when that page was not
// written.
#pragma once

#include "store/model/HtmlExportLinks.h"

#include <map>

class CNavObjBase;

class CPageExportLinks : public CHtmlExportLinks {
public:
    // The book of the pages and the page being written.
    CPageExportLinks(const CNavObjBase& book, int nPage) : m_Book(book), m_nPage(nPage) {}

    // The file written for a page of the book (its name in the folder of the
    // pages, as the file system has it).
    void AddPage(int nIndex, const CString& strFileName) { m_Files[nIndex] = strFileName; }
    void SetPage(int nPage) { m_nPage = nPage; }

    CString PageLink(int nFunction, int nBookId, const CGuidValue& pageGuid) const override;

    // The pages the book's Previous and Next go to from a page, as the view
    // goes within a book (hidden pages skipped); -1 when there is none.
    static int PreviousPage(const CNavObjBase& book, int nPage);
    static int NextPage(const CNavObjBase& book, int nPage);

private:
    const CNavObjBase& m_Book;
    int m_nPage;
    std::map<int, CString> m_Files;
};
