// CUserException: an operation stopped after the user was already told why
// (data exchange of dialogs uses it); reporting it shows nothing more.
#pragma once

#include "platform/core/Exception.h"

class CUserException : public CException {
    DECLARE_DYNAMIC(CUserException)
public:
    CUserException() : CException(TRUE) {}
};

[[noreturn]] void AfxThrowUserException();
