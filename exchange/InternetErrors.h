// Texts of network failures for the transfer classes and their dialog.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

// "<context> error code: <code>\nMessage: <library text>\n", and the
// server's last answer after it when one is given.
CString FormatInternetError(DWORD dwError, const CString& strContext, const CString& strServerResponse = CString());
// 1 on success; otherwise "<context> returns error <code>" in a message box
// (exclamation icon) and 0.
int ReportResult(BOOL bSuccess, const CString& strContext, DWORD dwError);
