// Writes the sample course that ./run.sh opens from its text form:
//   make_sample_course TEXT PATH
// The pictures and other media of the course are the files of the folder
// "media" beside the text. The pages that the code gives rich text or
// questions (SampleText.h, SampleQuestions.h) get them by book and name.
#include "platform/core/Path.h"
#include "tools/samplecourse/CourseText.h"
#include "tools/samplecourse/SampleCourse.h"
#include "tools/samplecourse/SampleImages.h"
#include "tools/samplecourse/SampleQuestions.h"

#include <cstdio>

namespace {

// The content the code adds to pages of the text, by book id and page name.
void TakeCodeContent(samplecourse::CourseSpec& spec)
{
    const samplecourse::CourseSpec code = samplecourse::SampleSpec();
    spec.buttons = code.buttons;
    spec.pageLines = true;
    for (samplecourse::BookSpec& book : spec.books)
        for (const samplecourse::BookSpec& codeBook : code.books)
            if (codeBook.bookId == book.bookId)
                for (samplecourse::PageSpec& page : book.pages)
                    for (const samplecourse::PageSpec& codePage : codeBook.pages)
                        if (codePage.name == page.name) {
                            page.sampleText = page.sampleText || codePage.sampleText;
                            if (page.sampleQuestions.empty())
                                page.sampleQuestions = codePage.sampleQuestions;
                        }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_sample_course TEXT PATH\n");
        return 2;
    }
    // Both paths come from the command line: system names, which the
    // program's file calls take as program paths.
    const std::string text = platform::ProgramPath(argv[1]).str();
    samplecourse::CourseSpec spec;
    std::string problem;
    if (!samplecourse::ReadCourseText(text, &spec, &problem)) {
        std::fprintf(stderr, "make_sample_course: %s\n", problem.c_str());
        return 1;
    }
    TakeCodeContent(spec);
    samplecourse::AddSampleHolderElements(spec);
    samplecourse::AddSampleQuiz(spec);
    // The picture pages: a picture of every format, a hot spot, a marker.
    samplecourse::AddPictureBook(spec);
    const size_t slash = text.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : text.substr(0, slash);
    spec.mediaFiles = samplecourse::ListMediaFolder(folder + "/media");
    if (!samplecourse::MakeCourse(platform::ProgramPath(argv[2]).str(), spec, &problem)) {
        std::fprintf(stderr, "make_sample_course: %s\n", problem.c_str());
        return 1;
    }
    return 0;
}
