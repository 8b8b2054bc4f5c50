/*
 * Releases the held buffer before another is attached and on destruction; the completeness flag
 * stays untouched.
 */
#include "store/model/PageBufferHolder.h"

CPageBufferHolder::~CPageBufferHolder()
{
    Free();
}

void CPageBufferHolder::Attach(BYTE* pBuffer, int nLength)
{
    Free();
    m_pBuffer = pBuffer;
    m_nLength = nLength;
}

void CPageBufferHolder::Free()
{
    delete[] m_pBuffer;
    m_pBuffer = nullptr;
    m_nLength = 0;
}
