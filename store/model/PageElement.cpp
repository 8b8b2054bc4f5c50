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
    // Older files left the type id unset (-1): the element's own is
    // written back.
    const int nTypeId = m_Record.GetTypeId();
    m_Record = record;
    if (m_Record.GetTypeId() == -1)
        m_Record.SetTypeId(nTypeId);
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
