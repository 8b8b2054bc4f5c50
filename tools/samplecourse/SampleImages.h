// The picture pages of the sample course: a book "Pictures" whose pages show
// a picture of every format the program reads, one with a hot spot that
// jumps to the course's first page, one with a marker.
#pragma once

#include "tools/samplecourse/SampleCourse.h"

#include <string>
#include <vector>

#include "platform/core/Rect.h"
#include "store/DataChunk.h"
class CGuidValue;
class CNavObjArray;
class CPmtStore;

namespace samplecourse {

// Adds the "Pictures" book to a course description.
void AddPictureBook(CourseSpec& spec);
// Copies the picture files into the course store.
bool ImportSamplePictures(CPmtStore& store, std::string* problem);
// Copies only the picture the sample text's link shows ("SAMPLE.BMP"), for
// a course that carries the sample text without the picture book.
bool ImportLinkedPicture(CPmtStore& store, std::string* problem);
// The image records of a page of the "Pictures" book (none for other
// pages); books holds the books written so far (the jump's target).
std::vector<CDataChunk> PictureRecords(int bookId, int pageIndex, const CNavObjArray& books);
// The hot-spot block (an image record's variable 10100) of one rectangular
// region, in picture pixels, whose action jumps to the target page.
std::vector<BYTE> JumpHotspot(const CGuidValue& target, int bookId, const CRect& rc);

} // namespace samplecourse
