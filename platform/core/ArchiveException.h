// CArchiveException: a damaged or truncated archive, or a wrong use of one.
#pragma once

#include "platform/core/Exception.h"

class CArchiveException : public CException {
    DECLARE_DYNAMIC(CArchiveException)
public:
    enum {
        none,
        generic,
        readOnly,
        endOfFile,
        writeOnly,
        badIndex,
        badClass,
        badSchema
    };

    explicit CArchiveException(int cause = CArchiveException::none, LPCTSTR lpszArchiveName = nullptr);
    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) override;

    // Normally one of the values above, though the constructor accepts other numbers as well.
    int m_cause;
    CString m_strFileName;
};

// Callers carry on as if their check had passed, so this must never return; with this attribute,
// returning would be undefined behaviour.
[[noreturn]] void AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName = nullptr);
