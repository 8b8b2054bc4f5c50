// Reads a template file for its name and thumbnail only (the first
// TEMPLATE_NAME and TEMPLATE_THUMBNAIL values of its page); the whole file
// must still be valid.
#pragma once

#include "exchange/TemplateFileParser.h"

class CTemplateInfoParser : public CTemplateFileParser {
public:
    CTemplateInfoParser(CString* pName, CString* pThumbnail);

    CCourseBuildSink* CreatePageSink(CCourseBuildSink* pBook) override;

private:
    CString* m_pName;
    CString* m_pThumbnail;
};
