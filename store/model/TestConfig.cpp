/*
 * Reads and writes a test configuration as plain text with one value per line and no field names,
 * so the order of the reads is the format. The first line is a GUID that tells the version:
 * versions 1 to 3 are read, and version 3 is the one written. ReadFromText pulls lines from a
 * LineReader and turns them into values with the small Read functions, while FormatText writes the
 * version 3 sequence back. The two must change together, or later lines land in the wrong fields.
 */
#include "store/model/TestConfig.h"

#include "platform/core/NumberText.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>

// Compared with the first line exactly, letter case included, so these texts are part of the file
// format.
const char* const CTestConfig::kVersion1Guid = "{459FD4D1-B21E-11d2-8AED-204C4F4F5020}";
const char* const CTestConfig::kVersion2Guid = "{459FD4D2-B21F-11d3-8AEE-204C4F4F5021}";
const char* const CTestConfig::kVersion3Guid = "{459FD4D3-B21F-11d4-8AEE-204C4F4F5022}";

namespace {

// Hands out the lines of a text one by one, without their CR and LF; lines
// missing at the end read as empty.
class LineReader {
public:
    // The view does not copy, so the text must outlive the reader; null data or a length not above
    // 0 gives no lines.
    LineReader(const char* data, int length) : m_text(data ? data : "", data && length > 0 ? length : 0) {}

    std::string Next()
    {
        if (m_pos >= m_text.size())
            return std::string();
        size_t end = m_text.find('\n', m_pos);
        if (end == std::string_view::npos)
            end = m_text.size();
        std::string line(m_text.substr(m_pos, end - m_pos));
        // One past the LF. For a last line without one this lies beyond the size, which the test
        // at the top catches.
        m_pos = end + 1;
        // Takes off the CR of a CR LF ending, which the search for LF leaves on the line.
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        return line;
    }

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

// A leading decimal number, as the C library reads one; 0 when there is none,
// the nearest 32-bit value when it is too large.
long long ReadNumber(const std::string& line)
{
    errno = 0;
    long long value = std::strtoll(line.c_str(), nullptr, 10);
    return value;
}

int ReadInt(const std::string& line)
{
    long long value = ReadNumber(line);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// A DWORD is written as a signed decimal; read it back modulo 2^32.
DWORD ReadDWord(const std::string& line)
{
    long long value = ReadNumber(line);
    // Signed and unsigned forms are both accepted: -1 and 4294967295 each give 0xFFFFFFFF. Values
    // outside INT_MIN to 0xFFFFFFFF are clamped to the nearer end first.
    if (value > 0xFFFFFFFFLL || value < INT_MIN)
        value = value > 0 ? 0xFFFFFFFFLL : INT_MIN;
    return static_cast<DWORD>(static_cast<uint32_t>(value));
}

// A decimal fraction in the C locale. Files written by earlier builds under
// a locale with a decimal comma hold "75,500000": the comma is read as the
// decimal point there, since the line holds nothing else.
double ReadReal(const std::string& line)
{
    const char* pEnd = nullptr;
    const double value = ParseDoubleInCLocale(line.c_str(), &pEnd);
    // For "75,500000" the first parse stops at the comma after 75. A digit must follow it; then
    // the copy "75.500000" is parsed and gives 75.5.
    if (pEnd != nullptr && *pEnd == ',' && pEnd[1] >= '0' && pEnd[1] <= '9') {
        std::string copy = line;
        copy[static_cast<size_t>(pEnd - line.c_str())] = '.';
        return ParseDoubleInCLocale(copy.c_str());
    }
    return value;
}

int ReadFlag(const std::string& line)
{
    // Only a leading 0 means off, so an empty or missing line reads as 1.
    return (!line.empty() && line[0] == '0') ? 0 : 1;
}

// A text written on one line must not break the line structure.
CString OneLine(const char* text)
{
    CString s(text);
    s.Replace('\r', ' ');
    s.Replace('\n', ' ');
    return s;
}

} // namespace

CTestConfig::CTestConfig()
    : m_bRestrictUsers(0), m_bShowScore(0), m_bAllowReview(0), m_bShowCertificate(0), m_dMinPercent(0.0),
      m_nCertBookId(-1), m_CertPageGuid(1), m_pStore(nullptr)
{
}

int CTestConfig::Add(const CTestBookEntry& entry)
{
    m_Entries.push_back(entry);
    return GetSize() - 1;
}

void CTestConfig::RemoveAt(int nIndex, int nCount)
{
    if (nIndex < 0 || nCount <= 0 || nIndex >= GetSize())
        return;
    int last = nIndex + nCount < GetSize() ? nIndex + nCount : GetSize();
    m_Entries.erase(m_Entries.begin() + nIndex, m_Entries.begin() + last);
}

int CTestConfig::FindEntryByFile(const char* pszBookFile) const
{
    for (int i = 0; i < GetSize(); ++i)
        if (CString(m_Entries[static_cast<size_t>(i)].GetBookFile()) == (pszBookFile ? pszBookFile : ""))
            return i;
    return -1;
}

BOOL CTestConfig::ReadFromText(const char* pData, int nLength, CString* pstrError)
{
    // Cleared before the version test, so a failed read leaves the list empty as well.
    m_Entries.clear();
    LineReader in(pData, nLength);
    std::string first = in.Next();
    int version = 0;
    if (first == kVersion1Guid)
        version = 1;
    else if (first == kVersion2Guid)
        version = 2;
    else if (first == kVersion3Guid)
        version = 3;
    if (version == 0) {
        if (pstrError)
            *pstrError = "The test file has a version this program does not read.";
        return FALSE;
    }

    m_strTitle = CString(in.Next());
    m_bRestrictUsers = ReadFlag(in.Next());
    // Version 1 has no lines for the fields set here, so they get fixed values and the book count
    // follows at once.
    if (version == 1) {
        m_bShowCertificate = 0;
        m_bShowScore = 1;
        m_bAllowReview = 1;
        m_nCertBookId = -1;
        m_CertPageGuid.SetDWords(0, 0, 0, 0);
        m_strCertPageName.Empty();
    } else {
        m_bShowCertificate = ReadFlag(in.Next());
        m_dMinPercent = ReadReal(in.Next());
        m_bShowScore = ReadFlag(in.Next());
        m_bAllowReview = ReadFlag(in.Next());
        m_nCertBookId = ReadInt(in.Next());
        // Version 2 carries just the first two DWORDs of the page GUID; the other two stay 0.
        DWORD d[4] = {0, 0, 0, 0};
        d[0] = ReadDWord(in.Next());
        d[1] = ReadDWord(in.Next());
        if (version == 3) {
            d[2] = ReadDWord(in.Next());
            d[3] = ReadDWord(in.Next());
        }
        m_CertPageGuid.SetDWords(d[0], d[1], d[2], d[3]);
        m_strCertPageName = CString(in.Next());
    }

    int count = ReadInt(in.Next());
    // Checked before the loop, since missing lines read as empty and a damaged count would
    // otherwise add that many blank entries.
    if (count > kMaxEntries) {
        if (pstrError)
            pstrError->Format("The test file names %d books; it is damaged.", count);
        return FALSE;
    }
    for (int i = 0; i < count; ++i) {
        // Each book takes six lines, in the order FormatText writes them.
        CTestBookEntry entry;
        entry.SetInclude(ReadInt(in.Next()));
        entry.SetBookFile(in.Next().c_str());
        entry.SetBookName(in.Next().c_str());
        entry.SetQuestionTotal(ReadInt(in.Next()));
        entry.SetQuestionsToAsk(ReadInt(in.Next()));
        entry.SetOrder(ReadInt(in.Next()));
        m_Entries.push_back(entry);
    }
    return TRUE;
}

CString CTestConfig::FormatText() const
{
    // Only 1 is written as on; any other nonzero value becomes 0.
    auto flag = [](int value) { return value == 1 ? "1" : "0"; };
    CString text;
    auto line = [&text](const CString& s) {
        text += s;
        text += "\r\n";
    };
    CString s;
    line(kVersion3Guid);
    line(OneLine(m_strTitle));
    line(flag(m_bRestrictUsers));
    line(flag(m_bShowCertificate));
    // The C locale keeps the decimal point whatever the user's settings, so 75.5 is written as
    // 75.500000.
    line(FormatInCLocale("%f", m_dMinPercent));
    line(flag(m_bShowScore));
    line(flag(m_bAllowReview));
    s.Format("%i", m_nCertBookId);
    line(s);
    DWORD d[4];
    m_CertPageGuid.GetDWords(d[0], d[1], d[2], d[3]);
    for (DWORD word : d) {
        // Written signed, so 0xFFFFFFFF becomes -1, which ReadDWord turns back into the same
        // DWORD.
        s.Format("%i", static_cast<int>(word));
        line(s);
    }
    line(OneLine(m_strCertPageName));
    s.Format("%d", GetSize());
    line(s);
    for (const CTestBookEntry& entry : m_Entries) {
        s.Format("%d", entry.GetInclude());
        line(s);
        line(OneLine(entry.GetBookFile()));
        line(OneLine(entry.GetBookName()));
        s.Format("%d", entry.GetQuestionTotal());
        line(s);
        s.Format("%d", entry.GetQuestionsToAsk());
        line(s);
        s.Format("%d", entry.GetOrder());
        line(s);
    }
    return text;
}
