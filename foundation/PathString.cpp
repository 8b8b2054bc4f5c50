/*
 * Keeps one text and uses it, as the call demands, as an output line, a path or a search pattern.
 * The path methods accept both '\' and '/' as separators and turn to '/' just before a search.
 * FindFirst opens a search that FindNext continues and EndFind closes; that state belongs to the
 * one object and is not copied with the text. Printing goes through a single function shared by
 * all objects, which SetLinePrinter exchanges.
 */
#include "foundation/PathString.h"

#include "platform/core/File.h"
#include "platform/core/FileFind.h"
#include "platform/core/Modal.h"
#include "platform/core/Path.h"

namespace {

int LastSeparator(const CString& text)
{
    int back = text.ReverseFind('\\');
    int slash = text.ReverseFind('/');
    // ReverseFind gives -1 for a missing separator, so the larger index is the last one of either
    // kind, or -1 for none.
    return back > slash ? back : slash;
}

// The file finder splits a pattern at '/' only.
CString FinderPattern(const CString& path)
{
    CString pattern(path);
    pattern.Replace('\\', '/');
    return pattern;
}

BOOL IsSeparator(char ch)
{
    return ch == '\\' || ch == '/';
}

} // namespace

CPathString::CPathString() : m_bSearchOpen(0), m_bMore(FALSE) {}

CPathString::~CPathString() = default;

CPathString::CPathString(const CPathString& other) : m_strText(other.m_strText), m_bSearchOpen(0), m_bMore(FALSE) {}

CPathString& CPathString::operator=(const CPathString& other)
{
    // A search running on the target stays open; FindFirst has to be called to search for the new
    // text.
    m_strText = other.m_strText;
    return *this;
}

CPathString& CPathString::SetText(const char* pszText)
{
    m_strText = pszText;
    return *this;
}

CPathString& CPathString::SetFromString(const CString& text)
{
    m_strText = text;
    return *this;
}

int CPathString::WriteTo(CFile& file) const
{
    if (m_strText.GetLength() > 0)
        file.Write(m_strText.GetString(), static_cast<UINT>(m_strText.GetLength()));
    return 1;
}

int CPathString::WriteLineTo(CFile& file) const
{
    WriteTo(file);
    file.Write("\r\n", 2);
    return 1;
}

BOOL CPathString::Exists() const
{
    if (m_strText.IsEmpty())
        return FALSE;
    CFileFind finder;
    return finder.FindFile(FinderPattern(m_strText)) ? TRUE : (GetFileAttributes(m_strText) != INVALID_FILE_ATTRIBUTES);
}

BOOL CPathString::MakeDirectory() const
{
    return ::CreateDirectory(m_strText, nullptr);
}

BOOL CPathString::RemoveDirectory() const
{
    return ::RemoveDirectory(m_strText);
}

BOOL CPathString::DeleteIfExists() const
{
    if (GetFileAttributes(m_strText) == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    return ::DeleteFile(m_strText);
}

BOOL CPathString::MakePath(int bConfirm) const
{
    if (m_strText.IsEmpty())
        return FALSE;
    CString pattern = m_strText;
    if (!IsSeparator(pattern[pattern.GetLength() - 1]))
        pattern += '\\';
    pattern += "*.*";
    CFileFind finder;
    // A match inside the folder proves that it exists; with no match the loop below still checks
    // each folder itself.
    if (finder.FindFile(FinderPattern(pattern)))
        return TRUE;
    if (bConfirm == 1) {
        CString question;
        question.Format("Confirm make this:%s", m_strText.GetString());
        if (AfxMessageBox(question, MB_YESNOCANCEL) != IDYES)
            return FALSE;
    }
    // Every prefix that ends before a separator, then the whole path.
    for (int i = 0; i <= m_strText.GetLength(); ++i) {
        if (i < m_strText.GetLength() && !IsSeparator(m_strText[i]))
            continue;
        CString prefix = m_strText.Left(i);
        // Skips what cannot be created: the empty prefix before a leading separator, a drive, and
        // a prefix ending in a separator. For "C:\a\b" the prefixes are "C:" (skipped), "C:\a" and
        // "C:\a\b".
        if (prefix.IsEmpty() || prefix[prefix.GetLength() - 1] == ':' || IsSeparator(prefix[prefix.GetLength() - 1]))
            continue;
        // A file of that name is no folder, so CreateDirectory is tried, fails and ends the walk;
        // folders made before it stay.
        DWORD attributes = GetFileAttributes(prefix);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        if (!::CreateDirectory(prefix, nullptr))
            return FALSE;
    }
    return TRUE;
}

CString CPathString::FindFirst()
{
    EndFind();
    m_pFinder = std::make_unique<CFileFind>();
    m_bSearchOpen = 1;
    if (!m_pFinder->FindFile(FinderPattern(m_strText))) {
        EndFind();
        return CString();
    }
    // CFileFind needs one FindNextFile before GetFilePath, and its result tells whether another
    // entry follows, so FALSE here still leaves this entry valid.
    m_bMore = m_pFinder->FindNextFile();
    return m_pFinder->GetFilePath();
}

CString CPathString::FindNext()
{
    if (!m_bSearchOpen || !m_pFinder || !m_bMore) {
        EndFind();
        return CString();
    }
    m_bMore = m_pFinder->FindNextFile();
    return m_pFinder->GetFilePath();
}

void CPathString::EndFind()
{
    if (m_pFinder)
        m_pFinder->Close();
    m_pFinder.reset();
    m_bSearchOpen = 0;
    m_bMore = FALSE;
}

CString CPathString::GetExtension() const
{
    int dot = m_strText.ReverseFind('.');
    return dot < 0 ? CString() : m_strText.Mid(dot + 1);
}

CString CPathString::GetFileTitle() const
{
    int sep = LastSeparator(m_strText);
    CString name = m_strText.Mid(sep + 1);
    int dot = name.Find('.');
    return dot < 0 ? name : name.Left(dot);
}

CString CPathString::GetParentName() const
{
    // "C:\course\page.htm" has its last separator at 9 and the one before at 2, which gives
    // "\course"; with fewer than two separators the result is empty.
    int last = LastSeparator(m_strText);
    if (last <= 0)
        return CString();
    CString before = m_strText.Left(last);
    int previous = LastSeparator(before);
    if (previous < 0)
        return CString();
    return before.Mid(previous);
}

CString CPathString::GetDrive() const
{
    int colon = m_strText.Find(':');
    return colon < 0 ? CString() : m_strText.Left(colon + 1);
}

int CPathString::Show(UINT nType, UINT nHelpId) const
{
    return AfxMessageBox(m_strText, nType, nHelpId);
}

static CPathString::LinePrinter& InstalledLinePrinter()
{
    // Made at the first call, so an installer may run during static initialization of another
    // file.
    static CPathString::LinePrinter s_printer;
    return s_printer;
}

CPathString::LinePrinter CPathString::SetLinePrinter(LinePrinter printer)
{
    LinePrinter previous = std::move(InstalledLinePrinter());
    InstalledLinePrinter() = std::move(printer);
    return previous;
}

BOOL CPathString::Print() const
{
    const LinePrinter& printer = InstalledLinePrinter();
    return printer ? printer(m_strText) : FALSE;
}
