// CExeHeader: appends files to a copy of the program's executable and records
// them in its ".afile" section (the directory that CAppendedFileReader reads
// at start-up). The section is found through the ELF64 section headers of
// the file; only the directory inside it is rewritten, and the appended data
// lies after everything else in the file.
//
// Results are 0 for success or the id of the string that describes the
// failure.
#pragma once

#include "platform/core/File.h"
#include "platform/core/String.h"
#include "platform/core/Types.h"

#include <vector>

constexpr int EXEHDR_CANT_OPEN = 107;      // "Can't open the file"
constexpr int EXEHDR_DAMAGED = 109;        // "Can't read a file, file probably damaged"
constexpr int EXEHDR_BAD_SIGNATURE = 111;  // "Can't read a file, wrong DOS signature"
constexpr int EXEHDR_NO_SECTIONS = 113;    // "Can't parse a file, wrong NT signature or found no section in."
constexpr int EXEHDR_NO_MEMORY = 115;      // "Memory allocation error."
constexpr int EXEHDR_NO_AFILE = 119;       // "Error: ".afile" section not found."
constexpr int EXEHDR_AFILE_FULL = 120;     // "Error: ".afile" section free space is over"
constexpr int EXEHDR_CANT_COPY = 121;      // "Error: Can't copy file"

// One section header of the executable, as read from the file.
struct ExeSection {
    CString name;
    DWORD type = 0;
    ULONGLONG flags = 0;
    ULONGLONG address = 0;
    ULONGLONG offset = 0;
    ULONGLONG size = 0;
};

class CExeHeader {
public:
    CExeHeader() = default;
    virtual ~CExeHeader();
    CExeHeader(const CExeHeader&) = delete;
    CExeHeader& operator=(const CExeHeader&) = delete;

    int Open(LPCTSTR lpszPath);
    void Close();
    int AddAFile(LPCTSTR lpszPath);
    // Asks where to write a recorded file and copies it there; 0 also when
    // the user cancels.
    int ExtractFile(LPCTSTR lpszName);
    BOOL CopyOut(LPCTSTR lpszName, LPCTSTR lpszDestination);
    // The 264-byte entry of a recorded file, or none.
    const BYTE* FindEntry(LPCTSTR lpszName) const;
    int RemoveAFile(LPCTSTR lpszName);

    DWORD GetBaseLength() const { return IsOpen() ? m_dwBaseLength : 0; }
    // 1 when files are recorded ("FILLED"), 2 when none ("EMPTY"), 0 closed.
    int GetState() const;
    const ExeSection* GetSectionHeaders() const { return IsOpen() ? m_sections.data() : nullptr; }
    DWORD GetSectionCount() const { return IsOpen() ? static_cast<DWORD>(m_sections.size()) : 0; }
    const ExeSection* FindSection(LPCTSTR lpszName) const;
    const BYTE* GetEntries() const;
    DWORD GetFileCount() const;
    BOOL IsOpen() const { return m_file.m_hFile != CFile::hFileNull; }

    static CString EntryName(const BYTE* pEntry);
    static DWORD EntryOffset(const BYTE* pEntry);
    static DWORD EntrySize(const BYTE* pEntry);

private:
    BOOL IsFilled() const;
    BOOL WriteDirectory();
    int Fail(int nCode);

    CFile m_file;
    std::vector<ExeSection> m_sections;
    DWORD m_dwBaseLength = 0;
    DWORD m_dwDirSection = 0;
    std::vector<BYTE> m_ADirHeader; // the ".afile" section's bytes
};
