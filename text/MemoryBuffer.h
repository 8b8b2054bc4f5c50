// CMemoryBuffer: one owned byte block with its size, as actions and text
// windows pass rich text around.
#pragma once

#include "platform/core/Types.h"

class CMemoryBuffer {
public:
    CMemoryBuffer() = default;
    CMemoryBuffer(const CMemoryBuffer& other) { Set(other.m_pData, other.m_dwSize); }
    CMemoryBuffer& operator=(const CMemoryBuffer& other);
    ~CMemoryBuffer() { Free(); }

    // Frees the block; pointer and size are 0 afterwards.
    void Free();
    // Frees, then copies size bytes (nothing for size 0).
    void Set(const void* pData, DWORD dwSize);

    BYTE* GetData() const { return m_pData; }
    DWORD GetSize() const { return m_dwSize; }

private:
    BYTE* m_pData = nullptr;
    DWORD m_dwSize = 0;
};
