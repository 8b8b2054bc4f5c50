/*
 * Feeds a text interchange file in blocks to the lexer of the base class and reports the first
 * error with its line. The two public parse methods set the target and m_nMode, then share
 * ReadFile, which resets the parser, reads, checks for a complete end and drops unfinished work on
 * failure.
 */
#include "exchange/TemplateFileParser.h"

#include "platform/core/FileException.h"
#include "store/SignedFile.h"

#include <vector>

CTemplateFileParser::CTemplateFileParser()
{
    m_strPageFile = "TEMP.PG";
}

CTemplateFileParser::~CTemplateFileParser() = default;

TextParseError CTemplateFileParser::ParseFile(LPCTSTR lpszPath, int* pnLine, const CString& strPageFile,
                                              CPmtStore* pTarget)
{
    m_pTarget = pTarget;
    m_strPageFile = strPageFile;
    m_nMode = 0;
    return ReadFile(lpszPath, pnLine);
}

TextParseError CTemplateFileParser::ParseFileIntoCourse(LPCTSTR lpszPath, int* pnLine, CPmtStore* pTarget)
{
    m_pTarget = pTarget;
    m_nMode = 1;
    TextParseError result = ReadFile(lpszPath, pnLine);
    // Back to the mode that ParseFile uses, on failure too.
    m_nMode = 0;
    return result;
}

// Checks part by part, with both slashes as separators: "a/../b" fails, while "..a/b" passes
// because its first part is not exactly two dots. The loop runs to i == n so that the last part is
// checked as well.
BOOL CTemplateFileParser::IsMediaNameInside(const CString& strName)
{
    const char* p = strName.GetString();
    int n = strName.GetLength();
    if (n == 0 || p[0] == '/' || p[0] == '\\' || (n >= 2 && p[1] == ':'))
        return FALSE;
    int nStart = 0;
    for (int i = 0; i <= n; ++i) {
        if (i == n || p[i] == '/' || p[i] == '\\') {
            if (i - nStart == 2 && p[nStart] == '.' && p[nStart + 1] == '.')
                return FALSE;
            nStart = i + 1;
        }
    }
    return TRUE;
}

TextParseError CTemplateFileParser::ReadFile(LPCTSTR lpszPath, int* pnLine)
{
    m_strSourcePath = lpszPath ? lpszPath : "";
    Reset();
    if (pnLine)
        *pnLine = 1;
    CSignedFile file;
    if (!lpszPath || !file.OpenSigned(lpszPath, CFile::modeRead, nullptr, 0, kSignature))
        return TPE_CANT_READ_FILE;

    TextParseError result = TPE_OK;
    try {
        std::vector<char> block(64 * 1024);
        // Starts as a line feed so that an empty file gets no extra one.
        char chLast = '\n';
        for (;;) {
            UINT nGot = file.Read(block.data(), static_cast<UINT>(block.size()));
            if (nGot == 0)
                break;
            chLast = block[nGot - 1];
            result = Feed(block.data(), static_cast<int>(nGot));
            if (result != TPE_OK)
                break;
        }
        // Every line, the last one too, ends with a line feed for the lexer.
        if (result == TPE_OK && chLast != '\n')
            result = LexChar('\n');
        if (result == TPE_OK && !IsAtStart())
            result = TPE_UNEXPECTED_EOF;
    } catch (CFileException* e) {
        e->Delete();
        result = TPE_CANT_READ_FILE;
    } catch (CException* e) {
        e->Delete();
        result = TPE_UNKNOWN;
    }
    if (pnLine)
        *pnLine = GetLine();
    file.Abort();
    // What did not close complete is dropped: no half-built page file.
    if (result != TPE_OK)
        AbandonLevels();
    return result;
}
