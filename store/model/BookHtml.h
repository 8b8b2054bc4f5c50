// Helpers of the HTML table of contents that books and the course write.
#pragma once

#include "platform/core/String.h"

class CFile;

// Course text as the content of a double-quoted JavaScript string inside a
// script element: everything but letters, digits, blanks, characters above
// 127 and harmless punctuation becomes \xHH, so a name can neither end the
// string or the script nor inject anything.
CString JsStringText(const CString& text);
// One line of the file, ended by CR LF.
void WriteHtmlLine(CFile& out, const CString& line);
