// The function buttons of the sample course: previous and next on every
// page a reader sees, a jump from the welcome page into the lessons and a
// button that shows a popup text.
#pragma once

#include "foundation/GuidValue.h"

#include <functional>
#include <string>
#include <vector>

class CDataChunk;

namespace samplecourse {

// The GUID of a page by book id and page name; the null GUID when missing.
using PageFinder = std::function<CGuidValue(int bookId, const std::string& pageName)>;

// Appends the "FCNBT" records of the page's buttons.
void AddSampleButtons(int bookId, const std::string& pageName, bool hidden, const PageFinder& findPage,
                      std::vector<CDataChunk>& records);

} // namespace samplecourse
