// CStdioFile: a buffered file for text. In text mode (the default, or
// typeText) reading turns CR LF into LF and stops at a Ctrl-Z byte, and
// writing turns LF into CR LF, as the original platform's text files do;
// typeBinary leaves bytes alone. Opening for writing without modeCreate, or
// with modeCreate | modeNoTruncate, appends at the end.
#pragma once

#include "platform/core/File.h"

#include <cstdio>

class CStdioFile : public CFile {
    DECLARE_DYNAMIC(CStdioFile)
public:
    CStdioFile();
    // Opens at once; throws CFileException* on failure.
    CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags);
    ~CStdioFile() override;

    BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;

    // Next line without its line end (LF, or CR LF in any mode); FALSE at
    // the end of the file when nothing was read.
    virtual BOOL ReadString(CString& rString);
    // Up to nMax - 1 bytes, stopping after a line feed, which is kept; null
    // at the end of the file.
    virtual LPTSTR ReadString(LPTSTR lpsz, UINT nMax);
    // Writes the text (no terminator); LF becomes CR LF in text mode.
    virtual void WriteString(LPCTSTR lpsz);

    UINT Read(void* lpBuf, UINT nCount) override;
    UINT Write(const void* lpBuf, UINT nCount) override;
    LONG Seek(LONG lOff, UINT nFrom) override;
    DWORD GetPosition() const override;
    DWORD GetLength() const override;
    void Flush() override;
    void Close() override;
    void Abort() override;

    FILE* m_pStream;

protected:
    int ReadByte(); // EOF at the end (or at Ctrl-Z in text mode)
    // A stream must be positioned between reading and writing.
    void SwitchTo(int nDirection);
    BOOL m_bText = TRUE;
    int m_nLastOp = 0; // 0 none or positioned, 1 read, 2 write
};
