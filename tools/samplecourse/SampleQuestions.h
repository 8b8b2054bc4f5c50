// The sample course's questions: a practice book with a multiple-choice, a
// true/false and a fill-in-the-blank question and a page that starts a
// short test; the test's own book; its certificate page with a score
// display; and the test's configuration "QUIZ.TST".
#pragma once

#include "store/DataChunk.h"
#include "tools/samplecourse/SampleCourse.h"

#include <vector>

class CNavObjArray;
class CPmtStore;

namespace samplecourse {

// Adds the practice book (3) and the test book (4) to a course.
void AddSampleQuiz(CourseSpec& spec);
// The question records of a page that names a question set.
std::vector<CDataChunk> SampleQuestionRecords(const std::string& set);
// Writes "QUIZ.TST" when the course has the quiz books; true otherwise too.
bool WriteSampleTest(CPmtStore& store, CNavObjArray& books);

} // namespace samplecourse
