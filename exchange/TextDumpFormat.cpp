/*
 * Makes the small pieces of text that dumps are put together from, and holds the id tests that
 * pick how a value is written. The functions work from their arguments and fixed constants alone,
 * so they can be called in any order.
 */
#include "exchange/TextDumpFormat.h"

namespace textform {

CString HeaderIndent(unsigned nIndent)
{
    unsigned n = nIndent < kMaxIndent ? nIndent : kMaxIndent;
    return CString(' ', static_cast<int>(n));
}

CString VariableIndent(unsigned nIndent)
{
    unsigned n = nIndent < kMaxIndent ? nIndent : kMaxIndent;
    // The indent is clamped before the 4 is added, so a huge unsigned value cannot wrap round; 47
    // gives 51, then 49.
    n += 4;
    if (n > kMaxIndent)
        n = kMaxIndent;
    return CString(' ', static_cast<int>(n));
}

CString TypedName(int nType, int nId)
{
    CString name;
    switch (nType) {
    case 0:
        name.Format("?INT_%i", nId);
        break;
    case 1:
        name.Format("?PCH_%i", nId);
        break;
    case 2:
        name.Format("?SUBCHUNK_%i", nId);
        break;
    default:
        name.Format("?DOUBLE_%i", nId);
        break;
    }
    return name;
}

BOOL IsOmittedInteger(int nId)
{
    return nId == 7 || nId == 13019;
}

BOOL IsFileNameVariable(int nId)
{
    return nId == 25 || nId == 26 || nId == 27;
}

BOOL IsBinaryVariable(int nId)
{
    return nId == 1401 || nId == 10100 || nId == 13016;
}

CString BytesToHexText(const BYTE* pBytes, int nLength)
{
    static const char digits[] = "0123456789ABCDEF";
    CString text("\"");
    for (int i = 0; i < nLength; ++i) {
        text += digits[pBytes[i] >> 4];
        text += digits[pBytes[i] & 0x0F];
        // An array of exactly 41 bytes therefore ends in an empty quoted piece.
        if ((i + 1) % 41 == 0)
            text += "\"\r\n\"";
    }
    text += '"';
    return text;
}

CString FileNamePart(const CString& path)
{
    int slash = path.ReverseFind('\\');
    int other = path.ReverseFind('/');
    if (other > slash)
        slash = other;
    // A drive with no folder ("C:NAME") keeps the name after the colon.
    if (slash < 0)
        slash = path.ReverseFind(':');
    // With no separator slash is -1, so the whole path is the name.
    return path.Mid(slash + 1);
}

} // namespace textform
