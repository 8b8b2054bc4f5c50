/*
 * Converts between the program's single-byte text and Unicode. Text going out is cut into
 * characters by CharacterAt, which ToUtf8 and ForEachCharacter share, so both see the same
 * boundaries. Text coming in goes through the strict DecodeUtf8, and FromUtf8 writes whatever has
 * no byte of its own as an escape. EscapeAt and AppendEscape are the reading and writing halves of
 * that form and must change together, or names stop surviving the round trip.
 */
#include "platform/core/Codepage.h"

#include "platform/core/HexDigits.h"

namespace platform {

namespace {
// 0x80..0x9F of Windows-1252; 0 marks the bytes the code page leaves unassigned.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The range of cp picks the length: U+20AC falls in the third branch and gives E2 82 AC.
// Surrogates are not checked for here; CharacterAt joins pairs and never hands over a lone half as
// a character.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
} // namespace

char32_t CodePointFrom1252(unsigned char c)
{
    // Outside this range byte and code point are equal. Inside it 0x80 gives U+20AC, while 0x81
    // finds a 0 in the table and stays U+0081.
    if (c >= 0x80 && c <= 0x9F) {
        const char16_t u = kHigh[c - 0x80];
        return u ? u : c;
    }
    return c;
}

bool CodePointTo1252(char32_t cp, unsigned char& out)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        out = static_cast<unsigned char>(cp);
        return true;
    }
    for (int i = 0; i < 32; ++i) {
        const char16_t u = kHigh[i];
        // An unassigned slot matches only the control of its own value, so U+0081 returns to 0x81.
        // U+0080 finds no slot, because 0x80 belongs to U+20AC, and the answer is false.
        if ((u != 0 && u == cp) || (u == 0 && cp == static_cast<char32_t>(0x80 + i))) {
            out = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

namespace {

constexpr unsigned char kEscape = 0x81;


// The UTF-16 unit of the escape at bytes[i], or -1 when none starts there.
long EscapeAt(std::string_view bytes, size_t i)
{
    // An escape needs all five bytes, so a marker too close to the end is an ordinary byte.
    if (i + 5 > bytes.size() || static_cast<unsigned char>(bytes[i]) != kEscape)
        return -1;
    long unit = 0;
    for (size_t k = 1; k <= 4; ++k) {
        const int v = platform::HexDigitValue(bytes[i + k]);
        if (v < 0)
            return -1;
        unit = unit << 4 | v;
    }
    return unit;
}

// Always writes four digits, leading zeros included (0x414 becomes "0414"), because EscapeAt reads
// exactly four.
void AppendEscape(std::string& out, unsigned unit)
{
    static const char kHex[] = "0123456789ABCDEF";
    out += static_cast<char>(kEscape);
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHex[(unit >> shift) & 0xF];
}

// One code point of UTF-8 at s[i] (strict: no overlong forms, surrogates or
// values beyond U+10FFFF); its length, or 0 when the bytes are not UTF-8.
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& cp)
{
    const auto c = static_cast<unsigned char>(s[i]);
    size_t extra;
    char32_t min;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        cp = c & 0x1F;
        extra = 1;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        cp = c & 0x0F;
        extra = 2;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        cp = c & 0x07;
        extra = 3;
        min = 0x10000;
    } else {
        return 0;
    }
    // The last continuation byte must lie inside the text: a lone C3 at the end has extra 1 and is
    // refused.
    if (i + extra >= s.size())
        return 0;
    for (size_t k = 1; k <= extra; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    // min catches overlong forms: C0 80 decodes to 0, which is below 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return extra + 1;
}

bool IsHexDigitAscii(std::string_view s, size_t i)
{
    return i < s.size() && platform::HexDigitValue(s[i]) >= 0;
}

} // namespace

namespace {

// The character at bytes[i]: an escape decoded (a surrogate pair of them as
// one character), else the byte by the code page. Its length in bytes; raw
// is set (and cp is the byte) for the escape of a byte of a system name
// that was not UTF-8.
size_t CharacterAt(std::string_view bytes, size_t i, char32_t& cp, bool& raw)
{
    raw = false;
    const long unit = EscapeAt(bytes, i);
    // A high half with no low half after it falls through to the end: the marker counts as one
    // byte and its digits are then read as plain text.
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        const long low = EscapeAt(bytes, i + 5);
        if (low >= 0xDC00 && low <= 0xDFFF) {
            cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
            return 10;
        }
    } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
        cp = static_cast<char32_t>(unit & 0xFF);
        raw = true;
        return 5;
    } else if (unit >= 0 && (unit < 0xD800 || unit > 0xDFFF)) {
        cp = static_cast<char32_t>(unit);
        return 5;
    }
    cp = CodePointFrom1252(static_cast<unsigned char>(bytes[i]));
    return 1;
}

} // namespace

std::string ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        char32_t cp = 0;
        bool raw = false;
        const size_t n = CharacterAt(bytes, i, cp, raw);
        if (raw)
            out += static_cast<char>(cp); // a byte of a name that was not UTF-8
        else
            AppendUtf8(out, cp);
        i += n;
    }
    return out;
}

// Positions count program bytes, not characters: an escape "0414" followed by A calls each with
// (U+0414, 0, 5) and then (A, 5, 1).
void ForEachCharacter(std::string_view bytes, const std::function<void(char32_t, size_t, size_t)>& each)
{
    size_t i = 0;
    while (i < bytes.size()) {
        char32_t cp = 0;
        bool raw = false;
        const size_t n = CharacterAt(bytes, i, cp, raw);
        each(raw ? char32_t(0xFFFD) : cp, i, n);
        i += n;
    }
}

CString FromUtf8(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        char32_t cp = 0;
        const size_t n = DecodeUtf8(s, i, cp);
        if (n == 0) {
            // The byte is at least 0x80, since DecodeUtf8 accepts everything lower, so the unit
            // lands in DC80..DCFF: E9 becomes DCE9. Only this one byte is skipped, and decoding
            // starts afresh at the next.
            AppendEscape(out, 0xDC00 | static_cast<unsigned char>(s[i]));
            ++i;
            continue;
        }
        i += n;
        unsigned char b = 0;
        if (cp == kEscape) {
            // Plain unless it would read as an escape.
            bool hexFollows = true;
            // i already stands behind the character, so these are the four bytes that follow it;
            // the end of the text counts as no digit.
            for (size_t k = 0; k < 4; ++k)
                hexFollows = hexFollows && IsHexDigitAscii(s, i + k);
            if (hexFollows)
                AppendEscape(out, kEscape);
            else
                out += static_cast<char>(kEscape);
        } else if (CodePointTo1252(cp, b)) {
            out += static_cast<char>(b);
        } else if (cp < 0x10000) {
            AppendEscape(out, static_cast<unsigned>(cp));
        } else {
            // Splits the 20 remaining bits into two halves: U+1F600 leaves 0xF600, written as D83D
            // and DE00. The high half must come first, as CharacterAt expects.
            const char32_t v = cp - 0x10000;
            AppendEscape(out, 0xD800 + static_cast<unsigned>(v >> 10));
            AppendEscape(out, 0xDC00 + static_cast<unsigned>(v & 0x3FF));
        }
    }
    return CString(std::move(out));
}

// Empty text counts as UTF-8.
bool IsUtf8(std::string_view s)
{
    for (size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        const size_t n = DecodeUtf8(s, i, cp);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

CString FromTextFileBytes(std::string_view bytes)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF" && IsUtf8(bytes.substr(3)))
        return FromUtf8(bytes.substr(3));
    if (IsUtf8(bytes))
        return FromUtf8(bytes);
    // Going through UTF-8 lets FromUtf8 do the escaping: a file byte 0x81 before "0414" would
    // otherwise be read as one Cyrillic letter.
    std::string utf8;
    utf8.reserve(bytes.size() * 2);
    for (char c : bytes)
        AppendUtf8(utf8, CodePointFrom1252(static_cast<unsigned char>(c)));
    return FromUtf8(utf8);
}

CString FromUtf8Replacing(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        char32_t cp = 0;
        const size_t n = DecodeUtf8(s, i, cp);
        unsigned char b = 0;
        // n is tested first because a failed decode can leave a partial value in cp. Each
        // undecodable byte gives its own question mark.
        out += n != 0 && CodePointTo1252(cp, b) ? static_cast<char>(b) : '?';
        i += n != 0 ? n : 1;
    }
    return CString(std::move(out));
}

// Asks EscapeAt alone, so escaped raw bytes and single surrogate halves count too.
bool HasEscapes(std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size(); ++i)
        if (EscapeAt(bytes, i) >= 0)
            return true;
    return false;
}

} // namespace platform
