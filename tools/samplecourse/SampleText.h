// The sample course's rich text: the records of a text element with
// formatted text, a link to the next page and a link that opens a popup
// text, for the page that asks for it.
#pragma once

#include "store/DataChunk.h"

#include <string>
#include <vector>

namespace samplecourse {

// A text element of one short line at (x, y), cx wide.
CDataChunk TextLine(const std::string& text, int x, int y, int cx, bool bold = false);

// A text element holding the rich text in the rectangle at (x, y), cx wide
// and cy high.
CDataChunk TextBox(const std::string& rtf, int x, int y, int cx, int cy);

// The line at the foot of a sample page that says what the page shows
// (none for a page the table does not know).
std::vector<CDataChunk> PageLineRecords(const std::string& pageName);

// The "TERTEXT" records of the sample page.
std::vector<CDataChunk> SampleTextRecords();

} // namespace samplecourse
