/*
 * Reads a resource script and turns it into the lists of dialogs, menus, strings and other
 * resources that a ResourceScript holds. Text passes through comment stripping, line-by-line
 * preprocessing and macro expansion into one token list, which a recursive-descent parser then
 * walks statement by statement. When deferDialogs is set, dialogs written as "<id> DIALOG" are put
 * aside as raw lines during preprocessing and parsed when FindDialog or AllDialogs first needs
 * them. That works only while the macro table still gives those lines their original meaning, so a
 * #define or #undef that could change it forces the kept dialogs to be read first. Errors are
 * thrown as ResourceScriptError with file and line, and for a deferred dialog they can surface as
 * late as the look-up.
 */
#include "platform/resources/ResourceScript.h"

#include "platform/resources/ResourceSymbols.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_set>

namespace platform {

namespace {

std::string Upper(std::string s)
{
    for (char& c : s)
        c = ToUpper1252(c);
    return s;
}

// The length test comes first because s.size() - n would wrap round for a string shorter than the
// suffix.
bool EndsWithNoCase(const std::string& s, const char* suffix)
{
    size_t n = std::strlen(suffix);
    return s.size() >= n && CompareNoCase1252(std::string_view(s).substr(s.size() - n), suffix) == 0;
}

// End is a sentinel: every token list that gets parsed must finish with one, since Peek and Next
// stop at the last token instead of checking for an empty rest.
enum class Tok { Ident, Number, String, Punct, End };

// The file and line are those of the place a token is used. Tokens that come out of a macro body
// carry the position of the macro's use, so errors point at the script line and not at the
// #define.
struct Token {
    Tok type = Tok::End;
    // For a number this is its spelling including suffix letters, which ParseFileOrData looks at
    // to pick the data size.
    std::string text;     // identifier, punctuation, or the string's bytes
    long long value = 0;  // numbers
    // Index into the parser's m_fileNames, not a name, to keep tokens small.
    int file = 0;
    int line = 0;
};

// Headers of the platform's own resource compiler environment: their ids
// are known to the reader (ResourceSymbols), so the files are not needed.
bool IsSystemHeader(const std::string& name)
{
    static const char* const kNames[] = {"windows.h", "winres.h", "winresrc.h", "afxres.h", "afxres.rc",
                                         "commctrl.h", "richedit.h", "dlgs.h", "winuser.h", "winver.h",
                                         "afxprint.rc", "afxolecl.rc", "afxolesv.rc", "afxdb.rc"};
    // Only the last path part is compared, so "sdk/windows.h" counts as well as "windows.h".
    // Directive asks this after the reader has failed to supply the file, so a file of the same
    // name that can be read wins over this list.
    std::string base = name;
    size_t slash = base.find_last_of("/\\");
    if (slash != std::string::npos)
        base = base.substr(slash + 1);
    for (const char* n : kNames) {
        if (CompareNoCase1252(base, n) == 0)
            return true;
    }
    return false;
}

} // namespace

// Names are stored upper-cased, so "MainMenu" and "MAINMENU" end up as the same stored name
// however the script or the caller spells them.
ResourceId::ResourceId(std::string n) : name(Upper(std::move(n))) {}

ResourceId ResourceId::FromPointer(const char* p)
{
    uintptr_t v = reinterpret_cast<uintptr_t>(p);
    // A value below 65536 is an id packed into the pointer, not an address, so this test must come
    // before p is read. Null falls here too and gives the numeric id 0.
    if ((v >> 16) == 0)
        return ResourceId(static_cast<UINT>(v));
    if (p[0] == '#') {
        // "#123" names the numeric id 123, as the platform allows.
        char* end = nullptr;
        unsigned long n = std::strtoul(p + 1, &end, 10);
        // The whole rest must be digits: "#123" gives 123, while "#12a" and a lone "#" fall
        // through and are taken as names.
        if (end && *end == 0 && end != p + 1)
            return ResourceId(static_cast<UINT>(n));
    }
    return ResourceId(std::string(p));
}

std::string ResourceId::ToString() const
{
    return IsName() ? name : std::to_string(number);
}

ResourceScriptError::ResourceScriptError(const std::string& f, int l, const std::string& message)
    : std::runtime_error(f + "(" + std::to_string(l) + "): " + message), file(f), line(l)
{
}

// ---------------------------------------------------------------------------
// Preprocessor and parser

struct ResourceMacro {
    // The body stays text and is split into tokens at each use, so names in it take the meaning
    // they have at the time of use and not at the time of the #define.
    std::string body;
    // Function-like macros are recorded so that #ifdef and defined() see them, but Expand leaves
    // their names alone.
    bool function = false;
};
using MacroTable = std::unordered_map<std::string, ResourceMacro>;

namespace {

// One line of a dialog kept unread: the text after comments, joined with
// its continuations, and where it stands.
struct KeptLine {
    int file = 0;
    // For a statement continued with backslashes, the number of its first physical line.
    int line = 0;
    std::string text;
};

// Names, looked up without making strings.
struct WordHash {
    using is_transparent = void;
    // The standard gives a string and a string_view of the same characters the same hash, so a
    // look-up by view finds stored strings.
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};
using WordSet = std::unordered_set<std::string, WordHash, std::equal_to<>>;

// One dialog put aside unparsed. A stored entry has at least its opening line, and code here
// relies on that by calling lines.front() and lines.back() without a check.
struct KeptDialog {
    ResourceId id;
    std::vector<KeptLine> lines;
    // Set once the dialog has been parsed into the script's dialogs. The entry itself stays, so
    // that the indexes held in DeferredDialogs::unread remain right.
    bool read = false;
};

} // namespace

// The dialogs of a script kept as lines, and what reading them needs.
struct DeferredDialogs {
    // Held by the const look-ups, which may parse a dialog and so change the script. Run does not
    // take it: parsing the script itself must not overlap with look-ups.
    std::mutex mutex;
    // What KeptLine::file indexes. It has to outlive the parser so that errors found at a later
    // look-up can still name the file.
    std::vector<std::string> fileNames;
    // The macro table as it stood at the end of the script. It fits the dialogs still unread
    // because any change that could matter to them made the parser read them beforehand.
    MacroTable macros;
    std::vector<KeptDialog> kept;     // in the script's order
    // An id leaves this map as soon as its dialog is read, so its size is the number of dialogs
    // still waiting.
    std::map<ResourceId, size_t> unread; // id -> index in kept
};

// One parser object does one job: Run for a whole script, ReadKept for one deferred dialog, or
// EvalSymbol for one name. The three share the lexer, the expander and the token access, and
// differ in which macro table and token list they set up first.
class ResourceScriptParser {
public:
    ResourceScriptParser(ResourceScript& out, const ResourceScript::FileReader& reader) : m_out(out), m_reader(reader) {}

    void Run(const std::string& fileName, const std::string& text)
    {
        // A copy, because a #define that disturbs block structure switches deferring off for the
        // rest of this script without altering the caller's setting.
        m_defer = m_out.deferDialogs;
        Preprocess(fileName, text, 0);
        if (!m_cond.empty())
            throw ResourceScriptError(fileName, m_cond.back().line, "#if without #endif");
        // A dialog still open at the end is read now, so that its missing
        // END is reported as it always was.
        ReadOpenAsTokens();
        // The sentinel takes the position of the last real token, so an "end of file" error names
        // the last line that held something.
        Token end;
        end.type = Tok::End;
        end.file = m_toks.empty() ? 0 : m_toks.back().file;
        end.line = m_toks.empty() ? 0 : m_toks.back().line;
        m_toks.push_back(end);
        ParseScript();
        if (DeferredDialogs* store = m_out.m_deferred.get()) {
            // Catches an id that was kept once and parsed directly another time, for instance once
            // as 100 DIALOG and once inside a form that StartsDialog does not recognise. Two
            // unread dialogs with one id are already refused in AddLine, and two parsed ones in
            // AddUnique.
            for (const KeptDialog& d : store->kept)
                if (!d.read && FindIn(m_out.dialogs, d.id))
                    Fail(d.lines.front().file, d.lines.front().line, "resource " + d.id.ToString() + " defined twice");
            store->fileNames = m_fileNames;
            // The table is moved out, so this must be the last step: nothing may be expanded by
            // this parser afterwards.
            store->macros = std::move(m_macroTable);
        }
    }

    // Reads the kept dialog at index i of store into the script.
    void ReadKept(DeferredDialogs& store, size_t i)
    {
        // Sets this fresh parser up with the names and macros of the original run. The caller must
        // hold store.mutex, because the script and the store are both changed here.
        m_fileNames = store.fileNames;
        m_macros = &store.macros;
        KeptDialog& d = store.kept[i];
        // If this throws, the two lines below are skipped, so the dialog stays unread and the next
        // look-up meets the same error again.
        ParseKept(d);
        d.read = true;
        store.unread.erase(d.id);
    }

    // Evaluates a name with the defines of an earlier read.
    bool EvalSymbol(const std::string& name, long long& value)
    {
        // The saved defines hold bodies only, so each goes in as an object-like macro.
        for (const auto& d : m_out.defines)
            (*m_macros)[d.first] = Macro{d.second, false};
        // Gives file index 0 a name, which Fail uses when it builds its message.
        m_fileNames.push_back("symbol");
        try {
            std::vector<Token> raw, expanded;
            LexLine(name, 0, 1, raw);
            std::set<std::string> busy;
            Expand(raw, expanded, busy, 0);
            Token end;
            end.type = Tok::End;
            expanded.push_back(end);
            m_toks = expanded;
            m_pos = 0;
            value = ParseExpr(0);
            // True only when the expression used up every token: a name defined as 100 + 1 gives
            // 101, while one defined as a string fails in ParseExpr and gives false. With tokens
            // left over the result is false although value has been written.
            return Peek().type == Tok::End;
        } catch (const ResourceScriptError&) {
            return false;
        }
    }

private:
    // One open #if. Active() looks at the innermost entry alone, which is enough because active
    // already takes in the state of the enclosing branches.
    struct Cond {
        bool active;    // lines of this branch are read
        bool taken;     // some branch was already true
        // Whether the text around the #if is being read. When it is not, no #elif or #else of this
        // #if may become active.
        bool parentActive;
        // The line of the #if, for the "#if without #endif" message.
        int line;
    };
    using Macro = ResourceMacro;

    ResourceScript& m_out;
    const ResourceScript::FileReader& m_reader;
    std::vector<std::string> m_fileNames;
    // The tokens being parsed. EvalCondition, StartsDialog and ParseKept swap in a short list of
    // their own and put this one back, which lets the expression and statement readers serve
    // during preprocessing too.
    std::vector<Token> m_toks;
    std::vector<Cond> m_cond;
    MacroTable m_macroTable;
    // Points at the parser's own table during Run and at the store's table in ReadKept, so all
    // look-ups must go through this pointer.
    MacroTable* m_macros = &m_macroTable;
    size_t m_pos = 0;
    // Dialogs kept as lines (see ResourceScript::deferDialogs).
    bool m_defer = false;
    // Dialogs are only looked for while this is 0, at statement level.
    int m_eagerDepth = 0; // BEGIN/END nesting of the lines read as tokens
    // Holds a value from a dialog's opening line until the line that closes its block. In between,
    // AddLine sends each line here and not to the token list.
    std::optional<KeptDialog> m_open; // the dialog whose lines are being kept
    // Block nesting inside the open dialog, counted on raw text by FollowBlock and carried from
    // line to line.
    int m_openDepth = 0;
    bool m_openBegun = false;
    // Names in kept lines and in the bodies of defines: a define of one of
    // them could change what kept lines mean.
    WordSet m_keptWords;
    // Names in define bodies. They matter because a kept line may reach a name indirectly: with
    // #define A B, changing B changes a line that only mentions A.
    WordSet m_bodyWords;

    // A file index without a name, possible before the first file is registered, is shown as "?".
    [[noreturn]] void Fail(int file, int line, const std::string& message) const
    {
        throw ResourceScriptError(file < static_cast<int>(m_fileNames.size()) ? m_fileNames[file] : "?", line, message);
    }
    [[noreturn]] void Fail(const Token& t, const std::string& message) const { Fail(t.file, t.line, message); }

    bool Active() const { return m_cond.empty() || m_cond.back().active; }

    // -- lexing ------------------------------------------------------------

    // Removes comments, keeping line breaks and string literals.
    static std::string StripComments(const std::string& in)
    {
        std::string out;
        out.reserve(in.size());
        size_t i = 0;
        const size_t n = in.size();
        while (i < n) {
            // Plain text goes over in one piece.
            size_t special = i;
            while (special < n && in[special] != '"' && in[special] != '/' && in[special] != '\r')
                ++special;
            if (special == n) {
                out.append(in, i, std::string::npos);
                break;
            }
            out.append(in, i, special - i);
            i = special;
            const char c = in[i];
            if (c == '"') {
                const size_t from = i++;
                while (i < n && in[i] != '\n') {
                    if (in[i] == '\\' && i + 1 < n && in[i + 1] != '\n') {
                        i += 2;
                        continue;
                    }
                    if (in[i] == '"') {
                        if (i + 1 < n && in[i + 1] == '"') {
                            i += 2;
                            continue;
                        }
                        break;
                    }
                    ++i;
                }
                if (i < n && in[i] == '"')
                    ++i;
                out.append(in, from, i - from);
            } else if (c == '/' && i + 1 < n && in[i + 1] == '/') {
                // Stops at the line break and leaves it in the text, so later lines keep their
                // numbers. With no further line break, find gives npos and min turns that into the
                // end of the text.
                i = std::min(n, in.find('\n', i));
            } else if (c == '/' && i + 1 < n && in[i + 1] == '*') {
                i += 2;
                out += ' ';
                while (i < n && !(in[i] == '*' && i + 1 < n && in[i + 1] == '/')) {
                    // Line breaks inside the comment are kept, so that line numbers after it still
                    // match the file.
                    if (in[i] == '\n')
                        out += '\n';
                    ++i;
                }
                // Steps over the closing mark; min keeps i within the text when the comment runs
                // to the end of the file.
                i = std::min(n, i + 2);
            } else if (c == '\r') {
                // Outside strings, carriage returns are dropped, so a continuation backslash is
                // the last character of its line in a CRLF file as well.
                ++i;
            } else {
                out += c;
                ++i;
            }
        }
        return out;
    }

    // ASCII letters only, whatever the locale.
    static bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
    static bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
    // Where the word (a name, with the dots file names have, or a number)
    // that starts at i ends.
    static size_t WordEnd(const std::string& s, size_t i)
    {
        // Number suffixes and hex digits are identifier characters, so 0x10L is passed over as one
        // word and yields no name in ForEachName.
        while (i < s.size() && (IsIdentChar(s[i]) || s[i] == '.'))
            ++i;
        return i;
    }
    // Calls f(start, length) for each name in the text; numbers are no names.
    template <class F>
    static void ForEachName(const std::string& text, F f)
    {
        // Works on plain text and does not know about strings, so words inside quotes are reported
        // too. For its callers that errs on the careful side: at worst a dialog is read earlier
        // than needed.
        for (size_t i = 0; i < text.size();) {
            if (!IsIdentChar(text[i])) {
                ++i;
                continue;
            }
            const size_t start = i;
            i = WordEnd(text, i);
            if (IsIdentStart(text[start]))
                f(start, i - start);
        }
    }

    // Splits one line into tokens (no macro expansion).
    void LexLine(const std::string& s, int file, int line, std::vector<Token>& out) const
    {
        // Works on one logical line whose comments are gone. Positions come from the arguments,
        // which is how Expand stamps a macro body with the place of its use.
        size_t i = 0, n = s.size();
        while (i < n) {
            char c = s[i];
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
                continue;
            }
            Token t;
            t.file = file;
            t.line = line;
            if ((c == 'L' || c == 'l') && i + 1 < n && s[i + 1] == '"')
                c = s[++i]; // wide string: the same text
            if (c == '"') {
                ++i;
                std::string val;
                bool closed = false;
                while (i < n) {
                    char d = s[i];
                    if (d == '"') {
                        // A doubled quote is one quote character: "say ""hi""" gives say "hi". It
                        // follows that two strings must have something between them to count as
                        // separate ones.
                        if (i + 1 < n && s[i + 1] == '"') {
                            val += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    if (d == '\\' && i + 1 < n) {
                        char e = s[i + 1];
                        i += 2;
                        switch (e) {
                        case 'n': val += '\n'; break;
                        case 't': val += '\t'; break;
                        case 'r': val += '\r'; break;
                        case 'a': val += '\b'; break; // right-aligns the rest of a menu text
                        case 'b': val += '\b'; break;
                        case '\\': val += '\\'; break;
                        case '"': val += '"'; break;
                        case 'x': case 'X': {
                            // At most two digits are taken, so \x41BC is the letter A followed by
                            // BC. \x without a digit gives a zero byte.
                            int v = 0, k = 0;
                            while (k < 2 && i < n && std::isxdigit(static_cast<unsigned char>(s[i]))) {
                                v = v * 16 + (std::isdigit(static_cast<unsigned char>(s[i])) ? s[i] - '0' : (std::tolower(s[i]) - 'a' + 10));
                                ++i;
                                ++k;
                            }
                            val += static_cast<char>(v);
                            break;
                        }
                        default:
                            if (e >= '0' && e <= '7') {
                                // Up to three octal digits: \101 is 1*64 + 0*8 + 1 = 65, the
                                // letter A, and \0 alone is a zero byte, which ParseVersion looks
                                // for.
                                int v = e - '0', k = 1;
                                while (k < 3 && i < n && s[i] >= '0' && s[i] <= '7') {
                                    v = v * 8 + (s[i] - '0');
                                    ++i;
                                    ++k;
                                }
                                val += static_cast<char>(v);
                            } else {
                                // An unknown escape keeps its backslash, so "\d" stays two
                                // characters.
                                val += '\\';
                                val += e;
                            }
                        }
                        continue;
                    }
                    val += d;
                    ++i;
                }
                if (!closed)
                    Fail(file, line, "unterminated string");
                t.type = Tok::String;
                t.text = val;
                out.push_back(t);
                continue;
            }
            if (std::isdigit(static_cast<unsigned char>(c))) {
                size_t start = i;
                long long v = 0;
                if (c == '0' && i + 1 < n && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
                    // After 0x at least one hex digit must follow. Digits are read as far as they
                    // go, so in 0x1FL the F is a digit and the L is left for the suffix loop.
                    i += 2;
                    if (i >= n || !std::isxdigit(static_cast<unsigned char>(s[i])))
                        Fail(file, line, "bad number");
                    while (i < n && std::isxdigit(static_cast<unsigned char>(s[i]))) {
                        char d = s[i++];
                        v = v * 16 + (std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : std::tolower(d) - 'a' + 10);
                    }
                } else {
                    // Resource scripts read "010" as decimal ten.
                    while (i < n && std::isdigit(static_cast<unsigned char>(s[i])))
                        v = v * 10 + (s[i++] - '0');
                }
                while (i < n && (s[i] == 'L' || s[i] == 'l' || s[i] == 'U' || s[i] == 'u'))
                    ++i;
                // Refuses 12ab as a whole; otherwise it would split into a number and a name and
                // fail later with a less clear message.
                if (i < n && IsIdentChar(s[i]))
                    Fail(file, line, "bad number '" + s.substr(start, i - start + 1) + "'");
                t.type = Tok::Number;
                t.value = v;
                t.text = s.substr(start, i - start);
                out.push_back(t);
                continue;
            }
            if (IsIdentStart(c)) {
                size_t start = i;
                // Dots belong to the word so that an unquoted file name such as app.ico comes out
                // as one token.
                while (i < n && (IsIdentChar(s[i]) || s[i] == '.'))
                    ++i;
                t.type = Tok::Ident;
                t.text = s.substr(start, i - start);
                out.push_back(t);
                continue;
            }
            // The two-character operators are tried before the single ones; otherwise << would
            // come out as two < tokens and never match in Precedence.
            static const char* const kTwo[] = {"<<", ">>", "==", "!=", "<=", ">=", "&&", "||"};
            t.type = Tok::Punct;
            bool two = false;
            for (const char* p : kTwo) {
                if (i + 1 < n && s[i] == p[0] && s[i + 1] == p[1]) {
                    t.text = p;
                    i += 2;
                    two = true;
                    break;
                }
            }
            if (!two) {
                // The full set of single punctuation marks. Everything else outside strings is an
                // error.
                if (!std::strchr(",|&^~!()+-*/%<>{}=?:", c))
                    Fail(file, line, std::string("unexpected character '") + c + "'");
                t.text = std::string(1, c);
                ++i;
            }
            out.push_back(t);
        }
    }

    // Replaces defined object-like macros, recursively.
    void Expand(const std::vector<Token>& in, std::vector<Token>& out, std::set<std::string>& busy, int depth) const
    {
        // Works depth first: a macro's body is lexed, its tokens are expanded in turn, and the
        // results are appended to out in order. With A defined as B + 1 and B as 2, the token A
        // becomes 2 + 1, without brackets, so operators next to the use can bind into it.
        for (const Token& t : in) {
            if (t.type == Tok::Ident && !busy.count(t.text)) {
                auto it = m_macros->find(t.text);
                if (it != m_macros->end() && !it->second.function) {
                    // busy already stops loops, so this limits long chains of different macros and
                    // the recursion that goes with them.
                    if (depth > 32)
                        Fail(t, "macro nesting too deep: " + t.text);
                    std::vector<Token> body;
                    LexLine(it->second.body, t.file, t.line, body);
                    // The name is blocked while its own body is expanded. With A defined as B and
                    // B as A, the token A goes to B, then to A, and stays there as a plain
                    // identifier.
                    busy.insert(t.text);
                    Expand(body, out, busy, depth + 1);
                    // Released again so that a second use of the macro, later on the same line, is
                    // expanded too.
                    busy.erase(t.text);
                    continue;
                }
            }
            out.push_back(t);
        }
    }

    // Handles one file and calls itself through Directive for each #include, so included text
    // lands at the point of the #include. Macros, conditionals and tokens are shared between the
    // files.
    void Preprocess(const std::string& fileName, const std::string& rawText, int depth)
    {
        // Stops a file that includes itself without a guard.
        if (depth > 16)
            Fail(0, 0, "includes nested too deeply at " + fileName);
        int file = static_cast<int>(m_fileNames.size());
        m_fileNames.push_back(fileName);
        // From C headers only the directives are taken. Their declarations would be meaningless to
        // the resource lexer, and often not even valid tokens for it.
        bool headerOnly = EndsWithNoCase(fileName, ".h") || EndsWithNoCase(fileName, ".hpp") || EndsWithNoCase(fileName, ".c");
        // Conditionals already open belong to the including file; an #if left open in this file is
        // reported when the file ends.
        size_t condBase = m_cond.size();
        std::string text = StripComments(rawText);
        size_t pos = 0;
        int line = 0;
        // The test is <= so that the text after the last line break, even if empty, counts as a
        // line. The loop still ends, because pos then becomes size + 1.
        while (pos <= text.size()) {
            size_t eol = text.find('\n', pos);
            if (eol == std::string::npos)
                eol = text.size();
            std::string s = text.substr(pos, eol - pos);
            int firstLine = ++line;
            pos = eol + 1;
            // Continued lines.
            while (!s.empty() && s.back() == '\\' && pos <= text.size()) {
                s.pop_back();
                size_t e2 = text.find('\n', pos);
                if (e2 == std::string::npos)
                    e2 = text.size();
                s += text.substr(pos, e2 - pos);
                pos = e2 + 1;
                ++line;
            }
            size_t k = s.find_first_not_of(" \t\f\v");
            // Directives are looked at even in skipped text, since the #else or #endif that ends
            // the skipping has to be seen.
            if (k != std::string::npos && s[k] == '#') {
                Directive(s.substr(k + 1), file, firstLine, depth);
                continue;
            }
            if (!Active() || headerOnly || k == std::string::npos)
                continue;
            AddLine(std::move(s), file, firstLine);
        }
        if (m_cond.size() != condBase)
            Fail(file, m_cond.back().line, "#if without #endif");
    }

    // -- dialogs kept as lines ------------------------------------------------

    template <class List>
    static const DialogTemplate* FindIn(const List& list, const ResourceId& id)
    {
        for (const DialogTemplate& d : list)
            if (d.id == id)
                return &d;
        return nullptr;
    }

    // Lexes one line, expands it and appends its tokens.
    void LexInto(const std::string& s, int file, int line)
    {
        // The direct path for a line: its tokens go to the end of m_toks for ParseScript.
        // ParseKept uses it as well, after swapping in an empty list.
        std::vector<Token> raw, expanded;
        LexLine(s, file, line, raw);
        std::set<std::string> busy;
        Expand(raw, expanded, busy, 0);
        // Blocks are counted after expansion, so a macro that stands for BEGIN or END counts too.
        // The depth does not go below zero, so a stray END cannot hide the dialogs that follow.
        for (const Token& t : expanded) {
            if (t.type == Tok::Ident && (CompareNoCase1252(t.text, "BEGIN") == 0))
                ++m_eagerDepth;
            else if (t.type == Tok::Punct && t.text == "{")
                ++m_eagerDepth;
            else if ((t.type == Tok::Ident && CompareNoCase1252(t.text, "END") == 0) ||
                     (t.type == Tok::Punct && t.text == "}"))
                m_eagerDepth = std::max(0, m_eagerDepth - 1);
        }
        m_toks.insert(m_toks.end(), std::make_move_iterator(expanded.begin()), std::make_move_iterator(expanded.end()));
    }

    // The switch between keeping and reading. A line goes to the open dialog if there is one,
    // opens a dialog if it looks like the start of one at statement level, and otherwise becomes
    // tokens at once.
    void AddLine(std::string s, int file, int line)
    {
        if (!m_open && m_defer && m_eagerDepth == 0 && StartsDialog(s, file, line)) {
            m_openDepth = 0;
            m_openBegun = false;
        }
        if (!m_open) {
            LexInto(s, file, line);
            return;
        }
        bool closed = false, trailing = false;
        FollowBlock(s, closed, trailing);
        // After FollowBlock, which still needs the text that is moved away here.
        m_open->lines.push_back(KeptLine{file, line, std::move(s)});
        if (!closed)
            return;
        if (trailing) {
            // More follows the dialog's END on its line: read as tokens.
            ReadOpenAsTokens();
            return;
        }
        DeferredDialogs& store = Store();
        const KeptLine& first = m_open->lines.front();
        // The index is the kept list's size before the push below, which is the place the dialog
        // is about to take. emplace refuses an id that is still waiting unread.
        if (!store.unread.emplace(m_open->id, store.kept.size()).second)
            Fail(first.file, first.line, "resource " + m_open->id.ToString() + " defined twice");
        store.kept.push_back(std::move(*m_open));
        // Moving the value out leaves the optional engaged, so it must be emptied, or the next
        // line would be added to a finished dialog.
        m_open.reset();
    }

    // The store is made with the first kept dialog. A script that keeps none has a null
    // m_deferred, and its look-ups then need no lock.
    DeferredDialogs& Store()
    {
        if (!m_out.m_deferred)
            m_out.m_deferred = std::make_unique<DeferredDialogs>();
        return *m_out.m_deferred;
    }

    // The lengths are compared first, so that DIALOG does not match the start of DIALOGEX.
    static bool IsWordAt(const std::string& s, size_t at, size_t n, const char* word)
    {
        return std::strlen(word) == n && CompareNoCase1252(std::string_view(s).substr(at, n), word) == 0;
    }

    // Whether the line opens a dialog statement written "<id> DIALOG[EX]
    // ..."; if so m_open holds it.
    bool StartsDialog(const std::string& s, int file, int line)
    {
        // First a cheap test on the raw text, then a real parse of the line for those that pass.
        // Ids written as strings or in brackets fail the cheap test, and such dialogs are simply
        // read at once.
        size_t i = s.find_first_not_of(" \t\f\v");
        if (i == std::string::npos || !IsIdentChar(s[i]))
            return false;
        const size_t first = i;
        i = WordEnd(s, i);
        // Words that open other statements.
        for (const char* w : {"LANGUAGE", "VERSION", "CHARACTERISTICS", "STRINGTABLE"})
            if (IsWordAt(s, first, i - first, w))
                return false;
        // At least one blank must separate the id from the keyword.
        const size_t w = s.find_first_not_of(" \t\f\v", i);
        if (w == std::string::npos || w == i)
            return false;
        size_t e = w;
        while (e < s.size() && IsIdentChar(s[e]))
            ++e;
        if (!IsWordAt(s, w, e - w, "DIALOG") && !IsWordAt(s, w, e - w, "DIALOGEX"))
            return false;
        if (e < s.size() && !std::isspace(static_cast<unsigned char>(s[e])))
            return false;
        // The id as the statement reader will see it.
        std::vector<Token> raw, expanded;
        // Lexing and expansion stand outside the try below, so a malformed opening line is
        // reported straight away.
        LexLine(s, file, line, raw);
        std::set<std::string> busy;
        Expand(raw, expanded, busy, 0);
        Token end;
        end.type = Tok::End;
        expanded.push_back(end);
        // Borrows the statement reader by giving it this line alone. The script's own tokens are
        // put back further down whether or not reading the id succeeded.
        std::vector<Token> saved;
        saved.swap(m_toks);
        const size_t savedPos = m_pos;
        m_toks = std::move(expanded);
        m_pos = 0;
        std::optional<ResourceId> id;
        try {
            if (Peek().type != Tok::Punct || AtExpressionStart()) {
                // Uses the same id reader as ParseScript, so with #define IDD_X 100 the dialog is
                // filed under the number 100, and an undefined IDD_X under its name.
                ResourceId read = Id();
                // The keyword is checked again after expansion. If anything stands between the id
                // and it, the line is not kept and takes the direct path, where errors in it are
                // reported.
                if (IsWord("DIALOG") || IsWord("DIALOGEX"))
                    id = read;
            }
        } catch (const ResourceScriptError&) {
        }
        m_toks.swap(saved);
        m_pos = savedPos;
        if (!id)
            return false;
        m_open.emplace();
        m_open->id = *id;
        return true;
    }

    // Follows BEGIN/END and braces through a kept line: closed when the
    // dialog's block ends on it, trailing when more than blanks follow.
    void FollowBlock(const std::string& s, bool& closed, bool& trailing)
    {
        // Counts on the unexpanded text. That agrees with the parser only as long as no macro
        // yields a block word or brace, which is why ChangesBlocks ends deferring when such a
        // define appears.
        size_t i = 0;
        const size_t n = s.size();
        while (i < n) {
            const char c = s[i];
            // Strings are passed over, so a caption such as "END" does not close the dialog.
            // Escapes and doubled quotes follow the rules of LexLine.
            if (c == '"' || ((c == 'L' || c == 'l') && i + 1 < n && s[i + 1] == '"')) {
                i += c == '"' ? 1 : 2;
                while (i < n) {
                    if (s[i] == '\\' && i + 1 < n) {
                        i += 2;
                    } else if (s[i] == '"') {
                        ++i;
                        if (i < n && s[i] == '"')
                            ++i;
                        else
                            break;
                    } else {
                        ++i;
                    }
                }
                continue;
            }
            int step = 0;
            if (IsIdentChar(c)) {
                const size_t start = i;
                i = WordEnd(s, i);
                if (IsIdentStart(s[start])) {
                    // Block words steer the depth; any other name is remembered in m_keptWords, so
                    // that a later define of it is known to matter.
                    if (IsWordAt(s, start, i - start, "BEGIN"))
                        step = 1;
                    else if (IsWordAt(s, start, i - start, "END"))
                        step = -1;
                    else
                        AddWord(m_keptWords, std::string_view(s).substr(start, i - start));
                }
            } else {
                step = c == '{' ? 1 : c == '}' ? -1 : 0;
                ++i;
            }
            if (step > 0) {
                ++m_openDepth;
                // Together with the depth, this tells a header that has not reached its BEGIN from
                // a block that has ended. Both have depth 0.
                m_openBegun = true;
            } else if (step < 0 && m_openDepth > 0 && --m_openDepth == 0 && m_openBegun) {
                // For BEGIN on one line and END on a later one the depth goes 0, 1, 0, and the
                // dialog closes at the END. An END at depth 0 is ignored.
                closed = true;
                trailing = s.find_first_not_of(" \t\f\v", i) != std::string::npos;
                return;
            }
        }
    }

    // The open dialog's lines become tokens, as any other statement's.
    void ReadOpenAsTokens()
    {
        if (!m_open)
            return;
        // Moved out and cleared before lexing, so the parser no longer counts as being inside a
        // kept dialog. LexInto brings m_eagerDepth up to date, and the dialog's remaining lines
        // then follow as tokens.
        KeptDialog open = std::move(*m_open);
        m_open.reset();
        for (const KeptLine& l : open.lines)
            LexInto(l.text, l.file, l.line);
    }

    // Before a #define or #undef changes what names mean, every dialog kept
    // so far is read with the meanings it was written with.
    void ReadKeptBeforeChange()
    {
        // A dialog only partly seen cannot be parsed yet, so its lines are turned into tokens now,
        // which fixes their meaning in the same way.
        ReadOpenAsTokens();
        DeferredDialogs* store = m_out.m_deferred.get();
        if (!store)
            return;
        for (KeptDialog& d : store->kept) {
            if (d.read)
                continue;
            // The dialog enters m_out.dialogs here, before ParseScript has run, so the order of
            // that list can differ from the order in the script.
            ParseKept(d);
            d.read = true;
            store->unread.erase(d.id);
        }
    }

    // Whether a define or undef of the name can change what a kept line
    // means: the name is defined already, or a kept line or a define's
    // body names it.
    bool Matters(const std::string& name) const
    {
        return m_macros->count(name) || m_keptWords.count(name) || m_bodyWords.count(name);
    }

    static void AddWord(WordSet& words, std::string_view word)
    {
        // The search works on the view; a string is made only for a word not seen before.
        if (words.find(word) == words.end())
            words.emplace(word);
    }

    static void AddWords(const std::string& text, WordSet& words)
    {
        ForEachName(text, [&](size_t start, size_t n) { AddWord(words, std::string_view(text).substr(start, n)); });
    }

    // Parses a kept dialog's lines as one statement.
    void ParseKept(const KeptDialog& d)
    {
        // The script's token list, position and block depth are set aside and restored at the end.
        // On an error they are not restored, since the exception ends the run of the parser that
        // is using them.
        std::vector<Token> saved;
        saved.swap(m_toks);
        const size_t savedPos = m_pos;
        const int savedDepth = m_eagerDepth;
        for (const KeptLine& l : d.lines)
            LexInto(l.text, l.file, l.line);
        Token end;
        end.type = Tok::End;
        end.file = d.lines.back().file;
        end.line = d.lines.back().line;
        m_toks.push_back(end);
        m_pos = 0;
        // The id is read again from the text, because ParseDialog expects the reader to stand just
        // after the keyword.
        const ResourceId id = Id();
        const bool ex = IsWord("DIALOGEX");
        Next();
        ParseDialog(id, ex);
        if (Peek().type != Tok::End)
            Fail(Peek(), "unexpected " + Describe(Peek()));
        m_toks.swap(saved);
        m_pos = savedPos;
        m_eagerDepth = savedDepth;
    }

    // A define that would change how kept lines split into statements
    // (a name for BEGIN, END or a dialog keyword, or a body with a block
    // word or brace) stops keeping dialogs.
    static bool ChangesBlocks(const std::string& id, const std::string& body)
    {
        // Renaming one of these words would make FollowBlock and StartsDialog, which look at raw
        // text, disagree with the parser.
        for (const char* w : {"BEGIN", "END", "DIALOG", "DIALOGEX"})
            if (CompareNoCase1252(id, w) == 0)
                return true;
        // Braces count even inside a quoted body. The only cost is that later dialogs are read at
        // once.
        if (body.find_first_of("{}") != std::string::npos)
            return true;
        // Finds bodies that stand for a block word or dialog keyword, such as #define FINISH END.
        bool bChanges = false;
        ForEachName(body, [&](size_t start, size_t n) {
            for (const char* w : {"BEGIN", "END", "DIALOG", "DIALOGEX"})
                bChanges = bChanges || IsWordAt(body, start, n, w);
        });
        return bChanges;
    }

    static std::string Trim(const std::string& s)
    {
        // Blank-only text is handled apart, because there is no first or last character to cut at.
        size_t a = s.find_first_not_of(" \t\f\v");
        if (a == std::string::npos)
            return std::string();
        size_t b = s.find_last_not_of(" \t\f\v");
        return s.substr(a, b - a + 1);
    }

    void Directive(const std::string& rest, int file, int line, int depth)
    {
        // Splits "  define X 1" into the name define and the argument X 1.
        std::string body = Trim(rest);
        size_t e = 0;
        while (e < body.size() && IsIdentChar(body[e]))
            ++e;
        std::string name = body.substr(0, e);
        std::string arg = Trim(body.substr(e));

        if (name == "if" || name == "ifdef" || name == "ifndef") {
            bool parent = Active();
            bool value = false;
            // In skipped text the condition is not evaluated, so errors or unknown names there do
            // no harm. An entry is still pushed, to pair with its #endif.
            if (parent) {
                if (name == "if")
                    value = EvalCondition(arg, file, line) != 0;
                else {
                    std::string id = FirstWord(arg);
                    if (id.empty())
                        Fail(file, line, "#" + name + " without a name");
                    value = m_macros->count(id) != 0;
                    if (name == "ifndef")
                        value = !value;
                }
            }
            m_cond.push_back({parent && value, value, parent, line});
            return;
        }
        if (name == "elif") {
            if (m_cond.empty())
                Fail(file, line, "#elif without #if");
            Cond& c = m_cond.back();
            // Evaluated only if no earlier branch was true. For #if 1, #elif 1 the second is
            // skipped because taken is already set.
            if (c.parentActive && !c.taken) {
                bool value = EvalCondition(arg, file, line) != 0;
                c.active = value;
                c.taken = value;
            } else {
                c.active = false;
            }
            return;
        }
        if (name == "else") {
            if (m_cond.empty())
                Fail(file, line, "#else without #if");
            Cond& c = m_cond.back();
            c.active = c.parentActive && !c.taken;
            // Marks the choice as made, so an #elif after the #else cannot become active.
            c.taken = true;
            return;
        }
        if (name == "endif") {
            if (m_cond.empty())
                Fail(file, line, "#endif without #if");
            m_cond.pop_back();
            return;
        }
        // Only the conditional directives, handled above, count in skipped text. From here on a
        // skipped #define, #include or #error has no effect.
        if (!Active())
            return;
        if (name == "define") {
            size_t k = 0;
            while (k < arg.size() && IsIdentChar(arg[k]))
                ++k;
            std::string id = arg.substr(0, k);
            if (id.empty() || !IsIdentStart(id[0]))
                Fail(file, line, "#define without a name");
            Macro m;
            // As in C, the bracket must touch the name: A(x) is function-like, while A (1) is an
            // ordinary macro with the body (1).
            if (k < arg.size() && arg[k] == '(') {
                m.function = true;
                size_t close = arg.find(')', k);
                m.body = close == std::string::npos ? std::string() : Trim(arg.substr(close + 1));
            } else {
                m.body = Trim(arg.substr(k));
            }
            if (m_defer) {
                // The same definition again (a header read twice) changes nothing.
                const auto was = m_macros->find(id);
                const bool same = was != m_macros->end() && was->second.body == m.body &&
                                  was->second.function == m.function;
                // Must come before the table is changed below: the kept dialogs are expanded with
                // the old meaning.
                if (!same && Matters(id))
                    ReadKeptBeforeChange();
            }
            if (m_defer && !m.function && ChangesBlocks(id, m.body))
                m_defer = false;
            // The names in this body become names that kept lines may depend on.
            if (m_defer)
                AddWords(m.body, m_bodyWords);
            (*m_macros)[id] = m;
            // A copy in the script itself, which LookupSymbol uses after the parser is gone.
            m_out.defines[id] = m.body;
            return;
        }
        if (name == "undef") {
            // Removing a name can change kept lines just as defining one can, so they are read
            // while it still exists.
            if (m_defer && Matters(FirstWord(arg)))
                ReadKeptBeforeChange();
            m_macros->erase(FirstWord(arg));
            return;
        }
        if (name == "include") {
            std::string inc;
            bool system = false;
            if (!arg.empty() && arg[0] == '"') {
                size_t close = arg.find('"', 1);
                if (close == std::string::npos)
                    Fail(file, line, "bad #include");
                inc = arg.substr(1, close - 1);
            } else if (!arg.empty() && arg[0] == '<') {
                size_t close = arg.find('>', 1);
                if (close == std::string::npos)
                    Fail(file, line, "bad #include");
                inc = arg.substr(1, close - 1);
                system = true;
            } else {
                Fail(file, line, "bad #include");
            }
            // From here on paths use forward slashes only, which ReadRelative relies on when it
            // looks for the folder.
            std::replace(inc.begin(), inc.end(), '\\', '/');
            std::string content;
            // The reader is asked first for both forms of include; the built-in knowledge of
            // system headers is the fallback.
            if (m_reader && ReadRelative(inc, file, content)) {
                Preprocess(inc, content, depth + 1);
                return;
            }
            // An unreadable <...> include is passed over without an error. A quoted one is passed
            // over only if it is a known system header.
            if (system || IsSystemHeader(inc))
                return;
            Fail(file, line, "cannot open include file \"" + inc + "\"");
        }
        // A # alone on its line is valid and does nothing.
        if (name == "pragma" || name == "line" || name.empty())
            return;
        if (name == "error")
            Fail(file, line, "#error " + arg);
        Fail(file, line, "unknown directive #" + name);
    }

    bool ReadRelative(const std::string& inc, int fromFile, std::string& content)
    {
        // Relative to the including file's folder first, then as given.
        const std::string& from = m_fileNames[fromFile];
        // From res/app.rc, the include strings.rc is tried as res/strings.rc and then as
        // strings.rc.
        size_t slash = from.find_last_of('/');
        if (slash != std::string::npos && m_reader(from.substr(0, slash + 1) + inc, content))
            return true;
        return m_reader(inc, content);
    }

    static std::string FirstWord(const std::string& s)
    {
        size_t k = 0;
        while (k < s.size() && IsIdentChar(s[k]))
            ++k;
        return s.substr(0, k);
    }

    // Evaluates the expression of an #if or #elif with the ordinary expression parser, after
    // replacing each defined test by 1 or 0.
    long long EvalCondition(const std::string& expr, int file, int line)
    {
        std::vector<Token> raw, withDefined, expanded;
        LexLine(expr, file, line, raw);
        // Must happen before Expand: otherwise the name being asked about would already have been
        // replaced by its body. Both defined X and defined(X) are taken.
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i].type == Tok::Ident && raw[i].text == "defined") {
                size_t j = i + 1;
                bool paren = j < raw.size() && raw[j].type == Tok::Punct && raw[j].text == "(";
                if (paren)
                    ++j;
                if (j >= raw.size() || raw[j].type != Tok::Ident)
                    Fail(file, line, "bad defined()");
                Token t = raw[j];
                t.type = Tok::Number;
                t.value = m_macros->count(raw[j].text) ? 1 : 0;
                withDefined.push_back(t);
                i = j;
                if (paren) {
                    if (i + 1 >= raw.size() || raw[i + 1].text != ")")
                        Fail(file, line, "bad defined()");
                    ++i;
                }
                continue;
            }
            withDefined.push_back(raw[i]);
        }
        std::set<std::string> busy;
        Expand(withDefined, expanded, busy, 0);
        // Also the result of testing a macro whose body is empty.
        if (expanded.empty())
            Fail(file, line, "#if without an expression");
        Token end;
        end.type = Tok::End;
        end.file = file;
        end.line = line;
        expanded.push_back(end);
        std::vector<Token> saved;
        // The condition is parsed in the middle of preprocessing, so the tokens gathered so far
        // are set aside and put back below.
        saved.swap(m_toks);
        size_t savedPos = m_pos;
        m_toks = expanded;
        m_pos = 0;
        m_lenientIdents = true;
        long long v = ParseExpr(0);
        m_lenientIdents = false;
        // The whole line must be one expression; "1 2" fails at the 2.
        if (Peek().type != Tok::End)
            Fail(Peek(), "unexpected '" + Peek().text + "' in #if");
        m_toks.swap(saved);
        m_pos = savedPos;
        return v;
    }

    // -- token access -------------------------------------------------------

    bool m_lenientIdents = false; // in #if, unknown names are 0

    // Looking past the end gives the End token again. The list must not be empty, since size() - 1
    // would then wrap round.
    const Token& Peek(size_t ahead = 0) const
    {
        size_t i = std::min(m_pos + ahead, m_toks.size() - 1);
        return m_toks[i];
    }
    // Stays on the End token once there, so reading too far ends in an ordinary error message. The
    // reference points into m_toks and is good until that list is changed or swapped.
    const Token& Next()
    {
        const Token& t = Peek();
        if (m_pos < m_toks.size() - 1)
            ++m_pos;
        return t;
    }
    bool IsPunct(const char* p, size_t ahead = 0) const
    {
        const Token& t = Peek(ahead);
        return t.type == Tok::Punct && t.text == p;
    }
    // Strings never match, whatever they contain, because the token type is checked too.
    bool IsWord(const char* w, size_t ahead = 0) const
    {
        const Token& t = Peek(ahead);
        return t.type == Tok::Ident && CompareNoCase1252(t.text, w) == 0;
    }
    bool AcceptPunct(const char* p)
    {
        if (!IsPunct(p))
            return false;
        Next();
        return true;
    }
    bool AcceptWord(const char* w)
    {
        if (!IsWord(w))
            return false;
        Next();
        return true;
    }
    void ExpectPunct(const char* p)
    {
        if (!AcceptPunct(p))
            Fail(Peek(), std::string("expected '") + p + "' but found " + Describe(Peek()));
    }
    static std::string Describe(const Token& t)
    {
        switch (t.type) {
        case Tok::End: return "end of file";
        case Tok::String: return "\"" + t.text + "\"";
        default: return "'" + t.text + "'";
        }
    }
    // Either spelling is accepted at either end, so a block opened with BEGIN may close with a
    // brace.
    bool IsBegin() const { return IsWord("BEGIN") || IsPunct("{"); }
    bool IsEndBlock() const { return IsWord("END") || IsPunct("}"); }
    void ExpectBegin()
    {
        if (!IsBegin())
            Fail(Peek(), "expected BEGIN but found " + Describe(Peek()));
        Next();
    }
    // BEGIN, the statements readStatement reads up to END, then END.
    template <class F>
    void ParseBlock(F readStatement)
    {
        // A copy, kept so that a missing END is reported at the BEGIN it belongs to and not at the
        // end of the file.
        const Token open = Peek();
        ExpectBegin();
        while (!IsEndBlock()) {
            if (Peek().type == Tok::End)
                Fail(open, "BEGIN without END");
            // The callback must consume at least one token or throw; otherwise this loop would not
            // end.
            readStatement();
        }
        Next();
    }
    void ExpectEndBlockAt(const Token& opener)
    {
        if (Peek().type == Tok::End)
            Fail(opener, "BEGIN without END");
        if (!IsEndBlock())
            Fail(Peek(), "expected END but found " + Describe(Peek()));
        Next();
    }

    // -- expressions ---------------------------------------------------------

    static int Precedence(const std::string& op)
    {
        if (op == "||") return 1;
        if (op == "&&") return 2;
        if (op == "|") return 3;
        if (op == "^") return 4;
        if (op == "&") return 5;
        if (op == "==" || op == "!=") return 6;
        if (op == "<" || op == ">" || op == "<=" || op == ">=") return 7;
        if (op == "<<" || op == ">>") return 8;
        if (op == "+" || op == "-") return 9;
        if (op == "*" || op == "/" || op == "%") return 10;
        return -1;
    }

    long long ParsePrimary()
    {
        const Token& t = Next();
        if (t.type == Tok::Number)
            return t.value;
        if (t.type == Tok::Punct) {
            if (t.text == "(") {
                long long v = ParseExpr(0);
                ExpectPunct(")");
                return v;
            }
            // Signs and complements apply to the next primary only, so -1 + 2 is (-1) + 2 = 1.
            if (t.text == "-")
                return -ParsePrimary();
            if (t.text == "+")
                return ParsePrimary();
            if (t.text == "~")
                return ~ParsePrimary();
            if (t.text == "!")
                return !ParsePrimary();
        }
        if (t.type == Tok::Ident) {
            // Outside a style list NOT is a plain bitwise complement. Style takes the word itself
            // before it gets here.
            if (CompareNoCase1252(t.text, "NOT") == 0)
                return ~ParsePrimary();
            long long v = 0;
            // Macros were already replaced during preprocessing, so an identifier left here can
            // only be a built-in symbol or an unknown name.
            if (LookupBuiltinSymbol(t.text.c_str(), v))
                return v;
            if (m_lenientIdents)
                return 0;
            Fail(t, "undefined symbol '" + t.text + "'");
        }
        Fail(t, "expected a number but found " + Describe(t));
    }

    // Precedence climbing; minPrec 4 stops at '|' (style lists handle it).
    long long ParseExpr(int minPrec)
    {
        long long lhs = ParsePrimary();
        for (;;) {
            const Token& t = Peek();
            if (t.type != Tok::Punct)
                break;
            int p = Precedence(t.text);
            // A weaker operator is left for the caller further up, which has the matching minimum.
            if (p < 0 || p < minPrec)
                break;
            std::string op = t.text;
            Next();
            // p + 1 makes operators of one level group to the left: in 10 - 3 - 2 the right side
            // of the first minus is just 3, giving 7 and then 5.
            long long rhs = ParseExpr(p + 1);
            // Comparisons and logical operators give 0 or 1. Shift counts are cut to 0 through 63,
            // so a shift by 65 acts as a shift by 1.
            if (op == "||") lhs = lhs || rhs;
            else if (op == "&&") lhs = lhs && rhs;
            else if (op == "|") lhs |= rhs;
            else if (op == "^") lhs ^= rhs;
            else if (op == "&") lhs &= rhs;
            else if (op == "==") lhs = lhs == rhs;
            else if (op == "!=") lhs = lhs != rhs;
            else if (op == "<") lhs = lhs < rhs;
            else if (op == ">") lhs = lhs > rhs;
            else if (op == "<=") lhs = lhs <= rhs;
            else if (op == ">=") lhs = lhs >= rhs;
            else if (op == "<<") lhs = lhs << (rhs & 63);
            else if (op == ">>") lhs = lhs >> (rhs & 63);
            else if (op == "+") lhs += rhs;
            else if (op == "-") lhs -= rhs;
            else if (op == "*") lhs *= rhs;
            else if (op == "/" || op == "%") {
                if (rhs == 0)
                    Fail(t, "division by zero");
                lhs = op == "/" ? lhs / rhs : lhs % rhs;
            }
        }
        return lhs;
    }

    long long Number() { return ParseExpr(0); }
    int Int() { return static_cast<int>(Number()); }

    // A style list: terms joined by '|', each optionally NOT (clears bits).
    DWORD Style(DWORD start)
    {
        // Terms apply from left to right on top of start. With start 6 and the text NOT 2 | 8, the
        // value goes from 6 to 4 and then to 12.
        DWORD v = start;
        do {
            bool negate = AcceptWord("NOT");
            DWORD term = static_cast<DWORD>(ParseExpr(4));
            if (negate)
                v &= ~term;
            else
                v |= term;
        } while (AcceptPunct("|"));
        return v;
    }

    // Joins strings that stand next to each other as tokens, also across lines, so a long text can
    // be split over several literals.
    CString String()
    {
        const Token& t = Next();
        if (t.type != Tok::String)
            Fail(t, "expected a string but found " + Describe(t));
        std::string s = t.text;
        // Adjacent strings join.
        while (Peek().type == Tok::String)
            s += Next().text;
        return CString(s);
    }

    // Identifiers are not counted, even those that name a number, so callers deal with names
    // themselves.
    bool AtExpressionStart() const
    {
        const Token& t = Peek();
        if (t.type == Tok::Number)
            return true;
        if (t.type == Tok::Punct)
            return t.text == "(" || t.text == "-" || t.text == "~" || t.text == "!" || t.text == "+";
        return false;
    }

    // A resource name or number.
    ResourceId Id()
    {
        const Token& t = Peek();
        if (t.type == Tok::String) {
            Next();
            return ResourceId(t.text);
        }
        if (t.type == Tok::Ident) {
            long long v = 0;
            if (LookupBuiltinSymbol(t.text.c_str(), v)) {
                Next();
                // Ids are 16 bits wide, so a symbol with the value -1 becomes 65535.
                return ResourceId(static_cast<UINT>(v & 0xFFFF));
            }
            Next();
            return ResourceId(t.text);
        }
        return ResourceId(static_cast<UINT>(Number() & 0xFFFF));
    }

    // These words are recognised only so that they can be passed over; nothing is stored for them.
    static bool IsMemoryOption(const Token& t)
    {
        static const char* const kOpts[] = {"DISCARDABLE", "MOVEABLE", "FIXED", "PURE", "IMPURE", "PRELOAD",
                                            "LOADONCALL", "SHARED", "NONSHARED"};
        if (t.type != Tok::Ident)
            return false;
        for (const char* o : kOpts) {
            if (CompareNoCase1252(t.text, o) == 0)
                return true;
        }
        return false;
    }
    void SkipMemoryOptions()
    {
        while (IsMemoryOption(Peek()))
            Next();
    }
    // LANGUAGE, VERSION and CHARACTERISTICS statements carry nothing we use.
    bool SkipCommonOption()
    {
        if (AcceptWord("LANGUAGE")) {
            Number();
            AcceptPunct(",");
            Number();
            return true;
        }
        if (AcceptWord("VERSION") || AcceptWord("CHARACTERISTICS")) {
            Number();
            return true;
        }
        return false;
    }

    // -- statements --------------------------------------------------------------

    void ParseScript()
    {
        // Each round reads one statement: an id, a type word, then the body that the type calls
        // for. Options and STRINGTABLE have no id and are tried first.
        while (Peek().type != Tok::End) {
            if (SkipCommonOption())
                continue;
            if (AcceptWord("STRINGTABLE")) {
                ParseStringTable();
                continue;
            }
            // A copy, so the error messages below can refer to the start of the statement after
            // reading has moved on.
            const Token idTok = Peek();
            if (idTok.type == Tok::Punct && !AtExpressionStart())
                Fail(idTok, "unexpected " + Describe(idTok));
            ResourceId id = Id();
            const Token typeTok = Peek();
            if (typeTok.type == Tok::End)
                Fail(idTok, "resource " + id.ToString() + " without a type");
            // Empty when the type is a string or a number, so none of the keyword branches match
            // and the general case below handles it.
            std::string type = typeTok.type == Tok::Ident ? Upper(typeTok.text) : std::string();
            if (type == "DIALOG" || type == "DIALOGEX") {
                Next();
                ParseDialog(id, type == "DIALOGEX");
            } else if (type == "MENU" || type == "MENUEX") {
                Next();
                ParseMenu(id, type == "MENUEX");
            } else if (type == "ACCELERATORS") {
                Next();
                ParseAccelerators(id);
            } else if (type == "TOOLBAR") {
                Next();
                ParseToolbar(id);
            } else if (type == "VERSIONINFO") {
                Next();
                ParseVersion(id);
            } else if (type == "TEXTINCLUDE" || type == "DESIGNINFO" || type == "GUIDELINES") {
                Next();
                // These blocks are parsed only to get past them; r is dropped, so they do not show
                // up in the script's files.
                FileResource r;
                r.type = ResourceId(type);
                ParseFileOrData(r, typeTok);
            } else {
                FileResource r;
                r.id = id;
                r.line = typeTok.line;
                if (typeTok.type == Tok::Ident) {
                    Next();
                    static const std::pair<const char*, UINT> kTypes[] = {
                        {"BITMAP", kRtBitmap}, {"ICON", kRtGroupIcon}, {"CURSOR", kRtGroupCursor},
                        {"RCDATA", kRtRcData}, {"FONT", kRtFont}, {"MESSAGETABLE", kRtMessageTable},
                        {"DLGINIT", kRtDlgInit}, {"HTML", 23}, {"MANIFEST", 24}};
                    // An identifier outside the table is a custom type and stays a name; a match
                    // below replaces it with the numeric type.
                    r.type = ResourceId(type);
                    for (auto& kt : kTypes) {
                        if (type == kt.first)
                            r.type = ResourceId(kt.second);
                    }
                } else if (typeTok.type == Tok::String) {
                    Next();
                    r.type = ResourceId(typeTok.text);
                } else if (typeTok.type == Tok::Number) {
                    // Number starts at the current token, so there is no Next here as in the two
                    // cases above.
                    r.type = ResourceId(static_cast<UINT>(Number()));
                } else {
                    Fail(typeTok, "expected a resource type but found " + Describe(typeTok));
                }
                ParseFileOrData(r, typeTok);
                // A block written with the DLGINIT keyword is read past but not stored. For the
                // rest, type and id together must be unique, so a bitmap and an icon may share an
                // id.
                if (type != "DLGINIT" && type != "TEXTINCLUDE")
                    AddUnique(m_out.files, r, typeTok, [&](const FileResource& o) { return o.type == r.type && o.id == r.id; });
            }
        }
    }

    template <class List, class T, class Same>
    void AddUnique(List& list, const T& item, const Token& where, Same same)
    {
        // The first definition stays in the list and the second one throws. where is the token to
        // blame, usually the start of the later definition.
        for (const T& o : list) {
            if (same(o))
                Fail(where, "resource " + item.id.ToString() + " defined twice");
        }
        list.push_back(item);
    }

    // Fills r from one of three forms: a quoted file name, a BEGIN block of data, or a bare file
    // name. The file itself is not opened here.
    void ParseFileOrData(FileResource& r, const Token& where)
    {
        SkipMemoryOptions();
        if (Peek().type == Tok::String) {
            r.file = Next().text;
            std::replace(r.file.begin(), r.file.end(), '\\', '/');
            return;
        }
        if (IsBegin()) {
            r.hasInlineData = true;
            ParseBlock([&] {
                if (Peek().type == Tok::String) {
                    std::string s = Next().text;
                    // Only the string's own bytes go in, without a terminator; a script that wants
                    // one writes \0.
                    r.inlineData.insert(r.inlineData.end(), s.begin(), s.end());
                } else {
                    const Token& nt = Peek();
                    // The first token of the value decides the size, so this has to be looked at
                    // before Number consumes it.
                    bool isLong = nt.type == Tok::Number && !nt.text.empty() && (nt.text.back() == 'L' || nt.text.back() == 'l');
                    long long v = Number();
                    int bytes = isLong ? 4 : 2;
                    // Lowest byte first: 0x1234 is stored as 34 12, and 1L as 01 00 00 00.
                    for (int b = 0; b < bytes; ++b)
                        r.inlineData.push_back(static_cast<unsigned char>((v >> (8 * b)) & 0xFF));
                }
                AcceptPunct(",");
            });
            return;
        }
        if (Peek().type == Tok::Ident) {
            // An unquoted file name.
            r.file = Next().text;
            return;
        }
        Fail(Peek(), "expected a file name but found " + Describe(Peek()));
    }

    void ParseStringTable()
    {
        SkipMemoryOptions();
        // Options of both sorts may be mixed in any order before the block.
        while (SkipCommonOption() || IsMemoryOption(Peek()))
            if (IsMemoryOption(Peek()))
                Next();
        ParseBlock([&] {
            const Token at = Peek();
            UINT id = static_cast<UINT>(Number() & 0xFFFF);
            AcceptPunct(",");
            CString text = String();
            // All string tables share one map, so an id used in two different tables is refused as
            // well.
            if (m_out.strings.count(id))
                Fail(at, "string " + std::to_string(id) + " defined twice");
            m_out.strings[id] = text;
        });
    }

    // -- dialogs -------------------------------------------------------------

    void ParseDialog(const ResourceId& id, bool ex)
    {
        // For the duplicate check at the end. It stands just after the DIALOG keyword.
        const Token start = Peek();
        SkipMemoryOptions();
        DialogTemplate d;
        d.id = id;
        d.extended = ex;
        d.x = Int();
        AcceptPunct(",");
        d.y = Int();
        AcceptPunct(",");
        d.cx = Int();
        AcceptPunct(",");
        d.cy = Int();
        if (ex && AcceptPunct(","))
            d.helpId = static_cast<DWORD>(Number());
        bool styleGiven = false;
        // The style used when there is no STYLE statement.
        DWORD style = WS_POPUP_ | WS_BORDER_ | WS_SYSMENU_;
        for (;;) {
            if (AcceptWord("STYLE")) {
                // STYLE replaces the whole value, including bits set by a CAPTION or FONT that
                // came before it. The two checks after the loop put those bits back.
                style = Style(0);
                styleGiven = true;
            } else if (AcceptWord("EXSTYLE")) {
                d.exStyle = Style(0);
            } else if (AcceptWord("CAPTION")) {
                d.caption = String();
                style |= WS_CAPTION_;
            } else if (AcceptWord("FONT")) {
                d.pointSize = Int();
                AcceptPunct(",");
                d.fontName = String();
                // Weight, italic and charset are optional from the right: each is read only if the
                // one before it was given.
                if (AcceptPunct(",")) {
                    d.weight = Int();
                    if (AcceptPunct(",")) {
                        d.italic = Number() != 0;
                        if (AcceptPunct(","))
                            d.charset = Int();
                    }
                }
                style |= DS_SETFONT_;
            } else if (AcceptWord("MENU")) {
                // Tells a dialog with a menu from one without, which the id alone could not.
                d.hasMenu = true;
                d.menu = Id();
            } else if (AcceptWord("CLASS")) {
                if (Peek().type == Tok::String)
                    d.className = String();
                else
                    d.className = CString(Next().text);
            } else if (SkipCommonOption()) {
            } else {
                break;
            }
        }
        // Makes the order of STYLE and CAPTION irrelevant. An empty caption does not add the bit
        // here.
        if (styleGiven && !d.caption.IsEmpty())
            style |= WS_CAPTION_;
        if (!d.fontName.IsEmpty())
            style |= DS_SETFONT_;
        d.style = style;
        ParseBlock([&] {
            d.items.push_back(ParseControl(ex));
        });
        AddUnique(m_out.dialogs, d, start, [&](const DialogTemplate& o) { return o.id == d.id; });
    }

    void ControlText(DialogItemTemplate& c)
    {
        const Token& t = Peek();
        if (t.type == Tok::String) {
            // Three forms end up in two: quoted text and unknown bare names go to text, while
            // numbers and built-in symbols go to textId with textIsId set.
            c.text = String();
        } else if (t.type == Tok::Ident && !BuiltinKnown(t.text)) {
            // Upper-cased like a resource name, since a bare word here names a resource, as in
            // ICON IDI_MAIN.
            c.text = CString(Upper(Next().text));
        } else {
            c.textIsId = true;
            c.textId = static_cast<UINT>(Number() & 0xFFFF);
        }
    }

    bool BuiltinKnown(const std::string& name) const
    {
        long long v;
        return LookupBuiltinSymbol(name.c_str(), v);
    }

    void Rect(DialogItemTemplate& c, bool sizeOptional = false)
    {
        c.x = Int();
        ExpectPunct(",");
        c.y = Int();
        // For ICON, where the size may be left out. cx and cy then keep their initial values.
        if (sizeOptional) {
            if (!AcceptPunct(","))
                return;
            c.cx = Int();
            ExpectPunct(",");
            c.cy = Int();
            return;
        }
        ExpectPunct(",");
        c.cx = Int();
        ExpectPunct(",");
        c.cy = Int();
    }

    // The optional tail: style, extended style, help id.
    void Tail(DialogItemTemplate& c, bool ex, DWORD base)
    {
        // Set first, so a control without a style list still has its keyword's style.
        c.style = base;
        if (!AcceptPunct(","))
            return;
        // The written style works on top of the base, so NOT WS_TABSTOP can take away a bit the
        // keyword brought along.
        c.style = Style(base);
        if (!AcceptPunct(","))
            return;
        c.exStyle = Style(0);
        if (ex && AcceptPunct(","))
            c.helpId = static_cast<DWORD>(Number());
    }

    DialogItemTemplate ParseControl(bool ex)
    {
        // A copy, since its text and line are still needed after later tokens have been read.
        const Token kw = Next();
        if (kw.type != Tok::Ident)
            Fail(kw, "expected a control statement but found " + Describe(kw));
        std::string k = Upper(kw.text);
        DialogItemTemplate c;
        c.line = kw.line;
        const DWORD child = WS_CHILD_ | WS_VISIBLE_;

        struct Short {
            const char* keyword;
            const char* cls;
            // Added to the child and visible bits that each control gets.
            DWORD style;
            // False for the kinds whose statement begins with the id and has no text before it.
            bool hasText;
        };
        static const Short kShort[] = {
            {"LTEXT", "STATIC", SS_LEFT_ | WS_GROUP_, true},
            {"RTEXT", "STATIC", SS_RIGHT_ | WS_GROUP_, true},
            {"CTEXT", "STATIC", SS_CENTER_ | WS_GROUP_, true},
            {"PUSHBUTTON", "BUTTON", BS_PUSHBUTTON_ | WS_TABSTOP_, true},
            {"DEFPUSHBUTTON", "BUTTON", BS_DEFPUSHBUTTON_ | WS_TABSTOP_, true},
            {"PUSHBOX", "BUTTON", BS_PUSHBOX_ | WS_TABSTOP_, true},
            {"CHECKBOX", "BUTTON", BS_CHECKBOX_ | WS_TABSTOP_, true},
            {"AUTOCHECKBOX", "BUTTON", BS_AUTOCHECKBOX_ | WS_TABSTOP_, true},
            {"RADIOBUTTON", "BUTTON", BS_RADIOBUTTON_ | WS_TABSTOP_, true},
            {"AUTORADIOBUTTON", "BUTTON", BS_AUTORADIOBUTTON_ | WS_TABSTOP_, true},
            {"STATE3", "BUTTON", BS_3STATE_ | WS_TABSTOP_, true},
            {"AUTO3STATE", "BUTTON", BS_AUTO3STATE_ | WS_TABSTOP_, true},
            {"GROUPBOX", "BUTTON", BS_GROUPBOX_, true},
            {"EDITTEXT", "EDIT", ES_LEFT_ | WS_BORDER_ | WS_TABSTOP_, false},
            {"LISTBOX", "LISTBOX", LBS_NOTIFY_ | WS_BORDER_, false},
            {"COMBOBOX", "COMBOBOX", WS_TABSTOP_, false},
            {"SCROLLBAR", "SCROLLBAR", SBS_HORZ_, false},
        };
        // The general form has its own order: text, id, class, style, then the rectangle. In the
        // short forms the style comes after the rectangle and is optional.
        if (k == "CONTROL") {
            ControlText(c);
            ExpectPunct(",");
            c.id = Int();
            ExpectPunct(",");
            const Token& ct = Peek();
            if (ct.type == Tok::String) {
                c.className = String();
            } else if (ct.type == Tok::Ident) {
                c.className = CString(Next().text);
            } else {
                Fail(ct, "expected a window class but found " + Describe(ct));
            }
            // The six standard classes are stored upper-cased, as the short forms store them, so
            // users need compare only one spelling. Other class names keep the case they were
            // written in.
            CString up = c.className;
            up.MakeUpper();
            for (const char* p : {"BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR"}) {
                if (up == p)
                    c.className = up;
            }
            ExpectPunct(",");
            c.style = Style(child);
            ExpectPunct(",");
            Rect(c);
            if (AcceptPunct(",")) {
                c.exStyle = Style(0);
                if (ex && AcceptPunct(","))
                    c.helpId = static_cast<DWORD>(Number());
            }
            return c;
        }
        if (k == "ICON") {
            c.className = "STATIC";
            ControlText(c);
            ExpectPunct(",");
            c.id = Int();
            ExpectPunct(",");
            Rect(c, true);
            // Stands when no style list follows; otherwise the list starts from the same bits.
            c.style = child | SS_ICON_;
            if (AcceptPunct(",")) {
                c.style = Style(child | SS_ICON_);
                if (AcceptPunct(","))
                    c.exStyle = Style(0);
            }
            return c;
        }
        for (const Short& s : kShort) {
            if (k != s.keyword)
                continue;
            c.className = s.cls;
            if (s.hasText) {
                ControlText(c);
                ExpectPunct(",");
            }
            c.id = Int();
            ExpectPunct(",");
            Rect(c);
            // The keyword's default bits go in as the base that a written style can add to or
            // clear with NOT.
            Tail(c, ex, child | s.style);
            // A combo box's kind is the one given, simple when none is.
            if (k == "COMBOBOX" && (c.style & 0x3) == 0)
                c.style |= CBS_SIMPLE_;
            return c;
        }
        Fail(kw, "unknown control statement '" + kw.text + "'");
    }

    // -- menus ---------------------------------------------------------------

    UINT MenuOptions()
    {
        // Options may come in any order and number, with or without commas. The first token that
        // is no option ends the list and is left for the caller.
        UINT flags = 0;
        for (;;) {
            AcceptPunct(",");
            if (AcceptWord("CHECKED"))
                flags |= kMfChecked;
            else if (AcceptWord("GRAYED"))
                flags |= kMfGrayed;
            else if (AcceptWord("INACTIVE"))
                flags |= kMfDisabled;
            else if (AcceptWord("MENUBARBREAK"))
                flags |= kMfMenuBarBreak;
            else if (AcceptWord("MENUBREAK"))
                flags |= kMfMenuBreak;
            else if (AcceptWord("HELP"))
                flags |= kMfHelp;
            else if (AcceptWord("OWNERDRAW"))
                flags |= kMfOwnerDraw;
            else
                return flags;
        }
    }

    // An extended menu item's optional ", id, type, state" after its text;
    // a popup may leave its state out and add a help id.
    void MenuExFields(MenuItemTemplate& item, bool popup)
    {
        // Fields may be left empty, and each step takes one comma. For "Open", 100, , 3 the first
        // comma brings id 100, the second is followed by another comma so type is left alone, and
        // the third brings state 3.
        if (AcceptPunct(",") && !IsPunct(",") && AtExpressionStart())
            item.id = static_cast<UINT>(Number());
        if (AcceptPunct(",") && !IsPunct(","))
            item.type = static_cast<DWORD>(Number());
        if (AcceptPunct(",") && (!popup || !IsPunct(",")))
            item.state = static_cast<DWORD>(Number());
        if (popup && AcceptPunct(","))
            item.helpId = static_cast<DWORD>(Number());
        // Copies the state bits that plain menus express as options, so that flags can be read
        // alike for both kinds of menu.
        item.flags |= item.state & (kMfChecked | kMfGrayed | kMfDisabled);
    }

    // Calls itself for each POPUP, so the nesting of the blocks becomes the nesting of the items
    // lists.
    void ParseMenuItems(std::vector<MenuItemTemplate>& items, bool ex)
    {
        ParseBlock([&] {
            const Token kw = Next();
            MenuItemTemplate item;
            if (kw.type == Tok::Ident && CompareNoCase1252(kw.text, "MENUITEM") == 0) {
                if (AcceptWord("SEPARATOR")) {
                    item.flags = kMfSeparator;
                } else {
                    item.text = String();
                    if (ex) {
                        MenuExFields(item, false);
                        // In an extended menu a separator is marked by its type bit, so it is
                        // carried over to flags, where plain menus have it.
                        if (item.type & kMfSeparator)
                            item.flags |= kMfSeparator;
                    } else {
                        AcceptPunct(",");
                        item.id = static_cast<UINT>(Number() & 0xFFFF);
                        item.flags = MenuOptions();
                    }
                    // MENUITEM "", 0 without options is another way to write a separator.
                    if (!ex && item.text.IsEmpty() && item.id == 0 && item.flags == 0)
                        item.flags = kMfSeparator;
                }
            } else if (kw.type == Tok::Ident && CompareNoCase1252(kw.text, "POPUP") == 0) {
                item.text = String();
                if (ex) {
                    MenuExFields(item, true);
                } else {
                    item.flags = MenuOptions();
                }
                // Added after the options were stored, because MenuOptions assigns the flags as a
                // whole.
                item.flags |= kMfPopup;
                ParseMenuItems(item.items, ex);
            } else {
                Fail(kw, "expected MENUITEM or POPUP but found " + Describe(kw));
            }
            items.push_back(std::move(item));
        });
    }

    void ParseMenu(const ResourceId& id, bool ex)
    {
        const Token start = Peek();
        SkipMemoryOptions();
        // The options are consumed by the test itself, so the body has nothing to do.
        while (SkipCommonOption()) {
        }
        MenuTemplate m;
        m.id = id;
        m.extended = ex;
        ParseMenuItems(m.items, ex);
        AddUnique(m_out.menus, m, start, [&](const MenuTemplate& o) { return o.id == m.id; });
    }

    // -- accelerators, toolbars, version -----------------------------------------

    void ParseAccelerators(const ResourceId& id)
    {
        const Token start = Peek();
        SkipMemoryOptions();
        while (SkipCommonOption()) {
        }
        AcceleratorTable table;
        table.id = id;
        ParseBlock([&] {
            const Token at = Peek();
            AcceleratorEntry e;
            std::string keyText;
            bool fromString = false;
            long long key = 0;
            if (at.type == Tok::String) {
                keyText = Next().text;
                fromString = true;
                if (keyText.size() == 2 && keyText[0] == '^') {
                    // "^C" is the control character: C is 67 and @ is 64, so the key is 3.
                    // Upper-casing makes "^c" the same, and the range from @ to _ gives 0 through
                    // 31.
                    char ch = static_cast<char>(std::toupper(static_cast<unsigned char>(keyText[1])));
                    if (ch < '@' || ch > '_')
                        Fail(at, "bad control character \"" + keyText + "\"");
                    key = ch - '@';
                } else if (keyText.size() == 1) {
                    // Through unsigned char, so that characters above 127 do not become negative.
                    key = static_cast<unsigned char>(keyText[0]);
                } else {
                    Fail(at, "accelerator key \"" + keyText + "\" must be one character");
                }
            } else {
                key = Number();
            }
            ExpectPunct(",");
            e.cmd = static_cast<WORD>(Number());
            bool ascii = false;
            while (AcceptPunct(",")) {
                if (AcceptWord("VIRTKEY"))
                    e.fVirt |= kFVirtKey;
                else if (AcceptWord("ASCII"))
                    ascii = true;
                else if (AcceptWord("NOINVERT"))
                    e.fVirt |= kFNoInvert;
                else if (AcceptWord("SHIFT"))
                    e.fVirt |= kFShift;
                else if (AcceptWord("CONTROL"))
                    e.fVirt |= kFControl;
                else if (AcceptWord("ALT"))
                    e.fVirt |= kFAlt;
                else
                    Fail(Peek(), "unknown accelerator option " + Describe(Peek()));
            }
            // Checked after all options are read, because they may come in any order.
            if (ascii && (e.fVirt & kFVirtKey))
                Fail(at, "accelerator is both ASCII and VIRTKEY");
            // ALT is left out on purpose of the test: it is valid with a character key too.
            if (!(e.fVirt & kFVirtKey) && (e.fVirt & (kFShift | kFControl)))
                Fail(at, "SHIFT or CONTROL needs VIRTKEY");
            // Virtual-key codes of letters equal the capital letters, so "c" with VIRTKEY is
            // stored as 67. This waits until the options are known, since without VIRTKEY the case
            // is kept.
            if ((e.fVirt & kFVirtKey) && fromString && keyText[0] != '^')
                key = std::toupper(static_cast<unsigned char>(key));
            e.key = static_cast<WORD>(key);
            table.entries.push_back(e);
        });
        AddUnique(m_out.accelerators, table, start, [&](const AcceleratorTable& o) { return o.id == table.id; });
    }

    void ParseToolbar(const ResourceId& id)
    {
        const Token start = Peek();
        SkipMemoryOptions();
        ToolbarTemplate t;
        t.id = id;
        t.buttonWidth = Int();
        AcceptPunct(",");
        t.buttonHeight = Int();
        ParseBlock([&] {
            if (AcceptWord("SEPARATOR")) {
                // A button id of 0 stands for a separator, so the list keeps the order of the
                // strip.
                t.buttons.push_back(0);
            } else if (AcceptWord("BUTTON")) {
                t.buttons.push_back(static_cast<UINT>(Number()));
            } else {
                Fail(Peek(), "expected BUTTON or SEPARATOR but found " + Describe(Peek()));
            }
        });
        AddUnique(m_out.toolbars, t, start, [&](const ToolbarTemplate& o) { return o.id == t.id; });
    }

    void VersionPair(DWORD& ms, DWORD& ls)
    {
        // Packs up to four parts in pairs: 1,2,3,4 gives ms 0x00010002 and ls 0x00030004. Parts
        // left out are 0, so 5,1 gives 0x00050001 and 0.
        DWORD p[4] = {0, 0, 0, 0};
        for (int i = 0; i < 4; ++i) {
            p[i] = static_cast<DWORD>(Number()) & 0xFFFF;
            if (i < 3 && !AcceptPunct(","))
                break;
        }
        ms = (p[0] << 16) | p[1];
        ls = (p[2] << 16) | p[3];
    }

    void ParseVersion(const ResourceId& id)
    {
        const Token start = Peek();
        VersionTemplate v;
        v.id = id;
        // The fixed fields may come in any order or be missing; the first other word ends them. A
        // field given twice keeps the later value.
        for (;;) {
            if (AcceptWord("FILEVERSION"))
                VersionPair(v.fixed.fileVersionMS, v.fixed.fileVersionLS);
            else if (AcceptWord("PRODUCTVERSION"))
                VersionPair(v.fixed.productVersionMS, v.fixed.productVersionLS);
            else if (AcceptWord("FILEFLAGSMASK"))
                v.fixed.fileFlagsMask = static_cast<DWORD>(Number());
            else if (AcceptWord("FILEFLAGS"))
                v.fixed.fileFlags = static_cast<DWORD>(Number());
            else if (AcceptWord("FILEOS"))
                v.fixed.fileOS = static_cast<DWORD>(Number());
            else if (AcceptWord("FILETYPE"))
                v.fixed.fileType = static_cast<DWORD>(Number());
            else if (AcceptWord("FILESUBTYPE"))
                v.fixed.fileSubtype = static_cast<DWORD>(Number());
            else
                break;
        }
        ParseBlock([&] {
            const Token kw = Peek();
            if (!AcceptWord("BLOCK"))
                Fail(kw, "expected BLOCK but found " + Describe(kw));
            CString blockName = String();
            // The block's name decides what is allowed inside: language blocks only in
            // StringFileInfo, and Translation is used only in VarFileInfo.
            bool strings = blockName.CompareNoCase("StringFileInfo") == 0;
            bool vars = blockName.CompareNoCase("VarFileInfo") == 0;
            ParseBlock([&] {
                if (strings && AcceptWord("BLOCK")) {
                    std::string lang = String().str();
                    std::vector<std::pair<std::string, CString>> values;
                    ParseBlock([&] {
                        if (!AcceptWord("VALUE"))
                            Fail(Peek(), "expected VALUE but found " + Describe(Peek()));
                        std::string key = String().str();
                        AcceptPunct(",");
                        CString val = String();
                        // The platform counts the terminator in the value; "\0" ends it early.
                        int nul = val.Find('\0');
                        // Only the part before the first zero byte is kept, so a value written as
                        // "1.0\0" is stored as 1.0.
                        if (nul >= 0)
                            val = val.Left(nul);
                        values.emplace_back(key, val);
                    });
                    v.stringTables.emplace_back(lang, values);
                } else if (AcceptWord("VALUE")) {
                    std::string key = String().str();
                    std::vector<long long> nums;
                    // The numbers of any VALUE are read so as to get past them, but only those of
                    // Translation are used.
                    while (AcceptPunct(","))
                        nums.push_back(Number());
                    if (vars && CompareNoCase1252(key, "Translation") == 0) {
                        // Numbers are taken in pairs, so 0x409, 1200 gives one entry. An odd
                        // number at the end is ignored.
                        for (size_t i = 0; i + 1 < nums.size(); i += 2)
                            v.translations.emplace_back(static_cast<WORD>(nums[i]), static_cast<WORD>(nums[i + 1]));
                    }
                } else {
                    Fail(Peek(), "expected BLOCK or VALUE but found " + Describe(Peek()));
                }
            });
        });
        AddUnique(m_out.versions, v, start, [&](const VersionTemplate& o) { return o.id == v.id; });
    }
};

// ---------------------------------------------------------------------------

namespace {

// The first of a script's resources of one kind that has the id.
template <class List>
const typename List::value_type* FindById(const List& list, const ResourceId& id)
{
    for (const auto& item : list)
        if (item.id == id)
            return &item;
    return nullptr;
}

// A named object that lives as long as the program, because the parser keeps a reference to its
// reader. Kept dialogs need no files: their includes were resolved in the first run.
const ResourceScript::FileReader kNoFiles;

} // namespace

// These members are defined here because destroying or moving m_deferred needs the full
// DeferredDialogs type, which this file defines.
ResourceScript::ResourceScript() = default;
ResourceScript::~ResourceScript() = default;
ResourceScript::ResourceScript(ResourceScript&&) noexcept = default;
ResourceScript& ResourceScript::operator=(ResourceScript&&) noexcept = default;

void ResourceScript::Parse(const std::string& fileName, const FileReader& reader)
{
    std::string text;
    if (!reader || !reader(fileName, text))
        throw ResourceScriptError(fileName, 0, "cannot open the resource script");
    ParseText(fileName, text, reader);
}

void ResourceScript::ParseText(const std::string& fileName, const std::string& text, const FileReader& reader)
{
    // The parser writes straight into this object, so after an exception it holds whatever was
    // parsed before the error.
    ResourceScriptParser parser(*this, reader);
    parser.Run(fileName, text);
}

const DialogTemplate* ResourceScript::FindDialog(const ResourceId& id) const
{
    // Without kept dialogs a look-up changes nothing, so no lock is taken.
    if (!m_deferred)
        return FindById(dialogs, id);
    std::lock_guard<std::mutex> lock(m_deferred->mutex);
    // Looked up under the lock, since another thread may have just read this very dialog.
    if (const DialogTemplate* d = FindById(dialogs, id))
        return d;
    const auto it = m_deferred->unread.find(id);
    if (it == m_deferred->unread.end())
        return nullptr;
    // Reading on demand changes the script behind a const interface; the mutex held here is what
    // keeps that orderly between threads.
    ResourceScriptParser parser(const_cast<ResourceScript&>(*this), kNoFiles);
    parser.ReadKept(*m_deferred, it->second);
    // The dialogs are in a deque, and adding at its end does not move existing elements, so
    // pointers returned earlier stay good when more dialogs are read.
    return FindById(dialogs, id);
}

const std::deque<DialogTemplate>& ResourceScript::AllDialogs() const
{
    if (!m_deferred)
        return dialogs;
    std::lock_guard<std::mutex> lock(m_deferred->mutex);
    // Reads what is left, in the order the dialogs were kept. An error in one of them throws from
    // here, and the ones read before it stay read.
    for (size_t i = 0; i < m_deferred->kept.size(); ++i) {
        if (m_deferred->kept[i].read)
            continue;
        ResourceScriptParser parser(const_cast<ResourceScript&>(*this), kNoFiles);
        parser.ReadKept(*m_deferred, i);
    }
    return dialogs;
}

size_t ResourceScript::DeferredDialogCount() const
{
    if (!m_deferred)
        return 0;
    // The count is taken under the lock because look-ups on other threads shrink the map.
    std::lock_guard<std::mutex> lock(m_deferred->mutex);
    return m_deferred->unread.size();
}

const MenuTemplate* ResourceScript::FindMenu(const ResourceId& id) const
{
    return FindById(menus, id);
}

const AcceleratorTable* ResourceScript::FindAccelerators(const ResourceId& id) const
{
    return FindById(accelerators, id);
}

const ToolbarTemplate* ResourceScript::FindToolbar(const ResourceId& id) const
{
    return FindById(toolbars, id);
}

const VersionTemplate* ResourceScript::FindVersion(const ResourceId& id) const
{
    return FindById(versions, id);
}

const FileResource* ResourceScript::FindFile(const ResourceId& type, const ResourceId& id) const
{
    // Both parts must match, as the same id may be used under several types.
    for (const auto& f : files)
        if (f.type == type && f.id == id)
            return &f;
    return nullptr;
}

const CString* ResourceScript::FindString(UINT id) const
{
    auto it = strings.find(id);
    return it == strings.end() ? nullptr : &it->second;
}

bool ResourceScript::LookupSymbol(const std::string& name, long long& value) const
{
    // Evaluation runs on a scratch script that gets only the defines, so it leaves this one
    // untouched. The defines are copied at each call, which is worth knowing before calling this
    // in a loop.
    ResourceScript copy;
    copy.defines = defines;
    ResourceScriptParser parser(copy, nullptr);
    return parser.EvalSymbol(name, value);
}

} // namespace platform
