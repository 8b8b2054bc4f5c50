#include "foundation/HtmlHelpers.h"

#include <cctype>

#include "foundation/GlobalHelpers.h"
#include "platform/core/File.h"

#include <algorithm>
#include <cstring>

namespace foundation {

CString HtmlEscape(const char* pszText)
{
    CString out;
    for (const char* p = pszText ? pszText : ""; *p; ++p) {
        switch (*p) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        case '\x81': {
            // A character the code page lacks, held as an escape: a numeric
            // reference of its UTF-16 code unit (a surrogate pair's two
            // halves make one character again).
            unsigned unit = 0;
            int n = 0;
            while (n < 4 && std::isxdigit(static_cast<unsigned char>(p[1 + n]))) {
                const char h = p[1 + n];
                unit = unit * 16 + static_cast<unsigned>(h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
                ++n;
            }
            if (n < 4) {
                out += *p;
                break;
            }
            p += 4;
            if (unit >= 0xD800 && unit <= 0xDBFF && p[1] == '\x81') {
                unsigned low = 0;
                int m = 0;
                while (m < 4 && std::isxdigit(static_cast<unsigned char>(p[2 + m]))) {
                    const char h = p[2 + m];
                    low = low * 16 + static_cast<unsigned>(h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
                    ++m;
                }
                if (m == 4 && low >= 0xDC00 && low <= 0xDFFF) {
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    p += 5;
                }
            }
            CString ref;
            ref.Format("&#x%X;", unit);
            out += ref;
            break;
        }
        default: out += *p; break;
        }
    }
    return out;
}

CString HtmlSafeName(const char* pszText)
{
    CString out;
    for (const char* p = pszText ? pszText : ""; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        out += ok ? *p : '_';
    }
    return out;
}

CString JsStringEscape(const char* pszText)
{
    static const char kPlain[] = " ,.-_:;!?()[]*+=@#$~^|{}/";
    CString out;
    for (const char* p = pszText ? pszText : ""; *p; ++p) {
        const unsigned char ch = static_cast<unsigned char>(*p);
        const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                           ch >= 0x80 || std::strchr(kPlain, ch) != nullptr;
        if (plain)
            out += static_cast<char>(ch);
        else
            out.AppendFormat("\\x%02X", ch);
    }
    return out;
}

CString WithoutAcceleratorMarks(const char* pszText)
{
    CString out;
    for (const char* p = pszText ? pszText : ""; *p; ++p) {
        if (*p == '&') {
            if (p[1] == '&')
                out += *++p;
            continue;
        }
        out += *p;
    }
    return out;
}

CString UrlPathEscape(const char* pszName)
{
    CString out;
    for (const char* p = pszName ? pszName : ""; *p; ++p) {
        const unsigned char ch = static_cast<unsigned char>(*p);
        const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                           (ch != 0 && std::strchr("-._~", ch) != nullptr);
        if (plain)
            out += static_cast<char>(ch);
        else
            out.AppendFormat("%%%02X", ch);
    }
    return out;
}

} // namespace foundation

namespace {

CString Indent(int nIndent)
{
    return CString(' ', std::clamp(nIndent, 0, 255));
}

CString ImageLine(bool border, int nIndent, const char* pszImageFile, UINT nWidth, UINT nHeight,
                  const char* pszMapName, const char* pszElementName)
{
    // The export copies images under the same changed name.
    CString file(pszImageFile ? pszImageFile : "");
    file.Replace(' ', '_');
    file.Replace('-', '_');
    file.MakeUpper();
    CString map, name;
    if (pszMapName && *pszMapName)
        map.Format(" USEMAP='#%s'", foundation::HtmlEscape(pszMapName).GetString());
    if (pszElementName && *pszElementName)
        name.Format(" NAME='%s'", foundation::HtmlEscape(pszElementName).GetString());
    CString line;
    line.Format(border ? "%s<IMG SRC=\"%s\" WIDTH=%u HEIGHT=%u BORDER='0'%s%s>\r\n"
                       : "%s<IMG SRC=\"%s\" WIDTH=%u HEIGHT=%u%s%s>\r\n",
                Indent(nIndent).GetString(), foundation::HtmlEscape(file).GetString(), nWidth, nHeight,
                map.GetString(), name.GetString());
    return line;
}

// The id exactly as given, since exported scripts find the element by it:
// unquoted as it always was when HTML allows that, otherwise quoted with
// only what HTML needs escaped.
CString HtmlIdValue(const char* pszId)
{
    bool bPlain = true;
    for (const char* p = pszId; *p && bPlain; ++p)
        bPlain = std::strchr(" \t\r\n\f\"'=<>`&", *p) == nullptr;
    return bPlain ? CString(pszId) : "\"" + foundation::HtmlEscape(pszId) + "\"";
}

} // namespace

CString FormatHtmlDiv(int nIndent, int nLeft, int nTop, int nWidth, int nHeight, int nZIndex, const char* pszId,
                      BOOL bHidden, const char* pszStyle)
{
    CString style;
    if (pszStyle && *pszStyle)
        style = ";" + foundation::HtmlEscape(pszStyle);
    const char* visibility = bHidden == 1 ? ";visibility:hidden" : "";
    CString line;
    if (!pszId || !*pszId)
        line.Format("%s<DIV STYLE=\"position:absolute;left:%i;top:%i;width:%i;height:%i;z-index:%i%s%s\">\r\n",
                    Indent(nIndent).GetString(), nLeft, nTop, nWidth, nHeight, nZIndex, visibility,
                    style.GetString());
    else
        line.Format("%s<DIV ID=%s STYLE=\"position:absolute;left:%i;top:%i;width:%i;height:%i;z-index:%i%s%s\">\r\n",
                    Indent(nIndent).GetString(), HtmlIdValue(pszId).GetString(), nLeft, nTop, nWidth, nHeight,
                    nZIndex, visibility, style.GetString());
    return line;
}

CString FormatHtmlImage(int nIndent, const char* pszImageFile, UINT nWidth, UINT nHeight, const char* pszMapName,
                        const char* pszElementName)
{
    return ImageLine(true, nIndent, pszImageFile, nWidth, nHeight, pszMapName, pszElementName);
}

CString FormatHtmlImageNoBorder(int nIndent, const char* pszImageFile, UINT nWidth, UINT nHeight,
                                const char* pszMapName, const char* pszElementName)
{
    return ImageLine(false, nIndent, pszImageFile, nWidth, nHeight, pszMapName, pszElementName);
}

CString FormatHtmlFormButton(const char* pszCaption, UINT nWidth, UINT nHeight, const char* pszFunction)
{
    CString out("  <FORM>\r\n    <INPUT TYPE=\"BUTTON\"\r\n");
    out.AppendFormat("     VALUE = \"%s\"\r\n",
                     foundation::HtmlEscape(foundation::WithoutAcceleratorMarks(pszCaption)).GetString());
    out.AppendFormat("     WIDTH=%u HEIGHT=%u\r\n", nWidth, nHeight);
    // The button keeps the size it has in the program.
    out.AppendFormat("     style=\"width:%upx;height:%upx\"\r\n", nWidth, nHeight);
    out.AppendFormat("     onClick=\"JavaScript:%s()\"\r\n", foundation::HtmlSafeName(pszFunction).GetString());
    out += "    >\r\n  </FORM>\r\n";
    return out;
}

void WriteHtmlFormButton(const std::function<void(const char*, UINT)>& write, const char* pszCaption, UINT nWidth,
                         UINT nHeight, const char* pszFunction)
{
    if (!write)
        return;
    const CString text = FormatHtmlFormButton(pszCaption, nWidth, nHeight, pszFunction);
    write(text.GetString(), static_cast<UINT>(text.GetLength()));
}

void WriteHtmlFormButton(CFile* pFile, const char* pszCaption, UINT nWidth, UINT nHeight, const char* pszFunction)
{
    if (!pFile)
        return;
    WriteHtmlFormButton([pFile](const char* p, UINT n) { pFile->Write(p, n); }, pszCaption, nWidth, nHeight,
                        pszFunction);
}
