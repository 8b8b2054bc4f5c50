// Output rules of the text interchange form that the record, page, book and
// course dumps share.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

namespace textform {

// Header lines stand at min(indent, 49) spaces, variable lines four further,
// also at most 49.
constexpr unsigned kMaxIndent = 49;
CString HeaderIndent(unsigned nIndent);
CString VariableIndent(unsigned nIndent);

// A variable name for an id the table does not know, by stored type:
// "?INT_%i", "?PCH_%i", "?SUBCHUNK_%i", "?DOUBLE_%i".
CString TypedName(int nType, int nId);

// Integers not written: the page's fixed id and the question edition.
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
