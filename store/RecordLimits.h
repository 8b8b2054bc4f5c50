// Limits of what a record keeps (CDataChunk), for the code that takes what
// goes into one from the author.
#pragma once

#include <climits>

// The longest text a record keeps as one string (a name, a title): its
// bytes, its ending zero and its entry's head stay within the lengths an
// entry gives. CDataChunk::SetPsz refuses a longer one.
constexpr int DC_MAX_STRING_LENGTH = INT_MAX - 65;
