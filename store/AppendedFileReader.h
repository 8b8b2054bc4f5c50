// Files appended to the program's own executable. Their directory lives in
// the executable's ".afile" section (state "FILLED"/"EMPTY" in 8 bytes, u32
// count, then 264-byte entries of name[256], u32 offset and u32 size); the
// reader takes it from the loaded image and reads the data from the
// executable file. The builder that fills it is CExeHeader.
#pragma once

#include "platform/core/File.h"
#include "platform/core/String.h"
#include "platform/core/Types.h"

constexpr int AFILE_SECTION_SIZE = 5296;
constexpr int AFILE_HEAD_SIZE = 12;
constexpr int AFILE_ENTRY_SIZE = 264;
constexpr int AFILE_MAX_ENTRIES = 20;
constexpr int AFILE_DIR_SIZE = AFILE_HEAD_SIZE + AFILE_MAX_ENTRIES * AFILE_ENTRY_SIZE; // 5292

// The program's own executable file.
void GetOwnExePath(CString& strPath);
// Files recorded in the running program's directory (0 unless "FILLED").
UINT GetAppendedFileCount();
// The first recorded file's name, or none.
const char* GetAppendedCourseName();
// The name of recorded file n (0 = the first), or "" past the last.
CString GetAppendedFileName(UINT n);

class CAppendedFileReader {
public:
    CAppendedFileReader();
    virtual ~CAppendedFileReader();

    BOOL Open(const CString& strName);
    BOOL Close();
    BOOL IsOpen() const { return m_nEntry >= 0; }
    DWORD GetOffset() const { return m_dwOffset; }
    LONG GetLength() const;
    LONG Read(void* pBuffer, UINT nCount);
    LONG Seek(LONG lOffset, UINT nOrigin);
    BOOL GetStatus(CFileStatus& status);
    BOOL CopyOut(const CString& strDiskPath);
    const CString& GetName() const { return m_strName; }

private:
    CString m_strName;
    CFile m_file;
    int m_nEntry = -1;
    DWORD m_dwOffset = 0;
    DWORD m_dwSize = 0;
};
