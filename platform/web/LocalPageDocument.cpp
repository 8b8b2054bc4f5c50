/*
 * Turns the raw bytes of an HTML file into a UTF-8 document with a content security policy ahead
 * of the page's own markup. The encoding is settled first, from a byte-order mark, then a
 * declaration in the first 1024 bytes, then a test for valid UTF-8. The decoded text is then
 * scanned for its document type, and one that gives the same rendering mode is written before the
 * policy, because the page's own comes too late to count there. A notice for files that are too
 * large is built as a page and sent along the same path.
 */
#include "platform/web/LocalPageDocument.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace platform::web {

// Whatever is not listed falls back to default-src and is refused. form-action and base-uri have
// no such fallback, so they must be named. The text is placed inside a double-quoted attribute by
// LocalPageDocument(), so it must not contain a double quote.
const char kLocalPagePolicy[] =
    "default-src 'none'; script-src 'none'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; media-src 'self' data: blob:; font-src 'self' data:; connect-src 'none'; "
    "worker-src 'none'; child-src 'none'; frame-src 'none'; object-src 'none'; manifest-src 'none'; "
    "form-action 'self'; base-uri 'self'";

namespace {

// The white space of HTML, whatever the locale; vertical tab is not part of it.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Changes ASCII letters only, so bytes of multi-byte characters pass through untouched.
char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string Lowered(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = Lower(c);
    return out;
}

// True when text holds word (in lower case) at at, in any case.
bool HasAt(std::string_view text, size_t at, std::string_view word)
{
    // The first test protects the unsigned subtraction in the second, which would wrap round if at
    // lay past the end.
    if (at > text.size() || text.size() - at < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (Lower(text[at + i]) != word[i])
            return false;
    return true;
}

// The web's encodings by their labels (the labels a page may declare). A
// label not here names no encoding a browser knows (UTF-7 among them), and
// the declaration is passed over.
struct Encoding {
    // Other functions compare against these exact spellings, such as "utf-16le" and "replacement",
    // so renaming one means changing those tests too.
    const char* name;
    // Must be in lower case, since only the label being looked up is lowered.
    std::initializer_list<const char*> labels;
};

// Several labels lead to a wider encoding than they name: "ascii" and "latin1" both give
// windows-1252.
const Encoding kEncodings[] = {
    {"utf-8", {"unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8", "x-unicode20utf8"}},
    {"ibm866", {"866", "cp866", "csibm866", "ibm866"}},
    {"iso-8859-2",
     {"csisolatin2", "iso-8859-2", "iso-ir-101", "iso8859-2", "iso88592", "iso_8859-2", "iso_8859-2:1987", "l2",
      "latin2"}},
    {"iso-8859-3",
     {"csisolatin3", "iso-8859-3", "iso-ir-109", "iso8859-3", "iso88593", "iso_8859-3", "iso_8859-3:1988", "l3",
      "latin3"}},
    {"iso-8859-4",
     {"csisolatin4", "iso-8859-4", "iso-ir-110", "iso8859-4", "iso88594", "iso_8859-4", "iso_8859-4:1988", "l4",
      "latin4"}},
    {"iso-8859-5",
     {"csisolatincyrillic", "cyrillic", "iso-8859-5", "iso-ir-144", "iso8859-5", "iso88595", "iso_8859-5",
      "iso_8859-5:1988"}},
    {"iso-8859-6",
     {"arabic", "asmo-708", "csiso88596e", "csiso88596i", "csisolatinarabic", "ecma-114", "iso-8859-6",
      "iso-8859-6-e", "iso-8859-6-i", "iso-ir-127", "iso8859-6", "iso88596", "iso_8859-6", "iso_8859-6:1987"}},
    {"iso-8859-7",
     {"csisolatingreek", "ecma-118", "elot_928", "greek", "greek8", "iso-8859-7", "iso-ir-126", "iso8859-7",
      "iso88597", "iso_8859-7", "iso_8859-7:1987", "sun_eu_greek"}},
    {"iso-8859-8",
     {"csiso88598e", "csisolatinhebrew", "hebrew", "iso-8859-8", "iso-8859-8-e", "iso-ir-138", "iso8859-8",
      "iso88598", "iso_8859-8", "iso_8859-8:1988", "visual", "csiso88598i", "iso-8859-8-i", "logical"}},
    {"iso-8859-10",
     {"csisolatin6", "iso-8859-10", "iso-ir-157", "iso8859-10", "iso885910", "l6", "latin6"}},
    {"iso-8859-13", {"iso-8859-13", "iso8859-13", "iso885913"}},
    {"iso-8859-14", {"iso-8859-14", "iso8859-14", "iso885914"}},
    {"iso-8859-15", {"csisolatin9", "iso-8859-15", "iso8859-15", "iso885915", "iso_8859-15", "l9"}},
    {"koi8-r", {"cskoi8r", "koi", "koi8", "koi8-r", "koi8_r"}},
    {"koi8-u", {"koi8-ru", "koi8-u"}},
    {"macintosh", {"csmacintosh", "mac", "macintosh", "x-mac-roman"}},
    {"windows-874", {"dos-874", "iso-8859-11", "iso8859-11", "iso885911", "tis-620", "windows-874"}},
    {"windows-1250", {"cp1250", "windows-1250", "x-cp1250"}},
    {"windows-1251", {"cp1251", "windows-1251", "x-cp1251"}},
    {"windows-1252",
     {"ansi_x3.4-1968", "ascii", "cp1252", "cp819", "csisolatin1", "ibm819", "iso-8859-1", "iso-ir-100", "iso8859-1",
      "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1", "latin1", "us-ascii", "windows-1252", "x-cp1252"}},
    {"windows-1253", {"cp1253", "windows-1253", "x-cp1253"}},
    {"windows-1254",
     {"cp1254", "csisolatin5", "iso-8859-9", "iso-ir-148", "iso8859-9", "iso88599", "iso_8859-9", "iso_8859-9:1989",
      "l5", "latin5", "windows-1254", "x-cp1254"}},
    {"windows-1255", {"cp1255", "windows-1255", "x-cp1255"}},
    {"windows-1256", {"cp1256", "windows-1256", "x-cp1256"}},
    {"windows-1257", {"cp1257", "windows-1257", "x-cp1257"}},
    {"windows-1258", {"cp1258", "windows-1258", "x-cp1258"}},
    {"x-mac-cyrillic", {"x-mac-cyrillic", "x-mac-ukrainian"}},
    {"gbk",
     {"chinese", "csgb2312", "csiso58gb231280", "gb2312", "gb_2312", "gb_2312-80", "gbk", "iso-ir-58", "x-gbk"}},
    {"gb18030", {"gb18030"}},
    {"big5", {"big5", "big5-hkscs", "cn-big5", "csbig5", "x-x-big5"}},
    {"euc-jp", {"cseucpkdfmtjapanese", "euc-jp", "x-euc-jp"}},
    {"iso-2022-jp", {"csiso2022jp", "iso-2022-jp"}},
    {"shift_jis", {"csshiftjis", "ms932", "ms_kanji", "shift-jis", "shift_jis", "sjis", "windows-31j", "x-sjis"}},
    {"euc-kr",
     {"cseuckr", "csksc56011987", "euc-kr", "iso-ir-149", "korean", "ks_c_5601-1987", "ks_c_5601-1989", "ksc5601",
      "ksc_5601", "windows-949"}},
    {"replacement", {"csiso2022kr", "hz-gb-2312", "iso-2022-cn", "iso-2022-cn-ext", "iso-2022-kr", "replacement"}},
    {"utf-16be", {"unicodefffe", "utf-16be"}},
    {"utf-16le", {"csunicode", "iso-10646-ucs-2", "ucs-2", "unicode", "unicodefeff", "utf-16", "utf-16le"}},
    {"x-user-defined", {"x-user-defined"}},
};

// The encoding a label names; empty when it names none.
std::string EncodingOfLabel(std::string_view label)
{
    // Space around a label does not count: " Latin1 " is looked up as "latin1". A label left empty
    // matches no entry.
    while (!label.empty() && IsSpace(label.front()))
        label.remove_prefix(1);
    while (!label.empty() && IsSpace(label.back()))
        label.remove_suffix(1);
    const std::string lower = Lowered(label);
    for (const Encoding& encoding : kEncodings)
        for (const char* name : encoding.labels)
            if (lower == name)
                return encoding.name;
    return std::string();
}

// The encoding named in the content of a meta element
// ("text/html; charset=..."); empty when none.
std::string EncodingOfMetaContent(std::string_view content)
{
    size_t at = 0;
    for (;;) {
        size_t found = std::string::npos;
        for (size_t i = at; i + 7 <= content.size(); ++i)
            if (HasAt(content, i, "charset")) {
                found = i;
                break;
            }
        if (found == std::string::npos)
            return std::string();
        at = found + 7;
        while (at < content.size() && IsSpace(content[at]))
            ++at;
        // The word without an equals sign is not a declaration, so the search resumes behind it.
        // Each round moves at forward by at least seven, so the loop ends.
        if (at >= content.size() || content[at] != '=')
            continue;
        ++at;
        while (at < content.size() && IsSpace(content[at]))
            ++at;
        if (at >= content.size())
            return std::string();
        if (content[at] == '"' || content[at] == '\'') {
            // The value must close with the quote that opened it; an open one declares nothing.
            const size_t end = content.find(content[at], at + 1);
            return end == std::string::npos ? std::string() : EncodingOfLabel(content.substr(at + 1, end - at - 1));
        }
        // Without quotes the label runs to a space or semicolon, so "charset=koi8-r; x" yields
        // "koi8-r".
        size_t end = at;
        while (end < content.size() && !IsSpace(content[end]) && content[end] != ';')
            ++end;
        return EncodingOfLabel(content.substr(at, end - at));
    }
}

// Reads one attribute of a tag in the bytes at at; false when the tag ends
// (or the bytes do) first.
bool NextAttribute(std::string_view bytes, size_t& at, std::string& name, std::string& value)
{
    // Cleared on each call, so the caller can reuse the same strings. at is the only state carried
    // from one attribute to the next.
    name.clear();
    value.clear();
    while (at < bytes.size() && (IsSpace(bytes[at]) || bytes[at] == '/'))
        ++at;
    if (at >= bytes.size() || bytes[at] == '>')
        return false;
    for (;; ++at) {
        if (at >= bytes.size())
            return false;
        const char c = bytes[at];
        // An equals sign in first place is taken as part of the name, so a name is never empty
        // when the value starts.
        if (c == '=' && !name.empty()) {
            ++at;
            break;
        }
        // Space may stand on either side of the equals sign. If none follows, the attribute has an
        // empty value and at already rests on the next name.
        if (IsSpace(c)) {
            while (at < bytes.size() && IsSpace(bytes[at]))
                ++at;
            if (at >= bytes.size() || bytes[at] != '=')
                return true;
            ++at;
            break;
        }
        // at stays on this character: the next call skips a slash, or sees the closing bracket and
        // reports the end of the tag.
        if (c == '/' || c == '>')
            return true;
        name += Lower(c);
    }
    while (at < bytes.size() && IsSpace(bytes[at]))
        ++at;
    if (at >= bytes.size())
        return false;
    if (bytes[at] == '"' || bytes[at] == '\'') {
        const char quote = bytes[at++];
        for (; at < bytes.size(); ++at) {
            if (bytes[at] == quote) {
                ++at;
                return true;
            }
            // Values are lowered as well, which lets EncodingOfMeta() compare with "content-type"
            // directly.
            value += Lower(bytes[at]);
        }
        return false;
    }
    if (bytes[at] == '>')
        return true;
    for (; at < bytes.size(); ++at) {
        if (IsSpace(bytes[at]) || bytes[at] == '>')
            return true;
        value += Lower(bytes[at]);
    }
    // The bytes ran out inside the value, so this attribute is not reported, and a label cut short
    // is not mistaken for a whole one.
    return false;
}

// The encoding a meta element at at declares (at is past "<meta"); empty
// when it declares none.
std::string EncodingOfMeta(std::string_view bytes, size_t& at)
{
    std::string name, value;
    std::string charset;
    // The first use of an attribute counts; std::exchange marks it as seen and tells whether it
    // was seen before.
    bool seen[3] = {false, false, false}; // http-equiv, content, charset
    bool gotPragma = false;
    // Becomes 1 when the encoding came from content, which counts only beside
    // http-equiv="content-type", and 0 when it came from charset, which stands alone. Attributes
    // may come in any order, so this is judged after the loop.
    int needPragma = -1; // -1: not known
    while (NextAttribute(bytes, at, name, value)) {
        if (name == "http-equiv") {
            if (std::exchange(seen[0], true))
                continue;
            gotPragma = value == "content-type";
        } else if (name == "content") {
            if (std::exchange(seen[1], true))
                continue;
            const std::string found = EncodingOfMetaContent(value);
            // An encoding already taken from charset is kept.
            if (!found.empty() && charset.empty()) {
                charset = found;
                needPragma = 1;
            }
        } else if (name == "charset") {
            if (std::exchange(seen[2], true))
                continue;
            // Replaces one found in content, even when the label is unknown; the element then
            // declares nothing.
            charset = EncodingOfLabel(value);
            needPragma = 0;
        }
    }
    if (needPragma < 0 || (needPragma == 1 && !gotPragma) || charset.empty())
        return std::string();
    // The declaration was just read as single bytes, which could not have worked in a UTF-16 file,
    // so the label cannot be right and UTF-8 is used.
    if (charset == "utf-16be" || charset == "utf-16le")
        return "utf-8";
    if (charset == "x-user-defined")
        return "windows-1252";
    return charset;
}

// The encoding the first 1024 bytes declare, read as a browser reads them
// before it knows their encoding; empty when they declare none.
std::string DeclaredEncoding(std::string_view file)
{
    const std::string_view bytes = file.substr(0, 1024);
    auto skipTo = [&](size_t& at, char c) {
        const size_t end = bytes.find(c, at);
        at = end == std::string::npos ? bytes.size() : end;
    };
    for (size_t at = 0; at < bytes.size(); ++at) {
        if (bytes.substr(at, 4) == "<!--") {
            // Searching from the third character lets the opening dashes also close the comment.
            // In "<!-->" the end is found at offset 2, at becomes 4, and the loop steps past the
            // bracket.
            const size_t end = bytes.find("-->", at + 2);
            at = end == std::string::npos ? bytes.size() : end + 2;
        } else if (HasAt(bytes, at, "<meta") && at + 5 < bytes.size()
                   && (IsSpace(bytes[at + 5]) || bytes[at + 5] == '/')) {
            // Leaves at on the space or slash behind the name. That character is required, so a
            // longer name such as "metadata" is handled as an ordinary tag.
            at += 5;
            const std::string found = EncodingOfMeta(bytes, at);
            if (!found.empty())
                return found;
        } else if (bytes[at] == '<' && at + 1 < bytes.size()
                   && (IsLetter(bytes[at + 1]) || (bytes[at + 1] == '/' && at + 2 < bytes.size()
                                                   && IsLetter(bytes[at + 2])))) {
            // Attributes of other tags are read and dropped, so that a bracket or the text of a
            // meta element inside a quoted value is not taken for markup.
            while (at < bytes.size() && !IsSpace(bytes[at]) && bytes[at] != '>')
                ++at;
            std::string name, value;
            while (NextAttribute(bytes, at, name, value)) {
            }
        } else if (bytes.substr(at, 2) == "<!" || bytes.substr(at, 2) == "</" || bytes.substr(at, 2) == "<?") {
            // Stops on the bracket itself; the loop's own step moves past it.
            skipTo(at, '>');
        }
    }
    return std::string();
}

bool IsValidUtf8(std::string_view file)
{
    // Stateless makes a sequence cut off at the end of the file an error, instead of being held
    // back for more input.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a proxy, and the conversion to QString is what runs the decoder. Without
    // this variable hasError() would have nothing to report.
    const QString text = decode.decode(QByteArrayView(file.data(), static_cast<qsizetype>(file.size())));
    (void)text;
    return !decode.hasError();
}

// The name the text converters know an encoding of the web by (where the
// web's encoding is a superset of the one its label first named).
const char* ConverterName(const std::string& encoding)
{
    static const std::pair<const char*, const char*> names[] = {
        {"gbk", "gb18030"}, {"big5", "Big5-HKSCS"}, {"shift_jis", "windows-31j"}, {"euc-kr", "windows-949"},
    };
    for (const auto& [web, converter] : names)
        if (encoding == web)
            return converter;
    // This pointer belongs to the argument, so it must be used while that string lives.
    return encoding.c_str();
}

QString Decoded(std::string_view bytes, const std::string& encoding)
{
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // The content is not decoded at all: a file of any length but zero becomes one replacement
    // character.
    if (encoding == "replacement")
        return bytes.empty() ? QString() : QString(QChar::ReplacementCharacter);
    if (encoding == "utf-8")
        return QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless).decode(view);
    if (encoding == "utf-16le")
        return QStringDecoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless).decode(view);
    if (encoding == "utf-16be")
        return QStringDecoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless).decode(view);
    QStringDecoder decode(ConverterName(encoding), QStringDecoder::Flag::Stateless);
    // Which named converters exist depends on how Qt was built. An unknown one falls back to
    // windows-1252 and then to Latin-1, which is built in, so some text comes out in every case.
    if (!decode.isValid())
        decode = QStringDecoder("windows-1252", QStringDecoder::Flag::Stateless);
    if (!decode.isValid())
        return QStringDecoder(QStringDecoder::Latin1).decode(view);
    return decode.decode(view);
}

// The rendering mode a document type gives a page.
enum class Mode { Quirks, LimitedQuirks, NoQuirks };

bool StartsWithNoCase(const QString& s, const char* prefix)
{
    return s.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// A null pointer means the identifier is absent, which is not the same as present but empty. The
// name and system identifier are judged first, since either can force quirks mode whatever the
// public one says.
Mode ModeOfDocumentType(const QString& name, const QString* publicId, const QString* systemId)
{
    if (name != QLatin1String("html"))
        return Mode::Quirks;
    if (systemId != nullptr
        && systemId->compare(QLatin1String("http://www.ibm.com/data/dtd/v11/ibmxhtml1-transitional.dtd"),
                             Qt::CaseInsensitive)
               == 0)
        return Mode::Quirks;
    if (publicId == nullptr)
        return Mode::NoQuirks;
    // Compared whole, because "HTML" as a prefix would also catch longer identifiers.
    for (const char* whole : {"-//W3O//DTD W3 HTML Strict 3.0//EN//", "-/W3C/DTD HTML 4.0 Transitional/EN", "HTML"})
        if (publicId->compare(QLatin1String(whole), Qt::CaseInsensitive) == 0)
            return Mode::Quirks;
    static const char* const quirky[] = {
        "+//Silmaril//dtd html Pro v0r11 19970101//",
        "-//AS//DTD HTML 3.0 asWedit + extensions//",
        "-//AdvaSoft Ltd//DTD HTML 3.0 asWedit + extensions//",
        "-//IETF//DTD HTML",
        "-//Metrius//DTD Metrius Presentational//",
        "-//Microsoft//DTD Internet Explorer ",
        "-//Netscape Comm. Corp.//DTD ",
        "-//O'Reilly and Associates//DTD HTML ",
        "-//SQ//DTD HTML 2.0 HoTMetaL + extensions//",
        "-//SoftQuad Software//DTD HoTMetaL PRO 6.0::19990601::extensions to HTML 4.0//",
        "-//SoftQuad//DTD HoTMetaL PRO 4.0::19971010::extensions to HTML 4.0//",
        "-//Spyglass//DTD HTML 2.0 Extended//",
        "-//Sun Microsystems Corp.//DTD HotJava ",
        "-//W3C//DTD HTML 3",
        "-//W3C//DTD HTML 4.0 Frameset//",
        "-//W3C//DTD HTML 4.0 Transitional//",
        "-//W3C//DTD HTML Experimental ",
        "-//W3C//DTD W3 HTML//",
        "-//W3O//DTD W3 HTML 3.0//",
        "-//WebTechs//DTD Mozilla HTML",
    };
    // A prefix covers a whole family: "-//W3C//DTD HTML 3" also takes in "-//W3C//DTD HTML 3.2
    // Final//EN". The 4.0 entries do not reach 4.01, which is handled next.
    for (const char* prefix : quirky)
        if (StartsWithNoCase(*publicId, prefix))
            return Mode::Quirks;
    const bool html401Loose = StartsWithNoCase(*publicId, "-//W3C//DTD HTML 4.01 Frameset//")
                              || StartsWithNoCase(*publicId, "-//W3C//DTD HTML 4.01 Transitional//");
    // The same public identifier gives either mode; the presence of a system identifier decides,
    // not its content.
    if (html401Loose)
        return systemId == nullptr ? Mode::Quirks : Mode::LimitedQuirks;
    if (StartsWithNoCase(*publicId, "-//W3C//DTD XHTML 1.0 Frameset//")
        || StartsWithNoCase(*publicId, "-//W3C//DTD XHTML 1.0 Transitional//"))
        return Mode::LimitedQuirks;
    return Mode::NoQuirks;
}

bool IsSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\f')
           || c == QLatin1Char('\r');
}

// The mode of the document type at at (past "<!DOCTYPE").
Mode ModeOfDocumentTypeAt(const QString& text, qsizetype at)
{
    const qsizetype n = text.size();
    auto skipSpace = [&] {
        while (at < n && IsSpace(text[at]))
            ++at;
    };
    skipSpace();
    QString name;
    while (at < n && !IsSpace(text[at]) && text[at] != QLatin1Char('>'))
        name += text[at++].toLower();
    // Reaching the end of the text here means the document type was never closed.
    if (name.isEmpty() || at >= n)
        return Mode::Quirks;
    // A quoted identifier after its keyword; false when it is missing or
    // left open (the engine then renders in quirks mode).
    auto identifier = [&](QString& id) {
        skipSpace();
        if (at >= n || (text[at] != QLatin1Char('"') && text[at] != QLatin1Char('\'')))
            return false;
        const QChar quote = text[at++];
        while (at < n && text[at] != quote) {
            // A closing bracket ends the document type even inside quotes, leaving the identifier
            // incomplete.
            if (text[at] == QLatin1Char('>'))
                return false;
            id += text[at++];
        }
        if (at >= n)
            return false;
        ++at;
        return true;
    };
    QString publicId, systemId;
    bool hasPublic = false, hasSystem = false;
    skipSpace();
    if (at < n && text[at] != QLatin1Char('>')) {
        // Both keywords have six letters. Near the end mid() returns less, which matches neither
        // and leads to quirks mode before at is used again.
        const QString keyword = text.mid(at, 6).toLower();
        at += 6;
        if (keyword == QLatin1String("public")) {
            if (!identifier(publicId))
                return Mode::Quirks;
            hasPublic = true;
            skipSpace();
            // The system identifier is optional after a public one, but once something follows it
            // must be well formed.
            if (at < n && text[at] != QLatin1Char('>')) {
                if (!identifier(systemId))
                    return Mode::Quirks;
                hasSystem = true;
            }
        } else if (keyword == QLatin1String("system")) {
            if (!identifier(systemId))
                return Mode::Quirks;
            hasSystem = true;
        } else {
            return Mode::Quirks;
        }
        skipSpace();
        // Anything else before its end is passed over, the mode kept.
        while (at < n && text[at] != QLatin1Char('>'))
            ++at;
        if (at >= n)
            return Mode::Quirks;
    }
    // With only SYSTEM "about:legacy-compat" the public identifier is passed as null, and the name
    // html gives no-quirks mode.
    return ModeOfDocumentType(name, hasPublic ? &publicId : nullptr, hasSystem ? &systemId : nullptr);
}

// The rendering mode the page's own text asks for: a document type that
// comes before anything but white space and comments.
Mode ModeOfPage(const QString& text)
{
    const qsizetype n = text.size();
    auto at = [&](qsizetype i, const char* word) {
        // mid() returns fewer characters near the end, so a word that does not fit simply fails to
        // match.
        return text.mid(i, static_cast<qsizetype>(std::strlen(word))).compare(QLatin1String(word), Qt::CaseInsensitive)
               == 0;
    };
    auto past = [&](qsizetype from, const char* end) {
        const qsizetype found = text.indexOf(QLatin1String(end), from);
        // A missing end consumes the rest of the text, after which the scan finishes in quirks
        // mode.
        return found < 0 ? n : found + static_cast<qsizetype>(std::strlen(end));
    };
    // Past the first "-->" or "--!>" from from, in one pass: looking for
    // each on its own would read to the end of the page for every comment
    // where the other is missing.
    auto pastComment = [&](qsizetype from) {
        // Steps by one so that overlapping dashes are tried. In "--->" the first pair is followed
        // by a dash, the second by the bracket.
        for (qsizetype k = text.indexOf(QLatin1String("--"), from); k >= 0;
             k = text.indexOf(QLatin1String("--"), k + 1)) {
            if (at(k + 2, ">"))
                return k + 3;
            if (at(k + 2, "!>"))
                return k + 4;
        }
        return n;
    };
    qsizetype i = 0;
    // The order of the tests matters: comments and the document type both begin with "<!" and must
    // be recognised before the general case, which would skip them to the next bracket.
    while (i < n) {
        if (IsSpace(text[i])) {
            ++i;
        } else if (at(i, "<!--")) {
            // "<!-->" and "<!--->" are whole comments; others end at "-->"
            // or "--!>".
            const qsizetype body = i + 4;
            if (at(body, ">"))
                i = body + 1;
            else if (at(body, "->"))
                i = body + 2;
            else
                i = pastComment(body);
        } else if (at(i, "<!doctype")) {
            // The first document type settles the mode; 9 is the length of "<!doctype".
            return ModeOfDocumentTypeAt(text, i + 9);
        } else if (at(i, "</>")) {
            i += 3;
        } else if (at(i, "<?") || at(i, "<!") || (at(i, "</") && i + 2 < n && !IsLetter(text[i + 2].toLatin1()))) {
            // Browsers treat these forms as comments, so an XML declaration ahead of the document
            // type does not cost the page its mode. An end tag with a letter, such as "</p>", goes
            // to the branch below.
            i = past(i + 2, ">");
        } else {
            // Text or a tag came first, so a later document type no longer counts.
            return Mode::Quirks;
        }
    }
    return Mode::Quirks;
}

const char* DocumentTypeFor(Mode mode)
{
    // Each text must lead back to its own mode in ModeOfDocumentType(): XHTML 1.0 Transitional
    // gives limited quirks, and no document type at all gives quirks.
    switch (mode) {
    case Mode::NoQuirks:
        return "<!DOCTYPE html>";
    case Mode::LimitedQuirks:
        return "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
               "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">";
    case Mode::Quirks:
        break;
    }
    return "";
}

// A byte-order mark at the start of the file: its encoding and length.
std::pair<std::string, size_t> ByteOrderMark(std::string_view file)
{
    // A file shorter than a mark yields a shorter substr() and does not match. Without a mark the
    // length is 0, so the caller can cut it off unconditionally.
    if (file.substr(0, 3) == "\xEF\xBB\xBF")
        return {"utf-8", 3};
    if (file.substr(0, 2) == "\xFE\xFF")
        return {"utf-16be", 2};
    if (file.substr(0, 2) == "\xFF\xFE")
        return {"utf-16le", 2};
    return {std::string(), 0};
}

} // namespace

std::string LocalPageEncoding(std::string_view file)
{
    std::string encoding = ByteOrderMark(file).first;
    if (encoding.empty())
        encoding = DeclaredEncoding(file);
    // Plain ASCII and an empty file both pass as UTF-8. A lone byte E9 does not, and is read as
    // windows-1252, where it is an accented e.
    if (encoding.empty())
        encoding = IsValidUtf8(file) ? "utf-8" : "windows-1252";
    return encoding;
}

std::string LocalPageDocument(std::string_view file)
{
    const std::string encoding = LocalPageEncoding(file);
    // The mark is cut off so that the scan in ModeOfPage() begins with the page's first real
    // character; IsSpace() does not count a mark as white space.
    const QString text = Decoded(file.substr(ByteOrderMark(file).second), encoding);
    const QByteArray utf8 = text.toUtf8();
    // The page's own charset declaration is still in the text and may name the former encoding. A
    // byte-order mark outranks it, so the browser reads the new bytes as UTF-8.
    std::string document = "\xEF\xBB\xBF";
    document += DocumentTypeFor(ModeOfPage(text));
    // A policy in a meta element governs only what is parsed after it, so it has to stand before
    // the first byte of the page.
    document += "<meta http-equiv=\"Content-Security-Policy\" content=\"";
    document += kLocalPagePolicy;
    document += "\">";
    document.append(utf8.constData(), static_cast<size_t>(utf8.size()));
    return document;
}

namespace {

// Text for an HTML document: its markup characters written as references.
std::string EscapedForHtml(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Each input character is translated once, so the ampersand of a reference already written is
    // not escaped again.
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// "52,428,800"
std::string WithThousands(unsigned long long n)
{
    std::string digits = std::to_string(n);
    // Works from the right, so an insertion does not shift the places still to come: "52428800"
    // becomes "52428,800", then "52,428,800". The test against zero prevents a leading comma in a
    // number like 428800.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<size_t>(at), ",");
    return digits;
}

// "50.0 MB"
// A size in megabytes, or in kilobytes below one megabyte.
std::string Megabytes(unsigned long long n)
{
    char text[64];
    // Both forms are rounded: 52428800 gives "50.0 MB", and 1048575, one byte below the switch,
    // gives "1024 KB".
    if (n < 1024ull * 1024)
        std::snprintf(text, sizeof text, "%.0f KB", static_cast<double>(n) / 1024.0);
    else
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(n) / (1024.0 * 1024.0));
    return text;
}

} // namespace

std::string LocalPageTooLargeMessage(std::string_view fileName, unsigned long long size)
{
    // The exact count is given too, because a size just over the limit may round to the same
    // megabytes as the limit. The file name goes in unescaped, so the result is plain text, not
    // markup.
    return "The page \"" + std::string(fileName) + "\" is too large to be shown: it is " + Megabytes(size) + " (" +
           WithThousands(size) + " bytes), and pages of this computer are shown up to " +
           Megabytes(kLargestLocalPage) + ".";
}

std::string LocalPageTooLargeDocument(std::string_view fileName, unsigned long long size)
{
    // The charset stands ahead of the file name, so DeclaredEncoding() meets it within its 1024
    // bytes however long the name is. The message is escaped here as a whole, which covers the
    // name inside it.
    const std::string page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" +
                             EscapedForHtml(fileName) + "</title></head>"
                             "<body style=\"margin: 20px; font: 16px sans-serif; color: #000; background: #fff\">"
                             "<p id=\"refused\">" + EscapedForHtml(LocalPageTooLargeMessage(fileName, size)) +
                             "</p></body></html>";
    // The notice thus carries the same policy as any page, and its inline style works because
    // style-src permits it.
    return LocalPageDocument(page);
}

} // namespace platform::web
