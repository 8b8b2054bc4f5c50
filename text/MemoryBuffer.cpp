#include "text/MemoryBuffer.h"

#include <cstring>

CMemoryBuffer& CMemoryBuffer::operator=(const CMemoryBuffer& other)
{
    if (this != &other) {
        // Copied before freeing: other may share nothing with this, but the
        // order keeps a self-copy through a pointer safe as well.
        CMemoryBuffer copy;
        copy.Set(other.m_pData, other.m_dwSize);
        Free();
        m_pData = copy.m_pData;
        m_dwSize = copy.m_dwSize;
        copy.m_pData = nullptr;
        copy.m_dwSize = 0;
    }
    return *this;
}

void CMemoryBuffer::Free()
{
    delete[] m_pData;
    m_pData = nullptr;
    m_dwSize = 0;
}

void CMemoryBuffer::Set(const void* pData, DWORD dwSize)
{
    if (pData == m_pData && dwSize == m_dwSize)
        return;
    BYTE* p = nullptr;
    if (dwSize > 0 && pData) {
        p = new BYTE[dwSize];
        std::memcpy(p, pData, dwSize);
    }
    Free();
    m_pData = p;
    m_dwSize = p ? dwSize : 0;
}
