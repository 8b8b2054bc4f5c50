#include "exchange/TextCourseParser.h"

#include "exchange/SchemaTables.h"

CTextCourseParser::CTextCourseParser()
    : m_CourseTable(schema::CourseLevelRows().pRows, schema::CourseLevelRows().nCount),
      m_BookTable(schema::BookLevelRows().pRows, schema::BookLevelRows().nCount),
      m_PageTable(schema::PageLevelRows().pRows, schema::PageLevelRows().nCount),
      m_TypeTable(schema::ObjectTypeEntries(), schema::ObjectTypeCount())
{
}

CTextCourseParser::~CTextCourseParser() = default;
