// The reader of the text interchange form. The record, book and course
// dumps make one only to reach its schema tables.
#pragma once

#include "exchange/ObjectTypeTable.h"
#include "exchange/VariableTable.h"

class CTextCourseParser {
public:
    CTextCourseParser();
    virtual ~CTextCourseParser();
    CTextCourseParser(const CTextCourseParser&) = delete;
    CTextCourseParser& operator=(const CTextCourseParser&) = delete;

    CObjectTypeTable& GetObjectTypeTable() { return m_TypeTable; }
    CVariableTable& GetCourseTable() { return m_CourseTable; }
    CVariableTable& GetBookTable() { return m_BookTable; }
    CVariableTable& GetPageTable() { return m_PageTable; }

protected:
    CVariableTable m_CourseTable;
    CVariableTable m_BookTable;
    CVariableTable m_PageTable;
    CObjectTypeTable m_TypeTable;
};
