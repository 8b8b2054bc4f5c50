// Reads a course description written in the text interchange form into a
// CourseSpec, through the program's own interchange reader. The sample
// course (resources/sample/Sample.kxf) is kept this way, so that element
// records are added to it as text.
//
// What the text may hold:
//   course: COURSENAME; ?INT_20001 (width), ?INT_20002 (height),
//           ?INT_20003 (screen mode); the tracking of test results:
//           ?INT_20017 (write the results file), ?INT_20019 (mail it),
//           ?PCH_20021 (to this address), ?INT_20020 (upload it),
//           ?PCH_20022 (into this FTP folder), ?PCH_20023, ?PCH_20024
//           (FTP user and password; none for an anonymous login)
//   book:   NAME; ORG_BOOK_ID (the book id)
//   page:   PAGE_NAME; ?PCH_130000 (the page starts a chapter of that name);
//           ?INT_80000 (1: hidden); ?INT_202 (background colour 0x00BBGGRR);
//           OBJECT:type { ... }; blocks, one per element record, with their
//           sub-objects, as the course dump writes them
// Anything else is refused with the line it stands on.
#pragma once

#include "tools/samplecourse/SampleCourse.h"

#include <string>

namespace samplecourse {

// Adds the books and pages of the text (a program path) to *spec; false
// with the error, its line and the file name in *problem.
bool ReadCourseText(const std::string& path, CourseSpec* spec, std::string* problem);

// Every regular file of the folder (a program path), by name, as program
// paths for CourseSpec::mediaFiles.
std::vector<std::string> ListMediaFolder(const std::string& folder);

} // namespace samplecourse
