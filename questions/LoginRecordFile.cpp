#include "questions/LoginRecordFile.h"

#include "platform/core/Codepage.h"
#include "platform/core/Exception.h"
#include "platform/core/File.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Longest login sub-file or disk file read: far beyond any user list.
constexpr size_t MAX_LOGIN_FILE = 8 * 1024 * 1024;
constexpr size_t LINE_LIMIT = LOGIN_LINE_LIMIT;

// Reads an open file whole (up to the limit) and closes it; a failed read
// gives the file up and answers FALSE.
BOOL ReadAndClose(CFile& file, std::vector<char>& data)
{
    try {
        const DWORD nLength = file.GetLength();
        data.resize(nLength < MAX_LOGIN_FILE ? nLength : MAX_LOGIN_FILE);
        const UINT nGot = data.empty() ? 0 : file.Read(data.data(), static_cast<UINT>(data.size()));
        data.resize(nGot);
        file.Close();
    } catch (CException* e) {
        e->Delete();
        file.Abort();
        return FALSE;
    }
    return TRUE;
}

// Reads an open file into the lines and closes it; a failed read leaves the
// lines as they were.
BOOL ReadLinesAndClose(CFile& file, CLoginRecordFile& lines)
{
    std::vector<char> data;
    if (!ReadAndClose(file, data))
        return FALSE;
    lines.SetFromText(data.data(), data.size());
    return TRUE;
}

// The number (from 1) of the first line of the text longer than a line may
// be, or 0.
int FirstLongLine(const CString& strText)
{
    const std::string& text = strText.str();
    int nLine = 1;
    for (size_t nStart = 0; nStart < text.size(); ++nLine) {
        size_t nEnd = text.find('\n', nStart);
        const size_t nNext = nEnd == std::string::npos ? text.size() : nEnd + 1;
        if (nEnd == std::string::npos)
            nEnd = text.size();
        if (nEnd > nStart && text[nEnd - 1] == '\r')
            --nEnd;
        if (nEnd - nStart > LINE_LIMIT)
            return nLine;
        nStart = nNext;
    }
    return 0;
}

// Writes the text to an open file, flushed when asked, and closes it; a
// failed write gives the file up.
BOOL WriteAndClose(CFile& file, const CString& strText, BOOL bFlush)
{
    try {
        if (!strText.IsEmpty())
            file.Write(strText.GetString(), static_cast<UINT>(strText.GetLength()));
        if (bFlush)
            file.Flush();
        file.Close();
    } catch (CException* e) {
        e->Delete();
        file.Abort();
        return FALSE;
    }
    return TRUE;
}

// The line with the blanks around each field without quotes taken away
// ("Ada , secret" -> "Ada,secret"): a hand-written list keeps no blank in a
// value its user would have to type. Quoted fields stay as written, so a
// blank inside quotes is kept; the line never grows.
std::string TrimBareFields(const std::string& line)
{
    std::string result;
    size_t nPos = 0;
    for (;;) {
        const size_t nComma = std::min(line.find(',', nPos), line.size());
        const size_t nQuote = line.find('"', nPos);
        size_t nEnd = nComma;
        if (nQuote < nComma) {
            // The same reading as GetField: up to the closing quote, a
            // doubled quote inside, then on to the comma.
            size_t k = nQuote + 1;
            while (k < line.size()) {
                if (line[k] != '"')
                    ++k;
                else if (k + 1 < line.size() && line[k + 1] == '"')
                    k += 2;
                else {
                    ++k;
                    break;
                }
            }
            nEnd = std::min(line.find(',', k), line.size());
            result += line.substr(nPos, nEnd - nPos);
        } else {
            const size_t nFirst = line.find_first_not_of(" \t", nPos);
            if (nFirst != std::string::npos && nFirst < nEnd) {
                const size_t nLast = line.find_last_not_of(" \t", nEnd - 1);
                result += line.substr(nFirst, nLast + 1 - nFirst);
            }
        }
        if (nEnd >= line.size())
            return result;
        result += ',';
        nPos = nEnd + 1;
    }
}

} // namespace

void CLoginRecordFile::SetFromText(const char* pText, size_t nLength)
{
    RemoveAll();
    size_t nPos = 0;
    while (nPos < nLength) {
        std::string line;
        while (nPos < nLength && line.size() < LINE_LIMIT) {
            const char c = pText[nPos++];
            line.push_back(c);
            if (c == '\n')
                break;
        }
        // A line cut at the limit right before its own end ends there: its
        // line end is no empty line of its own, so that a line of the
        // longest length is read back as it was written.
        if (line.size() == LINE_LIMIT && line.back() != '\n') {
            if (line.back() == '\r' && nPos < nLength && pText[nPos] == '\n')
                ++nPos;
            else if (nPos + 1 < nLength && pText[nPos] == '\r' && pText[nPos + 1] == '\n')
                nPos += 2;
            else if (nPos < nLength && pText[nPos] == '\n')
                ++nPos;
        }
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        Add(CString(line));
    }
}

CString CLoginRecordFile::ToText() const
{
    CString strText;
    for (int i = 0; i < GetSize(); ++i) {
        strText += GetAt(i);
        strText += "\r\n";
    }
    return strText;
}

BOOL CLoginRecordFile::LoadFromStore(CPmtStore* pStore, const char* pszName)
{
    if (pStore == nullptr || pszName == nullptr)
        return FALSE;
    CAppFile file;
    file.SetMode(APPFILE_SUBFILE);
    return file.OpenFile(pStore, pszName, CFile::modeRead) && ReadLinesAndClose(file, *this);
}

BOOL CLoginRecordFile::SaveToStore(CPmtStore* pStore, const char* pszName) const
{
    if (pStore == nullptr || pszName == nullptr)
        return FALSE;
    // A sub-file that holds these lines already stays as it is, and so does
    // a missing one for no lines (an empty user list is no list): the course
    // did not change.
    CLoginRecordFile stored;
    if (stored.LoadFromStore(pStore, pszName) ? stored.ToText() == ToText() : GetSize() == 0)
        return TRUE;
    CAppFile file;
    file.SetMode(APPFILE_SUBFILE);
    if (!file.OpenFile(pStore, pszName, CFile::modeCreate | CFile::modeWrite))
        return FALSE;
    return WriteAndClose(file, ToText(), FALSE);
}

BOOL CLoginRecordFile::Import(const char* pszPath, int* pnLongLine)
{
    if (pnLongLine)
        *pnLongLine = 0;
    CFile file;
    std::vector<char> data;
    if (pszPath == nullptr || !file.Open(pszPath, CFile::modeRead) || !ReadAndClose(file, data))
        return FALSE;
    const CString strText = platform::FromTextFileBytes(std::string_view(data.data(), data.size()));
    // A longer line would be read back as two, and its user could never
    // log in: the file is refused whole rather than taken in part.
    if (const int nLong = FirstLongLine(strText)) {
        if (pnLongLine)
            *pnLongLine = nLong;
        return FALSE;
    }
    SetFromText(strText.GetString(), static_cast<size_t>(strText.GetLength()));
    for (int i = 0; i < GetSize(); ++i)
        SetAt(i, CString(TrimBareFields(GetAt(i).str())));
    return TRUE;
}

BOOL CLoginRecordFile::Export(const char* pszPath) const
{
    if (pszPath == nullptr)
        return FALSE;
    CFile file;
    if (!file.Open(pszPath, CFile::modeCreate | CFile::modeCreateUnique | CFile::modeWrite))
        return FALSE;
    const CString strTemp = file.GetFilePath();
    BOOL bDone = WriteAndClose(file, ToText(), TRUE);
    if (bDone) {
        try {
            CFile::ReplaceFile(strTemp, pszPath);
        } catch (CException* e) {
            e->Delete();
            bDone = FALSE;
        }
    }
    if (!bDone) {
        try {
            CFile::Remove(strTemp);
        } catch (CException* e) {
            e->Delete();
        }
    }
    return bDone;
}

CString CLoginRecordFile::MakeLine(const CString& s0, const CString& s1, const CString& s2, const CString& s3,
                                   const CString& s4, const CString& s5, const CString& s6, const CString& s7)
{
    // A quote inside a value is written twice, so that any value (a comma,
    // quotes, a formula) reads back as it was stored.
    const CString* values[LOGIN_FIELD_COUNT] = {&s0, &s1, &s2, &s3, &s4, &s5, &s6, &s7};
    CString strLine;
    for (int i = 0; i < LOGIN_FIELD_COUNT; ++i) {
        if (i > 0)
            strLine += ", ";
        CString strValue = *values[i];
        strValue.Replace("\"", "\"\"");
        strLine += "\"";
        strLine += strValue;
        strLine += "\"";
    }
    return strLine;
}

BOOL CLoginRecordFile::AddRecord(const CString& s0, const CString& s1, const CString& s2, const CString& s3,
                                 const CString& s4, const CString& s5, const CString& s6, const CString& s7)
{
    Add(MakeLine(s0, s1, s2, s3, s4, s5, s6, s7));
    return TRUE;
}

CString CLoginRecordFile::GetField(unsigned nLine, unsigned nField) const
{
    if (nField >= static_cast<unsigned>(LOGIN_FIELD_COUNT) || nLine >= static_cast<unsigned>(GetSize()))
        return CString();
    const std::string line = GetAt(static_cast<int>(nLine)).GetString();
    // Fields are separated by commas outside quotes. A field with a quote
    // before its comma is the text between that quote and the closing one,
    // a doubled quote inside standing for one (whatever follows the closing
    // quote up to the comma is not the value); a field without a quote is
    // its text as it stands. A quote that never closes gives an empty value.
    // A line of fewer fields has empty values for the fields it lacks.
    size_t nPos = 0;
    for (unsigned i = 0;; ++i) {
        const size_t nComma = std::min(line.find(',', nPos), line.size());
        const size_t nQuote = line.find('"', nPos);
        std::string value;
        bool bClosed = true;
        size_t nEnd = nComma;
        if (nQuote < nComma) {
            bClosed = false;
            size_t k = nQuote + 1;
            while (k < line.size()) {
                if (line[k] != '"') {
                    value.push_back(line[k++]);
                } else if (k + 1 < line.size() && line[k + 1] == '"') {
                    value.push_back('"');
                    k += 2;
                } else {
                    bClosed = true;
                    ++k;
                    break;
                }
            }
            nEnd = std::min(line.find(',', k), line.size());
        } else {
            value = line.substr(nPos, nComma - nPos);
        }
        if (i == nField)
            return bClosed ? CString(value.c_str()) : CString();
        if (nEnd >= line.size())
            return CString();
        nPos = nEnd + 1;
    }
}

void CLoginRecordFile::SetDefaultConfig(BOOL bDialogNames)
{
    RemoveAll();
    if (bDialogNames)
        Add("\"First Name\", \"Last Name\", \"Department\", \"ID Number\", \"Field Five\", \"Field Six\", "
            "\"Field Seven\", \"Field Eight\"");
    else
        Add("\"Field One\", \"Field Two\", \"Field Three\", \"Field Four\", \"Field Five\", \"Field Six\", "
            "\"Field Seven\", \"Field Eight\"");
    Add("\"1\", \"1\", \"1\", \"1\", \"\", \"\", \"\", \"\"");
    Add("\"1\", \"1\", \"1\", \"1\", \"\", \"\", \"\", \"\"");
    Add("\"0\", \"0\", \"0\", \"0\", \"\", \"\", \"\", \"\"");
}

BOOL CLoginRecordFile::LoadConfig(CPmtStore* pStore, BOOL bDialogNames)
{
    if (LoadFromStore(pStore, LOGIN_CONFIG_FILE) && GetSize() == LOGIN_CONFIG_LINES)
        return TRUE;
    SetDefaultConfig(bDialogNames);
    return FALSE;
}
