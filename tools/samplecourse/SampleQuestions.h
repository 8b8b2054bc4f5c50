// The sample course's questions: a practice book with multiple-choice,
// true/false, fill-in-the-blank, matching, several-answer and ordered
// questions and a page that starts a short test; the test's own book; its
// certificate page with a score display; the test's configuration
// "QUIZ.TST"; and the other elements a question holder carries (a list
// question for authors, a web browser, a streaming clip's place).
#pragma once

#include "store/DataChunk.h"
#include "tools/samplecourse/SampleCourse.h"

#include <vector>

class CNavObjArray;
class CPmtStore;

namespace samplecourse {

// Adds the practice book (3) and the test book (4) to a course.
void AddSampleQuiz(CourseSpec& spec);
// Gives the pages of the sample's text that carry a list question, a web
// browser or a streaming clip the sets that make them.
void AddSampleHolderElements(CourseSpec& spec);
// The question records of a page that names a question set.
std::vector<CDataChunk> SampleQuestionRecords(const std::string& set);
// Writes "QUIZ.TST" when the course has the quiz books; true otherwise too.
bool WriteSampleTest(CPmtStore& store, CNavObjArray& books, const std::string& title = "The Short Test");
// The field of a question record that holds its report name.
constexpr int kQuestionReportName = 13008;

} // namespace samplecourse
