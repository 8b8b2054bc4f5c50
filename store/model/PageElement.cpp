#include "store/model/PageElement.h"

#include "platform/core/File.h"

CPageElement::CPageElement(const char* pszRecordName)
{
    if (pszRecordName && *pszRecordName)
        m_Record.SetName(pszRecordName);
}

CPageElement::~CPageElement() = default;

BOOL CPageElement::UpdateDataChunk(int nDirection, int nFlag)
{
    return TRUE;
}

BOOL CPageElement::TakeRecord(const CDataChunk& record)
{
    m_Record = record;
    m_bStoredModified = record.IsModified();
    m_Record.SetModified(FALSE);
    return UpdateDataChunk(0, 0);
}

BOOL CPageElement::WriteRecord(CFile& file)
{
    if (m_Record.IsModified())
        return m_Record.WriteToFile(file);
    m_Record.SetModified(m_bStoredModified);
    BOOL bWritten = m_Record.WriteToFile(file);
    m_Record.SetModified(FALSE);
    return bWritten;
}
