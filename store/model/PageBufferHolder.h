// CPageBufferHolder: owns the plain form of one page file in memory, followed
// by 32 zero bytes, and frees it on every way out of a walk. It also tells
// whether the file could be read whole: a page read only in part must not be
// written back over the file it came from.
#pragma once

#include "platform/core/Types.h"

class CPageBufferHolder {
public:
    CPageBufferHolder() = default;
    ~CPageBufferHolder();
    CPageBufferHolder(const CPageBufferHolder&) = delete;
    CPageBufferHolder& operator=(const CPageBufferHolder&) = delete;

    // Takes a buffer made with new BYTE[nLength + 32] (zeroed past nLength).
    void Attach(BYTE* pBuffer, int nLength);
    void Free();

    const BYTE* GetData() const { return m_pBuffer; }
    // The length of the plain form (the zero bytes after it not counted).
    int GetLength() const { return m_nLength; }
    BOOL IsEmpty() const { return m_pBuffer == nullptr; }

    // FALSE when only part of the file could be read (a compressed stream
    // that ends early or lies about its lengths).
    BOOL IsComplete() const { return m_bComplete; }
    void SetComplete(BOOL bComplete) { m_bComplete = bComplete; }

private:
    BYTE* m_pBuffer = nullptr;
    int m_nLength = 0;
    BOOL m_bComplete = TRUE;
};
