// The lines of HTML that the export of pages, questions and buttons writes.
// Texts that come from a course (names, captions, ids) are escaped or
// reduced to safe characters here, so a name can neither break the page
// nor smuggle script into it.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

#include <functional>

// One absolutely positioned DIV opening line. An empty id gives no ID
// attribute; any other id is kept as given (scripts name the element by it),
// unquoted when HTML allows, else quoted and escaped; bHidden 1 adds
// ";visibility:hidden"; a non-empty extra style is appended after ";".
CString FormatHtmlDiv(int nIndent, int nLeft, int nTop, int nWidth, int nHeight, int nZIndex, const char* pszId,
                      BOOL bHidden, const char* pszStyle);
// An IMG line with BORDER='0'; the file name's blanks and '-' become '_' and
// it is written in capitals. A non-empty map name adds USEMAP, a non-empty
// element name adds NAME.
CString FormatHtmlImage(int nIndent, const char* pszImageFile, UINT nWidth, UINT nHeight, const char* pszMapName,
                        const char* pszElementName);
// The same without the BORDER attribute.
CString FormatHtmlImageNoBorder(int nIndent, const char* pszImageFile, UINT nWidth, UINT nHeight,
                                const char* pszMapName, const char* pszElementName);
// The eight lines of a form with one button that calls a JavaScript function.
// The caption shows as the program's buttons show it: without the
// accelerator marks ("&Prev" reads "Prev", "&&" is one "&").
CString FormatHtmlFormButton(const char* pszCaption, UINT nWidth, UINT nHeight, const char* pszFunction);
// Writes those lines through the given writer (a file's write call).
void WriteHtmlFormButton(const std::function<void(const char*, UINT)>& write, const char* pszCaption, UINT nWidth,
                         UINT nHeight, const char* pszFunction);

class CFile;
// Writes those lines to an open file (file errors are thrown as the file
// class throws them).
void WriteHtmlFormButton(CFile* pFile, const char* pszCaption, UINT nWidth, UINT nHeight, const char* pszFunction);

namespace foundation {

// Text for an HTML attribute value or element content: & < > " ' escaped.
CString HtmlEscape(const char* pszText);
// A name usable unquoted in HTML and as a JavaScript identifier: letters,
// digits and '_' are kept, every other character becomes '_'.
CString HtmlSafeName(const char* pszText);
// Course text as the content of a quoted JavaScript string inside a script
// element or an HTML attribute: everything but letters, digits, blanks,
// characters above 127 and harmless punctuation becomes \xHH, so the text
// can end neither the string, nor the attribute, nor the script.
CString JsStringEscape(const char* pszText);
// A button or menu text without its accelerator marks: "&" before a
// character goes, "&&" is one "&".
CString WithoutAcceleratorMarks(const char* pszText);
// A file name (bytes as the file system has them) as the path of a relative
// address: every byte but letters, digits and "-._~" as %HH.
CString UrlPathEscape(const char* pszName);

} // namespace foundation
