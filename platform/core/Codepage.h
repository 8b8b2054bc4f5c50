// Conversion between the program's Windows-1252 bytes and Unicode, used only
// where text crosses into widgets, file names and other Unicode interfaces.
//
// The one rule for names (and any text) crossing that boundary: the program
// holds Windows-1252 bytes, and a character the code page lacks is held as
// an escape, the unassigned byte 0x81 followed by four upper-case hex digits
// of its UTF-16 code unit ("Документы" -> "\x81" "0414" "\x81" "043E" ...;
// characters beyond the BMP take two escapes, a surrogate pair). Bytes of a
// system name that are not valid UTF-8 are held as "\x81" "DC80".."DCFF",
// the byte in the low eight bits. U+0081 itself is escaped only where four
// hex digits follow it. So:
//   - FromUtf8(ToUtf8(s)) == s for every program text that holds no escape,
//     which is every text of an existing course;
//   - ToUtf8(FromUtf8(n)) == n for every system name n, valid UTF-8 or not:
//     a name from the command line, a dialog, a folder listing, the
//     environment or a drop reaches the system again byte for byte;
//   - Latin names keep their plain Windows-1252 form ("Übung ä"), so they
//     compare, sort and are stored in courses exactly as before; a name that
//     needs escapes is stored in a course in the escape form, lossless.
// Hex digits of an escape are read in either case, so a name that went
// through MakeUpper or MakeLower still means the same file.
#pragma once

#include "platform/core/String.h"

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Windows-1252 byte -> Unicode code point (the five unassigned bytes map to
// the C1 control of the same value, so every byte survives a round trip).
char32_t CodePointFrom1252(unsigned char c);
// Unicode code point -> Windows-1252 byte; false when the code page has none.
bool CodePointTo1252(char32_t cp, unsigned char& out);

// Program text -> UTF-8, escapes decoded (see above).
std::string ToUtf8(std::string_view bytes1252);
// Program text as the characters a reader sees, in order: each(code point,
// first byte, byte count) for every character, an escape decoded (a pair
// of them beyond the BMP as one character) and a byte of a system name
// that was not UTF-8 as U+FFFD. For text drawn or measured character by
// character.
void ForEachCharacter(std::string_view bytes1252, const std::function<void(char32_t, size_t, size_t)>& each);
// UTF-8 -> program text; what the code page lacks becomes an escape.
CString FromUtf8(std::string_view utf8);
// UTF-8 -> Windows-1252 one byte per character, what the code page lacks
// (and bytes that are not UTF-8) as '?': for document text whose positions
// count characters (the rich-text kit's lines, metafile text), never names.
CString FromUtf8Replacing(std::string_view utf8);
// The text holds at least one escape (a character outside the code page).
bool HasEscapes(std::string_view bytes1252);
// The bytes are UTF-8 throughout (strict: no overlong forms or surrogates).
bool IsUtf8(std::string_view bytes);
// A plain-text file's bytes as program text: read as UTF-8 when they are
// valid UTF-8 (a leading byte-order mark dropped), else as Windows-1252
// bytes, kept exactly (a byte that would read as an escape is escaped).
CString FromTextFileBytes(std::string_view bytes);

} // namespace platform
