/*
 * Gathers the write errors and held messages of one step and turns them into a single reason. The
 * constructor takes the earlier error aside, so what is found later belongs to this step; the
 * destructor notes one error back for callers further out.
 */
#include "foundation/WriteFailure.h"

#include "platform/core/ErrorCodes.h"
#include "platform/core/FileException.h"
#include "platform/core/Handles.h"
#include "platform/core/Modal.h"

CString WriteFailureReason(LONG lOsError)
{
    switch (lOsError) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "The disk is full.";
    case ERROR_FILE_TOO_LARGE:
        return "The file would be larger than this system lets the program write.";
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return "The folder cannot be written to.";
    case ERROR_FILENAME_EXCED_RANGE:
        return "The name is longer than the file system allows.";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return "The folder does not exist.";
    case ERROR_WRITE_FAULT:
        return "The disk reported an error while it was written.";
    case ERROR_NOT_ENOUGH_MEMORY:
        return "There is not enough memory.";
    // Empty lets Reason go on to its other sources.
    default:
        return CString();
    }
}

CWriteStep::CWriteStep() : m_lBefore(platform::TakeLastWriteError()) {}

CWriteStep::~CWriteStep()
{
    // What the step's writes left, or what was there before it.
    const LONG lNow = platform::TakeLastWriteError();
    // Reason may have taken the error already, so zero must not overwrite it.
    if (lNow)
        m_lError = lNow;
    platform::NoteWriteError(m_lError ? m_lError : m_lBefore);
    if (!m_bTold)
        m_held.Show();
}

CString CWriteStep::Reason(const CString& strOtherwise)
{
    const LONG lNow = platform::TakeLastWriteError();
    if (lNow)
        m_lError = lNow;
    // The known causes come first, then the held texts, the bare number and the caller's text.
    CString strReason = WriteFailureReason(m_lError);
    if (strReason.IsEmpty())
        strReason = m_held.Texts();
    if (strReason.IsEmpty() && m_lError) {
        strReason.Format("The system refused the write (error %ld).", static_cast<long>(m_lError));
    }
    if (strReason.IsEmpty())
        strReason = strOtherwise;
    return strReason;
}

void CWriteStep::TellFailure(const CString& strText, const CString& strOtherwise)
{
    const CString strReason = Reason(strOtherwise);
    // Only after Reason, which still reads the held texts.
    m_held.Release();
    m_bTold = true;
    CString text = strText;
    if (!strReason.IsEmpty())
        text += "\n" + strReason;
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
}
