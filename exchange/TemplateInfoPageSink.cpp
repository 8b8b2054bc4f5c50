/*
 * Catches two values of a template page as the parser delivers them, 5 into the name and 6 into
 * the thumbnail, and accepts everything else with TRUE so the parse runs on.
 */
#include "exchange/TemplateInfoPageSink.h"

CTemplateInfoPageSink::CTemplateInfoPageSink(CCourseBuildSink* pBook, CString* pName, CString* pThumbnail)
    : CPageSink(pBook, CString()), m_pName(pName), m_pThumbnail(pThumbnail)
{
}

BOOL CTemplateInfoPageSink::WriteData(int nId, CString, CString strValue)
{
    // The flag marks a value as taken, so even an empty first value keeps later ones out.
    if (nId == 5 && !m_bNameTaken) {
        m_bNameTaken = 1;
        if (m_pName)
            *m_pName = strValue;
    } else if (nId == 6 && !m_bThumbnailTaken) {
        m_bThumbnailTaken = 1;
        if (m_pThumbnail)
            *m_pThumbnail = strValue;
    }
    return TRUE;
}

BOOL CTemplateInfoPageSink::TakeRecord(const CDataChunk&)
{
    return TRUE;
}
