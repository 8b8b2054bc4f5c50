// The sample course's rich text: the records of a text element with
// formatted text, a link to the next page and a link that opens a popup
// text, for the page that asks for it.
#pragma once

#include "store/DataChunk.h"

#include <vector>

namespace samplecourse {

// The "TERTEXT" records of the sample page.
std::vector<CDataChunk> SampleTextRecords();

} // namespace samplecourse
