// CPageExportLinks: the pages one page export writes, for the page being
// written: the previous, next, first and last page of its book and jumps go
// to the file written for their page; a page not written now goes to the
// page an earlier export wrote for it into the same folder under its HTML
// name, or nowhere when there is none.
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
    // An empty name: the page is not linked to, whatever the folder holds.
    void AddPage(int nIndex, const CString& strFileName) { m_Files[nIndex] = strFileName; }
    void SetPage(int nPage) { m_nPage = nPage; }
    // The folder the pages go into (with its trailing separator), where
    // the pages of earlier exports are looked for.
    void SetFolder(const CString& strFolder) { m_strFolder = strFolder; }

    CString PageLink(int nFunction, int nBookId, const CGuidValue& pageGuid) const override;

    // The pages the book's Previous and Next go to from a page, as the view
    // goes within a book (hidden pages skipped); -1 when there is none.
    static int PreviousPage(const CNavObjBase& book, int nPage);
    static int NextPage(const CNavObjBase& book, int nPage);

private:
    // The file an earlier export wrote for the page into the folder (its
    // name as the file system has it); empty when there is none.
    CString EarlierFile(int nIndex) const;

    const CNavObjBase& m_Book;
    int m_nPage;
    std::map<int, CString> m_Files;
    CString m_strFolder;
    mutable std::map<int, CString> m_Earlier;
};
