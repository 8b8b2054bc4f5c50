// Writes the sample course that ./run.sh opens: make_sample_course PATH
#include "tools/samplecourse/SampleCourse.h"
#include "tools/samplecourse/SampleQuestions.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_course PATH\n");
        return 2;
    }
    std::string problem;
    samplecourse::CourseSpec spec = samplecourse::SampleSpec();
    samplecourse::AddSampleQuiz(spec);
    if (!samplecourse::MakeCourse(argv[1], spec, &problem)) {
        std::fprintf(stderr, "make_sample_course: %s\n", problem.c_str());
        return 1;
    }
    return 0;
}
