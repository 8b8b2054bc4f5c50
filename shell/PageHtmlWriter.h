// CPageHtmlWriter: a page as one HTML file. Each element on the page writes
// its own markup and script through the page element interface; an element
// without an HTML form of its own that holds text contributes that text,
// escaped, at its place. The file is written whole beside the target and
// only then takes its name, so a failed export leaves an older file as it was.
#pragma once

#include "platform/core/Rect.h"
#include "platform/core/String.h"
#include "platform/core/Types.h"

#include <string>
#include <vector>

class CHtmlExportLinks;
class CPage;

class CPageHtmlWriter {
public:
    explicit CPageHtmlWriter(CPage& page);

    // Set before writing: the title the page shows, its size and colour.
    CString m_strTitle;
    CSize m_size {640, 480};
    COLORREF m_crBackground = RGB(255, 255, 255);
    // The other pages the export writes, which the page's jumps may go to
    // (none when not set).
    const CHtmlExportLinks* m_pLinks = nullptr;
    // The page's background picture or gradient as a file beside the page
    // (a name in the page's folder), drawn under everything else; none when
    // empty. Write sets it when the page has one.
    CString m_strBackgroundFile;
    CRect m_rcBackground;

    // The whole HTML text of the page.
    CString Compose();
    // How every page this writer makes begins, up to its title.
    static std::string Head();
    // What the page left out when it was composed last, in the author's
    // words, one item each ("2 videos or sound clips", "the action of the
    // button \"Play\""); empty when it carries the whole page.
    const std::vector<CString>& LeftOut() const { return m_leftOut; }
    // Writes the page as strPath; FALSE, with the target untouched, when the
    // file cannot be written.
    BOOL Write(const CString& strPath);
    // The picture files the last Write put beside the page (its background
    // picture), by path, so that the author can be told of each.
    const std::vector<CString>& PicturesWritten() const { return m_picturesWritten; }

private:
    CPage& m_Page;
    std::vector<CString> m_leftOut;
    std::vector<CString> m_picturesWritten;
};
