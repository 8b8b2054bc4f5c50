/*
 * Runs the inherited template parse with a page sink that writes name and thumbnail through the
 * caller's pointers.
 */
#include "exchange/TemplateInfoParser.h"

#include "exchange/TemplateInfoPageSink.h"

CTemplateInfoParser::CTemplateInfoParser(CString* pName, CString* pThumbnail)
    : m_pName(pName), m_pThumbnail(pThumbnail)
{
}

CCourseBuildSink* CTemplateInfoParser::CreatePageSink(CCourseBuildSink* pBook)
{
    return new CTemplateInfoPageSink(pBook, m_pName, m_pThumbnail);
}
