// Prints a path string's line: the print dialog, then the text as one line
// on one page, half an inch from the left and a quarter inch from the top
// of the printable area. Printing needs the window layer, so CPathString
// reaches it through the line printer that an Installer puts in place.
#pragma once

#include "foundation/PathString.h"
#include "platform/core/String.h"
#include "platform/core/Types.h"

class CPathStringPrinter {
public:
    // FALSE when nothing was printed: cancelled, or "GetPrinterDC Failed!"
    // or "STARTDOC escape problem!" shown.
    static BOOL PrintLine(const CString& strText);

    // Makes PrintLine CPathString's line printer for its lifetime.
    class Installer {
    public:
        Installer();
        ~Installer();
        Installer(const Installer&) = delete;
        Installer& operator=(const Installer&) = delete;

    private:
        CPathString::LinePrinter m_previous;
    };
};
