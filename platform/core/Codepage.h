// Conversion between the program's Windows-1252 bytes and Unicode, used only
// where text crosses into widgets, file names and other Unicode interfaces.
#pragma once

#include "platform/core/String.h"

#include <string>
#include <string_view>

namespace platform {

// Windows-1252 byte -> Unicode code point (the five unassigned bytes map to
// the C1 control of the same value, so every byte survives a round trip).
char32_t CodePointFrom1252(unsigned char c);
// Unicode code point -> Windows-1252 byte; false when the code page has none.
bool CodePointTo1252(char32_t cp, unsigned char& out);

std::string ToUtf8(std::string_view bytes1252);
// Characters the code page lacks become '?'.
CString FromUtf8(std::string_view utf8);

} // namespace platform
