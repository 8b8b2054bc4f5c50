// Cutting a message's lines to a width in a Qt font, for the platform's
// own message box (its label's font).
#pragma once

#include "platform/core/String.h"

#include <QFont>

namespace platform {

// Each line of the text cut to nWidth pixels in font, as CutMessageLineWidths
// cuts them.
CString CutMessageLineWidthsInFont(const CString& strText, const QFont& font, int nWidth);

} // namespace platform
