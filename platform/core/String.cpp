/*
 * Implements an 8-bit string over std::string, with Windows-1252 case folding that does not depend
 * on the locale. Extraction, insertion and deletion clamp out-of-range positions and counts, while
 * single-character access throws. Null text pointers mostly act as empty text. Functions built on
 * C strings, such as Compare and the Span pair, stop at the first NUL, whereas Find and Replace
 * search all stored bytes. LoadString depends on a loader installed earlier through
 * SetStringLoader.
 */
#include "platform/core/String.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace platform {

char ToUpper1252(char ch)
{
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 'a' && c <= 'z')
        return static_cast<char>(c - 32);
    // These three letters lie 0x10 above their capitals: 0x9A becomes 0x8A.
    if (c == 0x9A || c == 0x9C || c == 0x9E)
        return static_cast<char>(c - 0x10);
    if (c == 0xFF)
        return static_cast<char>(0x9F);
    // 0xF7 is the division sign, not a letter. 0xDF, the sharp s, falls below the range and stays
    // as it is, having no capital in this code page.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<char>(c - 0x20);
    return ch;
}

char ToLower1252(char ch)
{
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 'A' && c <= 'Z')
        return static_cast<char>(c + 32);
    if (c == 0x8A || c == 0x8C || c == 0x8E)
        return static_cast<char>(c + 0x10);
    if (c == 0x9F)
        return static_cast<char>(0xFF);
    // 0xD7 is the multiplication sign, which has no lower case.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<char>(c + 0x20);
    return ch;
}

int CompareNoCase1252(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Bytes are compared unsigned so that accented letters sort after ASCII. Folding to lower
        // case also fixes where punctuation falls: '_' (0x5F) sorts before 'A', which is compared
        // as 0x61.
        const auto ca = static_cast<unsigned char>(ToLower1252(a[i]));
        const auto cb = static_cast<unsigned char>(ToLower1252(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // With an equal common part the shorter text sorts first: "ab" against "ABC" gives -1.
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Atomic, so the loader can be installed on one thread while another calls LoadString; null until
// then.
static std::atomic<StringLoader> g_stringLoader{nullptr};

void SetStringLoader(StringLoader loader)
{
    g_stringLoader.store(loader);
}

} // namespace platform

CString& CString::operator=(const char* psz)
{
    if (psz == nullptr)
        m_str.clear();
    else
        m_str.assign(psz); // safe also when psz points into m_str
    return *this;
}

CString& CString::operator=(char ch)
{
    m_str.assign(1, ch);
    return *this;
}

void CString::CheckIndex(int nIndex) const
{
    // The index equal to the length is refused too, so the terminator cannot be read or
    // overwritten here.
    if (nIndex < 0 || nIndex >= GetLength())
        throw std::out_of_range("CString index out of range");
}

char CString::GetAt(int nIndex) const
{
    CheckIndex(nIndex);
    return m_str[static_cast<size_t>(nIndex)];
}

void CString::SetAt(int nIndex, char ch)
{
    CheckIndex(nIndex);
    m_str[static_cast<size_t>(nIndex)] = ch;
}

char* CString::GetBuffer(int nMinBufLength)
{
    // The buffer only grows, and the added NULs count towards the length until ReleaseBuffer trims
    // them. After GetBuffer(260) and writing "abc", ReleaseBuffer() brings the length back to 3.
    if (nMinBufLength > GetLength())
        m_str.resize(static_cast<size_t>(nMinBufLength), '\0');
    return m_str.data();
}

char* CString::GetBufferSetLength(int nNewLength)
{
    m_str.resize(static_cast<size_t>(std::max(0, nNewLength)), '\0');
    return m_str.data();
}

void CString::ReleaseBuffer(int nNewLength)
{
    if (nNewLength < 0) {
        const size_t n = std::strlen(m_str.c_str());
        m_str.resize(n);
    } else {
        // An explicit length can shorten the string but not extend it beyond the current buffer.
        m_str.resize(std::min(static_cast<size_t>(nNewLength), m_str.size()));
    }
}

int CString::Compare(const char* psz) const
{
    // strcmp promises only a sign, so the result is reduced to -1, 0 or 1.
    const int r = std::strcmp(m_str.c_str(), psz ? psz : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* psz) const
{
    return platform::CompareNoCase1252(m_str.c_str(), psz ? psz : "");
}

int CString::Collate(const char* psz) const
{
    return Compare(psz);
}

int CString::CollateNoCase(const char* psz) const
{
    return CompareNoCase(psz);
}

CString CString::Mid(int nFirst) const
{
    // A start past the end makes this count negative; the two-argument Mid then returns an empty
    // string.
    return Mid(nFirst, GetLength() - std::max(0, nFirst));
}

CString CString::Mid(int nFirst, int nCount) const
{
    if (nFirst < 0)
        nFirst = 0;
    if (nCount < 0)
        nCount = 0;
    const int len = GetLength();
    if (nFirst >= len)
        return CString();
    // Since nFirst is below len here, the subtraction cannot go negative, and it avoids the
    // overflow that nFirst + nCount could cause. For "abcdef", Mid(4, 10) is cut to 2 and gives
    // "ef".
    if (nCount > len - nFirst)
        nCount = len - nFirst;
    return CString(m_str.substr(static_cast<size_t>(nFirst), static_cast<size_t>(nCount)));
}

CString CString::Left(int nCount) const
{
    return Mid(0, nCount);
}

CString CString::Right(int nCount) const
{
    if (nCount < 0)
        nCount = 0;
    const int len = GetLength();
    if (nCount >= len)
        return *this;
    return CString(m_str.substr(static_cast<size_t>(len - nCount)));
}

CString CString::SpanIncluding(const char* pszCharSet) const
{
    // Measures the leading run only: "12ab3" with the set "123" gives "12". A null set gives an
    // empty result.
    const size_t n = std::strspn(m_str.c_str(), pszCharSet ? pszCharSet : "");
    return CString(m_str.substr(0, n));
}

CString CString::SpanExcluding(const char* pszCharSet) const
{
    // A null set stops nothing, so the text up to the first NUL is returned.
    const size_t n = std::strcspn(m_str.c_str(), pszCharSet ? pszCharSet : "");
    return CString(m_str.substr(0, n));
}

void CString::MakeUpper()
{
    for (char& c : m_str)
        c = platform::ToUpper1252(c);
}

void CString::MakeLower()
{
    for (char& c : m_str)
        c = platform::ToLower1252(c);
}

void CString::MakeReverse()
{
    std::reverse(m_str.begin(), m_str.end());
}

int CString::Replace(char chOld, char chNew)
{
    int n = 0;
    if (chOld == chNew)
        return 0;
    for (char& c : m_str) {
        if (c == chOld) {
            c = chNew;
            ++n;
        }
    }
    return n;
}

int CString::Replace(const char* pszOld, const char* pszNew)
{
    // An empty pattern would match at the same position forever.
    if (pszOld == nullptr || *pszOld == '\0')
        return 0;
    const std::string from(pszOld);
    const std::string to(pszNew ? pszNew : "");
    std::string out;
    int n = 0;
    size_t pos = 0;
    for (;;) {
        const size_t hit = m_str.find(from, pos);
        if (hit == std::string::npos)
            break;
        // The result is built apart and the search goes on after the match, so inserted text is
        // not scanned again and "a" to "aa" ends. Replacing "aa" by "b" in "aaa" gives "ba" and
        // returns 1.
        out.append(m_str, pos, hit - pos);
        out += to;
        pos = hit + from.size();
        ++n;
    }
    if (n > 0) {
        out.append(m_str, pos, std::string::npos);
        m_str.swap(out);
    }
    return n;
}

int CString::Remove(char ch)
{
    const auto before = m_str.size();
    m_str.erase(std::remove(m_str.begin(), m_str.end(), ch), m_str.end());
    return static_cast<int>(before - m_str.size());
}

int CString::Insert(int nIndex, char ch)
{
    nIndex = std::clamp(nIndex, 0, GetLength());
    m_str.insert(static_cast<size_t>(nIndex), 1, ch);
    return GetLength();
}

int CString::Insert(int nIndex, const char* psz)
{
    nIndex = std::clamp(nIndex, 0, GetLength());
    // The temporary copy keeps the text intact even if psz points into this string.
    if (psz)
        m_str.insert(static_cast<size_t>(nIndex), std::string(psz));
    return GetLength();
}

int CString::Delete(int nIndex, int nCount)
{
    if (nIndex < 0)
        nIndex = 0;
    // erase stops at the end by itself, so deleting 10 from index 1 of "abc" leaves "a".
    if (nCount > 0 && nIndex < GetLength())
        m_str.erase(static_cast<size_t>(nIndex), static_cast<size_t>(nCount));
    return GetLength();
}

static bool IsSpace1252(char c)
{
    // The no-break space, 0xA0, is not trimmed.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

void CString::TrimLeft()
{
    size_t i = 0;
    while (i < m_str.size() && IsSpace1252(m_str[i]))
        ++i;
    m_str.erase(0, i);
}

void CString::TrimLeft(char chTarget)
{
    size_t i = 0;
    while (i < m_str.size() && m_str[i] == chTarget)
        ++i;
    m_str.erase(0, i);
}

void CString::TrimLeft(const char* pszTargets)
{
    const size_t i = m_str.find_first_not_of(pszTargets ? pszTargets : "");
    // npos means that every byte is a target, so the whole string goes. An empty set matches
    // nothing and trims nothing.
    m_str.erase(0, i == std::string::npos ? m_str.size() : i);
}

void CString::TrimRight()
{
    while (!m_str.empty() && IsSpace1252(m_str.back()))
        m_str.pop_back();
}

void CString::TrimRight(char chTarget)
{
    while (!m_str.empty() && m_str.back() == chTarget)
        m_str.pop_back();
}

void CString::TrimRight(const char* pszTargets)
{
    const size_t i = m_str.find_last_not_of(pszTargets ? pszTargets : "");
    // i is the last byte to keep: for "ab--" and "-" it is 1, and erasing starts at 2.
    m_str.erase(i == std::string::npos ? 0 : i + 1);
}

int CString::Find(char ch, int nStart) const
{
    if (nStart < 0)
        nStart = 0;
    if (nStart >= GetLength())
        return -1;
    const size_t pos = m_str.find(ch, static_cast<size_t>(nStart));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(const char* pszSub, int nStart) const
{
    if (pszSub == nullptr)
        return -1;
    if (nStart < 0)
        nStart = 0;
    // A start equal to the length is allowed, unlike in the character search, so an empty pattern
    // is found there.
    if (nStart > GetLength())
        return -1;
    const size_t pos = m_str.find(pszSub, static_cast<size_t>(nStart));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(char ch) const
{
    const size_t pos = m_str.rfind(ch);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::FindOneOf(const char* pszCharSet) const
{
    if (pszCharSet == nullptr || *pszCharSet == '\0')
        return -1;
    const size_t pos = m_str.find_first_of(pszCharSet);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

void CString::FormatV(const char* pszFormat, va_list args)
{
    if (pszFormat == nullptr) {
        m_str.clear();
        return;
    }
    va_list copy;
    // The first vsnprintf consumes its argument list, so it works on a copy and args stays fresh
    // for a second pass.
    va_copy(copy, args);
    char small[256];
    const int n = std::vsnprintf(small, sizeof small, pszFormat, copy);
    va_end(copy);
    if (n < 0) {
        m_str.clear();
        return;
    }
    // n excludes the terminator: 255 characters still fit in small, while 256 need the heap
    // buffer.
    if (static_cast<size_t>(n) < sizeof small) {
        m_str.assign(small, static_cast<size_t>(n));
        return;
    }
    // m_str is replaced only after formatting, so an argument may point into this same string.
    std::string buf(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(buf.data(), buf.size(), pszFormat, args);
    buf.resize(static_cast<size_t>(n));
    m_str.swap(buf);
}

void CString::Format(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::AppendFormat(const char* pszFormat, ...)
{
    CString tail;
    va_list args;
    va_start(args, pszFormat);
    tail.FormatV(pszFormat, args);
    va_end(args);
    m_str += tail.m_str;
}

BOOL CString::LoadString(UINT nID)
{
    // Read once, so the pointer tested is the pointer called even if the loader changes meanwhile.
    // The text goes to a temporary, which leaves the string unchanged on failure.
    const platform::StringLoader loader = platform::g_stringLoader.load();
    std::string text;
    if (loader == nullptr || !loader(nID, text))
        return FALSE;
    m_str.swap(text);
    return TRUE;
}
