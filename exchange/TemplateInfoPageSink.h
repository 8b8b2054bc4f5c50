// The page builder of a template's name and thumbnail: keeps the first
// TEMPLATE_NAME and TEMPLATE_THUMBNAIL values of the page; writes nothing.
#pragma once

#include "exchange/PageSink.h"

class CTemplateInfoPageSink : public CPageSink {
public:
    CTemplateInfoPageSink(CCourseBuildSink* pBook, CString* pName, CString* pThumbnail);

    BOOL WriteData(int nId, CString strConstant, CString strValue) override;
    BOOL TakeRecord(const CDataChunk& record) override;

private:
    CString* m_pName;
    CString* m_pThumbnail;
    int m_bNameTaken = 0;
    int m_bThumbnailTaken = 0;
};
