// Letters of the program's text in any script: a text's characters outside
// Windows-1252 are held as escapes (platform/core/Codepage.h), and these
// read them as the characters they stand for ("Курс", "Größe").
#pragma once

#include "platform/core/String.h"

#include <string_view>

namespace platform {

// Every character of the text is a letter; false for an empty text.
bool IsAllLetters(std::string_view text);
// The text in small letters, characters held as escapes included.
CString ToLowerLetters(std::string_view text);
// Whether the text begins with the start, letter case ignored in any script.
bool StartsWithNoCase(std::string_view text, std::string_view start);

} // namespace platform
