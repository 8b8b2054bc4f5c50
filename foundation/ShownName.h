// Names as titles, lists, labels and the table of contents show them. A
// course or a file from anywhere may name a page, a book, a question or a
// medium with hundreds of thousands of characters: shown, a name is cut to
// what a line holds, with an ellipsis; the course keeps the name whole, and
// a box that edits a name shows it whole.
#pragma once

#include "platform/core/String.h"

// The most characters a shown name has, its ellipsis included.
constexpr int kShownNameChars = 100;

// The name as shown: whole when it is no longer than kShownNameChars, else
// its beginning and "\x85" (the ellipsis in the program's code page).
CString ShownName(const CString& strName);
