/*
 * Turns network error codes into text, either as a string for the caller to show or as a message
 * box with a 1 or 0 result.
 */
#include "exchange/InternetErrors.h"

#include "platform/core/Modal.h"
#include "platform/net/InternetSession.h"

CString FormatInternetError(DWORD dwError, const CString& strContext, const CString& strServerResponse)
{
    CString strText;
    strText.Format("%s error code: %d\nMessage: %s\n", strContext.GetString(), static_cast<int>(dwError),
                   GetInternetErrorText(dwError).GetString());
    // The answer goes on its own line, so with it the text has at least three lines.
    if (!strServerResponse.IsEmpty())
        strText += strServerResponse + "\n";
    return strText;
}

int ReportResult(BOOL bSuccess, const CString& strContext, DWORD dwError)
{
    if (bSuccess)
        return 1;
    CString strText;
    strText.Format("%s returns error %u", strContext.GetString(), static_cast<unsigned>(dwError));
    AfxMessageBox(strText, MB_ICONEXCLAMATION);
    return 0;
}
