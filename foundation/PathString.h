// One text, usually a line of generated HTML or JavaScript or a file path,
// with the writes and path operations the program's writers use.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

#include <functional>
#include <memory>

class CFile;
class CFileFind;

class CPathString {
public:
    CPathString();
    virtual ~CPathString();
    CPathString(const CPathString& other);
    CPathString& operator=(const CPathString& other);

    CPathString& SetText(const char* pszText);
    CPathString& SetFromString(const CString& text);
    const CString& GetText() const { return m_strText; }
    operator const char*() const { return m_strText; }

    // The text's bytes without a terminator; WriteLineTo adds CR LF. Write
    // failures surface as the file's exceptions.
    int WriteTo(CFile& file) const;
    int WriteLineTo(CFile& file) const;

    // A search for the text (wildcards allowed) finds an entry.
    BOOL Exists() const;
    BOOL MakeDirectory() const;
    BOOL RemoveDirectory() const;
    BOOL DeleteIfExists() const;
    // Creates every missing folder of the path, after asking when bConfirm
    // is 1; TRUE at once when the folder exists.
    BOOL MakePath(int bConfirm) const;

    // Walk the entries of a search for the text; an empty path when there
    // are no more.
    CString FindFirst();
    CString FindNext();
    void EndFind();

    CString GetExtension() const;  // after the last "."
    CString GetFileTitle() const;  // name after the last separator, up to its first "."
    CString GetParentName() const; // last folder, from its leading separator
    CString GetDrive() const;      // up to and including the first ":"

    int Show(UINT nType = 0, UINT nHelpId = 0) const;
    // Prints the text as one line on one page of a printer the user picks,
    // through the installed line printer (CPathStringPrinter: printing is
    // the window layer's). FALSE when nothing was printed, also when no
    // printer is installed.
    BOOL Print() const;

    using LinePrinter = std::function<BOOL(const CString& strText)>;
    // Installs the line printer; returns the previous one.
    static LinePrinter SetLinePrinter(LinePrinter printer);

private:
    CString m_strText;
    int m_bSearchOpen;
    std::unique_ptr<CFileFind> m_pFinder;
    BOOL m_bMore;
};
