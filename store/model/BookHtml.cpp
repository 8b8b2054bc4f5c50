#include "store/model/BookHtml.h"

#include "foundation/PathString.h"

#include <cstring>

CString JsStringText(const CString& text)
{
    static const char kPlain[] = " ,.-_:;!?()[]*+=@#$~^|{}/";
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        unsigned char ch = static_cast<unsigned char>(text[i]);
        bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch >= 0x80
            || (ch != 0 && std::strchr(kPlain, ch) != nullptr);
        if (plain) {
            out += static_cast<char>(ch);
        } else {
            CString hex;
            hex.Format("\\x%02X", ch);
            out += hex;
        }
    }
    return out;
}

void WriteHtmlLine(CFile& out, const CString& line)
{
    CPathString writer;
    writer.SetFromString(line);
    writer.WriteLineTo(out);
}
