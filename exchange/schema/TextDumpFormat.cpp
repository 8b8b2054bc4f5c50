/*
 * Turns stored values into the pieces of a text dump: indents, variable names, numbers, quoted hex
 * and file names. The functions keep no state between calls, so their order is free. VariableName
 * searches the table through FindById and falls back to a generated "?" name, while the predicates
 * sort ids and byte strings by how they are to be written.
 */
#include "exchange/schema/TextDumpFormat.h"

#include "exchange/schema/VariableTable.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace textform {

CString HeaderIndent(unsigned nIndent)
{
    unsigned n = nIndent < kMaxIndent ? nIndent : kMaxIndent;
    return CString(' ', static_cast<int>(n));
}

CString VariableIndent(unsigned nIndent)
{
    // Clamping before the addition keeps a huge unsigned indent from wrapping round to a small
    // one; clamping again cuts 47 + 4 = 51 back to 49.
    unsigned n = nIndent < kMaxIndent ? nIndent : kMaxIndent;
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

CString VariableName(const CVariableTable* pTable, int nId, int nForm)
{
    const VariableDescriptor* pRow = pTable ? pTable->FindById(nId) : nullptr;
    if (pRow) {
        // A boolean is written as an integer, so a TVT_BOOL row matches TVT_INT; a row of another
        // form falls through to the typed name.
        int nRowForm = pRow->type == TVT_BOOL ? TVT_INT : pRow->type;
        if (nRowForm == nForm)
            return CString(pRow->textName);
    }
    CString name;
    switch (nForm) {
    case TVT_INT:
        name.Format("?INT_%i", nId);
        break;
    case TVT_PCH:
        name.Format("?PCH_%i", nId);
        break;
    case TVT_DOUBLE:
        name.Format("?DOUBLE_%i", nId);
        break;
    default:
        name.Format("?BYTEARRAY_%i", nId);
        break;
    }
    return name;
}

BOOL IsQuotableText(const BYTE* pBytes, int nLength)
{
    if (!pBytes || nLength < 1 || pBytes[nLength - 1] != 0)
        return FALSE;
    // The NUL search leaves out the terminator, so "A\0" passes and "A\0B\0" fails.
    if (std::memchr(pBytes, 0, static_cast<size_t>(nLength - 1)) || std::memchr(pBytes, '"', static_cast<size_t>(nLength)))
        return FALSE;
    return !(nLength >= 2 && pBytes[nLength - 2] == '\\');
}

CString DoubleText(double dValue)
{
    char buffer[400];
    auto fixed = std::to_chars(buffer, buffer + sizeof(buffer) - 1, dValue, std::chars_format::fixed, 6);
    if (fixed.ec == std::errc()) {
        double dBack = 0;
        auto back = std::from_chars(buffer, fixed.ptr, dBack);
        // 0.1 gives "0.100000" and passes; 1e-7 gives "0.000000" and falls to the shortest form.
        // The sign is compared separately because 0.0 == -0.0.
        bool bSame = back.ec == std::errc() && (dBack == dValue || (std::isnan(dBack) && std::isnan(dValue))) &&
                     std::signbit(dBack) == std::signbit(dValue);
        if (bSame) {
            *fixed.ptr = 0;
            return CString(buffer);
        }
    }
    auto shortest = std::to_chars(buffer, buffer + sizeof(buffer) - 1, dValue);
    *shortest.ptr = 0;
    return CString(buffer);
}

BOOL IsOmittedInteger(int nId)
{
    return nId == 7;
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
        // Exactly 41 bytes still cause a break, so the text then ends in an empty quoted piece.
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
    // With no separator the index is -1, and Mid(0) returns the whole name.
    return path.Mid(slash + 1);
}

} // namespace textform
