/*
 * Keeps a file's contents in one block of memory, with a single position shared by reading,
 * writing and seeking. The length (m_nFileSize) is kept apart from the capacity (m_nBufferSize),
 * and Write and SetLength call GrowFile when the capacity is too small. m_bAutoDelete says whether
 * the block belongs to the object: Attach clears it for a caller's buffer, and GrowFile sets it
 * once the contents are in a block of its own. Close and Detach both leave an empty object that
 * can be written again if it may grow.
 */
#include "platform/core/MemFile.h"

#include "platform/core/MemoryException.h"
#include "platform/core/NotSupportedException.h"

#include <algorithm>

#include <climits>
#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNAMIC(CMemFile, CFile)

CMemFile::CMemFile(UINT nGrowBytes)
    : m_nGrowBytes(nGrowBytes), m_nPosition(0), m_nBufferSize(0), m_nFileSize(0), m_lpBuffer(nullptr), m_bAutoDelete(TRUE)
{
}

CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes)
    : m_nGrowBytes(nGrowBytes), m_nPosition(0), m_nBufferSize(0), m_nFileSize(0), m_lpBuffer(nullptr), m_bAutoDelete(TRUE)
{
    // The members start out with no buffer, so Attach finds nothing to free.
    Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile()
{
    // Inside a destructor this call reaches CMemFile::Free, not an override in a derived class.
    if (m_lpBuffer && m_bAutoDelete)
        Free(m_lpBuffer);
    m_lpBuffer = nullptr;
}

void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes)
{
    if (m_lpBuffer && m_bAutoDelete)
        Free(m_lpBuffer);
    m_nGrowBytes = nGrowBytes;
    m_nPosition = 0;
    m_nBufferSize = nBufferSize;
    // A buffer that cannot grow counts as existing contents, one that can grow as space to fill:
    // 100 bytes give a length of 100 or of 0.
    m_nFileSize = nGrowBytes == 0 ? nBufferSize : 0;
    m_lpBuffer = lpBuffer;
    m_bAutoDelete = FALSE;
}

BYTE* CMemFile::Detach()
{
    BYTE* lpBuffer = m_lpBuffer;
    m_lpBuffer = nullptr;
    m_nFileSize = 0;
    m_nBufferSize = 0;
    m_nPosition = 0;
    // The next block will be one that GrowFile allocates, so it has to be freed here.
    m_bAutoDelete = TRUE;
    return lpBuffer;
}

BYTE* CMemFile::Alloc(DWORD nBytes)
{
    // malloc(0) may return null, which GrowFile would take for lack of memory.
    return static_cast<BYTE*>(std::malloc(nBytes ? nBytes : 1));
}

BYTE* CMemFile::Realloc(BYTE* lpMem, DWORD nBytes)
{
    return static_cast<BYTE*>(std::realloc(lpMem, nBytes ? nBytes : 1));
}

void CMemFile::Free(BYTE* lpMem)
{
    std::free(lpMem);
}

void CMemFile::GrowFile(DWORD dwNewLen)
{
    if (dwNewLen <= m_nBufferSize)
        return;
    if (m_nGrowBytes == 0)
        AfxThrowMemoryException();
    // Whole steps of the grow size.
    unsigned long long nNewBufferSize = m_nBufferSize;
    // Summed in 64 bits so that it cannot wrap; the cap below still covers any DWORD length. From
    // an empty buffer with steps of 1024, a length of 1500 gives 2048.
    while (nNewBufferSize < dwNewLen)
        nNewBufferSize += m_nGrowBytes;
    if (nNewBufferSize > 0xFFFFFFFFull)
        nNewBufferSize = 0xFFFFFFFFull;
    BYTE* lpNew;
    if (m_lpBuffer == nullptr || m_bAutoDelete) {
        lpNew = m_lpBuffer ? Realloc(m_lpBuffer, static_cast<DWORD>(nNewBufferSize)) : Alloc(static_cast<DWORD>(nNewBufferSize));
    } else {
        // A caller's buffer is never reallocated: copy it.
        lpNew = Alloc(static_cast<DWORD>(nNewBufferSize));
        if (lpNew)
            std::memcpy(lpNew, m_lpBuffer, m_nFileSize);
    }
    // No member has changed yet, and a failed realloc keeps the old block, so the file is still
    // whole when this throws.
    if (lpNew == nullptr)
        AfxThrowMemoryException();
    m_lpBuffer = lpNew;
    m_bAutoDelete = TRUE;
    m_nBufferSize = static_cast<DWORD>(nNewBufferSize);
}

BOOL CMemFile::Open(LPCTSTR, UINT, CFileException* pError)
{
    // A memory file is open from its construction.
    if (pError)
        pError->Set(CFileException::generic, ERROR_NOT_SUPPORTED, nullptr);
    return FALSE;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount)
{
    // Also keeps the subtraction below from wrapping when a seek has put the position past the
    // end.
    if (nCount == 0 || m_nPosition >= m_nFileSize)
        return 0;
    const DWORD nRead = std::min<DWORD>(nCount, m_nFileSize - m_nPosition);
    std::memcpy(lpBuf, m_lpBuffer + m_nPosition, nRead);
    m_nPosition += nRead;
    return nRead;
}

UINT CMemFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return 0;
    // Added in 64 bits so that a sum past the DWORD range is seen instead of wrapping to a small
    // offset.
    const unsigned long long nEnd = static_cast<unsigned long long>(m_nPosition) + nCount;
    if (nEnd > 0xFFFFFFFFull)
        AfxThrowMemoryException();
    if (nEnd > m_nBufferSize)
        GrowFile(static_cast<DWORD>(nEnd));
    // With length 4 and position 10, bytes 4 to 9 are cleared; they could otherwise show what the
    // block held before.
    if (m_nPosition > m_nFileSize)
        std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize); // the gap after a seek past the end
    std::memcpy(m_lpBuffer + m_nPosition, lpBuf, nCount);
    m_nPosition = static_cast<DWORD>(nEnd);
    if (m_nPosition > m_nFileSize)
        m_nFileSize = m_nPosition;
    return nCount;
}

// Moving past the end is allowed and allocates nothing; the length changes at the next Write. From
// the end of a 10-byte file, -3 gives position 7. A refused move throws before the position is
// changed.
LONG CMemFile::Seek(LONG lOff, UINT nFrom)
{
    long long lNewPos;
    switch (nFrom) {
    case begin: lNewPos = lOff; break;
    case current: lNewPos = static_cast<long long>(m_nPosition) + lOff; break;
    case end: lNewPos = static_cast<long long>(m_nFileSize) + lOff; break;
    default: CFileException::ThrowOsError(ERROR_SEEK, m_strFileName);
    }
    if (lNewPos < 0)
        CFileException::ThrowOsError(ERROR_NEGATIVE_SEEK, m_strFileName);
    if (lNewPos > LONG_MAX)
        CFileException::ThrowOsError(ERROR_SEEK, m_strFileName);
    m_nPosition = static_cast<DWORD>(lNewPos);
    return static_cast<LONG>(lNewPos);
}

DWORD CMemFile::GetPosition() const
{
    return m_nPosition;
}

DWORD CMemFile::GetLength() const
{
    return m_nFileSize;
}

void CMemFile::SetLength(DWORD dwNewLen)
{
    if (dwNewLen > m_nBufferSize)
        GrowFile(dwNewLen);
    // Capacity left over from a longer length may still hold old bytes, so the added part is
    // cleared even when nothing was allocated.
    if (dwNewLen > m_nFileSize)
        std::memset(m_lpBuffer + m_nFileSize, 0, dwNewLen - m_nFileSize);
    // Shortening keeps the block and pulls the position back to the new end.
    if (dwNewLen < m_nPosition)
        m_nPosition = dwNewLen;
    m_nFileSize = dwNewLen;
}

void CMemFile::Flush()
{
}

// Discards the contents, and frees the block if it is owned. With the pointer null, a second Close
// or the destructor has nothing left to free.
void CMemFile::Close()
{
    m_nPosition = 0;
    m_nBufferSize = 0;
    m_nFileSize = 0;
    if (m_lpBuffer && m_bAutoDelete)
        Free(m_lpBuffer);
    m_lpBuffer = nullptr;
    m_bAutoDelete = TRUE;
}

void CMemFile::Abort()
{
    Close();
}

void CMemFile::LockRange(DWORD, DWORD)
{
    AfxThrowNotSupportedException();
}

void CMemFile::UnlockRange(DWORD, DWORD)
{
    AfxThrowNotSupportedException();
}

// Fills in the size alone; the other fields keep their default values.
BOOL CMemFile::GetStatus(CFileStatus& rStatus) const
{
    rStatus = CFileStatus();
    rStatus.m_size = m_nFileSize;
    return TRUE;
}
