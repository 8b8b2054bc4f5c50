// CMemoryException: thrown (as a pointer) when memory the program asked for
// cannot be had, e.g. by a memory file that may not grow.
#pragma once

#include "platform/core/Exception.h"

class CMemoryException : public CException {
    DECLARE_DYNAMIC(CMemoryException)
public:
    CMemoryException() : CException(TRUE) {}
    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) override;
};

[[noreturn]] void AfxThrowMemoryException();
