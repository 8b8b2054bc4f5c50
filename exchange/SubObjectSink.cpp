#include "exchange/SubObjectSink.h"

namespace {
constexpr int kSubChunkIdVariable = 50; // DC_SUBCHUNK_ID
}

CSubObjectSink::CSubObjectSink(CCourseBuildSink* pObject, const CString& strType)
    : CObjectSink(pObject, strType, "\t\t\tCreate Sub Object(%s);", "\t\t\tClose SubObject")
{
}

BOOL CSubObjectSink::WriteData(int nId, CString, const BYTE* pBytes, int nCount)
{
    return m_Record.SetCharArray(nId, nCount, pBytes);
}

BOOL CSubObjectSink::WriteData(int nId, CString, int nValue)
{
    // The SUBCHUNK_ID line names where the record goes in its parent; it is
    // not one of the record's own variables (the writer writes it from the
    // sub-record's id), so it is not stored, and the record reads back equal.
    if (nId == kSubChunkIdVariable) {
        m_nSubRecordId = nValue;
        return TRUE;
    }
    return m_Record.SetInt(nId, nValue);
}

BOOL CSubObjectSink::Finish(BOOL bStore)
{
    if (!bStore || !m_pParent)
        return TRUE;
    CDataChunk* pParentRecord = m_pParent->GetRecord();
    if (!pParentRecord)
        return TRUE;
    if (m_Record.GetName() == "UNDEF")
        return FALSE;
    return pParentRecord->SetDataChunk(m_nSubRecordId, &m_Record);
}
