// Cutting a message's lines in a Qt font, for the platform's own message
// box (its label's font).
#pragma once

#include "platform/core/String.h"

#include <QFont>

namespace platform {

// The text as a box that wraps its lines at their blanks, nWrapWidth pixels
// wide in font, shows it whole on the screen: a word wider than nWordWidth
// cut to it, and each line to its share of nMaxLines wrapped lines (each
// line takes what it needs while they last; those that need more share
// the rest evenly), a line cut short ending in the ellipsis. Text that
// fits comes back as it is; a line of megabytes costs what its shown part
// costs.
CString CutWrappedMessageInFont(const CString& strText, const QFont& font, int nWrapWidth, int nWordWidth,
                                int nMaxLines);

// The lines the text takes as such a box wraps it, counted up to nCap.
int WrappedMessageLines(const CString& strText, const QFont& font, int nWrapWidth, int nWordWidth, int nCap);

} // namespace platform
