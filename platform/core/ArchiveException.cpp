/*
 * Throws archive errors and puts them into words: the cause given at the throw selects a sentence,
 * and the archive's name completes it.
 */
#include "platform/core/ArchiveException.h"

IMPLEMENT_DYNAMIC(CArchiveException, CException)

CArchiveException::CArchiveException(int cause, LPCTSTR lpszArchiveName)
    : CException(TRUE), m_cause(cause), m_strFileName(lpszArchiveName)
{
}

BOOL CArchiveException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext)
{
    // An empty name would leave a gap in the sentence, so a general phrase takes its place.
    const CString name = m_strFileName.IsEmpty() ? CString("an unnamed file") : m_strFileName;
    CString text;
    switch (m_cause) {
    case none: text.Format("No error occurred while reading or writing %s.", name.GetString()); break;
    case readOnly: text.Format("Tried to write to %s, which was opened for reading.", name.GetString()); break;
    case endOfFile: text.Format("Unexpected end of file while reading %s.", name.GetString()); break;
    case writeOnly: text.Format("Tried to read from %s, which was opened for writing.", name.GetString()); break;
    case badIndex: text.Format("%s has a bad format.", name.GetString()); break;
    case badClass: text.Format("%s contains an unexpected object.", name.GetString()); break;
    case badSchema: text.Format("%s contains an object of an unsupported version.", name.GetString()); break;
    // The generic cause has no case of its own and ends here, as does a number outside the enum.
    default: text.Format("An unexpected error occurred while reading or writing %s.", name.GetString()); break;
    }
    return platform::CopyErrorMessage(text, lpszError, nMaxError, pnHelpContext);
}

void AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName)
{
    // Throws a pointer to a heap object, so handlers catch by pointer and release it with Delete,
    // as the archive's destructor does.
    throw new CArchiveException(cause, lpszArchiveName);
}
