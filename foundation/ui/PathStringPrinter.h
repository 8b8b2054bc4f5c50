// Prints a path string's line: the print dialog, then the text as one line
// on one page, half an inch from the left and a quarter inch from the top
// of the printable area. CPathString reaches it as the printLine service
// (FoundationUiServices.h).
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

class CPathStringPrinter {
public:
    // FALSE when nothing was printed: cancelled, or "GetPrinterDC Failed!"
    // or "STARTDOC escape problem!" shown.
    static BOOL PrintLine(const CString& strText);
};
