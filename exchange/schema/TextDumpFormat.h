// Output rules of the text interchange form that the record, page, book and
// course dumps share.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

class CVariableTable;

namespace textform {

// Header lines stand at min(indent, 49) spaces, variable lines four further,
// also at most 49.
constexpr unsigned kMaxIndent = 49;
CString HeaderIndent(unsigned nIndent);
CString VariableIndent(unsigned nIndent);

// A variable name for an id the table does not know, by stored type:
// "?INT_%i", "?PCH_%i", "?SUBCHUNK_%i", "?DOUBLE_%i".
CString TypedName(int nType, int nId);

// The name a value is written under: the table's text name for the id when
// that row reads the value back in the form it is written in (nForm, a
// TextVarType: INT, PCH, DOUBLE or BYTEARRAY), else the typed name of that
// form ("?INT_%i", "?PCH_%i", "?DOUBLE_%i", "?BYTEARRAY_%i"), which every
// level reads.
CString VariableName(const CVariableTable* pTable, int nId, int nForm);

// A stored byte string that reads back unchanged from a quoted string: a
// single terminating NUL, no other NUL, no double quote and no backslash
// before the closing quote. Other byte strings are written as byte arrays.
BOOL IsQuotableText(const BYTE* pBytes, int nLength);

// A double with six decimals ("%f") when that reads back to the same value,
// else the shortest text that does; the same in every locale.
CString DoubleText(double dValue);

// Integers not written: the page's fixed id (a page read from text gets an
// id of its own in the course it joins).
BOOL IsOmittedInteger(int nId);
// Byte strings written as file name and extension only.
BOOL IsFileNameVariable(int nId);
// Byte strings written as hexadecimal text.
BOOL IsBinaryVariable(int nId);

// The quoted hexadecimal form of a byte array: two upper-case digits per
// byte, a new quoted piece on a new line (CR LF) after every 41 bytes.
CString BytesToHexText(const BYTE* pBytes, int nLength);
// The file name and extension of a path (either separator).
CString FileNamePart(const CString& path);

} // namespace textform
