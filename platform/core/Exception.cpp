#include "platform/core/Exception.h"

#include <cstring>
#include <exception>

IMPLEMENT_DYNAMIC(CException, CObject)

CException::CException(BOOL bAutoDelete) : m_bAutoDelete(bAutoDelete)
{
}

CException::~CException() = default;

void CException::Delete()
{
    // Inside a CATCH block the guard frees the exception when the block ends.
    if (m_nCatchGuards > 0) {
        m_bDeleteRequested = true;
        return;
    }
    if (m_bAutoDelete)
        delete this;
}

BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext)
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    if (lpszError && nMaxError > 0)
        *lpszError = '\0';
    return FALSE;
}

int CException::ReportError(UINT nType, UINT nMessageID)
{
    char szMessage[512];
    CString text;
    if (GetErrorMessage(szMessage, sizeof szMessage, nullptr))
        text = szMessage;
    else if (nMessageID == 0 || !text.LoadString(nMessageID))
        text = "An unsupported operation was attempted.";
    if ((nType & MB_ICONMASK) == 0)
        nType |= MB_ICONEXCLAMATION;
    return AfxMessageBox(text, nType);
}

namespace platform {

ExceptionCatchGuard::ExceptionCatchGuard(CException* e) : m_e(e), m_nUncaught(std::uncaught_exceptions())
{
    if (m_e)
        ++m_e->m_nCatchGuards;
}

ExceptionCatchGuard::~ExceptionCatchGuard()
{
    if (m_e == nullptr)
        return;
    --m_e->m_nCatchGuards;
    // Left by a throw (perhaps "throw e;" of this very exception): the
    // exception may still be in flight, so it is not freed here.
    if (std::uncaught_exceptions() > m_nUncaught)
        return;
    if (!m_released && m_e->m_nCatchGuards == 0 && m_e->m_bAutoDelete)
        delete m_e;
}

// Copies a fixed message into an exception's message buffer.
BOOL CopyErrorMessage(const char* text, LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext)
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    if (lpszError == nullptr || nMaxError == 0)
        return FALSE;
    std::strncpy(lpszError, text, nMaxError - 1);
    lpszError[nMaxError - 1] = '\0';
    return TRUE;
}

} // namespace platform

