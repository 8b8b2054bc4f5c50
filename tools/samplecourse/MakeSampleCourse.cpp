// Writes the sample course that ./run.sh opens from its text form:
//   make_sample_course TEXT PATH
// The pictures and other media of the course are the files of the folder
// "media" beside the text.
#include "tools/samplecourse/SampleCourse.h"
#include "tools/samplecourse/SampleText.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_sample_course TEXT PATH\n");
        return 2;
    }
    const std::string text = argv[1];
    samplecourse::CourseSpec spec;
    std::string problem;
    if (!samplecourse::ReadCourseText(text, &spec, &problem)) {
        std::fprintf(stderr, "make_sample_course: %s\n", problem.c_str());
        return 1;
    }
    const size_t slash = text.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : text.substr(0, slash);
    spec.mediaFiles = samplecourse::ListMediaFolder(folder + "/media");
    if (!samplecourse::MakeCourse(argv[2], spec, &problem)) {
        std::fprintf(stderr, "make_sample_course: %s\n", problem.c_str());
        return 1;
    }
    return 0;
}
