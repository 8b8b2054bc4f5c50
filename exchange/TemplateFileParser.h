// Reads a text interchange file, plain or signed, into a page file of a page
// store, or into new pages of the open course.
#pragma once

#include "exchange/TextCourseParser.h"

class CTemplateFileParser : public CTextCourseParser {
public:
    CTemplateFileParser();
    ~CTemplateFileParser() override;

    // Every page of the file is built into the page file of the store (the
    // last page wins). *pnLine gets the line of the error (one past the
    // last line for an unexpected end).
    TextParseError ParseFile(LPCTSTR lpszPath, int* pnLine, const CString& strPageFile, CPmtStore* pTarget);
    // Every page of the file becomes a new page of the current book, made
    // through the host (the course's view).
    TextParseError ParseFileIntoCourse(LPCTSTR lpszPath, int* pnLine, CPmtStore* pTarget);

    void SetHost(CImportPageHost* pHost) { m_pHost = pHost; }

    // Whether a media name read from an interchange file stays inside the
    // file's own folder: not empty, not absolute (no leading separator, no
    // drive) and no ".." part. Media are brought in from there and below
    // only, so a file cannot reach any other file of the disk.
    static BOOL IsMediaNameInside(const CString& strName);

    // The signature of signed interchange files.
    static constexpr const char* kSignature = "Brevalincoursia Template File";

private:
    TextParseError ReadFile(LPCTSTR lpszPath, int* pnLine);
};
