// Whether the program is in Writer mode, as the presentation code needs to
// know it (transitions do not animate, elements stay where the author put
// them, the background shows the grid). The application installs the
// query; without one the program counts as in Reader mode.
#pragma once

#include "platform/core/Types.h"

#include <functional>

using WriterModeQuery = std::function<BOOL()>;

BOOL IsPresentationWriterMode();
// Installs the query and returns the previous one.
WriterModeQuery SetPresentationWriterModeQuery(WriterModeQuery query);
