// The builder of a course (and of a top-level book's course level): keeps the
// page store that the pages are built into. Its values are ignored.
#pragma once

#include "exchange/CourseBuildSink.h"

class CPmtStore;

class CCourseSink : public CCourseBuildSink {
public:
    explicit CCourseSink(CPmtStore* pTarget);
    ~CCourseSink() override;

    CPmtStore* GetTarget() const { return m_pTarget; }

private:
    CPmtStore* m_pTarget;
};
