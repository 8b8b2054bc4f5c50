/*
 * Adds a signature header and a chained XOR to a disk file. OpenSigned decides whether later reads
 * or writes go through the chain, and Read and Write advance one shared running key, so scrambled
 * content must be processed sequentially from its start. The whole-file conversions copy through
 * the virtual Read and Write, so the same copy loop scrambles or unscrambles depending on which
 * side is the signed file.
 */
#include "store/SignedFile.h"

#include "foundation/FileUtils.h"
#include "platform/core/Path.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

IMPLEMENT_DYNAMIC(CSignedFile, CFile)

BOOL CSignedFile::OpenSigned(LPCTSTR lpszPath, UINT nOpenFlags, CFileException* pError, BYTE byKey,
                             LPCTSTR lpszSignature)
{
    m_nRunningKey = byKey;
    m_bScrambleWrites = FALSE;
    m_bUnscrambleReads = FALSE;
    size_t nSigLength = lpszSignature ? std::strlen(lpszSignature) : 0;

    if (nOpenFlags & CFile::modeCreate) {
        // Of the caller's flags only modeCreateUnique and modePrivate are passed on; access is
        // read-write in any case.
        if (!CFile::Open(lpszPath,
                         CFile::modeCreate | CFile::modeReadWrite |
                             (nOpenFlags & (CFile::modeCreateUnique | CFile::modePrivate)),
                         pError))
            return FALSE;
        if (nSigLength > 0) {
            // Header bytes go through the base class and before scrambling is switched on, so they
            // stay readable. A 10-character signature gives a 12-byte header.
            CFile::Write(lpszSignature, static_cast<UINT>(nSigLength));
            BYTE tail[2] = {0x1A, byKey};
            CFile::Write(tail, 2);
            m_bScrambleWrites = TRUE;
        }
        return TRUE;
    }

    // A file that may not be written is still read.
    if (!CFile::Open(lpszPath, CFile::modeReadWrite, nullptr) && !CFile::Open(lpszPath, CFile::modeRead, pError))
        return FALSE;
    if (nSigLength > 0) {
        // At least 80 bytes are requested, but only the signature's own length is compared, so a
        // shorter file still matches if it holds the whole signature.
        size_t nCompare = nSigLength > 80 ? nSigLength : 80;
        std::vector<char> head(nCompare, 0);
        UINT nGot = CFile::Read(head.data(), static_cast<UINT>(nCompare));
        if (nGot >= nSigLength && std::memcmp(head.data(), lpszSignature, nSigLength) == 0) {
            m_bUnscrambleReads = TRUE;
            CFile::Seek(static_cast<LONG>(nSigLength), CFile::begin);
            BYTE tail[2];
            UINT nTail = CFile::Read(tail, 2); // the 0x1A byte is not examined
            // If the file ends before the key byte, the caller's byKey stays in force.
            if (nTail == 2)
                m_nRunningKey = tail[1];
        } else {
            CFile::Seek(0, CFile::begin);
        }
    }
    return TRUE;
}

UINT CSignedFile::Write(const void* lpBuf, UINT nCount)
{
    if (!m_bScrambleWrites)
        return CFile::Write(lpBuf, nCount);
    if (nCount == 0)
        return 0;
    BYTE* pOut = new (std::nothrow) BYTE[nCount];
    if (!pOut)
        return 0;
    const BYTE* pIn = static_cast<const BYTE*>(lpBuf);
    // With key 0x10, the bytes 0x41 0x42 are stored as 0x51 (0x41 ^ 0x10) and 0x13 (0x42 ^ 0x51).
    // A separate buffer is needed because the caller's data is const.
    BYTE k = static_cast<BYTE>(m_nRunningKey);
    for (UINT i = 0; i < nCount; ++i) {
        BYTE c = static_cast<BYTE>(pIn[i] ^ k);
        pOut[i] = c;
        k = c;
    }
    try {
        CFile::Write(pOut, nCount);
    } catch (...) {
        delete[] pOut;
        throw;
    }
    delete[] pOut;
    // The key moves on only after the write has returned, so an exception leaves it as it was.
    m_nRunningKey = k;
    return nCount;
}

UINT CSignedFile::Read(void* lpBuf, UINT nCount)
{
    if (!m_bUnscrambleReads)
        return CFile::Read(lpBuf, nCount);
    if (nCount == 0)
        return 0;
    UINT nGot = CFile::Read(lpBuf, nCount);
    BYTE* p = static_cast<BYTE*>(lpBuf);
    BYTE k = static_cast<BYTE>(m_nRunningKey);
    // Only the bytes delivered advance the key, so the next call continues correctly after a short
    // read. The stored byte is saved before it is overwritten, being the key for its successor.
    for (UINT i = 0; i < nGot; ++i) {
        BYTE c = p[i];
        m_nLastStored = c;
        p[i] = static_cast<BYTE>(c ^ k);
        k = c;
    }
    m_nRunningKey = k;
    return nGot;
}

// Reads single bytes through Read, so the running key and the file position never get ahead of the
// line returned.
BOOL CSignedFile::ReadLine(CString& strLine)
{
    strLine.Empty();
    std::string line;
    for (;;) {
        char ch;
        if (Read(&ch, 1) != 1) {
            strLine.Empty();
            return FALSE;
        }
        line.push_back(ch);
        if (ch == '\n')
            break;
    }
    strLine = CString(line);
    return TRUE;
}

namespace {

CString TempNameFor(LPCTSTR lpszPath)
{
    CString strPath(lpszPath);
    int nSlash = std::max(strPath.ReverseFind('/'), strPath.ReverseFind('\\'));
    int nDot = strPath.ReverseFind('.');
    // A dot before the last slash belongs to a folder: "a.b/notes" becomes "a.b/notes.TMP", while
    // "a/notes.txt" becomes "a/notes.TMP".
    if (nDot > nSlash)
        strPath = strPath.Left(nDot);
    return strPath + ".TMP";
}

// Copies all of source into dest (open on strTemp), then puts strTemp in
// place of lpszPath, so the file is never left half converted.
BOOL CopyThenReplace(CFile& source, CFile& dest, const CString& strTemp, LPCTSTR lpszPath)
{
    return ReplaceThroughTemp(dest, strTemp, lpszPath, [&](CFile& out) {
        BYTE block[1024];
        for (UINT n; (n = source.Read(block, sizeof block)) > 0;)
            out.Write(block, n);
        // The source is the file about to be replaced, so it is closed before the callback reports
        // success.
        source.Close();
        return TRUE;
    });
}

} // namespace

BOOL CSignedFile::MakeSigned(LPCTSTR lpszPath, BYTE byKey, LPCTSTR lpszSignature)
{
    CFile source;
    if (!source.Open(lpszPath, CFile::modeRead))
        return FALSE;
    CSignedFile dest;
    if (!dest.OpenSigned(TempNameFor(lpszPath), CFile::modeCreate | CFile::modeCreateUnique, nullptr, byKey, lpszSignature))
        return FALSE;
    // Asked of the open file, because modeCreateUnique may settle on a different name from the one
    // proposed.
    const CString strTemp = dest.GetFilePath();
    return CopyThenReplace(source, dest, strTemp, lpszPath);
}

BOOL CSignedFile::MakePlain(LPCTSTR lpszPath, LPCTSTR lpszSignature)
{
    CSignedFile source;
    // Without the signature the source is read as it stands, so a plain file is copied unchanged.
    if (!source.OpenSigned(lpszPath, 0, nullptr, 0, lpszSignature))
        return FALSE;
    CFile dest;
    if (!dest.Open(TempNameFor(lpszPath), CFile::modeCreate | CFile::modeCreateUnique | CFile::modeWrite))
        return FALSE;
    const CString strTemp = dest.GetFilePath();
    return CopyThenReplace(source, dest, strTemp, lpszPath);
}
