/*
 * Turns the text form of a course into calls on a chain of build sinks, one for each open course,
 * book, page, object and sub-object. Feed passes characters through HandChar, which gathers them
 * into tokens, and ParseToken moves a numbered state machine with each token, opening and closing
 * levels and sending values to the sink of the level they stand in. A token may be handed on only
 * when a later character shows that it has ended, so lexer and grammar state carry over from one
 * Feed call to the next until Reset. In mode 1 pages are stored through m_pHost, and the first one
 * that cannot be stored stops storing, not reading.
 */
#include "exchange/TextCourseParser.h"

#include "exchange/BookSink.h"
#include "exchange/CourseBuildSink.h"
#include "exchange/CourseSink.h"
#include "exchange/ObjectSink.h"
#include "exchange/PageSink.h"
#include "exchange/schema/SchemaTables.h"
#include "exchange/SubObjectSink.h"
#include "platform/core/Exception.h"
#include "platform/core/HexDigits.h"
#include "platform/core/NumberText.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr unsigned char kWord = 1;
constexpr unsigned char kSpace = 2;

// Characters not listed here keep class 0, punctuation and bytes above 127 among them. Outside
// strings and comments, HandChar makes each of those a token of its own, apart from the quote and
// the slash, which it treats specially.
struct CharClasses {
    unsigned char cls[256] {};
    CharClasses()
    {
        for (int c = '0'; c <= '9'; ++c)
            cls[c] = kWord;
        for (int c = 'A'; c <= 'Z'; ++c)
            cls[c] = kWord;
        for (int c = 'a'; c <= 'z'; ++c)
            cls[c] = kWord;
        // Signs, the point and the question mark count as word characters so that -1.5e+3 and
        // ?INT_50 each arrive as one token.
        for (char c : {'.', '-', '+', '_', '?'})
            cls[static_cast<unsigned char>(c)] = kWord;
        for (char c : {' ', '\t', '\n', '\r', '\v', '\f'})
            cls[static_cast<unsigned char>(c)] = kSpace;
    }
};

const CharClasses g_classes;

inline bool IsWordChar(char ch)
{
    // The cast matters where char is signed: a byte above 127 would otherwise give a negative
    // index.
    return g_classes.cls[static_cast<unsigned char>(ch)] == kWord;
}

inline bool IsSpace(char ch)
{
    return g_classes.cls[static_cast<unsigned char>(ch)] == kSpace;
}

// Changes ASCII letters only, whatever the locale, so names compare the same on every machine.
inline char Upper(char ch)
{
    return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
}


// A C integer constant (optional sign; decimal, 0x hexadecimal or 0 octal)
// that makes up the whole text. Values beyond 32 bits are refused; those
// between INT_MAX and UINT_MAX wrap, as the writer's "%u" ids need.
bool ParseInteger(const char* pText, int nLength, long long& nOut)
{
    // The limit keeps the copy and its closing zero inside the 72 byte buffer. The copy is needed
    // because the token comes with a length and strtoll wants a terminated string.
    if (nLength <= 0 || nLength > 64)
        return false;
    char buffer[72];
    std::memcpy(buffer, pText, static_cast<size_t>(nLength));
    buffer[nLength] = 0;
    // strtol would skip leading blanks, which are not part of a constant.
    if (IsSpace(buffer[0]))
        return false;
    char* pEnd = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would make
    // a good number look refused.
    errno = 0;
    long long n = std::strtoll(buffer, &pEnd, 0);
    // Base 0 lets the prefix choose the radix: 31 and 0x1F both give 31, while 010 gives 8. The
    // end check refuses text such as 12abc, where the conversion stops early.
    if (errno == ERANGE || pEnd != buffer + nLength)
        return false;
    // 4294967295 passes and 4294967296 does not. The value leaves here unwrapped; it is the
    // caller's cast to int that turns 4294967295 into -1.
    if (n < INT_MIN || n > static_cast<long long>(UINT_MAX))
        return false;
    nOut = n;
    return true;
}

// A C floating-point constant that makes up the whole text, read the same in
// every locale.
bool ParseDouble(const char* pText, int nLength, double& dOut)
{
    if (nLength <= 0)
        return false;
    const char* p = pText;
    const char* pEnd = pText + nLength;
    bool bNegative = false;
    // The sign is taken off by hand because from_chars does not accept a leading plus.
    if (*p == '+' || *p == '-') {
        bNegative = *p == '-';
        ++p;
    }
    // from_chars would take a minus itself, so without this check +-5 would be read as a number.
    if (p == pEnd || *p == '+' || *p == '-')
        return false;
    std::chars_format fmt = std::chars_format::general;
    // from_chars wants hexadecimal digits without their prefix. A bare 0x is too short to count as
    // one, goes on as a decimal, stops at the x and is refused.
    if (pEnd - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
        fmt = std::chars_format::hex;
    }
    double d = 0;
    auto result = std::from_chars(p, pEnd, d, fmt);
    if (result.ec == std::errc::invalid_argument || result.ptr != pEnd)
        return false;
    // Out of range: the C conversion gives infinity or zero; keep to that.
    if (result.ec == std::errc::result_out_of_range) {
        std::string text(p, pEnd);
        d = ParseDoubleInCLocale(text.c_str());
    }
    // The parsed text starts after the sign, so the sign is put back here, for an out of range
    // value too.
    dOut = bNegative ? -d : d;
    return true;
}

} // namespace

CTextCourseParser::CTextCourseParser()
    : m_CourseTable(schema::CourseLevelRows().pRows, schema::CourseLevelRows().nCount),
      m_BookTable(schema::BookLevelRows().pRows, schema::BookLevelRows().nCount),
      m_PageTable(schema::PageLevelRows().pRows, schema::PageLevelRows().nCount),
      m_TypeTable(schema::ObjectTypeEntries(), schema::ObjectTypeCount())
{
    // A descriptor for the id line that any sub-object may carry. FindVariable falls back on it
    // when the type's own table has no such row.
    m_SubChunkId.id = 50;
    std::strcpy(m_SubChunkId.constantName, "DC_SUBCHUNK_ID");
    m_SubChunkId.type = TVT_INT;
    std::strcpy(m_SubChunkId.textName, "SUBCHUNK_ID");
}

// Levels still open are finished without storing and their sinks deleted.
CTextCourseParser::~CTextCourseParser()
{
    AbandonLevels();
}

// ---- builder factories ----

CCourseBuildSink* CTextCourseParser::CreateCourseSink()
{
    // The parser owns the sinks that these factories return, and deletes them when their level
    // closes. The parent passed to a sink stays open longer than the sink does, since CloseLevel
    // works from the inside out.
    return new CCourseSink(m_pTarget);
}

CCourseBuildSink* CTextCourseParser::CreateBookSink(CCourseBuildSink* pCourse)
{
    return new CBookSink(pCourse);
}

CCourseBuildSink* CTextCourseParser::CreatePageSink(CCourseBuildSink* pBook)
{
    if (m_nMode == 1) {
        // Counts pages that will be left out as well, so the number given to the host is the
        // page's position in the text.
        ++m_nPagesRead;
        // Once a page could not be stored, the rest are read but not
        // stored: the course holds whole pages only, in the file's order.
        if (m_bStoreStopped)
            return new CPageSink(pBook, CString());
        CString strPageFile;
        if (!m_pHost || !m_pHost->CreateNewPage(strPageFile)) {
            if (!m_pHost)
                return nullptr;
            // No page could be made for it (the page before it could not
            // be written, or the book is full): it is left out with the rest.
            m_bStoreStopped = TRUE;
            return new CPageSink(pBook, CString());
        }
        // Kept in the member as well, which therefore names the page made last.
        m_strPageFile = strPageFile;
        auto* pPage = new CPageSink(pBook, m_strPageFile);
        int nBookId = -1;
        CGuidValue pageGuid;
        if (m_pHost->NewPageIdentity(nBookId, pageGuid))
            pPage->SetIdentity(nBookId, pageGuid);
        return pPage;
    }
    // Outside mode 1 no page is asked of the host: the sink gets the file name already held in
    // m_strPageFile.
    return new CPageSink(pBook, m_strPageFile);
}

CCourseBuildSink* CTextCourseParser::CreateObjectSink(CCourseBuildSink* pPage, const CString& strType)
{
    return new CObjectSink(pPage, strType);
}

CCourseBuildSink* CTextCourseParser::CreateSubObjectSink(CCourseBuildSink* pObject, const CString& strType)
{
    return new CSubObjectSink(pObject, strType);
}

// ---- lexer ----

TextParseError CTextCourseParser::Feed(const char* pChars, int nLength, int* pnPosition)
{
    // A null pointer is accepted with length 0, which does nothing. The position is written only
    // on failure, and counts from the start of this piece, not of the whole text.
    if (nLength < 0 || (!pChars && nLength > 0)) {
        if (pnPosition)
            *pnPosition = 0;
        return TPE_INVALID_POINTER;
    }
    // Stops at the first error and leaves the parser in the state it had reached; nothing is
    // rolled back, so Reset must come before a new text.
    for (int i = 0; i < nLength; ++i) {
        TextParseError result = LexChar(pChars[i]);
        if (result != TPE_OK) {
            if (pnPosition)
                *pnPosition = i;
            return result;
        }
    }
    return TPE_OK;
}

TextParseError CTextCourseParser::LexChar(char ch)
{
    // Zero characters are dropped before they reach a token or the line length.
    if (ch == 0)
        return TPE_OK;
    TextParseError result = HandChar(ch);
    if (result != TPE_OK)
        return result;
    // The line is counted after the character has been handled. If a newline ends a word that the
    // grammar refuses, m_nLine still names the line the word stands on.
    if (ch == '\n') {
        ++m_nLine;
        m_nLineLength = 0;
    } else if (++m_nLineLength > kMaxLineLength) {
        return TPE_LONG_WORD;
    }
    return TPE_OK;
}

// The flags are tested in a fixed order: comment, string, slash, blank, closed string, then
// between tokens or inside a word. Comment and string come first because slashes, blanks and
// punctuation have no special meaning inside them.
TextParseError CTextCourseParser::HandChar(char ch)
{
    char chPrevious = m_chPrevious;
    char chBefore = m_chBeforePrevious;
    m_chBeforePrevious = chPrevious;
    m_chPrevious = ch;

    if (m_bInComment) {
        if (ch == '\n')
            m_bInComment = 0;
        return TPE_OK;
    }
    if (m_bInString) {
        // A backslash before the quote keeps it in the value, unless that
        // backslash itself follows one.
        if (ch == '"' && !(chPrevious == '\\' && chBefore != '\\')) {
            // The closing quote does not hand the token on yet, since another quoted piece may
            // follow and join it.
            m_bInString = 0;
            m_bStringClosed = 1;
            return TPE_OK;
        }
        if (m_token.size() >= static_cast<size_t>(kMaxTokenLength))
            return TPE_LONG_WORD;
        // An escaping backslash is stored along with the character after it. For byte arrays
        // DecodeByteArray resolves the pair later.
        m_token.push_back(ch);
        return TPE_OK;
    }
    if (ch == '/') {
        // Belongs to no token; two in a row start a comment.
        if (chPrevious == '/')
            m_bInComment = 1;
        return TPE_OK;
    }
    if (IsSpace(ch)) {
        // A blank ends a word but not a closed string, so quoted pieces on separate lines still
        // join. With "ab" "cd"; the token abcd is handed on only when the semicolon arrives.
        if (!m_bBetweenTokens && !m_bStringClosed) {
            m_bBetweenTokens = 1;
            return HandToken();
        }
        return TPE_OK;
    }
    if (m_bStringClosed) {
        if (ch == '"') {
            // Adjacent quoted strings are one value.
            m_bStringClosed = 0;
            m_bInString = 1;
            m_chPrevious = 0;
            m_chBeforePrevious = 0;
            return TPE_OK;
        }
        // Something other than a quote follows the string, so the string is complete. The
        // character itself has not been used yet and goes on to the code below.
        m_bStringClosed = 0;
        m_bBetweenTokens = 1;
        TextParseError result = HandToken();
        if (result != TPE_OK)
            return result;
    }
    if (m_bBetweenTokens) {
        if (ch == '"') {
            m_bBetweenTokens = 0;
            m_bInString = 1;
            m_token.clear();
            m_chPrevious = 0;
            m_chBeforePrevious = 0;
            return TPE_OK;
        }
        if (IsWordChar(ch)) {
            m_bBetweenTokens = 0;
            m_token.assign(1, ch);
            return TPE_OK;
        }
        // Punctuation such as a brace, colon or semicolon is complete in one character and goes
        // straight to the grammar.
        char one[1] = {ch};
        return ParseToken(one, 1);
    }
    // In a word.
    if (IsWordChar(ch)) {
        if (m_token.size() >= static_cast<size_t>(kMaxTokenLength))
            return TPE_LONG_WORD;
        m_token.push_back(ch);
        return TPE_OK;
    }
    // The character that ends a word is a token too: in 5; the value 5 must be parsed before the
    // semicolon, as the grammar depends on that order.
    m_bBetweenTokens = 1;
    TextParseError result = HandToken();
    if (result != TPE_OK)
        return result;
    char one[1] = {ch};
    return ParseToken(one, 1);
}

// The token is cleared even when the grammar refuses it, so the next one starts empty. An empty
// quoted string comes through here as a token of length 0.
TextParseError CTextCourseParser::HandToken()
{
    TextParseError result = ParseToken(m_token.data(), static_cast<int>(m_token.size()));
    m_token.clear();
    return result;
}

// ---- grammar ----

BOOL CTextCourseParser::ParseTypedName(const char* pszUpper)
{
    // The position in this array is cast to TextVarType, so the order must match that enumeration.
    static const char* const tags[] = {"INT", "PCH", "SUBCHUNK", "DOUBLE", "BOOL", "BYTEARRAY"};
    m_Typed = VariableDescriptor {};
    if (pszUpper[0] != '?')
        return FALSE;
    const char* pUnderscore = std::strchr(pszUpper, '_');
    if (!pUnderscore)
        return FALSE;
    // The tag lies between the question mark and the first underscore. For ?INT_50 the underscore
    // is at index 4, which gives a tag length of 3, type 0 and id 50. Comparing lengths first
    // keeps a tag from matching on its first letters alone.
    size_t nTag = static_cast<size_t>(pUnderscore - pszUpper - 1);
    int nType = -1;
    for (int i = 0; i < 6; ++i)
        if (std::strlen(tags[i]) == nTag && std::strncmp(pszUpper + 1, tags[i], nTag) == 0)
            nType = i;
    if (nType < 0)
        return FALSE;
    const char* pId = pUnderscore + 1;
    long long nId = 0;
    // The id follows the rules for integer constants, so ?INT_0x32 also means id 50, and a name
    // with nothing after the underscore is refused.
    if (!ParseInteger(pId, static_cast<int>(std::strlen(pId)), nId))
        return FALSE;
    m_Typed.id = static_cast<int>(nId);
    m_Typed.type = static_cast<TextVarType>(nType);
    return TRUE;
}

// Leaves the descriptor in m_pCurrent for the value that comes two tokens later. A typed name is
// tried first and needs no table, so it works even for an object whose type has none.
BOOL CTextCourseParser::FindVariable(const CVariableTable* pTable, BOOL bSubObject)
{
    const char* pszUpper = m_upper.c_str();
    if (ParseTypedName(pszUpper)) {
        // m_Typed is a single member that the next lookup overwrites, so this pointer holds for
        // one assignment only.
        m_pCurrent = &m_Typed;
        return TRUE;
    }
    const VariableDescriptor* pRow = pTable ? pTable->FindByName(pszUpper) : nullptr;
    // Every sub-record is written with its id in a SUBCHUNK_ID line, so every
    // sub-object takes one, whatever its type's table holds.
    if (!pRow && bSubObject && m_upper == "SUBCHUNK_ID")
        pRow = &m_SubChunkId;
    m_pCurrent = pRow;
    return pRow != nullptr;
}

// Each level uses a run of eight states. For the course, 4 is the body, 5 the equals sign, 6 the
// value, 7 its semicolon, 8 the semicolon after the closing brace, 9 the colon after OBJECT, 10
// the kind of the child and 11 the child's opening brace. The book body is then 12, the page 20,
// the object 28 and the sub-object 36. The shared cases below count on this spacing.
TextParseError CTextCourseParser::ParseToken(const char* pToken, int nLength)
{
    // Values are taken as written.
    switch (m_nState) {
    case 6:
        // The state advances before the value is written, so it stands at the semicolon even if
        // the value is refused.
        m_nState = 7;
        return WriteValue(m_pCourseSink, pToken, nLength);
    case 14:
        m_nState = 15;
        return WriteValue(m_pBookSink, pToken, nLength);
    case 22:
        m_nState = 23;
        return WriteValue(m_pPageSink, pToken, nLength);
    case 30:
        m_nState = 31;
        return WriteValue(m_pObjectSink, pToken, nLength);
    case 38:
        m_nState = 39;
        return WriteValue(m_SubObjectSinks.empty() ? nullptr : m_SubObjectSinks.back(), pToken, nLength);
    default:
        break;
    }

    // Keywords and variable names match in any letter case because they are compared in upper
    // case. Values have already returned above and keep their case.
    m_upper.assign(pToken, static_cast<size_t>(nLength));
    for (char& ch : m_upper)
        ch = Upper(ch);
    const std::string& u = m_upper;

    switch (m_nState) {
    case 0:
        if (u != "OBJECT")
            return TPE_OBJECT_EXPECTED;
        m_nState = 1;
        return TPE_OK;
    case 1:
        if (u != ":")
            return TPE_COLON_EXPECTED;
        m_nState = 2;
        return TPE_OK;
    case 2:
        if (u == "COURSE") {
            m_nCourseMode = 1;
            OpenLevel(LEVEL_COURSE, CString());
            m_nState = 3;
            return TPE_OK;
        }
        if (u == "BOOK") {
            // A text may hold a book alone. A course level is opened around it all the same, since
            // a book sink needs a parent, and mode 0 records that one closing brace must end both.
            m_nCourseMode = 0;
            OpenLevel(LEVEL_COURSE, CString());
            OpenLevel(LEVEL_BOOK, CString());
            m_nState = 11;
            return TPE_OK;
        }
        return TPE_COURSE_EXPECTED;
    case 3:
        if (u != "{")
            return TPE_OPEN_BRACE_EXPECTED;
        m_nState = 4;
        return TPE_OK;
    case 4:
        if (u == "}") {
            m_nState = 8;
            return CloseLevel(LEVEL_COURSE, TRUE) ? TPE_OK : TPE_CANT_OUTPUT;
        }
        return LevelWord(u, &m_CourseTable, FALSE, 9, 5);
    case 5:
    case 13:
    case 21:
    case 29:
    case 37:
        if (u != "=")
            return TPE_EQUALS_EXPECTED;
        ++m_nState;
        return TPE_OK;
    case 7:
    case 15:
    case 23:
    case 31:
    case 39:
        if (u != ";")
            return TPE_SEMICOLON_EXPECTED;
        // Back from the semicolon to the body of the same level: 7 to 4, 15 to 12, 23 to 20, 31 to
        // 28, 39 to 36.
        m_nState -= 3;
        return TPE_OK;
    case 8:
        if (u != ";")
            return TPE_SEMICOLON_EXPECTED;
        // Back at the start, so another OBJECT may follow in the same text.
        m_nState = 0;
        return TPE_OK;
    case 9:
    case 17:
    case 25:
    case 33:
        if (u != ":")
            return TPE_COLON_EXPECTED;
        ++m_nState;
        return TPE_OK;
    case 10:
        if (u != "BOOK")
            return TPE_BOOK_EXPECTED;
        OpenLevel(LEVEL_BOOK, CString());
        m_nState = 11;
        return TPE_OK;
    case 11:
    case 19:
    case 27:
    case 35:
        if (u != "{")
            return TPE_OPEN_BRACE_EXPECTED;
        ++m_nState;
        return TPE_OK;
    case 12:
        if (u == "}") {
            BOOL bStored = CloseLevel(LEVEL_BOOK, TRUE);
            if (m_nCourseMode == 0) {
                // The close stands on the left of the && so that the course is closed even when
                // the book could not be stored.
                bStored = CloseLevel(LEVEL_COURSE, TRUE) && bStored;
                m_nState = 8;
            } else {
                m_nState = 16;
            }
            return bStored ? TPE_OK : TPE_CANT_OUTPUT;
        }
        return LevelWord(u, &m_BookTable, FALSE, 17, 13);
    case 16:
        if (u != ";")
            return TPE_SEMICOLON_EXPECTED;
        m_nState = 4;
        return TPE_OK;
    case 18:
        if (u != "PAGE")
            return TPE_PAGE_EXPECTED;
        OpenLevel(LEVEL_PAGE, CString());
        m_nState = 19;
        return TPE_OK;
    case 20:
        if (u == "}") {
            m_nState = 24;
            return CloseLevel(LEVEL_PAGE, TRUE) ? TPE_OK : TPE_CANT_OUTPUT;
        }
        return LevelWord(u, &m_PageTable, FALSE, 25, 21);
    case 24:
        if (u != ";")
            return TPE_SEMICOLON_EXPECTED;
        m_nState = 12;
        return TPE_OK;
    case 26: {
        // Counts the objects directly on the page; sub-objects do not add to it.
        if (m_nObjectsInPage >= kMaxObjectsPerPage)
            return TPE_CANT_OUTPUT;
        ++m_nObjectsInPage;
        OpenLevel(LEVEL_OBJECT, CString(u.c_str()));
        // Must come after OpenLevel, which closes any earlier object and in doing so clears
        // m_pObjectTable.
        m_pObjectTable = m_TypeTable.FindVariableTable(u.c_str());
        m_nState = 27;
        return TPE_OK;
    }
    case 28:
        if (u == "}") {
            m_nState = 32;
            return CloseLevel(LEVEL_OBJECT, TRUE) ? TPE_OK : TPE_CANT_OUTPUT;
        }
        return LevelWord(u, m_pObjectTable, FALSE, 33, 29);
    case 32:
        if (u != ";")
            return TPE_SEMICOLON_EXPECTED;
        m_nState = 20;
        return TPE_OK;
    case 34: {
        // The parent is the innermost open sub-object, or the page's object when none is open.
        CCourseBuildSink* pParent = m_SubObjectTables.empty() ? m_pObjectSink : m_SubObjectSinks.back();
        CString strType(u.c_str());
        CCourseBuildSink* pSink = pParent ? SafeCreate(LEVEL_OBJECT, pParent, strType) : nullptr;
        // Both stacks grow together, with a null sink if none could be made. The braces stay
        // matched that way, because depth is measured on the tables.
        m_SubObjectTables.push_back(m_TypeTable.FindVariableTable(u.c_str()));
        m_SubObjectSinks.push_back(pSink);
        m_nState = 35;
        return TPE_OK;
    }
    case 36:
        if (u == "}") {
            m_nState = 40;
            return CloseSubObject(TRUE) ? TPE_OK : TPE_CANT_OUTPUT;
        }
        // Checked before the state changes: with kMaxSubObjectDepth sub-objects already open, one
        // more is refused.
        if (u == "OBJECT" && static_cast<int>(m_SubObjectTables.size()) >= kMaxSubObjectDepth)
            return TPE_TOO_MANY_NESTED;
        return LevelWord(u, m_SubObjectTables.back(), TRUE, 33, 37);
    case 40:
        if (u != ";")
            return TPE_SEMICOLON_EXPECTED;
        // After a sub-object closes, the text goes on in the body around it, which is the object's
        // own once the stack is empty.
        m_nState = m_SubObjectTables.empty() ? 28 : 36;
        return TPE_OK;
    default:
        return TPE_UNKNOWN;
    }
}

// Converts the text by the type in m_pCurrent and passes it to the sink under the variable's id. A
// level whose sink could not be created passes null here and fails with TPE_UNKNOWN.
TextParseError CTextCourseParser::WriteValue(CCourseBuildSink* pSink, const char* pValue, int nLength)
{
    if (!pSink || !pValue || !m_pCurrent)
        return TPE_UNKNOWN;
    const VariableDescriptor& desc = *m_pCurrent;
    CString strConstant(desc.constantName);
    BOOL bWritten = FALSE;
    switch (desc.type) {
    case TVT_INT:
    case TVT_BOOL: {
        int nValue = 0;
        // TRUE and FALSE must be in capitals, as values are not changed to upper case. An integer
        // variable takes them too, but a boolean variable takes no numbers.
        if (nLength == 4 && std::memcmp(pValue, "TRUE", 4) == 0) {
            nValue = 1;
        } else if (nLength == 5 && std::memcmp(pValue, "FALSE", 5) == 0) {
            nValue = 0;
        } else if (desc.type == TVT_BOOL) {
            return TPE_BOOLEAN_EXPECTED;
        } else {
            long long n = 0;
            if (!ParseInteger(pValue, nLength, n))
                return TPE_INTEGER_EXPECTED;
            // Going through unsigned keeps the low 32 bits, so 4294967295 is passed on as -1.
            nValue = static_cast<int>(static_cast<unsigned int>(n));
        }
        bWritten = pSink->WriteData(desc.id, strConstant, nValue);
        break;
    }
    case TVT_PCH:
        bWritten = pSink->WriteData(desc.id, strConstant, CString(pValue, nLength));
        break;
    case TVT_DOUBLE: {
        double dValue = 0;
        if (!ParseDouble(pValue, nLength, dValue))
            return TPE_DOUBLE_EXPECTED;
        bWritten = pSink->WriteData(desc.id, strConstant, dValue);
        break;
    }
    case TVT_BYTEARRAY:
        if (!DecodeByteArray(pValue, nLength, m_bytes))
            return TPE_BYTEARRAY_EXPECTED;
        bWritten = pSink->WriteData(desc.id, strConstant, m_bytes.data(), static_cast<int>(m_bytes.size()));
        m_bytes.clear();
        break;
    default:
        return TPE_UNKNOWN_VARIABLE_TYPE;
    }
    return bWritten ? TPE_OK : TPE_CANT_OUTPUT;
}

// Reads hexadecimal digit pairs mixed with C style escapes. Anything else, blanks included, makes
// it fail, and the bytes decoded before that point stay in the vector.
BOOL CTextCourseParser::DecodeByteArray(const char* pText, int nLength, std::vector<BYTE>& bytes)
{
    bytes.clear();
    bytes.reserve(static_cast<size_t>(nLength / 2 + 1));
    int i = 0;
    while (i < nLength) {
        char ch = pText[i];
        if (ch != '\\') {
            int hi = platform::HexDigitValue(ch);
            if (hi < 0)
                return FALSE;
            ++i;
            // A digit without a partner is a byte by itself: 4A6 gives 0x4A and 0x06.
            int lo = i < nLength ? platform::HexDigitValue(pText[i]) : -1;
            if (lo >= 0) {
                bytes.push_back(static_cast<BYTE>(hi * 16 + lo));
                ++i;
            } else {
                bytes.push_back(static_cast<BYTE>(hi));
            }
            continue;
        }
        if (++i >= nLength)
            return FALSE;
        ch = pText[i++];
        switch (ch) {
        case 'a': bytes.push_back(7); break;
        case 'b': bytes.push_back(8); break;
        case 't': bytes.push_back(9); break;
        case 'n': bytes.push_back(10); break;
        case 'v': bytes.push_back(11); break;
        case 'f': bytes.push_back(12); break;
        case 'r': bytes.push_back(13); break;
        case '"':
        case '\'':
        case '?':
        case '\\':
            bytes.push_back(static_cast<BYTE>(ch));
            break;
        case 'x': {
            int n = 0;
            int nDigits = 0;
            // Takes two digits at most, so in \x4A6B the escape gives 0x4A and 6B is then read as
            // an ordinary pair.
            while (nDigits < 2 && i < nLength && platform::HexDigitValue(pText[i]) >= 0) {
                n = n * 16 + platform::HexDigitValue(pText[i++]);
                ++nDigits;
            }
            if (nDigits == 0)
                return FALSE;
            bytes.push_back(static_cast<BYTE>(n));
            break;
        }
        default:
            if (ch >= '0' && ch <= '7') {
                int n = ch - '0';
                // Up to three octal digits: \101 gives 65. Three digits can reach 511, so the mask
                // below keeps the low eight bits and \777 becomes 255.
                for (int nDigits = 1; nDigits < 3 && i < nLength && pText[i] >= '0' && pText[i] <= '7'; ++nDigits)
                    n = n * 8 + (pText[i++] - '0');
                bytes.push_back(static_cast<BYTE>(n & 0xFF));
                break;
            }
            return FALSE;
        }
    }
    return TRUE;
}

// On success the caller owns the array and must release it with delete[]. Both outputs are
// optional, and are set to null and 0 before a failure is returned.
BOOL CTextCourseParser::DecodeByteArray(const CString& strText, BYTE** ppBytes, int* pnCount)
{
    std::vector<BYTE> bytes;
    BOOL bValid = DecodeByteArray(strText.GetString(), strText.GetLength(), bytes);
    if (ppBytes)
        *ppBytes = nullptr;
    if (pnCount)
        *pnCount = 0;
    if (!bValid)
        return FALSE;
    // The extra byte gives even an empty result an array of its own; its content is not set and
    // the count leaves it out.
    if (ppBytes) {
        *ppBytes = new BYTE[bytes.size() + 1];
        if (!bytes.empty())
            std::memcpy(*ppBytes, bytes.data(), bytes.size());
    }
    if (pnCount)
        *pnCount = static_cast<int>(bytes.size());
    return TRUE;
}

void CTextCourseParser::GetParseErrorText(int nCode, CString& strText)
{
    // Indexed by the error code, so the order must follow TextParseError, and a new code needs its
    // text at the same position.
    static const char* const texts[] = {
        "OK",
        "Unknown error",
        "Invalid data pointer",
        "Very long word",
        "'OBJECT' expected",
        "':' expected",
        "'=' expected",
        "';' expected",
        "'{' expected",
        "'}' expected",
        "'COURSE' expected",
        "'BOOK' expected",
        "'PAGE' expected",
        "Object name expected",
        "Integer constant expected",
        "Boolean constant expected",
        "Double constant expected",
        "Byte array expected",
        "String expected",
        "Unknown variable",
        "Unknown variable type",
        "Unknown object",
        "Too many nested objects",
        "Can't output data",
        "Can't read input file",
        "Unexpected end of file",
    };
    if (nCode >= 0 && nCode < static_cast<int>(sizeof(texts) / sizeof(texts[0])))
        strText = texts[nCode];
    else
        strText.Format("Unknown error number (%d)", nCode);
}

// ---- levels ----

TextParseError CTextCourseParser::LevelWord(const std::string& u, const CVariableTable* pTable, BOOL bSubObject,
                                           int nObjectState, int nValueState)
{
    // Tested before the variable tables, so a row named OBJECT could never be reached.
    if (u == "OBJECT") {
        m_nState = nObjectState;
        return TPE_OK;
    }
    // The state stays in the body when the name is unknown.
    if (!FindVariable(pTable, bSubObject))
        return TPE_UNKNOWN_VARIABLE;
    m_nState = nValueState;
    return TPE_OK;
}

// Turns a CException from a factory into a null sink, so opening a level reports no error by
// itself.
CCourseBuildSink* CTextCourseParser::SafeCreate(Level level, CCourseBuildSink* pParent, const CString& strType)
{
    try {
        switch (level) {
        case LEVEL_COURSE:
            return CreateCourseSink();
        case LEVEL_BOOK:
            return CreateBookSink(pParent);
        case LEVEL_PAGE:
            return CreatePageSink(pParent);
        case LEVEL_OBJECT:
            // The parent tells the two kinds apart: an object's parent is the page sink, a
            // sub-object's is another object.
            return pParent == m_pPageSink ? CreateObjectSink(pParent, strType) : CreateSubObjectSink(pParent, strType);
        }
    } catch (CException* e) {
        // The level stays without builder; its first value reports 1.
        e->Delete();
    }
    return nullptr;
}

// A level of the same kind that is still open is dropped without storing first. Without a parent
// sink nothing is created, and the missing sink shows up at the first value written to the level.
void CTextCourseParser::OpenLevel(Level level, const CString& strType)
{
    switch (level) {
    case LEVEL_COURSE:
        CloseLevel(LEVEL_COURSE, FALSE);
        m_pCourseSink = SafeCreate(LEVEL_COURSE, nullptr, strType);
        break;
    case LEVEL_BOOK:
        if (!m_pCourseSink)
            return;
        CloseLevel(LEVEL_BOOK, FALSE);
        m_pBookSink = SafeCreate(LEVEL_BOOK, m_pCourseSink, strType);
        break;
    case LEVEL_PAGE:
        // Reset before the parent check, so the count starts again for each page even when there
        // is no book sink.
        m_nObjectsInPage = 0;
        if (!m_pBookSink)
            return;
        CloseLevel(LEVEL_PAGE, FALSE);
        m_pPageSink = SafeCreate(LEVEL_PAGE, m_pBookSink, strType);
        break;
    case LEVEL_OBJECT:
        if (!m_pPageSink)
            return;
        CloseLevel(LEVEL_OBJECT, FALSE);
        m_pObjectSink = SafeCreate(LEVEL_OBJECT, m_pPageSink, strType);
        break;
    }
}

// A null sink counts as stored. Finish runs with either value of bStore and is how the sink learns
// whether to keep its data.
BOOL CTextCourseParser::DeleteSink(CCourseBuildSink*& pSink, BOOL bStore)
{
    if (!pSink)
        return TRUE;
    CCourseBuildSink* p = pSink;
    // The member is cleared before Finish runs, so it does not point at a sink that is being
    // finished or deleted.
    pSink = nullptr;
    BOOL bStored = TRUE;
    try {
        bStored = p->Finish(bStore);
    } catch (CException* e) {
        e->Delete();
        bStored = FALSE;
    }
    delete p;
    return bStored;
}

BOOL CTextCourseParser::CloseSubObject(BOOL bStore)
{
    if (m_SubObjectTables.empty())
        return TRUE;
    CCourseBuildSink* pSink = m_SubObjectSinks.back();
    m_SubObjectSinks.pop_back();
    m_SubObjectTables.pop_back();
    return DeleteSink(pSink, bStore);
}

// Closes whatever is open below the level first, so inner sinks finish while their parents still
// exist. The result is TRUE only if every part succeeded.
BOOL CTextCourseParser::CloseLevel(Level level, BOOL bStore)
{
    BOOL bStored = TRUE;
    switch (level) {
    case LEVEL_COURSE:
        bStored = CloseLevel(LEVEL_BOOK, bStore);
        bStored = DeleteSink(m_pCourseSink, bStore) && bStored;
        break;
    case LEVEL_BOOK:
        bStored = CloseLevel(LEVEL_PAGE, bStore);
        bStored = DeleteSink(m_pBookSink, bStore) && bStored;
        break;
    case LEVEL_PAGE:
        bStored = CloseLevel(LEVEL_OBJECT, bStore);
        bStored = ClosePage(bStore && bStored) && bStored;
        break;
    case LEVEL_OBJECT:
        // Innermost first. The call stands before the && so that one failure does not end the loop
        // with sub-objects still on the stack.
        while (!m_SubObjectTables.empty())
            bStored = CloseSubObject(bStore) && bStored;
        // An object is finished as not stored when one of its sub-objects failed, and a page
        // likewise for its object. Book and course get bStore unchanged.
        bStored = DeleteSink(m_pObjectSink, bStore && bStored) && bStored;
        m_pObjectTable = nullptr;
        break;
    }
    return bStored;
}

// Returns FALSE only for failures that should end the read. A page the store refuses is reported
// to the host and returns TRUE, so parsing goes on. If page 2 of 4 is refused, the host gets
// PageNotStored for 2 and PageLeftOut for 3 and 4.
BOOL CTextCourseParser::ClosePage(BOOL bStore)
{
    if (!m_pPageSink)
        return TRUE;
    if (m_nMode != 1 || !m_pHost || !bStore)
        return DeleteSink(m_pPageSink, bStore);
    auto* pPage = dynamic_cast<CPageSink*>(m_pPageSink);
    // Copied now because the sink is gone by the time the host is told the name.
    const CString strName = pPage ? pPage->GetPageName() : CString();
    // An empty file name marks a page that was created after storing had stopped. It is still
    // finished, so errors in its content are noticed.
    if (m_bStoreStopped && (!pPage || pPage->GetPageFileName().IsEmpty())) {
        const BOOL bRead = DeleteSink(m_pPageSink, TRUE);
        m_pHost->PageLeftOut(m_nPagesRead, strName);
        return bRead;
    }
    BOOL bStored = FALSE;
    BOOL bRefused = FALSE;
    {
        // The scope deletes the sink before PageBuilt or PageNotStored is called.
        std::unique_ptr<CCourseBuildSink> pSink(m_pPageSink);
        m_pPageSink = nullptr;
        try {
            bStored = pSink->Finish(TRUE);
        } catch (CException* e) {
            e->Delete();
        }
        // Has to be read inside the scope, because pPage points into the sink that is deleted at
        // its end.
        bRefused = !bStored && pPage && pPage->WriteFailed();
    }
    // The page's media come in after it: a page that cannot bring them all
    // is not whole either.
    if (bStored && m_pHost->PageBuilt(m_strSourcePath))
        return TRUE;
    // Neither stored nor refused by the store means the page's own content failed, which the
    // caller reports as TPE_CANT_OUTPUT.
    if (!bStored && !bRefused)
        return FALSE;
    // The store refused the page: it leaves the course, and the read goes
    // on only to name the pages after it.
    m_pHost->PageNotStored(m_nPagesRead, strName);
    m_bStoreStopped = TRUE;
    return TRUE;
}

void CTextCourseParser::AbandonLevels()
{
    CloseLevel(LEVEL_COURSE, FALSE);
}

// Makes the parser ready for a new text. The mode, the host, the page file and the source path
// keep their values.
void CTextCourseParser::Reset()
{
    // Comes first because it takes the sub-object sinks from their stack; clearing the stacks
    // before it would lose those sinks without deleting them.
    AbandonLevels();
    m_pObjectTable = nullptr;
    m_SubObjectTables.clear();
    m_SubObjectSinks.clear();
    m_pCurrent = nullptr;
    m_token.clear();
    // Must be set for a new text: with the flag clear, the first character would be treated as
    // part of a word already begun.
    m_bBetweenTokens = 1;
    m_bInString = 0;
    m_bStringClosed = 0;
    m_bInComment = 0;
    m_chPrevious = 0;
    m_chBeforePrevious = 0;
    m_nLine = 1;
    m_nLineLength = 0;
    m_nState = 0;
    m_nCourseMode = 0;
    m_nObjectsInPage = 0;
    m_nPagesRead = 0;
    m_bStoreStopped = FALSE;
}
