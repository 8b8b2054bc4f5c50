// CSignedFile: a disk file that starts with a signature line naming its kind,
// the byte 0x1A and a key byte, followed by its content scrambled with a
// running key (each byte XOR the previous stored byte, the first XOR the
// key). A file without the expected signature is read plain.
#pragma once

#include "platform/core/File.h"

class CSignedFile : public CFile {
    DECLARE_DYNAMIC(CSignedFile)
public:
    CSignedFile() = default;
    ~CSignedFile() override = default;

    BOOL OpenSigned(LPCTSTR lpszPath, UINT nOpenFlags, CFileException* pError, BYTE byKey, LPCTSTR lpszSignature);
    UINT Read(void* lpBuf, UINT nCount) override;
    UINT Write(const void* lpBuf, UINT nCount) override;
    // One line including its '\n' (and a '\r' before it); FALSE at the end
    // of the file, where a last line without '\n' is not delivered.
    BOOL ReadLine(CString& strLine);

    BOOL IsScrambledWrite() const { return m_bScrambleWrites; }
    BOOL IsScrambledRead() const { return m_bUnscrambleReads; }

    // Whole-file conversions through a temporary file beside the source
    // (its extension replaced by ".TMP"), renamed over the source at the end.
    static BOOL MakeSigned(LPCTSTR lpszPath, BYTE byKey, LPCTSTR lpszSignature);
    static BOOL MakePlain(LPCTSTR lpszPath, LPCTSTR lpszSignature);

private:
    int m_nRunningKey = 0;
    int m_nLastStored = 0;
    BOOL m_bScrambleWrites = FALSE;
    BOOL m_bUnscrambleReads = FALSE;
};
