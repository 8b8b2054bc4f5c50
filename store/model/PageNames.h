// How the author knows a page file of a course: by its book and its page.
#pragma once

#include "platform/core/String.h"

#include <functional>

class CPmtStore;

// A namer for the store's check and mend: for a page file that a book of
// the store lists, "page \"<page>\" of book \"<book>\""; an empty text for
// any other name (the file name is told then). The books are read once,
// when the namer is made; a book that cannot be read names nothing.
std::function<CString(const CString& strFile)> PageNamer(CPmtStore& store);
