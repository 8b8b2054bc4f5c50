// The colour of a test film's picture: the fixtures' films show red, green
// and blue in turn.
#pragma once

#include "platform/core/Types.h"

namespace testsupport {

// Which of red, green and blue a colour is closest to (compressed films
// are near, not exact); '?' for none of them.
inline char FilmHue(COLORREF c)
{
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    if (r > 150 && g < 100 && b < 100)
        return 'R';
    if (g > 150 && r < 100 && b < 100)
        return 'G';
    if (b > 150 && r < 100 && g < 100)
        return 'B';
    return '?';
}

} // namespace testsupport
