// A check of a saved course as a stranger reads it: from the file's bytes,
// with a small reading of its own of the container (header, slot and sector
// tables, directory) and of the records, and none of the program's model,
// so that nothing is repaired or skipped on the way. It lists everything
// that points at nothing:
//   - a book entry whose page file the course does not hold;
//   - a medium named by an element (or by an action of a button, a hot spot
//     or a link) that the course does not hold;
//   - a jump to a page that the book it names does not list (a reader finds
//     the book by its id, then the page by its GUID in that book);
//   - a page whose own record names another book or page than the entry
//     that lists it;
//   - a picture, background picture or film element without the name of
//     its medium;
//   - a chain of sectors that no directory entry names (or a chain that
//     leaves the file, loops or shares a sector);
//   - a record of a known kind with another type id than its kind's.
// A jump to a page that no book of the course lists is also a loose end:
// the author deleted the page after the jump was made and was told which
// pages jump there; a reader who follows it is told the page is gone. A
// course with loose ends is not whole, but it is sound.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport {

// What points at nothing in the course file at the path, one readable text
// each; empty for a whole course. A file that cannot be read as a course at
// all gives one finding that says why.
std::vector<std::string> CheckCourse(const std::string& path);

// Success when CheckCourse finds nothing; otherwise a failure listing the
// findings.
::testing::AssertionResult CourseIsWhole(const std::string& path);

// The findings of CheckCourse that are loose ends, in the same words.
std::vector<std::string> LooseEnds(const std::string& path);

// Success when every finding of CheckCourse is a loose end; otherwise a
// failure listing the others.
::testing::AssertionResult CourseIsSound(const std::string& path);

} // namespace testsupport

#define EXPECT_COURSE_WHOLE(path) EXPECT_TRUE(::testsupport::CourseIsWhole(path))
#define ASSERT_COURSE_WHOLE(path) ASSERT_TRUE(::testsupport::CourseIsWhole(path))
#define EXPECT_COURSE_SOUND(path) EXPECT_TRUE(::testsupport::CourseIsSound(path))
