// After a document is printed the user is told where it went: the PDF file
// (its full path) or the printer.
#pragma once

#include "platform/core/String.h"

class CDC;

// The text of the message, empty when nothing was printed.
CString PrintedMessageText(const CDC& dc, const CString& strPrinterName);
// Shows it (information icon).
void ShowPrintedMessage(const CDC& dc, const CString& strPrinterName);
