/*
 * Gives unsupported operations a fixed message and throws the exception from the heap, so handlers
 * catch a pointer.
 */
#include "platform/core/NotSupportedException.h"

IMPLEMENT_DYNAMIC(CNotSupportedException, CException)

BOOL CNotSupportedException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext)
{
    return platform::CopyErrorMessage("An unsupported operation was attempted.", lpszError, nMaxError, pnHelpContext);
}

void AfxThrowNotSupportedException()
{
    throw new CNotSupportedException();
}
