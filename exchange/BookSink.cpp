/*
 * Links a book level to its course builder and logs its lifetime.
 */
#include "exchange/BookSink.h"

#include "exchange/CourseSink.h"

CBookSink::CBookSink(CCourseBuildSink* pCourse) : m_pParent(dynamic_cast<CCourseSink*>(pCourse))
{
    Log("\tCreate Book");
}

CBookSink::~CBookSink()
{
    Log("\tClose Book");
}
