/*
 * Collects values under numeric ids into one record and mirrors each write as a line in the build
 * log. The constructor names the record and logs the opening line, the WriteData calls fill it,
 * and Finish hands it to the parent sink. The closing line comes from the destructor, whether or
 * not the record was stored.
 */
#include "exchange/ObjectSink.h"

#include "store/model/RecordTypeIds.h"

CObjectSink::CObjectSink(CCourseBuildSink* pPage, const CString& strType)
    : CObjectSink(pPage, strType, "\t\t\tCreate Object(%s);", "\t\t\tClose Object")
{
}

CObjectSink::CObjectSink(CCourseBuildSink* pParent, const CString& strType, const char* pszCreateFormat,
                         const char* pszCloseLine)
    : m_pParent(pParent), m_pszCloseLine(pszCloseLine)
{
    // The name has to be set first, because the type id is looked up from it.
    m_Record.SetName(RecordName(strType).GetString());
    // The record is saved as its kind's elements save theirs.
    m_Record.SetTypeId(RecordTypeIdOf(m_Record.GetName().GetString()));
    CString strLine;
    strLine.Format(pszCreateFormat, strType.GetString());
    Log(strLine);
}

CObjectSink::~CObjectSink()
{
    Log(m_pszCloseLine);
}

CString CObjectSink::RecordName(const CString& strType)
{
    // Longer type names are cut to 11 characters; shorter ones stay whole.
    return strType.Left(11);
}

CString CObjectSink::HexBytes(const BYTE* pBytes, int nCount)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(static_cast<size_t>(nCount) * 3);
    for (int i = 0; i < nCount; ++i) {
        // High half first, then low: the bytes 0x0A and 0xFF give "0A FF " with a space after
        // each.
        text += digits[pBytes[i] >> 4];
        text += digits[pBytes[i] & 0x0F];
        text += ' ';
    }
    return CString(text.c_str());
}

BOOL CObjectSink::WriteData(int nId, CString strConstant, const BYTE* pBytes, int nCount)
{
    // The hex text is built only when there is a list box to show it.
    if (GetLogListBox()) {
        CString strLine;
        strLine.Format("\t\t\t   WriteData(%u, %s, %s)", static_cast<unsigned>(nId), strConstant.GetString(),
                       HexBytes(pBytes, nCount).GetString());
        Log(strLine);
    }
    return m_Record.SetCharArray(nId, nCount, pBytes);
}

BOOL CObjectSink::WriteData(int nId, CString strConstant, double dValue)
{
    if (GetLogListBox()) {
        CString strLine;
        // The log shows 2.5 as 2.500000e+00; the record gets the unrounded value.
        strLine.Format("\t\t\t   WriteData(%u, %s, %e)", static_cast<unsigned>(nId), strConstant.GetString(), dValue);
        Log(strLine);
    }
    return m_Record.SetDouble(nId, dValue);
}

BOOL CObjectSink::WriteData(int nId, CString strConstant, int nValue)
{
    if (GetLogListBox()) {
        CString strLine;
        strLine.Format("\t\t\t   WriteData(%u, %s, %i)", static_cast<unsigned>(nId), strConstant.GetString(), nValue);
        Log(strLine);
    }
    return m_Record.SetInt(nId, nValue);
}

BOOL CObjectSink::WriteData(int nId, CString strConstant, CString strValue)
{
    if (GetLogListBox()) {
        CString strLine;
        strLine.Format("\t\t\t   WriteData(%u, %s, \"%s\")", static_cast<unsigned>(nId), strConstant.GetString(),
                       strValue.GetString());
        Log(strLine);
    }
    return m_Record.SetString(nId, strValue);
}

BOOL CObjectSink::Finish(BOOL bStore)
{
    // Having nothing to hand over counts as success; otherwise the parent's answer is returned.
    if (!bStore || !m_pParent)
        return TRUE;
    return m_pParent->TakeRecord(m_Record);
}
