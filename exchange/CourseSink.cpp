/*
 * Marks a course level's start and end in the build log.
 */
#include "exchange/CourseSink.h"

CCourseSink::CCourseSink(CPmtStore* pTarget) : m_pTarget(pTarget)
{
    Log("Create Course");
}

CCourseSink::~CCourseSink()
{
    Log("Close Course");
}
