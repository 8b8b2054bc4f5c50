// The builder of a book; its values are ignored.
#pragma once

#include "exchange/CourseBuildSink.h"

class CCourseSink;

class CBookSink : public CCourseBuildSink {
public:
    explicit CBookSink(CCourseBuildSink* pCourse);
    ~CBookSink() override;

    // The course builder; null when the parent is of another kind.
    CCourseSink* GetParent() const { return m_pParent; }

private:
    CCourseSink* m_pParent;
};
