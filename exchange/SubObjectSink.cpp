#include "exchange/SubObjectSink.h"

#include "exchange/ObjectSink.h"

namespace {
constexpr int kSubChunkIdVariable = 50; // DC_SUBCHUNK_ID
}

CSubObjectSink::CSubObjectSink(CCourseBuildSink* pObject, const CString& strType) : m_pParent(pObject)
{
    m_Record.SetName(CObjectSink::RecordName(strType).GetString());
    CString strLine;
    strLine.Format("\t\t\tCreate Sub Object(%s);", strType.GetString());
    Log(strLine);
}

CSubObjectSink::~CSubObjectSink()
{
    Log("\t\t\tClose SubObject");
}

BOOL CSubObjectSink::WriteData(int nId, CString, const BYTE* pBytes, int nCount)
{
    return m_Record.SetCharArray(nId, nCount, pBytes);
}

BOOL CSubObjectSink::WriteData(int nId, CString strConstant, double dValue)
{
    if (GetLogListBox()) {
        CString strLine;
        strLine.Format("\t\t\t   WriteData(%u, %s, %e)", static_cast<unsigned>(nId), strConstant.GetString(), dValue);
        Log(strLine);
    }
    return m_Record.SetDouble(nId, dValue);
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

BOOL CSubObjectSink::WriteData(int nId, CString strConstant, CString strValue)
{
    if (GetLogListBox()) {
        CString strLine;
        strLine.Format("\t\t\t   WriteData(%u, %s, \"%s\")", static_cast<unsigned>(nId), strConstant.GetString(),
                       strValue.GetString());
        Log(strLine);
    }
    return m_Record.SetString(nId, strValue);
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
