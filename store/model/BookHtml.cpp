/*
 * Thin wrappers that leave escaping to the foundation helper and line output to a temporary
 * CPathString.
 */
#include "store/model/BookHtml.h"

#include "foundation/HtmlHelpers.h"
#include "foundation/PathString.h"

CString JsStringText(const CString& text)
{
    return foundation::JsStringEscape(text.GetString());
}

void WriteHtmlLine(CFile& out, const CString& line)
{
    CPathString writer;
    writer.SetFromString(line);
    writer.WriteLineTo(out);
}
