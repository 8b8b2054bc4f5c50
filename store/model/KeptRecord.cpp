/*
 * Carries a page record through load and save as an untouched block of bytes; only GetName looks
 * inside, copying twelve header bytes from offset 4 into a zero-terminated buffer.
 */
#include "store/model/KeptRecord.h"

#include "platform/core/File.h"

#include <cstring>

CKeptRecord::CKeptRecord(const BYTE* pBytes, int nLength, BOOL bRest)
    : m_Bytes(pBytes, pBytes + (nLength > 0 ? nLength : 0)), m_bRest(bRest)
{
}

BOOL CKeptRecord::WriteRecord(CFile& file)
{
    if (!m_Bytes.empty())
        file.Write(m_Bytes.data(), static_cast<UINT>(m_Bytes.size()));
    return TRUE;
}

CString CKeptRecord::GetName() const
{
    if (m_bRest || m_Bytes.size() < 16)
        return CString();
    char name[13] = {};
    std::memcpy(name, m_Bytes.data() + 4, 12);
    return CString(name);
}
