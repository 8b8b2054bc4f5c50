// The sample course's page backgrounds: gradients of several colours and
// directions and a solid colour, on some of the pages.
#pragma once

#include "store/DataChunk.h"

#include <vector>

namespace samplecourse {

// Puts the "GRADIENT" record of the page (book id, page index), if it has
// one, in front of the page's other records.
void AddSampleBackground(std::vector<CDataChunk>& records, int nBookId, int nPageIndex);

} // namespace samplecourse
